#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: a
# plain build and one with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"

export QT_QPA_PLATFORM=offscreen
export GST_PLUGIN_FEATURE_RANK=fakeaudiosink:MAX
jobs=$(nproc)

bash "$root/scripts/build.sh" "$root/build" -DTESSALOOM_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
bash "$root/scripts/build.sh" "$root/build-asan" -DTESSALOOM_SANITIZE=ON -DTESSALOOM_WERROR=ON
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
