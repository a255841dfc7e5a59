#!/usr/bin/env bash
# The Debian package: built by CPack from this build and inspected (its name, its files, its
# dependencies: every library the binary links must come from a package it depends on, so that
# apt installs them on a machine that lacks them); then, as root, installed with apt and
# removed again, after which nothing of it is left and every other package is as it was.
#
# It installs only on a machine where orvex is not installed, where apt would install nothing
# but orvex, and one run at a time (a lock). Whatever happens, a package it installed is
# removed before it ends; one left by a run that was killed is removed by the next run.
#   package_test.sh <build-dir> <version> <version text>
set -euo pipefail
build=$1 version=$2 version_text=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
marker=/var/tmp/orvex-package-test.installed  # exists while this test may have orvex installed
fail() { echo "FAIL: $*" >&2; exit 1; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"; }
installed() { [ "$(dpkg-query -W -f='${db:Status-Abbrev}' orvex 2>/dev/null)" != "" ] &&
              [ "$(dpkg-query -W -f='${db:Status-Abbrev}' orvex 2>/dev/null)" != "un " ]; }
remove_ours() {
  if [ -e "$marker" ]; then
    if installed; then apt_get purge orvex >"$work/cleanup.log" 2>&1 || dpkg --purge orvex >>"$work/cleanup.log" 2>&1 || cat "$work/cleanup.log" >&2; fi
    rm -f "$marker"
  fi
}
trap 'remove_ours; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# ---- build and inspect
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -G DEB >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$work/out/orvex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"
[ "$(dpkg-deb -f "$deb" Package)" = orvex ] || fail "the package is called $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package has version $(dpkg-deb -f "$deb" Version)"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
want=$(sort "$here/installed_files.txt")
[ "$files" = "$want" ] || fail "the package's files differ from installed_files.txt:"$'\n'"$(diff <(echo "$want") <(echo "$files"))"

depends=$(dpkg-deb -f "$deb" Depends)
dependencies=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u)
grep -qx qt6-qpa-plugins <<<"$dependencies" || fail "no dependency on Qt's platform plugins: $depends"
dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/orvex
for lib in $(readelf -d "$binary" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
  path=$(ldd "$binary" | awk -v lib="$lib" '$1 == lib {print $3}')
  [ -n "$path" ] || fail "$lib is not found on this machine"
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null) ||
    fail "no package holds $path"
  owner=${owner%%:*}
  grep -qx "$owner" <<<"$dependencies" || fail "orvex links $lib from $owner, which is not among its dependencies: $depends"
done
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "Depends: $depends"

# ---- install and remove
if [ "$(id -u)" != 0 ]; then echo "SKIP: installing the package needs root"; exit 77; fi
exec 9>/var/tmp/orvex-package-test.lock
flock 9
remove_ours  # what a killed run left
if installed; then
  echo "SKIP: orvex is installed on this machine ($(dpkg-query -W -f='${Version} ${db:Status-Abbrev}' orvex)); the test removes only a package it installed itself"
  exit 77
fi
pulled=$(apt-get install -s "$deb" 2>&1 | sed -n 's/^Inst \([^ ]*\).*/\1/p' | grep -vx orvex || true)
[ -z "$pulled" ] || fail "apt would also install $(echo $pulled); the test installs nothing but orvex (run make deps)"

packages() { dpkg-query -W -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n' | grep -v '^orvex:' | sort; }
packages >"$work/packages.before"
new_dirs=()
for dir in $(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ {print $6}' | sed 's|^\.||; s|/$||'); do
  [ -n "$dir" ] && [ ! -e "$dir" ] && new_dirs+=("$dir")
done

touch "$marker"
apt_get install --no-install-recommends "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }
[ "$(dpkg-query -W -f='${db:Status-Abbrev}' orvex)" = "ii " ] || fail "orvex is not installed after apt-get install"
placed=$(dpkg -L orvex | while read -r f; do [ -d "$f" ] || echo "$f"; done)
for f in $placed; do [ -e "$f" ] || fail "$f is missing after the install"; done
out=$(env -u DISPLAY /usr/bin/orvex --version) || fail "the installed orvex --version exited with $?"
[ "$out" = "orvex $version_text" ] || fail "the installed orvex --version says '$out'"

apt_get remove orvex >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
rm -f "$marker"
! installed || fail "orvex is still known to dpkg after apt-get remove: $(dpkg-query -W -f='${db:Status-Abbrev}' orvex)"
for f in $placed; do [ ! -e "$f" ] || fail "$f is left after the removal"; done
for dir in "${new_dirs[@]}"; do [ ! -e "$dir" ] || fail "the directory $dir, made by the install, is left after the removal"; done
packages >"$work/packages.after"
gone=$(comm -23 "$work/packages.before" "$work/packages.after")
[ -z "$gone" ] || fail "packages that were installed before have gone or changed:"$'\n'"$gone"
echo "installed with apt and removed: $(echo "$placed" | wc -l) files placed, none left"
