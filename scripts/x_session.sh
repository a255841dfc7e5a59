# Sourced by the scripts that drive ORVEX on a private display: a scratch folder removed on exit
# with every background job, `waitfor`, and an Xvfb of 1280x800 with openbox on it, DISPLAY and
# a home of its own exported.

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Polls a command until it succeeds, for at most 20 seconds.
waitfor() { for _ in $(seq 400); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "timed out: $*" >&2; return 1; }

exec 3> "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
exec 3>&-
waitfor test -s "$scratch/displayfd"
export DISPLAY=":$(head -n1 "$scratch/displayfd")" HOME=$scratch XDG_RUNTIME_DIR=$scratch XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
waitfor xprop -root _NET_SUPPORTING_WM_CHECK
