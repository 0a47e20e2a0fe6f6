#!/usr/bin/env bash
# Builds the Debian packages with CPack (zwil, libzwilscan1, libzwilscan-dev), installs them on
# this machine with apt-get, checks the installed files (check_installation.sh /usr) and removes
# the packages again.
#
# It changes the system, so it runs only as root (as the CI runs its tests) and only when it can
# put everything back: it leaves already installed packages of Zwil alone, installs nothing but
# the three packages (no download: every dependency must be installed already), overwrites no
# file that is there already, and purges the packages at the end, also after a failure.
#
# usage: deb_package_test.sh BUILD_DIR SANITIZERS   (environment: see check_installation.sh)
set -euo pipefail
build=$1
sanitize=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=package_support.sh
source "$here/package_support.sh"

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

packages=(zwil libzwilscan1 libzwilscan-dev)
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [[ -n $status && $status != not-installed ]]; then
    skip "the package $package is on this machine already ($status); the test leaves it alone"
  fi
done

purge() {  # waits for the package database when another apt or dpkg run holds it
  DEBIAN_FRONTEND=noninteractive apt-get purge --quiet --yes -o DPkg::Lock::Timeout=600 \
    "${packages[@]}"
}

work=$(mktemp -d)
installed=0
cleanup() {
  if [[ $installed == 1 ]]; then
    echo "-- removing the packages after a failure"
    purge || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# apt reads a local package as the user _apt.
chmod 755 "$work"

build_packages "$build" "$work/package"
declare -A deb
for package in "${packages[@]}"; do
  deb[$package]=$(echo "$work/package/${package}_"*.deb)
  chmod 644 "${deb[$package]}"
  dpkg-deb --info "${deb[$package]}"
done

echo "-- the packages' control fields and files"
expect_field() {  # package field pattern
  local value
  value=$(dpkg-deb --field "${deb[$1]}" "$2")
  [[ $value =~ $3 ]] || fail "$1: $2 is [$value], expected to match [$3]"
}
expect_control_files() {  # package names...: exactly these files in the control archive
  local package=$1 actual expected
  shift
  actual=$(dpkg-deb --ctrl-tarfile "${deb[$package]}" | tar -t | sed 's|^\./||' | grep -v '^$' |
    sort | xargs)
  expected=$(printf '%s\n' "$@" | sort | xargs)
  [[ $actual == "$expected" ]] || fail "$package: control files [$actual], expected [$expected]"
}
version=${ZWIL_FILE_VERSION//./\\.}
for package in "${packages[@]}"; do
  expect_field "$package" Package "^$package\$"
  expect_field "$package" Version "^$version\$"
  expect_field "$package" Source '^zwil$'
  expect_field "$package" Maintainer '^Kelvory <[^@ ]+@[^@ ]+>$'
done
expect_field zwil Depends "libzwilscan1 \\(= $version\\)"
expect_field zwil Depends 'libstdc\+\+6'
expect_field libzwilscan1 Depends 'libc6'
expect_field libzwilscan1 Depends 'libstdc\+\+6'
expect_field libzwilscan-dev Depends "^libzwilscan1 \\(= $version\\)\$"
if [[ $ZWIL_WITH_WINDOW == 1 ]]; then
  expect_field zwil Depends 'libqt6widgets6'
  expect_field zwil Depends 'qt6-qpa-plugins'
fi
# The engine is exported for other packages and registered with ldconfig by trigger; the
# private logging library is neither, and no package runs ldconfig from a maintainer script.
expect_control_files zwil control md5sums
expect_control_files libzwilscan1 control md5sums shlibs triggers
expect_control_files libzwilscan-dev control md5sums
shlibs=$(dpkg-deb --ctrl-tarfile "${deb[libzwilscan1]}" | tar -xO ./shlibs)
expect_shlibs="libzwilscan $ZWILSCAN_SOVERSION libzwilscan1 (>= $ZWIL_FILE_VERSION)"
[[ $shlibs == "$expect_shlibs" ]] || fail "shlibs is [$shlibs], expected [$expect_shlibs]"
triggers=$(dpkg-deb --ctrl-tarfile "${deb[libzwilscan1]}" | tar -xO ./triggers)
[[ $triggers == 'activate-noawait ldconfig' ]] || fail "triggers is [$triggers]"

files=()
for package in "${packages[@]}"; do
  root=$work/root/$package
  mkdir -p "$root"
  dpkg-deb --extract "${deb[$package]}" "$root"
  outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
  [[ -z $outside ]] || fail "$package installs outside /usr: $outside"
  [[ ! -e $root/usr/local ]] || fail "$package installs into /usr/local"
  for doc in copyright changelog.gz; do
    [[ -f $root/usr/share/doc/$package/$doc ]] || fail "$package lacks /usr/share/doc/$package/$doc"
  done
  mapfile -t -O "${#files[@]}" files < <(cd "$root" && find . ! -type d | sed 's|^\.||' | sort)
done
for file in "${files[@]}"; do
  [[ ! -e $file && ! -L $file ]] ||
    skip "$file exists on this machine already; the test leaves it alone"
done

echo "-- what apt-get would do"
simulation=$(apt-get install --simulate --no-install-recommends "${deb[@]}" 2>&1) ||
  { echo "$simulation"; fail "apt-get cannot install the packages"; }
others=$(grep '^Inst ' <<<"$simulation" | grep -Ev '^Inst (zwil|libzwilscan1|libzwilscan-dev) ' ||
  true)
[[ -z $others ]] ||
  fail "installing the packages would also install other packages (run scripts/install-deps):
$others"

echo "-- apt-get install"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install --quiet --yes --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${deb[@]}" ||
  fail "apt-get install failed"
owner() {  # file: the package that installed it
  dpkg-query -S "$1" 2>/dev/null | sed 's/:.*//'
}
libdir=/usr/$ZWIL_LIBDIR
expect_owner() {  # file package
  [[ $(owner "$1") == "$2" ]] || fail "$1 belongs to [$(owner "$1")], expected $2"
}
expect_owner /usr/bin/zwil-cli zwil
expect_owner "$libdir/libzwilscan.so.$ZWILSCAN_VERSION" libzwilscan1
expect_owner "$libdir/libzwilscan.so.$ZWILSCAN_SOVERSION" libzwilscan1
expect_owner "$libdir/libzwilscan.so" libzwilscan-dev
expect_owner /usr/include/zwilscan.h libzwilscan-dev
expect_owner "$libdir/pkgconfig/zwilscan.pc" libzwilscan-dev
if [[ $ZWIL_WITH_WINDOW == 1 ]]; then
  expect_owner /usr/bin/Zwil zwil
  expect_owner "$libdir/zwil/libscrivo.so.1.0.0" zwil
fi
# The trigger has run ldconfig: the loader's cache knows the engine.
[[ $(ldconfig -p) == *"libzwilscan.so.$ZWILSCAN_SOVERSION "* ]] ||
  fail "the loader's cache lacks libzwilscan.so.$ZWILSCAN_SOVERSION after the install"

echo "-- the installed files"
"$here/check_installation.sh" /usr

echo "-- removing the packages"
purge >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge failed"; }
installed=0
for file in "${files[@]}"; do
  [[ ! -e $file && ! -L $file ]] || fail "$file is still there after the packages were purged"
done
[[ $(ldconfig -p) != *libzwilscan.so* ]] ||
  fail "the loader's cache still lists libzwilscan after the purge"
echo "The packages installed, worked and were removed."
