#!/usr/bin/env bash
# Runs every libFuzzer target for a while (not part of CI): builds them with
# clang into build-fuzz/ and keeps each target's corpus there, so later runs
# go on from what earlier ones found. Crashes are written to
# build-fuzz/findings/. Usage: bash scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTESSALOOM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"${JOBS:-4}" --target fuzz_designlist fuzz_unzdll fuzz_containerreader fuzz_scenecore
mkdir -p build-fuzz/findings
status=0
for target in fuzz_designlist fuzz_unzdll fuzz_containerreader fuzz_scenecore; do
  corpus="build-fuzz/corpus/${target}"
  mkdir -p "${corpus}"
  echo "== ${target}: ${seconds} s"
  if ! "build-fuzz/bin/${target}" -max_total_time="${seconds}" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${target}-" "${corpus}" \
      2>"build-fuzz/${target}.log"; then
    echo "   FOUND a fault: see build-fuzz/${target}.log and build-fuzz/findings/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "build-fuzz/${target}.log" || true
done
exit "${status}"
