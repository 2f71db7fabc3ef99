#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: a
# plain build and one with AddressSanitizer and UndefinedBehaviorSanitizer.
# Both passes always run; the exit status is non-zero when either failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" || exit 1

export QT_QPA_PLATFORM=offscreen
export GST_PLUGIN_FEATURE_RANK=fakeaudiosink:MAX
jobs=$(nproc)

# pass NAME DIR [cmake arguments]: builds DIR and runs its tests.
failed=()
pass() {
  local name=$1 dir=$2
  shift 2
  if ! bash "$root/scripts/build.sh" "$dir" "$@"; then
    failed+=("$name (build)")
  elif ! ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
    failed+=("$name (tests)")
  fi
}

pass plain "$root/build" -DTESSALOOM_WERROR=ON
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  pass sanitized "$root/build-asan" -DTESSALOOM_SANITIZE=ON -DTESSALOOM_WERROR=ON

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: both passes (plain, sanitized) passed"
