#!/usr/bin/env bash
# Measures quorvel --check on a 2048-map project whose map files hold 100 KiB
# each (200 MiB in all) and a 1 MiB RPG_RT.ldb, made in a temporary folder:
# the time, the system calls per file and the bytes read (strace -f -c and a
# count of the bytes the reads gave). Not a pass/fail test.
#
# usage: scripts/check-measure.sh [QUORVEL_BINARY]   (default build/native/quorvel)
set -euo pipefail
cd "$(dirname "$0")/.."

quorvel=${1:-build/native/quorvel}
if [ ! -x "$quorvel" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j2 --target quorvel-cli >/dev/null
fi
quorvel=$(realpath "$quorvel")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A compact number as printf escapes: 7-bit groups, high bit on all but the last.
compact() {
  local value=$1 out="" byte first=1
  while :; do
    byte=$((value & 127))
    if [ $first -eq 0 ]; then byte=$((byte | 128)); fi
    out="$(printf '\\x%02x' "$byte")$out"
    first=0
    value=$((value >> 7))
    [ "$value" -eq 0 ] && break
  done
  printf '%s' "$out"
}

# Banner, five small chunks, three large ones of zeros, the end byte: 100 KiB.
make_map() {
  local layer=34000 events=$((102400 - 11 - 16 - 2 * (1 + 3 + 34000) - 1 - 3 - 1))
  {
    printf '\x0aLcfMapUnit'
    printf '\x01\x01\x01\x02\x01\x14\x03\x01\x0f\x0b\x01\x00\x1f\x02\x00\x00'
    printf "\\x47$(compact $layer)"; head -c $layer /dev/zero
    printf "\\x48$(compact $layer)"; head -c $layer /dev/zero
    printf "\\x51$(compact $events)"; head -c $events /dev/zero
    printf '\x00'
  } >"$1"
}

project="$work/project"
mkdir "$project"
printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$project/RPG_RT.ini"
make_map "$work/map"
for i in $(seq 1 2048); do cp "$work/map" "$project/$(printf 'Map%04d.lmu' "$i")"; done
{
  printf '\x0bLcfDataBase'
  for id in 11 12 13 14 15 16 17 18; do printf "\\x$(printf '%02x' $id)$(compact 131072)"; head -c 131072 /dev/zero; done
} >"$project/RPG_RT.ldb"
"$quorvel" "$project" >/dev/null  # a map tree and its backup, as after a plain run
echo "map file: $(stat -c %s "$work/map") bytes; 2048 of them; RPG_RT.ldb: $(stat -c %s "$project/RPG_RT.ldb") bytes"

"$quorvel" --check "$project" >/dev/null || true  # warm the system's cache
start=$(date +%s.%N)
"$quorvel" --check "$project" >"$work/report" || true
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "time (cache warm): %.0f ms\n", (e - s) * 1000 }'
echo "lines saying damaged: $(grep -c "dañado" "$work/report" || true)"

if command -v strace >/dev/null; then
  strace -f -c -o "$work/summary" "$quorvel" --check "$project" >/dev/null || true
  echo "system calls of the whole --check (strace -c):"
  sed -n '1,40p' "$work/summary"
  strace -f -e trace=read,pread64 -o "$work/reads" "$quorvel" --check "$project" >/dev/null || true
  awk '/^[0-9]+ +(read|pread64)\(/ { n = $NF; if (n ~ /^[0-9]+$/) { total += n; calls++ } }
       END { printf "read calls: %d, bytes read: %d\n", calls, total }' "$work/reads"
  strace -f -e trace=openat -o "$work/opens" "$quorvel" --check "$project" >/dev/null || true
  echo "opens of map files: $(grep -c '\.lmu"' "$work/opens" || true)"
fi
