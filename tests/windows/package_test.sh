#!/usr/bin/env bash
# The Windows installer and portable zip (make windows-package), built from this Windows build
# and tried under Wine in a Wine prefix of their own inside the build tree:
# - the zip holds the folder orvex-<version>-windows-x64 with orvex.exe (stripped) and the README;
# - the installer, run silently in English, puts the same orvex.exe, the README and the
#   uninstaller in C:\Program Files\ORVEX, the Start menu's shortcut carries Ctrl+Alt+A and
#   the Add/Remove Programs entry is in the registry's 64-bit view only;
# - run again in Simplified Chinese over that installation, it writes its texts in Chinese;
# - the uninstaller, started as the entry's QuietUninstallString says, takes all of it away:
#   Program Files, the Start menu and the uninstall entries are as they were before.
# A prefix that a killed run left with ORVEX in it is made anew.
#   package_test.sh <build-windows> <version>
set -euo pipefail
build=$(cd "$1" && pwd) version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
setup=$build/orvex-$version-setup.exe
zip=$build/orvex-$version-windows-x64.zip
work=$build/package-test
mkdir -p "$work"

export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all
# No Mono or Gecko installers asked for; no menu entries for the shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The prefix's Desktop and Documents links point into a home folder of the test's own.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache
# A silent installer shows no window; nothing is drawn on whatever screen the caller has.
unset DISPLAY
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT

drive_c=$WINEPREFIX/drive_c
installed=$drive_c/"Program Files"/ORVEX
shortcut=$drive_c/ProgramData/Microsoft/Windows/"Start Menu"/Programs/ORVEX.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ORVEX'
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every Wine process of the prefix has ended (an uninstaller goes on in a copy of itself).
settle() { "$wineserver" -w; }
# Wine's services outlive the program they were started for and would hold a pipe open; what a
# program writes goes through a file.
run() { "$wine" "$@" </dev/null >"$work/wine.log" 2>&1; }
reg_query() { run reg query "$@" && tr -d '\r' <"$work/wine.log"; }
# Wine takes the user's language from the locale's name; the system need not have the locale.
install_in() { LC_ALL=$1 "$wine" "$setup" /S </dev/null >"$work/wine.log" 2>&1; }
hex() { od -An -v -tx1 | tr -d ' \n'; }
# The shortcut holds its description as UTF-16LE.
has_utf16() { [[ "$(hex <"$1")" == *"$(printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | hex)"* ]]; }

cmake --build "$build" --target windows-package >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "make windows-package"; }
[ -f "$setup" ] || fail "no $(basename "$setup")"
[ -f "$zip" ] || fail "no $(basename "$zip")"

# ---- the portable zip
rm -rf "$work/zip" && mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip") || fail "cannot unpack $(basename "$zip")"
folder=orvex-$version-windows-x64
listing=$(cd "$work/zip" && find . -type f | sort)
[ "$listing" = "./$folder/README.md"$'\n'"./$folder/orvex.exe" ] || fail "the zip holds:"$'\n'"$listing"
portable=$work/zip/$folder/orvex.exe
x86_64-w64-mingw32-objdump -f "$portable" | grep -q 'file format pei-x86-64' || fail "the zip's orvex.exe is no 64-bit Windows program"
! x86_64-w64-mingw32-objdump -h "$portable" | grep -q '\.debug' || fail "the zip's orvex.exe has debugging sections"
cmp -s "$work/zip/$folder/README.md" "$source_dir/README.md" || fail "the zip's README.md is not the project's"

# ---- a prefix without ORVEX
clean_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] || return 1
  [ ! -e "$installed" ] && [ ! -e "$shortcut" ] && ! run reg query "$key"
}
if ! clean_prefix; then
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  run wineboot -i || { cat "$work/wine.log"; fail "wineboot"; }
  settle
fi
# What an installation may touch, for comparing before and after.
state() {
  (cd "$drive_c" && find "Program Files" "ProgramData/Microsoft/Windows/Start Menu" | sort)
  reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
}
state >"$work/state.before"

