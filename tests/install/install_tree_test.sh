#!/usr/bin/env bash
# The installation that `cmake --install` (make install) makes, into a temporary prefix: exactly
# the files of installed_files.txt; a desktop entry that validates and names the installed
# program and icon; icons as large as their folder says; a manual page that formats without a
# warning; a binary that runs from there on its own.
#   install_tree_test.sh <build-dir> <version text>
set -euo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# By component, so that make install's install_manifest.txt in the build directory stays as it was.
cmake --install "$build" --prefix "$prefix" --strip --component Unspecified >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

files=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
want=$(sort "$here/installed_files.txt")
[ "$files" = "$want" ] || fail "the installed files differ from installed_files.txt:"$'\n'"$(diff <(echo "$want") <(echo "$files"))"

entry=$prefix/share/applications/orvex.desktop
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate has remarks: $said"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry runs '$exec_name', which is not in bin/"
icon=$(sed -n 's/^Icon=//p' "$entry")
for png in "$prefix"/share/icons/hicolor/*/apps/*.png; do
  [ "$(basename "$png" .png)" = "$icon" ] || fail "$png is not the desktop entry's icon '$icon'"
  size=$(basename "$(dirname "$(dirname "$png")")")  # 16x16
  file -b "$png" | grep -q "^PNG image data, ${size%x*} x ${size#*x}," || fail "$png is not $size: $(file -b "$png")"
done

page=$prefix/share/man/man1/orvex.1.gz
zcat "$page" | head -n1 | grep -qF "\"ORVEX $version\"" || fail "the manual page does not name version $version"
said=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff: $said"
[ -z "$said" ] || fail "the manual page has formatting warnings: $said"

readelf -d "$prefix/bin/orvex" | grep -qE 'RPATH|RUNPATH' && fail "the installed binary looks for libraries in the build tree"
out=$(env -u DISPLAY "$prefix/bin/orvex" --version) || fail "the installed orvex --version exited with $?"
[ "$out" = "orvex $version" ] || fail "the installed orvex --version says '$out'"
echo "installed into a temporary prefix: $(echo "$files" | wc -l) files, $(du -sk "$prefix" | cut -f1) KiB"
