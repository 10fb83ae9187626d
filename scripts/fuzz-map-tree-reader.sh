#!/usr/bin/env bash
# Builds the map tree reader's libFuzzer target with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, seeds its corpus with map
# tree files the tool itself makes, and runs it for a bounded time; fails on
# any crash, sanitizer report or broken round trip, and prints the executions.
#
# usage: scripts/fuzz-map-tree-reader.sh     env: FUZZ_SECONDS (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_fuzz_deps

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz-map-tree-reader
mkdir -p "$build/corpus"
sources=(core/map_tree_reader_fuzz.cpp core/map_tree_reader.cpp core/map_tree_check.cpp
         core/map_tree_rescue.cpp core/map_tree_format.cpp)
flags=(-std=c++17 -O2 -g -I. -Wall -Wextra -Werror)

clang++ "${flags[@]}" -DMAP_TREE_FUZZ_SEEDS -o "$build/seeds" "${sources[@]}"
"$build/seeds" "$build/corpus"
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -o "$build/map_tree_reader_fuzz" "${sources[@]}"

log="$build/map_tree_reader_fuzz.log"
if "$build/map_tree_reader_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus" >"$log" 2>&1; then
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "map_tree_reader_fuzz: ${runs:-?} executions in ${seconds} s, no failure"
else
  echo "map_tree_reader_fuzz: FAILED (log: $log)"
  grep -E "ERROR|SUMMARY|abort|fuzz:|Test unit written" "$log" | head -20 || true
  exit 1
fi
