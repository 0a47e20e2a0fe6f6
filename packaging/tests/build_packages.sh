#!/usr/bin/env bash
# Builds the Debian packages of a build tree with CPack into OUT_DIR and checks that exactly the
# three packages came out: zwil, libzwilscan1 and libzwilscan-dev. Prints CPack's log when not.
# usage: build_packages.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
mkdir -p "$out"
echo "-- cpack"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAILED: cpack did not build the packages" >&2; exit 1; }
for package in zwil libzwilscan1 libzwilscan-dev; do
  debs=("$out/${package}_"*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] ||
    { cat "$out/cpack.log"; echo "FAILED: no single ${package}_*.deb" >&2; exit 1; }
done
found=$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)
[[ $found == 3 ]] || { ls "$out"; echo "FAILED: $found packages, expected 3" >&2; exit 1; }
