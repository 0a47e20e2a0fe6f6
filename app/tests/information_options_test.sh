#!/usr/bin/env bash
# Zwil --help, -h and --version: answered on standard output with status 0, without a display,
# while another instance holds the instance lock, and a failed write is said and fails.
# usage: information_options_test.sh ZWIL_PROGRAM
set -euo pipefail
zwil=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Another instance holds the lock: the lock file of a running Zwil, locked by this shell.
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
exec 9>"$work/{6B1E0F3A-58C2-4D7E-9A41-2F0C7D5B3E96}.lock"
flock --nonblock 9 || fail "cannot lock the instance lock file"

# option, then the pattern of the whole of standard output
cases=(
  --help '^usage: Zwil \[--help \| --version\]'$'\n'
  -h '^usage: Zwil '
  --version '^Zwil [0-9]+(\.[0-9]+){3}$'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  option=${cases[i]} pattern=${cases[i + 1]}
  for display in none offscreen; do
    environment=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    [[ $display == none ]] || environment+=(QT_QPA_PLATFORM=$display)
    status=0
    timeout 60 env "${environment[@]}" "$zwil" "$option" >"$work/out" 2>"$work/err" || status=$?
    [[ $status == 0 ]] || fail "Zwil $option ($display): exit status $status: $(cat "$work/err")"
    [[ ! -s $work/err ]] || fail "Zwil $option ($display) wrote to standard error: $(cat "$work/err")"
    [[ $(cat "$work/out") =~ $pattern ]] ||
      fail "Zwil $option ($display) printed [$(cat "$work/out")], expected [$pattern]"
  done
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$zwil" --version >/dev/full 2>"$work/err" || status=$?
[[ $status == 1 ]] || fail "Zwil --version into a full disk: exit status $status, expected 1"
grep -q "cannot write" "$work/err" || fail "Zwil --version into a full disk said: $(cat "$work/err")"
echo "Zwil answers --help and --version."
