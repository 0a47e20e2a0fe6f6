#!/usr/bin/env bash
# Installs the build tree with `cmake --install` into a temporary prefix and checks it there.
# usage: install_tree_test.sh BUILD_DIR SANITIZERS
set -euo pipefail
build=$1
sanitize=$2
here=$(cd "$(dirname "$0")" && pwd)
if [[ -n $sanitize ]]; then
  echo "SKIPPED: a sanitizer build ($sanitize) is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAILED: cmake --install"; exit 1; }
"$here/check_installation.sh" "$work/prefix"
