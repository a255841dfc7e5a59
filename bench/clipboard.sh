#!/usr/bin/env bash
# Copy figures: from the copy to the capture window gone and to the program's end, and the time
# xclip takes to paste the PNG (the first paste right after the end, and a later one), at
# 1920 x 1080 and 3840 x 2160 on a private Xvfb; RUNS runs each, medians with min and max.
#   bench/clipboard.sh [build-dir]      (RUNS=5 SIZES="1920x1080 3840x2160" by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
sizes=${SIZES:-"1920x1080 3840x2160"}
probe=$build/bench/clipboard_probe
[ -x "$probe" ] || { echo "build first: $probe is needed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT
stats() { sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median %.1f  min %.1f  max %.1f", m, v[1], v[NR]}'; }
field() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p"; }

for size in $sizes; do
  exec 3> "$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  exec 3>&-
  for _ in $(seq 100); do [ -s "$scratch/displayfd" ] && break; sleep 0.05; done
  display=":$(head -n1 "$scratch/displayfd")"
  : > "$scratch/runs.txt"
  for i in $(seq "$runs"); do
    DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$scratch HOME=$scratch "$probe" 2>/dev/null >> "$scratch/runs.txt" || true
  done
  kill %1 2>/dev/null || true; wait 2>/dev/null || true
  echo "== copy at $size, $runs runs"
  for f in windows_gone_ms program_end_ms first_paste_ms paste_ms; do echo "$f: $(field $f < "$scratch/runs.txt" | stats)"; done
  rm -f "$scratch/displayfd"
done
