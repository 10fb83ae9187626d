#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time, failing on any
# crash, sanitizer report or broken check; prints each target's executions.
#
# usage: scripts/fuzz.sh [TARGET...]       (default: every target built)
# env:   FUZZ_SECONDS  time per target (default 30)
#
# A new target is one line in its folder's CMakeLists.txt:
#   quorvel_add_fuzz_target(map_tree_reader_fuzz SOURCES map_tree_reader_fuzz.cpp LIBS quorvel_core)
# and a program NAME_corpus built into <build>/fuzz-corpus, if any, writes its first corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
apt_install cmake make
need_fuzz_deps

seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvel_fuzz_targets >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*; do
    [ -x "$binary" ] && targets+=("$(basename "$binary")")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built" >&2; exit 1; }

status=0
for target in "${targets[@]}"; do
  # Each run keeps its corpus in the build folder, so later runs start from it.
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # A target may come with a program that writes its first corpus.
  starter="$build/fuzz-corpus/${target}_corpus"
  if [ -x "$starter" ] && [ -z "$(ls -A "$corpus")" ]; then "$starter" "$corpus"; fi
  log="$build/$target.log"
  if "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/$target-" \
      "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$target: ${runs:-?} executions in ${seconds} s, no failure"
  else
    status=1
    echo "$target: FAILED (log: $log)"
    grep -E "ERROR|SUMMARY|abort|Test unit written" "$log" | head -20 || true
  fi
done
exit $status
