#!/usr/bin/env bash
# Compares quorvel --check of a 2048-map project (sound map files of about
# 1.2 KB, a sound RPG_RT.ldb of about 300 KB whose sections hold many records
# with lists nested in them, made by perf/make-database.cpp, the plain run's
# map tree and its backup) with
# the plain C program floor-check.c (list the folder once, then open, read once
# and close each file, walking its chunk headers): instructions under
# callgrind (whole process), system calls under strace -f -c, and the wall
# time of both after the page cache is dropped, where this process may drop
# it. Not a pass/fail test.
#
# usage: scripts/bench-check.sh [QUORVEL_BINARY]   (default build/native/quorvel)
# env:   FLOOR_CHECK_SOURCE  the floor program's source (default perf/floor-check.c)
#        COLD_ROUNDS         rounds of the cold-cache timing (default 5)
#        MAP_COUNT           map files in the project (default 2048)
#        DATABASE_SIZE       bytes of RPG_RT.ldb, about (default 307200; 0: eight small sections)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_bench_deps

quorvel=${1:-build/native/quorvel}
if [ ! -x "$quorvel" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j2 --target quorvel-cli >/dev/null
fi
quorvel=$(realpath "$quorvel")
floor_source=${FLOOR_CHECK_SOURCE:-perf/floor-check.c}
rounds=${COLD_ROUNDS:-5}
maps=${MAP_COUNT:-2048}
database_size=${DATABASE_SIZE:-307200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor-check" "$floor_source"

# A map file: banner, five small chunks, two layers of 500 bytes, events, the end byte.
{
  printf '\x0aLcfMapUnit'
  printf '\x01\x01\x01\x02\x01\x14\x03\x01\x0f\x0b\x01\x00\x1f\x02\x00\x00'
  printf '\x47\x83\x74'; head -c 500 /dev/zero
  printf '\x48\x83\x74'; head -c 500 /dev/zero
  printf '\x51\x81\x00'; head -c 128 /dev/zero
  printf '\x00'
} >"$work/map"
project="$work/project"
mkdir "$project"
printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$project/RPG_RT.ini"
for i in $(seq 1 "$maps"); do cp "$work/map" "$project/$(printf 'Map%04d.lmu' "$i")"; done
if [ "$database_size" -gt 0 ]; then
  c++ -std=c++20 -O2 -I. -o "$work/make-database" perf/make-database.cpp
  "$work/make-database" "$project/RPG_RT.ldb" "$database_size"
else
  {
    printf '\x0bLcfDataBase'
    for id in 11 12 13 14 15 16 17 18; do printf "\\x$(printf '%02x' $id)\\x81\\x00"; head -c 128 /dev/zero; done
  } >"$project/RPG_RT.ldb"
fi
"$quorvel" "$project" >/dev/null  # the plain run's map tree
"$quorvel" "$project" >/dev/null  # and its backup beside it
echo "map file: $(stat -c %s "$work/map") bytes, $maps of them; RPG_RT.ldb: $(stat -c %s "$project/RPG_RT.ldb") bytes"
"$work/floor-check" "$project"

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# The system calls of a whole run.
calls() {
  strace -f -c -o "$work/summary" "$@" >/dev/null 2>&1 || true
  awk '$NF == "total" { print $(NF - 2) }' "$work/summary"
}

floor=$(instructions "$work/floor-check" "$project")
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$quorvel" --check --all "$project" \
  >/dev/null 2>"$work/callgrind.log" || true
check=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log")
# The drawing's share: the inclusive cost of planning the tree's lines (the
# rescue preview's plan holds the tree's, core/rescue/rescue_plan.h) and of
# drawing them as text (report/tree_view.h).
drawing=$(callgrind_annotate --inclusive=yes --tree=none "$work/callgrind.out" 2>/dev/null |
  awk 'match($0, /:(appendTreeText|treeText|planOfTree|planOfRescue)[[(]/) {
         name = substr($0, RSTART + 1, RLENGTH - 2); cost = $1; gsub(",", "", cost)
         if (cost + 0 > best[name]) best[name] = cost + 0 }
       END { lines = best["planOfRescue"] > best["planOfTree"] ? best["planOfRescue"] : best["planOfTree"]
             text = best["appendTreeText"] > best["treeText"] ? best["appendTreeText"] : best["treeText"]
             print lines + text }')
drawing=${drawing:-0}
echo "floor-check.c:                  $floor instructions"
echo "--check (the tree drawn):       $check instructions, of which drawing the tree $drawing"
awk -v c="$check" -v d="$drawing" -v f="$floor" 'BEGIN {
  printf "ratio to floor-check.c: %.2f with the drawing, %.2f without (goal: at most 3)\n", c / f, (c - d) / f }'

floor_calls=$(calls "$work/floor-check" "$project")
check_calls=$(calls "$quorvel" --check --all "$project")
echo "system calls: floor-check.c $floor_calls, --check $check_calls"
# Each call on a map file's descriptor, from its open to its close, and the
# calls that name a map file.
strace -f -o "$work/trace" "$quorvel" --check --all "$project" >/dev/null 2>&1 || true
echo "--check, system calls on the map files, per map file (strace -f):"
awk -v maps="$maps" '
  { line = $0; sub(/^[0-9]+ +/, "", line); call = line; sub(/\(.*/, "", call)
    result = line; sub(/.*= /, "", result); sub(/ .*/, "", result) }
  line ~ /\.lmu"/ { count[call]++; if (call ~ /open/ && result + 0 >= 0) open[result + 0] = 1; next }
  { arg = line; sub(/^[a-z0-9_]+\(/, "", arg); sub(/[,)].*/, "", arg) }
  arg ~ /^[0-9]+$/ && (arg + 0) in open { count[call]++; if (call == "close") delete open[arg + 0] }
  END { total = 0; for (c in count) { printf "  %-12s %.2f\n", c, count[c] / maps; total += count[c] }
        printf "  all          %.2f\n", total / maps }
' "$work/trace"
echo "  folder listings: $(grep -c 'getdents64(' "$work/trace" || true) getdents64 calls"

# The cold cache: every file read anew from the disk.
if echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then
  cold() {
    local best=""
    for _ in $(seq 1 "$rounds"); do
      sync
      echo 3 >/proc/sys/vm/drop_caches
      local start end
      start=$(date +%s%N)
      "$@" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      local ms=$(((end - start) / 1000000))
      if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
  }
  floor_cold=$(cold "$work/floor-check" "$project")
  check_cold=$(cold "$quorvel" --check --all "$project")
  echo "cold cache (best of $rounds): floor-check.c $floor_cold ms, --check $check_cold ms"
  awk -v c="$check_cold" -v f="$floor_cold" 'BEGIN { if (f > 0) printf "cold-cache ratio: %.2f\n", c / f }'
else
  echo "cold cache: this process may not drop the page cache (/proc/sys/vm/drop_caches); not measured"
fi
