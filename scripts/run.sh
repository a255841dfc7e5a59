#!/usr/bin/env bash
# `make run`: ORVEX on the X display when one is reachable. Without one, a demo on a private
# Xvfb with openbox and the test client's windows: ORVEX starts there, a screenshot of its
# overlay is written to out/, and ORVEX is ended with Esc.
set -euo pipefail
build=${1:-build}
orvex=$build/orvex
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$orvex"
fi

client=$build/tests/e2e/orvex_test_client
mkdir -p out
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Polls a command until it succeeds, for at most 10 seconds.
waitfor() { for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "timed out: $*" >&2; return 1; }

exec 3> "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
exec 3>&-
waitfor test -s "$scratch/displayfd"
export DISPLAY=":$(head -n1 "$scratch/displayfd")" HOME=$scratch XDG_RUNTIME_DIR=$scratch
openbox >/dev/null 2>&1 &
waitfor xprop -root _NET_SUPPORTING_WM_CHECK
"$client" > "$scratch/client.out" &
waitfor grep -qx ready "$scratch/client.out"
import -window root out/desktop.png

"$orvex" 2>/dev/null &
orvex_pid=$!
waitfor xdotool search --onlyvisible --name '^ORVEX$'
# The overlay is painted once the desktop's red window shows at 40 % (255 -> 102).
painted() { [ "$(import -window root -crop 1x1+120+400 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1)" = "#660000" ]; }
waitfor painted || true
import -window root out/overlay.png
xdotool key Escape
waitfor bash -c "! kill -0 $orvex_pid"
wait "$orvex_pid" && code=0 || code=$?
echo "No X display here, so ORVEX ran on a private Xvfb ($DISPLAY, 1280x800) with openbox and test windows."
echo "  the desktop before: out/desktop.png"
echo "  ORVEX's overlay:    out/overlay.png (the frozen desktop at 40 % brightness)"
echo "  ended with Esc, exit code $code"
