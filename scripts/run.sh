#!/usr/bin/env bash
# `make run`: ORVEX on the X display when one is reachable. Without one, a demo on a private
# Xvfb with openbox and the test client's windows: ORVEX starts there, frames a window by a
# click and ends with Esc; in a second run it frames a dragged region and saves it as
# out/saved.png through the save button; screenshots go to out/.
set -euo pipefail
build=${1:-build}
orvex=$build/orvex
# A Wayland session's X server cannot show ORVEX other programs' windows (ORVEX says so and
# refuses): the demo runs there instead.
if [ -n "${DISPLAY:-}" ] && [ "${XDG_SESSION_TYPE:-}" != wayland ] && xdpyinfo >/dev/null 2>&1; then
  exec "$orvex"
fi

client=$build/tests/e2e/orvex_test_client
mkdir -p out
source "$(dirname "$0")/x_session.sh"
"$client" > "$scratch/client.out" &
waitfor grep -qx ready "$scratch/client.out"
import -window root out/desktop.png

# The colour of one root pixel, as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1; }
is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# Ends the running ORVEX with Esc and reports its exit code in $code.
finish() {
  xdotool key Escape
  waitfor bash -c "! kill -0 $orvex_pid"
  wait "$orvex_pid" && code=0 || code=$?
}

# Run 1: the pointer starts over the yellow window, so that one is framed; the red one is dim
# (255 -> 102) until the pointer goes there, and a click selects it.
xdotool mousemove 640 400
"$orvex" 2>/dev/null &
orvex_pid=$!
waitfor xdotool search --onlyvisible --name '^ORVEX$'
waitfor is 480 400 '#660000' || true
import -window root out/overlay.png
xdotool mousemove 480 400
waitfor is 480 400 '#FF0000' || true
import -window root out/hover.png
xdotool click 1
sleep 0.3  # the toolbar comes up on the release
import -window root out/selected.png
finish
code1=$code

# Run 2: a region dragged over bare desktop (40,80,120 -> bright when selected).
xdotool mousemove 700 520
"$orvex" 2>/dev/null &
orvex_pid=$!
waitfor xdotool search --onlyvisible --name '^ORVEX$'
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((700 + 50 * step)) $((520 + 25 * step)); done
xdotool mouseup 1
waitfor is 900 600 '#285078' || true
sleep 0.3
import -window root out/region.png
# Saved through the toolbar's save button (the bar stands right-aligned below the region) and
# the save dialog, as a PNG in out/.
saved=$(pwd)/out/saved.png
rm -f "$saved"
xdotool mousemove $((1100 - 339 + 254 + 12)) $((720 + 5 + 15)) click 1
waitfor xdotool search --onlyvisible --name '^另存为$'
xdotool key ctrl+a
xdotool type --delay 5 "$saved"
xdotool key Return
waitfor bash -c "! kill -0 $orvex_pid" || finish
wait "$orvex_pid" && code=0 || code=$?

echo "No X11 display here, so ORVEX ran on a private Xvfb ($DISPLAY, 1280x800) with openbox and test windows."
echo "  the desktop before:         out/desktop.png"
echo "  ORVEX's overlay:            out/overlay.png (the window under the pointer bright, the rest at 40 %)"
echo "  the red window hovered:     out/hover.png"
echo "  the red window clicked:     out/selected.png (selected, with its handles and the toolbar)"
echo "  a region dragged (2nd run): out/region.png, from (700,520) to (1100,720)"
echo "  the region saved (2nd run): $saved, through the save button and the save dialog"
echo "  exit codes $code1 (Esc) and $code (saved)"
