#!/usr/bin/env bash
# Builds the Debian packages and checks them with lintian, Debian's package checker: no error
# and no warning on any of them.
# usage: lintian_test.sh BUILD_DIR SANITIZERS
set -euo pipefail
build=$1
sanitize=$2
# shellcheck source=package_support.sh
source "$(dirname "$0")/package_support.sh"

[[ -z $sanitize ]] || skip "a sanitizer build ($sanitize) is not packaged"
command -v lintian >/dev/null ||
  skip "lintian is not installed (apt-get install lintian; scripts/install-deps does)"
command -v dpkg-shlibdeps >/dev/null ||
  skip "dpkg-shlibdeps (package dpkg-dev) is not installed: not a Debian system"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_packages "$build" "$work/packages"

echo "-- lintian"
status=0
# lintian warns on standard error that it runs as root (as the CI does); that is no finding.
lintian --fail-on error,warning "$work"/packages/*.deb >"$work/lintian.log" 2>"$work/lintian.err" ||
  status=$?
cat "$work/lintian.log"
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
if [[ $status != 0 ]] || grep -q '^[EW]: ' "$work/lintian.log"; then
  echo "FAILED: lintian reports errors or warnings (exit status $status)" >&2
  exit 1
fi
echo "lintian finds no error and no warning in: $(cd "$work/packages" && echo *.deb)"
