#!/usr/bin/env bash
# docs/annotated.png: a real run of ORVEX on a private Xvfb (1280x800, openbox) over a small
# desktop of xterm, xmessage, xeyes and xcalc, driven with xdotool like a user: a region is
# dragged, then a rectangle, a highlighter stroke, an arrow, a mosaic stroke and a confirmed text
# are drawn on it; the root window is grabbed with the toolbar and the text tool's panel showing
# and cropped to the part that matters.
#   scripts/annotated_capture.sh [build dir] [output png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/annotated.png}
orvex=$build/orvex
for tool in Xvfb openbox xdotool import xterm xmessage xeyes xcalc; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (make deps)" >&2; exit 1; }
done
[ -x "$orvex" ] || { echo "missing: $orvex (make build)" >&2; exit 1; }

source "$(dirname "$0")/x_session.sh"

# The colour of one root pixel, as #RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1; }
is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# Waits until a box of the screen (w h x y) looks the same twice running: what was drawn is on
# screen. Only a box: the text box's caret blinks and never settles.
settle() {
  local previous='' current
  for _ in $(seq 100); do
    current=$(import -window root -crop "$1x$2+$3+$4" rgb:- | md5sum)
    [ "$current" = "$previous" ] && return 0
    previous=$current
    sleep 0.1
  done
  echo "never settled: $*" >&2
  return 1
}
click() { xdotool mousemove "$1" "$2" click 1; }
# A stroke with the left button through the given points ("x,y" each), in small steps as a hand
# makes it.
stroke() {
  local from=$1 x y; shift
  xdotool mousemove "${from%,*}" "${from#*,}" mousedown 1
  x=${from%,*} y=${from#*,}
  for to in "$@"; do
    for step in 1 2 3 4; do
      xdotool mousemove $((x + (${to%,*} - x) * step / 4)) $((y + (${to#*,} - y) * step / 4))
    done
    x=${to%,*} y=${to#*,}
  done
  xdotool mouseup 1
}

# The desktop: a soft gradient, three small programs and a terminal that ran a failing test and
# printed secrets that a shared screenshot must not show.
convert -size 1280x800 gradient:'#2b5876-#4e4376' "$scratch/backdrop.png"
display -window root "$scratch/backdrop.png" || true  # sets the backdrop, yet exits with 1
waitfor is 0 0 "#2B5876"
cat > "$scratch/terminal.sh" <<'EOF'
prompt() { printf '\033[1;32muser@desk\033[0m:\033[1;34m~/shop\033[0m$ %s' "$1"; }
prompt 'make test'; echo
printf 'cc -O2 -c cart.c\ncc -O2 -c checkout.c\ncc -o shop cart.o checkout.o -lcurl\n./run_tests\n'
printf '\033[32m[ PASS ]\033[0m cart_adds_items\n\033[32m[ PASS ]\033[0m cart_totals_in_cents\n'
printf '\033[1;31m[ FAIL ]\033[0m checkout_rounds_tax: expected 10.70, got 10.69\n2 passed, 1 failed\n'
prompt 'cat .env'; echo
printf 'API_TOKEN=sk-4f9a7c21e8b34d6f0a5b\nDB_PASSWORD=hunter2-correct-horse\n'
prompt ''
exec sleep infinity
EOF
xcalc -geometry +990+50 >/dev/null 2>&1 &
xeyes -geometry 170x110+750+280 >/dev/null 2>&1 &
xmessage -geometry +730+50 -title 'Test run' -buttons 'Show log,Close' \
  -xrm '*font: -*-dejavu sans-medium-r-*-*-14-*-*-*-*-*-*-*' \
  "$(printf 'shop: make test\n\n2 passed, 1 failed\n\ncheckout_rounds_tax')" >/dev/null 2>&1 &
xterm -geometry 78x17+40+40 -fa 'DejaVu Sans Mono' -fs 10 -bg '#fdf6e3' -fg '#333333' \
  -T 'user@desk: ~/shop' -e bash "$scratch/terminal.sh" >/dev/null 2>&1 &
for name in Calculator xeyes 'Test run' 'user@desk'; do waitfor xdotool search --onlyvisible --name "$name"; done
# The terminal active, whichever window the window manager mapped last.
xdotool search --onlyvisible --name 'user@desk' windowactivate --sync
settle 1280 800 0 0

# ORVEX, and a region dragged over the terminal and the two small windows beside it.
xdotool mousemove 600 600
"$orvex" 2>"$scratch/orvex.err" &
orvex_pid=$!
waitfor xdotool search --onlyvisible --name '^ORVEX$'
region=(28 30 942 422)  # left top right bottom, inclusive
stroke "${region[0]},${region[1]}" "${region[2]},${region[3]}"
# The toolbar stands right-aligned below the region; a tool's panel opens below the bar.
bar_x=$((region[2] - 339)) bar_y=$((region[3] + 5))
waitfor is $((bar_x + 1)) "$bar_y" '#FFFFFF'
# A tool button, then away from the bar: the button's tip balloon, up after a short rest, would
# stand over the panel's first row and take its clicks.
tool() {
  click $((bar_x + $(echo 12 39 66 93 120 147 174 201 | cut -d' ' -f"$1") + 12)) $((bar_y + 15))
  xdotool mousemove $((bar_x - 40)) $((bar_y + 15))
  sleep 0.3
}
# Widths and swatches, counted from 1, of a panel that opens `offset` pixels right of the bar.
width() { click $((bar_x + $1 + 16 + 36 * ($2 - 1))) $((bar_y + 48)); }
swatch() { click $((bar_x + $1 + 16 + 25 * ($2 - 1))) $((bar_y + 74 + 25 * ($3 - 1))); }
picture() { settle $((region[2] - region[0] + 1)) $((region[3] - region[1] + 1)) "${region[0]}" "${region[1]}"; }

tool 1; swatch 0 3 1; width 0 3     # a red rectangle round the failed test
stroke 36,180 490,199; picture
tool 4; swatch 7 2 1; width 7 5     # its figures highlighted in yellow
stroke 284,187 482,187; picture
tool 5; swatch 37 3 1; width 37 3   # a red arrow from the note to the rectangle
stroke 590,296 488,206; picture
tool 7; width 89 5                  # the secrets under a mosaic of large blocks
# The blur slider's knob dragged to a block size near 18; the knob follows the pointer on its
# timer's ticks, so the drag goes at a hand's pace.
xdotool mousemove $((bar_x + 163)) $((bar_y + 68)) mousedown 1  # its ring: the hole is the track
for x in 170 180 190 200 210 220 225; do sleep 0.05; xdotool mousemove $((bar_x + x)) $((bar_y + 68)); done
sleep 0.3; xdotool mouseup 1
sleep 0.3; stroke 128,240 200,240 305,240 305,248 200,255 136,255 305,255; picture
tool 8                              # a note in red, bold 微软雅黑 at size 16
panel_x=$((bar_x + 119)) panel_y=$((bar_y + 35))
swatch 119 3 1
click $((panel_x + 20)) $((panel_y + 92))             # bold
# A font box opens its list; a row chosen leaves it open, and a press on a box closes it.
click $((panel_x + 135)) $((panel_y + 14)); sleep 0.3 # the face box; its list's third row
click $((panel_x + 80)) $((panel_y + 86)); sleep 0.3
click $((panel_x + 30)) $((panel_y + 14)); sleep 0.3  # closes the face list
click $((panel_x + 30)) $((panel_y + 14)); sleep 0.3  # the size box; its list's ninth row: 16
click $((panel_x + 15)) $((panel_y + 204)); sleep 0.3
click 380 300; sleep 0.5                              # closes the list, places the text
xdotool key ctrl+a
xdotool type --delay 20 'Rounds down: must round half up'
picture
click $((panel_x + 152)) $((panel_y + 87))            # OK
picture
xdotool mousemove 700 380                             # away from the bar: no tip balloon
sleep 0.5; picture

kill -0 "$orvex_pid" 2>/dev/null || { echo "ORVEX ended early:" >&2; cat "$scratch/orvex.err" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
import -window root -crop 1280x652+0+0 +repage -strip "$out"
# Esc ends ORVEX (in the text box, a first one would only drop a text not confirmed).
for _ in 1 2 3; do
  kill -0 "$orvex_pid" 2>/dev/null || break
  xdotool key Escape
  sleep 0.5
done
echo "$out: $(stat -c %s "$out") bytes"
