#!/usr/bin/env bash
# Runs programs of the Windows build under Wine: CMake's cross-compiling emulator for the tests.
#
#   wine-run.sh PREFIX prepare                makes the prefix, if it is not made yet, and ends
#   wine-run.sh PREFIX start                  a private Xvfb and a warm wineserver for a test run
#   wine-run.sh PREFIX stop                   ends both
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]  runs the program; its exit code is this script's
#
# PREFIX is the Wine prefix, inside the build tree; it is made on first use. Wine's home folder
# is PREFIX/home, so that the prefix's Desktop and Documents links and Wine's menu entries stay
# out of the user's own home. Windows need an X display even in unit tests (without one
# CreateWindowExW fails), so programs run on a private Xvfb: the run's, between start and stop
# (ctest's fixture), else one of their own. Outside ctest, run one program at a time.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

prefix=$(realpath -m "$1")  # Wine wants it absolute
shift
mkdir -p "$prefix/home"
# Nothing asks to install Mono or Gecko, nothing writes menu entries, and Wine says little.
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$prefix/home XDG_CONFIG_HOME=$prefix/home/.config XDG_DATA_HOME=$prefix/home/.local/share \
  XDG_CACHE_HOME=$prefix/home/.cache
session=$prefix/home/session  # "<display number> <Xvfb pid>" between start and stop

# The program's own faces, which every Chinese Windows has and Wine has not, as the CJK faces the
# Linux build takes for them (a registry file: UTF-16 with its byte order mark).
own_faces_registry() {
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"宋体"="Noto Serif CJK SC"' '"新宋体"="Noto Serif CJK SC"' '"微软雅黑"="Noto Sans CJK SC"' |
    iconv -f UTF-8 -t UTF-16LE
}

# Makes the prefix once; concurrent first runs wait for the one that makes it.
ensure_prefix() {
  exec 9> "$prefix/home/lock"
  flock 9
  if [ ! -f "$prefix/home/ready" ]; then
    [ -f "$prefix/system.reg" ] || "$wine" wineboot -i > /dev/null 2>&1
    own_faces_registry > "$prefix/drive_c/own_faces.reg"
    "$wine" regedit /S 'C:\own_faces.reg' > /dev/null 2>&1
    "$wineserver" -w  # the registry is on disk once its server has ended
    touch "$prefix/home/ready"
  fi
  exec 9>&-
}

# Starts Xvfb on a free display; prints "<number> <pid>".
start_xvfb() {
  local fifo number pid
  fifo=$(mktemp -u "$prefix/home/displayfd.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$fifo" < /dev/null > /dev/null 2>&1 &
  pid=$!
  number=$(head -n1 < "$fifo" || true)
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "wine-run.sh: Xvfb did not start" >&2
    return 1
  fi
  echo "$number $pid"
}

# The display of the running session, if there is one.
session_display() {
  local number pid
  [ -f "$session" ] && read -r number pid < "$session" && kill -0 "$pid" 2> /dev/null && echo "$number"
}

start_session() {
  stop_session
  ensure_prefix
  start_xvfb > "$session"
  export DISPLAY=:$(session_display)
  # Persistent: every program of the run finds the server and Wine's services already up.
  "$wineserver" -p < /dev/null > /dev/null 2>&1
  "$wine" wineboot < /dev/null > /dev/null 2>&1
}

# Wine starts helper processes (the desktop, services) that outlive the program and keep its
# output open; ctest would wait for them until its timeout. So the program writes to a file,
# copied to this script's output once it has ended.
run_program() {
  local output status=0
  output=$(mktemp "$prefix/home/output.XXXXXX")
  "$wine" "$@" < /dev/null > "$output" 2>&1 || status=$?
  cat "$output"
  rm -f "$output"
  return "$status"
}

stop_session() {
  local number pid
  "$wineserver" -k 2> /dev/null || true
  if [ -f "$session" ] && read -r number pid < "$session"; then
    kill "$pid" 2> /dev/null || true
  fi
  rm -f "$session"
}

case "${1:-}" in
  prepare) ensure_prefix ;;
  start) start_session ;;
  stop) stop_session ;;
  "")
    echo "usage: $0 PREFIX prepare|start|stop|PROGRAM.exe [ARGS...]" >&2
    exit 2
    ;;
  *)
    if number=$(session_display); then
      export DISPLAY=:$number
      run_program "$@"
    else
      start_session
      trap stop_session EXIT
      run_program "$@"
    fi
    ;;
esac
