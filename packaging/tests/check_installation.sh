#!/usr/bin/env bash
# Checks an installed Zwil under PREFIX as its users would use it: zwil-cli's version and a small
# search, the libraries' sonames, the window's files, and the engine as a library for another
# program (find_package and pkg-config). With PREFIX /usr nothing is pointed at the installation:
# the default search paths must find it.
#
# usage: check_installation.sh PREFIX
# environment (set by CTest): ZWIL_FILE_VERSION, ZWILSCAN_VERSION, ZWILSCAN_SOVERSION,
#   ZWIL_LIBDIR (relative to PREFIX), ZWIL_APP_ID, ZWIL_WITH_WINDOW (1 when Zwil is built),
#   ZWIL_PROGRAMS_RELOCATABLE (1 when the programs look for the libraries beside them),
#   ZWIL_CONSUMER_SOURCE (the consumer project), ZWIL_README (README.md, whose C example is built)
set -euo pipefail
prefix=$1
libdir=$prefix/$ZWIL_LIBDIR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
expect_equal() {  # what actual expected
  [[ "$2" == "$3" ]] || fail "$1: got [$2], expected [$3]"
}

if [[ $prefix != /usr && $ZWIL_PROGRAMS_RELOCATABLE != 1 ]]; then
  # Built for a system library directory, the programs carry no run path: a tree installed
  # anywhere else needs the loader told where its libraries are.
  export LD_LIBRARY_PATH=$libdir
fi

echo "-- zwil-cli"
expect_equal "zwil-cli --version" "$("$prefix/bin/zwil-cli" --version)" \
  "zwil-cli (Zwil) $ZWIL_FILE_VERSION
zwilscan $ZWILSCAN_VERSION (Zwil Support Library)"

tree=$work/tree
mkdir -p "$tree/a" "$tree/b/c"
printf one >"$tree/a/Notes.txt"
printf two >"$tree/b/c/notes.TXT"
printf three >"$tree/b/alone.txt"
expect_equal "zwil-cli on a small tree" "$("$prefix/bin/zwil-cli" "$tree" | LC_ALL=C sort)" \
  "$tree/a/Notes.txt
$tree/b/c/notes.TXT"

echo "-- libraries"
engine=$libdir/libzwilscan.so.$ZWILSCAN_VERSION
soname=libzwilscan.so.$ZWILSCAN_SOVERSION
[[ -f $engine ]] || fail "$engine is missing"
readelf -d "$engine" | grep "Library soname: \[$soname\]" >/dev/null ||
  fail "$engine lacks the soname $soname"
expect_equal "$soname" "$(readlink -f "$libdir/$soname")" "$(readlink -f "$engine")"
expect_equal "libzwilscan.so" "$(readlink -f "$libdir/libzwilscan.so")" "$(readlink -f "$engine")"
[[ -f $prefix/include/zwilscan.h ]] || fail "zwilscan.h is missing"

if [[ $ZWIL_WITH_WINDOW == 1 ]]; then
  echo "-- the window"
  # The logging library is the program's own, in a directory of its own, without a link name.
  private=$libdir/zwil
  [[ -f $private/libscrivo.so.1.0.0 ]] || fail "$private/libscrivo.so.1.0.0 is missing"
  expect_equal "libscrivo.so.1" "$(readlink -f "$private/libscrivo.so.1")" \
    "$(readlink -f "$private/libscrivo.so.1.0.0")"
  leaked=$(find "$libdir" "$private" -maxdepth 1 -name 'libscrivo*' ! -path "$private/libscrivo.so.1*")
  [[ -z $leaked ]] || fail "the logging library is installed where other programs find it: $leaked"
  # The programs find it by their run path, relative to themselves.
  for program in Zwil zwil-cli; do
    runpath=$(readelf -d "$prefix/bin/$program" | grep RUNPATH || true)
    [[ $runpath =~ \[(.*:)?'$ORIGIN/../'[^]:]*/zwil[]:] ]] ||
      fail "$program has no run path \$ORIGIN/.../zwil: [$runpath]"
  done
  expect_equal "Zwil --version" "$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/Zwil" --version)" \
    "Zwil $ZWIL_FILE_VERSION"
  # Without a display Zwil says so and ends: this proves that every library it links is found.
  status=0
  message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/Zwil" 2>&1) ||
    status=$?
  expect_equal "Zwil without a display: exit status" "$status" 1
  [[ $message == *"no display"* ]] || fail "Zwil without a display said: $message"
  for file in "share/applications/$ZWIL_APP_ID.desktop" "share/metainfo/$ZWIL_APP_ID.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$ZWIL_APP_ID.svg" share/man/man1/Zwil.1.gz; do
    [[ -f $prefix/$file ]] || fail "$prefix/$file is missing"
  done
fi
[[ -f $prefix/share/man/man1/zwil-cli.1.gz ]] || fail "the manual page of zwil-cli is missing"

echo "-- find_package(zwilscan)"
cmake_prefix=()
[[ $prefix == /usr ]] || cmake_prefix=("-DCMAKE_PREFIX_PATH=$prefix")
cmake -S "$ZWIL_CONSUMER_SOURCE" -B "$work/consumer" "${cmake_prefix[@]}" \
  >"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; fail "the consumer project did not configure"; }
cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; fail "the consumer project did not build"; }
expect_equal "consumer built with find_package" "$("$work/consumer/zwilscan_consumer" "$tree")" 2

echo "-- pkg-config zwilscan"
[[ $prefix == /usr ]] || export PKG_CONFIG_PATH=$libdir/pkgconfig
expect_equal "pkg-config --modversion" "$(pkg-config --modversion zwilscan)" "$ZWILSCAN_VERSION"
flags=$(pkg-config --cflags --libs zwilscan)
echo "pkg-config --cflags --libs zwilscan: $flags"
# shellcheck disable=SC2086  # the flags are words
${CC:-cc} -o "$work/pc_consumer" "$ZWIL_CONSUMER_SOURCE/consumer.c" $flags
[[ $prefix == /usr ]] || export LD_LIBRARY_PATH=$libdir
expect_equal "consumer built with pkg-config" "$("$work/pc_consumer" "$tree")" 2

echo "-- the README's C example"
awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$ZWIL_README" >"$work/example.c"
[[ -s $work/example.c ]] || fail "no C example in $ZWIL_README"
# shellcheck disable=SC2086  # the flags are words
${CC:-cc} -std=c11 -Wall -Wextra -Werror -o "$work/example" "$work/example.c" $flags
same=$work/same
mkdir -p "$same/a" "$same/b"
printf 'the same bytes' >"$same/a/Copy.txt"
printf 'the same bytes' >"$same/b/copy.txt"
printf 'other bytes...' >"$same/b/Copy.txt"
expect_equal "the README's example" "$("$work/example" "$same" | LC_ALL=C sort)" \
  "1	$same/a/Copy.txt
1	$same/b/copy.txt"

echo "The installation under $prefix works."
