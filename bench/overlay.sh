#!/usr/bin/env bash
# Whole-program figures, ORVEX side by side with flameshot's interactive overlay in the same run:
# time from exec to the full-screen overlay painted, peak memory, CPU over 5 idle seconds and
# CPU for a drag of 200 pointer moves.
# Each program runs RUNS times per screen size and scene on a private Xvfb, alternating, and the
# medians with min and max are printed. Scenes (see overlay_probe): "bare", a backdrop with one
# window, the drag starting on the backdrop; "busy", application windows over the screen, the
# drag starting inside a small one.
# MOTION=hover makes the 200 moves without the button held, the overlay following the pointer.
# BASELINE=<another orvex binary> runs it too, in the same rounds: a change measured against
# the program before it.
#   bench/overlay.sh [build-dir]   (RUNS=5 SIZES="1920x1080 3840x2160" SCENES="bare busy" MOTION=drag by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
sizes=${SIZES:-"1920x1080 3840x2160"}
scenes=${SCENES:-"bare busy"}
motion=${MOTION:-drag}
motionArg=(); [ "$motion" = hover ] && motionArg=(--hover)
probe=$build/bench/overlay_probe
orvex=$build/orvex
[ -x "$probe" ] && [ -x "$orvex" ] || { echo "build first: $probe and $orvex are needed" >&2; exit 1; }
command -v flameshot >/dev/null || { echo "flameshot is not installed (make bench installs it)" >&2; exit 1; }

scratch=$(mktemp -d)
# flameshot's overlay with its own magnifier on, as ours shows one while framing.
mkdir -p "$scratch/.config/flameshot"
printf '[General]\nshowMagnifier=%s\n' "${FLAMESHOT_MAGNIFIER:-true}" > "$scratch/.config/flameshot/flameshot.ini"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

# median min max of the numbers on stdin
stats() { sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median %.1f  min %.1f  max %.1f", m, v[1], v[NR]}'; }
field() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p"; }

for size in $sizes; do
  exec 3> "$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  exec 3>&-
  for _ in $(seq 100); do [ -s "$scratch/displayfd" ] && break; sleep 0.05; done
  display=":$(head -n1 "$scratch/displayfd")"
  for scene in $scenes; do
    : > "$scratch/orvex.txt"; : > "$scratch/flameshot.txt"; : > "$scratch/baseline.txt"
    for i in $(seq "$runs"); do
      [ -n "${BASELINE:-}" ] && DISPLAY=$display XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR=$scratch HOME=$scratch \
        "$probe" --scene "$scene" "${motionArg[@]}" -- "$BASELINE" 2>/dev/null >> "$scratch/baseline.txt" || true
      DISPLAY=$display XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR=$scratch HOME=$scratch "$probe" --scene "$scene" "${motionArg[@]}" -- "$orvex" \
        2>/dev/null >> "$scratch/orvex.txt" || true
      DISPLAY=$display XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR=$scratch HOME=$scratch PROBE_EXTRA_PROCESS=flameshot \
        dbus-run-session -- "$probe" --scene "$scene" "${motionArg[@]}" -- flameshot gui 2>/dev/null >> "$scratch/flameshot.txt" || true
    done
    echo "== $size, $scene desktop, $runs runs each"
    progs="orvex flameshot"; [ -n "${BASELINE:-}" ] && progs="orvex baseline flameshot"
    for prog in $progs; do
      echo "$prog: painted_ms $(field painted_ms < "$scratch/$prog.txt" | stats);" \
           "peak_MiB $(field peak_kib < "$scratch/$prog.txt" | awk '{print $1/1024}' | stats);" \
           "idle_cpu_ms $(field idle_cpu_ms < "$scratch/$prog.txt" | stats);" \
           "${motion}_cpu_ms (200 moves) $(field drag_cpu_ms < "$scratch/$prog.txt" | stats)"
    done
  done
  kill %1 2>/dev/null || true; wait 2>/dev/null || true
  rm -f "$scratch/displayfd"
done
