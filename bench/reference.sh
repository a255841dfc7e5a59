#!/usr/bin/env bash
# Pinning figures on a private Xvfb with openbox, RUNS runs each, medians with min and max:
# - from the menu choice "截参考图" to the pinned window's first frame, for a selection of the
#   whole screen at each size in SIZES (the program's own trace: ORVEX_TRACE_STARTUP);
# - the CPU the program uses while the pinned window (800 x 600) is dragged by 200 pointer
#   moves, without a compositor (no shadow) and with xcompmgr (the shadow follows), and how
#   often the shadow was drawn during the drag.
#   bench/reference.sh [build-dir]      (RUNS=5 SIZES="1920x1080 3840x2160" by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
sizes=${SIZES:-"1920x1080 3840x2160"}
orvex=$build/orvex
[ -x "$orvex" ] || { echo "build first: $orvex is needed" >&2; exit 1; }
command -v xcompmgr >/dev/null || { echo "xcompmgr is needed (make deps)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT
stats() { sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median %.1f  min %.1f  max %.1f", m, v[1], v[NR]}'; }
traced() { awk -v what="$2" '$0 ~ what {print $1; exit}' "$1"; }
# The scheduler's run time of every thread of the process, in milliseconds.
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.1f", s / 1e6}'; }
# Waits until the command succeeds, 10 s at most.
await() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; return 1; }
focused() { xdotool search --pid "$1" --onlyvisible --name ORVEX 2>/dev/null | grep -qx "$(xdotool getwindowfocus 2>/dev/null)"; }
# Esc once the pinned window has the keyboard; the program is ended outright if that fails.
finish() {
  await focused "$pid" || true
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
pinned_at() { xdotool search --pid "$1" --onlyvisible --name ORVEX getwindowgeometry --shell 2>/dev/null | grep -q "^X=$2$"; }

start_x() {
  exec 3> "$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  exec 3>&-
  for _ in $(seq 100); do [ -s "$scratch/displayfd" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$scratch/displayfd")"
  rm -f "$scratch/displayfd"
  openbox >/dev/null 2>&1 &
  await xprop -root _NET_SUPPORTING_WM_CHECK
  sleep 0.3
}

# Starts the program, frames a region (x0 y0 x1 y1: a drag; x y: a click there, which frames the
# whole bare screen) and takes "截参考图" from the menu opened in its middle. Leaves the pid in
# $pid and the program's trace in $scratch/trace.
pin() {
  ORVEX_TRACE_STARTUP=1 HOME=$scratch XDG_RUNTIME_DIR=$scratch "$orvex" 2> "$scratch/trace" &
  pid=$!
  await grep -q "first frame flushed" "$scratch/trace"
  sleep 0.3
  local cx=$1 cy=$2
  if [ $# = 4 ]; then
    xdotool mousemove "$1" "$2" mousedown 1 mousemove "$3" "$4" mouseup 1
    cx=$(( ($1 + $3) / 2 )); cy=$(( ($2 + $4) / 2 ))
  else
    xdotool mousemove "$1" "$2" click 1
  fi
  sleep 0.3
  xdotool mousemove "$cx" "$cy" click 3
  sleep 0.5
  xdotool mousemove $(( cx + 40 )) $(( cy + 11 )) click 1
  await grep -q "reference window painted" "$scratch/trace"
}

for size in $sizes; do
  w=${size%x*}; h=${size#*x}
  start_x "$size"
  : > "$scratch/open.txt"
  for _ in $(seq "$runs"); do
    pin $(( w / 3 )) $(( h / 3 ))
    chosen=$(traced "$scratch/trace" "menu closed"); painted=$(traced "$scratch/trace" "reference window painted")
    [ -n "$chosen" ] && [ -n "$painted" ] && awk -v a="$chosen" -v b="$painted" 'BEGIN {printf "%.1f\n", b - a}' >> "$scratch/open.txt"
    finish
  done
  kill %openbox %Xvfb 2>/dev/null || true; wait 2>/dev/null || true
  echo "== pinning a ${size} selection, $(wc -l < "$scratch/open.txt") runs"
  echo "menu choice to the pinned window's first frame, ms: $(stats < "$scratch/open.txt")"
done

start_x 1920x1080
for compositor in none xcompmgr; do
  : > "$scratch/drag.txt"; : > "$scratch/draws.txt"; : > "$scratch/shown.txt"
  if [ $compositor = xcompmgr ]; then xcompmgr >/dev/null 2>&1 & cm=$!; sleep 1; fi
  for _ in $(seq "$runs"); do
    pin 400 300 1199 899
    await pinned_at "$pid" 400 || true
    before_draws=$(grep -c "shadow drawn" "$scratch/trace" || true)
    echo "$before_draws" >> "$scratch/shown.txt"
    xdotool mousemove 800 600 mousedown 1
    # The press is read once the window follows the pointer.
    for i in $(seq 50); do xdotool mousemove $(( 801 + i % 3 )) 600; pinned_at "$pid" 400 || break; sleep 0.02; done
    cpu0=$(cpu_ms "$pid")
    moves=()
    for i in $(seq 200); do moves+=(mousemove $(( 800 + i )) $(( 600 + i / 2 )) sleep 0.01); done
    xdotool "${moves[@]}"
    sleep 0.2
    cpu1=$(cpu_ms "$pid")
    xdotool mouseup 1
    pinned_at "$pid" 400 && echo "the window did not move" >&2
    awk -v a="$cpu0" -v b="$cpu1" 'BEGIN {printf "%.1f\n", b - a}' >> "$scratch/drag.txt"
    echo $(( $(grep -c "shadow drawn" "$scratch/trace" || true) - before_draws )) >> "$scratch/draws.txt"
    finish
  done
  [ $compositor = xcompmgr ] && { kill $cm; wait $cm 2>/dev/null || true; }
  echo "== dragging the pinned 800x600 window by 200 moves, compositor: $compositor, $runs runs"
  echo "program CPU, ms: $(stats < "$scratch/drag.txt")"
  echo "shadow drawn before the drag (shown): $(stats < "$scratch/shown.txt"), during it: $(stats < "$scratch/draws.txt")"
done
