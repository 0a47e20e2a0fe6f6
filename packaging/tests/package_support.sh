# Shared by the package tests (sourced): how a test skips or fails, and building the Debian
# packages of a build tree.

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# build_packages BUILD_DIR OUT_DIR: builds the Debian packages with CPack into OUT_DIR and
# checks that exactly the three packages came out: zwil, libzwilscan1 and libzwilscan-dev.
# Prints CPack's log when not.
build_packages() {
  local build=$1 out=$2 package found
  mkdir -p "$out"
  echo "-- cpack"
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack did not build the packages"; }
  for package in zwil libzwilscan1 libzwilscan-dev; do
    found=("$out/${package}_"*.deb)
    [[ ${#found[@]} -eq 1 && -f ${found[0]} ]] ||
      { cat "$out/cpack.log"; fail "no single ${package}_*.deb"; }
  done
  found=$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)
  [[ $found == 3 ]] || { ls "$out"; fail "$found packages, expected 3"; }
}
