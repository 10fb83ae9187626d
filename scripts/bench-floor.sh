#!/usr/bin/env bash
# Compares the instructions of a whole quorvel run on a 2048-map project with
# those of the plain C floor program (perf/floor.c: one settings read, one
# folder pass, one sort, one buffered write, the renames) on the same folder,
# under callgrind, whose counts repeat from run to run; then --check and
# --rescue of the tree that run wrote, the rescue's tree damaged by one byte
# more at its end. Not a pass/fail test (scripts/bench-check.sh measures the
# check against its own floor).
#
# usage: scripts/bench-floor.sh [QUORVEL_BINARY]   (default build/native/quorvel)
# env:   FLOOR_SOURCE  the floor program's source (default perf/floor.c)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_bench_deps

quorvel=${1:-build/native/quorvel}
if [ ! -x "$quorvel" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j2 --target quorvel-cli >/dev/null
fi
floor_source=${FLOOR_SOURCE:-perf/floor.c}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" "$floor_source"

# A fresh 2048-map project with a previous map tree, made anew before each run.
make_project() {
  rm -rf "$work/project"
  mkdir "$work/project"
  printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$work/project/RPG_RT.ini"
  (cd "$work/project" && for i in $(seq 1 2048); do : >"$(printf 'Map%04d.lmu' "$i")"; done)
  printf 'previous' >"$work/project/RPG_RT.lmt"
}

# The count, whatever the run's exit code (--check says "damaged" with 2).
counted() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" "$work/project" 2>&1 >/dev/null || true; } |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

instructions() {
  make_project
  counted "$@"
}

# --check and --rescue on the tree the plain run wrote, its backup beside it;
# with `damaged`, one byte more at the tree's end.
after_plain_run() {
  make_project
  "$quorvel" "$work/project" >/dev/null
  if [ "$1" = damaged ]; then
    printf 'x' >>"$work/project/RPG_RT.lmt"
    shift
  fi
  counted "$@"
}

floor=$(instructions "$work/floor")
tool=$(instructions "$quorvel")
check=$(after_plain_run "$quorvel" --check)
rescue=$(after_plain_run damaged "$quorvel" --rescue)
echo "floor.c:  $floor instructions"
echo "quorvel:  $tool instructions"
awk -v t="$tool" -v f="$floor" 'BEGIN { printf "ratio:    %.2f (goal: at most 1.20)\n", t / f }'
echo "--check:  $check instructions"
awk -v c="$check" -v t="$tool" 'BEGIN { printf "ratio to the plain run: %.2f\n", c / t }'
echo "--rescue of the tree with one byte more: $rescue instructions"
awk -v r="$rescue" -v t="$tool" 'BEGIN { printf "ratio to the plain run: %.2f (goal: at most 3.00)\n", r / t }'
