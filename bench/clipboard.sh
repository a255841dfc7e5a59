#!/usr/bin/env bash
# Copy figures: from the copy to the capture window gone and to the program's end, and the time
# xclip takes to paste the PNG (the first paste right after the end, and a later one), at
# 1920 x 1080 and 3840 x 2160 on a private Xvfb; RUNS runs each, medians with min and max.
# Then the whole program copies a region of 95 % x 90 % of the screen (3651 x 1951 at 4K) from a
# desktop-like picture with the toolbar's copy button, and the process left serving the clipboard
# is weighed after a paste: its resident memory (VmRSS) and its peak (VmHWM).
#   bench/clipboard.sh [build-dir]      (RUNS=5 SIZES="1920x1080 3840x2160" by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
sizes=${SIZES:-"1920x1080 3840x2160"}
probe=$build/bench/clipboard_probe
orvex=$build/orvex
[ -x "$probe" ] && [ -x "$orvex" ] || { echo "build first: $probe and $orvex are needed" >&2; exit 1; }
orvexPath=$(readlink -f "$orvex")

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT
stats() { sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median %.1f  min %.1f  max %.1f", m, v[1], v[NR]}'; }
field() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p"; }

# The processes running the orvex binary (after the program's end: its clipboard server).
orvexProcesses() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$orvexPath" ] && [ "$(awk '/^State:/ {print $2}' "$p/status" 2>/dev/null)" != Z ] && echo "${p#/proc/}"
  done
  return 0
}
kib() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$2/status"; }

# One copy of a w x h region with the real program on $display; prints key=value pairs.
copyWithProgram() {
  local width=$1 height=$2 w=$(( $1 * 3651 / 3840 )) h=$(( $2 * 1951 / 2160 ))
  local x0=$(( (width - w) / 2 )) y0=$(( (height - h) / 2 ))
  local x1=$(( x0 + w - 1 )) y1=$(( y0 + h - 1 ))
  # The toolbar stands right-aligned below the region; the copy button is its last.
  local copyX=$(( x1 - 339 + 309 + 12 )) copyY=$(( y1 + 5 + 15 ))
  DISPLAY=$display XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR=$scratch HOME=$scratch "$orvex" 2>/dev/null &
  local pid=$!
  for _ in $(seq 200); do DISPLAY=$display xdotool search --name '^ORVEX$' >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 0.5
  DISPLAY=$display xdotool mousemove $x0 $y0 mousedown 1
  for i in 1 2 3 4 5 6 7 8; do DISPLAY=$display xdotool mousemove $(( x0 + (x1 - x0) * i / 8 )) $(( y0 + (y1 - y0) * i / 8 )); done
  DISPLAY=$display xdotool mouseup 1
  sleep 0.5
  DISPLAY=$display xdotool mousemove $copyX $copyY click 1
  wait $pid || true
  local server
  server=$(orvexProcesses | head -n1)
  [ -n "$server" ] || { echo "server_rss_kib=-1"; return; }
  DISPLAY=$display xclip -o -selection clipboard -t image/png > "$scratch/paste.png" || true
  echo "region=${w}x$h png_bytes=$(stat -c %s "$scratch/paste.png") server_rss_kib=$(kib VmRSS "$server") server_hwm_kib=$(kib VmHWM "$server")"
  # Another client takes the clipboard: the server ends.
  printf x | DISPLAY=$display xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 &
  for _ in $(seq 200); do [ -z "$(orvexProcesses)" ] && break; sleep 0.05; done
}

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
  echo "== copy at $size, $runs runs"
  for f in windows_gone_ms program_end_ms first_paste_ms paste_ms; do echo "$f: $(field $f < "$scratch/runs.txt" | stats)"; done
  DISPLAY=$display "$probe" --root-picture
  : > "$scratch/program.txt"
  for i in $(seq "$runs"); do copyWithProgram ${size%x*} ${size#*x} >> "$scratch/program.txt"; done
  echo "server after the program's copy of $(sed -n 's/.*region=\([0-9x]*\).*/\1/p' "$scratch/program.txt" | head -n1)" \
       "(PNG $(field png_bytes < "$scratch/program.txt" | head -n1) bytes):" \
       "rss_MiB $(field server_rss_kib < "$scratch/program.txt" | awk '{print $1/1024}' | stats);" \
       "peak_MiB $(field server_hwm_kib < "$scratch/program.txt" | awk '{print $1/1024}' | stats)"
  kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true
  rm -f "$scratch/displayfd"
done
