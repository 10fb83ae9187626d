#!/usr/bin/env bash
# Counts the instructions of drawing a 2048-map tree as text (treeText alone,
# under callgrind, one call), for each drawing of build/native/report/tree_view_bench,
# per drawing and per line of the tree (2,049 with the root).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/native/report/tree_view_bench
cmake --build --preset native -j 2 --target tree_view_bench >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
lines=2049
for name in BM_DrawNamed2048 BM_DrawPlain2048 BM_DrawDamagedRescue2048; do
  # --benchmark_min_time=0: one iteration, so one call of the drawing.
  valgrind --tool=callgrind --callgrind-out-file="$out/$name" --collect-atstart=no \
    --toggle-collect='*treeText*' "$bench" --benchmark_filter="^$name\$" --benchmark_min_time=0 \
    >"$out/$name.log" 2>&1
  grep -q ' 1 lines=' "$out/$name.log" || { echo "$name: not one iteration" >&2; exit 1; }
  total="$(sed -n 's/^summary: *//p' "$out/$name")"
  echo "$name: $total instructions, $((total / lines)) a line"
done
