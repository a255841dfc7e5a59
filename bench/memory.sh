#!/usr/bin/env bash
# Peak memory of a whole-screen edit, on a private Xvfb with openbox, RUNS runs per screen size.
# The desktop shows a flat colour with a photo-like quarter (plasma noise), so the saved PNG is
# about as large as a real screenshot's. The program starts, a click on the bare desktop selects
# the whole screen, the mosaic tool is
# chosen, one mosaic stroke is drawn across the middle of the screen and the picture is saved as
# a PNG through the save button and the save dialog. After each step the program's peak resident
# memory so far (VmHWM) is read; the last figure is the peak of the whole run (GNU time's maximum
# resident set size, as the program has ended by then). Each is printed in MiB and in screen
# pictures: the peak divided by one 32-bit picture of the screen (width * height * 4 bytes).
#   bench/memory.sh [build-dir]    (RUNS=3 SIZES="1920x1080 3840x2160 7680x4320" by default;
#                                   KEEP=path/prefix keeps the last saved picture of each size)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-3}
sizes=${SIZES:-"1920x1080 3840x2160 7680x4320"}
orvex=$build/orvex
[ -x "$orvex" ] || { echo "build first: $orvex is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (make bench installs it)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT
# median min max of the numbers on stdin, in the printf format $1
stats() { sort -g | awk -v f="$1" '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "median " f "  min " f "  max " f, m, v[1], v[NR]}'; }
# Waits until the command succeeds, 60 s at most (an 8K step takes seconds on two cores).
await() { for _ in $(seq 1200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "timed out: $*" >&2; return 1; }
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s / 1e6}'; }
# True once the program has used less than 5 ms of CPU over 300 ms: the step it was given is done.
idle() {
  local before; before=$(cpu_ms "$1")
  sleep 0.3
  [ $(( $(cpu_ms "$1") - before )) -lt 5 ]
}
hwm_kib() { awk '/^VmHWM:/ {print $2}' /proc/"$1"/status; }

start_x() {
  exec 3> "$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  exec 3>&-
  await test -s "$scratch/displayfd"
  export DISPLAY=":$(head -n1 "$scratch/displayfd")" HOME=$scratch XDG_RUNTIME_DIR=$scratch XDG_SESSION_TYPE=x11
  unset WAYLAND_DISPLAY
  rm -f "$scratch/displayfd"
  openbox >/dev/null 2>&1 &
  await xprop -root _NET_SUPPORTING_WM_CHECK
  local w=${1%x*} h=${1#*x}
  convert -seed 7 -size "$1" xc:'#3a6ea5' \( -size $(( w / 2 ))x$(( h / 2 )) plasma:fractal \) \
    -geometry +$(( w / 8 ))+$(( h / 8 )) -composite "$scratch/desktop.png"
  display -window root "$scratch/desktop.png" || true
  sleep 0.3
}

# One run at w x h; appends "started selected mosaic stroke saved" peaks in KiB to $scratch/peaks.
edit_once() {
  local w=$1 h=$2 saved=$scratch/saved.png
  rm -f "$saved" "$scratch/maxrss"
  : > "$scratch/trace"  # not the last run's: the redirection below may come after the first look
  ORVEX_TRACE_STARTUP=1 /usr/bin/time -f %M -o "$scratch/maxrss" "$orvex" 2> "$scratch/trace" &
  local timer=$!
  await grep -q "first frame flushed" "$scratch/trace"
  local pid; pid=$(awk '{print $1}' /proc/"$timer"/task/"$timer"/children)
  [ -n "$pid" ] || { echo "the program under GNU time is not there" >&2; return 1; }
  await idle "$pid"
  local started; started=$(hwm_kib "$pid")
  # A click on the bare desktop selects the whole screen; the toolbar then stands inside it,
  # right-aligned at the top (see toolbarPlaceFor): its left edge at w - 1 - 339 - 5, buttons
  # 24 x 20 at y 10, the mosaic's at +174, the save button's at +254.
  xdotool mousemove $(( w / 3 )) $(( h / 3 )) click 1
  await idle "$pid"
  local selected; selected=$(hwm_kib "$pid")
  local bar=$(( w - 1 - 339 - 5 ))
  xdotool mousemove $(( bar + 174 + 12 )) 20 click 1
  await idle "$pid"
  local mosaic; mosaic=$(hwm_kib "$pid")
  # A few points far apart in time, so that each is a step of its own and the stroke (and the
  # saved picture) comes out the same in every run.
  local moves=(mousemove $(( w / 4 )) $(( h / 2 )) mousedown 1 sleep 0.3)
  for i in 1 2 3 4; do moves+=(mousemove $(( w / 4 + i * w / 8 )) $(( h / 2 + (i % 2) * h / 20 )) sleep 0.3); done
  xdotool "${moves[@]}" mouseup 1
  await idle "$pid"
  local stroke; stroke=$(hwm_kib "$pid")
  xdotool mousemove $(( bar + 254 + 12 )) 20 click 1
  await xdotool search --onlyvisible --name '^另存为$'
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 5 "$saved"
  xdotool key Return
  await bash -c "! kill -0 $timer" || kill "$pid" 2>/dev/null || true
  wait "$timer" || true
  [ -s "$saved" ] || { echo "no picture was saved at ${w}x$h" >&2; return 1; }
  [ -z "${KEEP:-}" ] || cp "$saved" "$KEEP-${w}x$h.png"
  echo "$started $selected $mosaic $stroke $(cat "$scratch/maxrss") $(stat -c %s "$saved")" >> "$scratch/peaks"
}

echo "peak resident memory, MiB and in 32-bit screen pictures, $runs runs each"
for size in $sizes; do
  w=${size%x*}; h=${size#*x}
  start_x "$size"
  : > "$scratch/peaks"
  for _ in $(seq "$runs"); do edit_once "$w" "$h"; done
  kill %openbox %Xvfb 2>/dev/null || true; wait 2>/dev/null || true
  picture_kib=$(( w * h * 4 / 1024 ))
  echo "== ${size} (one screen picture is $(( picture_kib / 1024 )) MiB)"
  column=1
  for step in "started" "whole screen selected" "mosaic chosen" "one mosaic stroke" "saved as PNG (whole run)"; do
    printf '%-26s MiB %s   pictures %s\n' "$step" \
      "$(awk -v c=$column '{print $c / 1024}' "$scratch/peaks" | stats %6.0f)" \
      "$(awk -v c=$column -v p="$picture_kib" '{print $c / p}' "$scratch/peaks" | stats %5.2f)"
    column=$(( column + 1 ))
  done
  echo "the saved PNG, MiB: $(awk '{print $6 / 1048576}' "$scratch/peaks" | stats %6.1f)"
done