# ---- install in English, then again in Chinese over it
check_installation() {
  local files
  [ -d "$installed" ] || fail "nothing in C:\\Program Files\\ORVEX"
  files=$(cd "$installed" && find . | sort)
  [ "$files" = $'.\n./README.md\n./orvex.exe\n./uninstall.exe' ] || fail "installed in Program Files\\ORVEX:"$'\n'"$files"
  cmp -s "$installed/orvex.exe" "$portable" || fail "the installed orvex.exe differs from the zip's"
  cmp -s "$installed/README.md" "$source_dir/README.md" || fail "the installed README.md is not the project's"

  [ -f "$shortcut" ] || fail "no Start-menu shortcut ORVEX.lnk"
  # The shell link header: its size 0x4C first, the hotkey at 0x40, the key in the low byte and
  # HOTKEYF_CONTROL (2) | HOTKEYF_ALT (4) in the high one.
  [ "$(head -c 4 "$shortcut" | hex)" = 4c000000 ] || fail "ORVEX.lnk is no shell link"
  [ "$(tail -c +65 "$shortcut" | head -c 2 | hex)" = 4106 ] ||
    fail "ORVEX.lnk's hotkey is $(tail -c +65 "$shortcut" | head -c 2 | hex), not Ctrl+Alt+A (4106)"
  grep -aqF 'C:\Program Files\ORVEX\orvex.exe' "$shortcut" || fail "ORVEX.lnk does not point at C:\\Program Files\\ORVEX\\orvex.exe"

  local values expected row name
  values=$(reg_query "$key") || fail "no uninstall entry $key in the 64-bit registry view"
  values=$(sed -n 's/^    \([^ ]*\)    \([^ ]*\)    \(.*\)$/\1|\2|\3/p' <<<"$values")
  expected=(
    "DisplayName|REG_SZ|ORVEX"
    "DisplayVersion|REG_SZ|$version"
    "Publisher|REG_SZ|ORVEX"
    'DisplayIcon|REG_SZ|C:\Program Files\ORVEX\orvex.exe,0'
    'UninstallString|REG_SZ|"C:\Program Files\ORVEX\uninstall.exe"'
    'QuietUninstallString|REG_SZ|"C:\Program Files\ORVEX\uninstall.exe" /S'
    'InstallLocation|REG_SZ|C:\Program Files\ORVEX'
    "NoModify|REG_DWORD|0x1"
    "NoRepair|REG_DWORD|0x1"
  )
  for row in "${expected[@]}"; do
    grep -qxF "$row" <<<"$values" || fail "uninstall entry: want $row; it holds:"$'\n'"$values"
  done
  # In KiB; how the installer rounds is its own affair, a few KiB either way.
  local size bytes
  size=$(sed -n 's/^EstimatedSize|REG_DWORD|\(0x[0-9a-f]*\)$/\1/p' <<<"$values")
  [ -n "$size" ] || fail "uninstall entry: no EstimatedSize (REG_DWORD)"
  bytes=$(cat "$installed"/* | wc -c)
  (( size >= bytes / 1024 - 3 && size <= bytes / 1024 + 3 )) ||
    fail "EstimatedSize is $((size)) KiB; the files take $bytes bytes"
  for name in $(cut -d'|' -f1 <<<"$values"); do
    grep -q "^$name|" <(printf '%s\n' "${expected[@]}" "EstimatedSize|") || fail "uninstall entry: unexpected value $name"
  done
  ! run reg query "$key" /reg:32 || fail "the uninstall entry is in the 32-bit registry view"
}

install_in C.UTF-8 || fail "the installer failed in English (exit code $?)"
settle
check_installation
has_utf16 "$shortcut" "Take a screenshot" || fail "the English installer's shortcut has no English description"

install_in zh_CN.UTF-8 || fail "the installer failed in Chinese (exit code $?)"
settle
check_installation
has_utf16 "$shortcut" "截取屏幕" || fail "the Chinese installer's shortcut has no Chinese description"

# ---- uninstall as Add/Remove Programs does, quietly
quiet=$(reg_query "$key" | sed -n 's/^    QuietUninstallString    REG_SZ    //p')
uninstaller=${quiet#\"} && uninstaller=${uninstaller%%\"*}
run "$uninstaller" ${quiet##*\" } || fail "the uninstaller failed (exit code $?)"
settle
[ ! -e "$installed" ] || fail "left in Program Files\\ORVEX: $(cd "$installed" && find . -mindepth 1)"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is left"
! run reg query "$key" || fail "the uninstall entry is left"
state >"$work/state.after"
diff "$work/state.before" "$work/state.after" >&2 || fail "Program Files, the Start menu or the uninstall entries differ from before"

echo "installer $(basename "$setup"): $(stat -c %s "$setup") bytes; zip $(basename "$zip"): $(stat -c %s "$zip") bytes;" \
  "orvex.exe $(stat -c %s "$portable") bytes (stripped)"
