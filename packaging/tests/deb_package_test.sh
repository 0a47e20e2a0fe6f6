#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it on this machine with apt-get, checks the
# installed files (check_installation.sh /usr) and removes the package again.
#
# It changes the system, so it runs only as root (as the CI runs its tests) and only when it can
# put everything back: it leaves an already installed zwil alone, installs nothing but zwil
# itself (no download: every dependency must be installed already), overwrites no file that is
# there already, and purges the package at the end, also after a failure.
#
# usage: deb_package_test.sh BUILD_DIR SANITIZERS   (environment: see check_installation.sh)
set -euo pipefail
build=$1
sanitize=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[[ -z $sanitize ]] || skip "a sanitizer build ($sanitize) is not packaged"
[[ $(id -u) -eq 0 ]] ||
  skip "installs a Debian package system-wide, so it runs only as root (the CI runs tests as root)"
for tool in apt-get dpkg dpkg-deb dpkg-query flock; do
  command -v "$tool" >/dev/null || skip "$tool is not available: not a Debian system"
done
command -v dpkg-shlibdeps >/dev/null ||
  fail "dpkg-shlibdeps (package dpkg-dev) is missing: run scripts/install-deps"

# One run at a time on this machine, whichever checkout it comes from.
exec 9>/run/lock/zwil-package-test.lock
flock -w 1200 9 || fail "another package test holds /run/lock/zwil-package-test.lock"

status=$(dpkg-query -W -f='${db:Status-Status}' zwil 2>/dev/null || true)
if [[ -n $status && $status != not-installed ]]; then
  skip "the package zwil is on this machine already ($status); the test leaves it alone"
fi

purge() {  # waits for the package database when another apt or dpkg run holds it
  DEBIAN_FRONTEND=noninteractive apt-get purge --quiet --yes -o DPkg::Lock::Timeout=600 zwil
}

work=$(mktemp -d)
installed=0
cleanup() {
  if [[ $installed == 1 ]]; then
    echo "-- removing the package after a failure"
    purge || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# apt reads a local package as the user _apt.
chmod 755 "$work"

echo "-- cpack"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
debs=("$work"/package/zwil_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { cat "$work/cpack.log"; fail "no single zwil_*.deb"; }
deb=${debs[0]}
chmod 644 "$deb"
dpkg-deb --info "$deb"

echo "-- the package's control fields and files"
expect_field() {  # field pattern
  local value
  value=$(dpkg-deb --field "$deb" "$1")
  [[ $value =~ $2 ]] || fail "$1 is [$value], expected to match [$2]"
}
expect_field Package '^zwil$'
expect_field Version "^${ZWIL_FILE_VERSION//./\\.}$"
expect_field Depends 'libc6'
expect_field Depends 'libstdc\+\+6'
if [[ $ZWIL_WITH_WINDOW == 1 ]]; then
  expect_field Depends 'libqt6widgets6'
  expect_field Depends 'qt6-qpa-plugins'
fi
dpkg-deb --extract "$deb" "$work/root"
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || fail "the package installs outside /usr: $outside"
[[ ! -e $work/root/usr/local ]] || fail "the package installs into /usr/local"
mapfile -t files < <(cd "$work/root" && find . ! -type d | sed 's|^\.||' | sort)
for file in "${files[@]}"; do
  [[ ! -e $file && ! -L $file ]] ||
    skip "$file exists on this machine already; the test leaves it alone"
done

echo "-- what apt-get would do"
simulation=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
  { echo "$simulation"; fail "apt-get cannot install the package"; }
others=$(grep '^Inst ' <<<"$simulation" | grep -v '^Inst zwil ' || true)
[[ -z $others ]] ||
  fail "installing the package would also install other packages (run scripts/install-deps):
$others"

echo "-- apt-get install"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install --quiet --yes --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "$deb" ||
  fail "apt-get install failed"
[[ $(dpkg-query -S /usr/bin/zwil-cli 2>/dev/null) == zwil:* ]] ||
  fail "/usr/bin/zwil-cli does not belong to the package zwil"

echo "-- the installed files"
"$here/check_installation.sh" /usr

echo "-- removing the package"
purge >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge zwil failed"; }
installed=0
for file in "${files[@]}"; do
  [[ ! -e $file && ! -L $file ]] || fail "$file is still there after the package was purged"
done
echo "The package installed, worked and was removed."
