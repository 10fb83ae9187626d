#!/usr/bin/env bash
# End-to-end test of the Windows program: runs the real quorvel.exe under Wine on
# a private X server and Wine prefix, and lets ui/e2e/dialog_driver.exe work its
# windows (file chooser, "Generar arbol", message boxes, Escape, "Salir", close
# button). Then checks the map tree file written into the demo project and saves
# a screenshot of the dialog.
#
# usage: scripts/e2e-wine.sh [QUORVEL_EXE] [DIALOG_DRIVER_EXE] [SCREENSHOT_PNG]
#   defaults: build/win32/quorvel.exe, build/win32/ui/e2e/dialog_driver.exe,
#             dialog.png beside QUORVEL_EXE
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$repo/build/win32/quorvel.exe}")
driver=$(realpath "${2:-$repo/build/win32/ui/e2e/dialog_driver.exe}")
screenshot=$(realpath -m "${3:-$(dirname "$exe")/dialog.png}")
expected_hex=$repo/ui/e2e/demo_map_tree.hex

for tool in wine wineserver winepath Xvfb import timeout; do
  command -v "$tool" >/dev/null || { echo "e2e-wine: missing $tool (scripts/lib/deps.sh need_windows_deps)" >&2; exit 2; }
done
for file in "$exe" "$driver" "$expected_hex"; do
  [ -f "$file" ] || { echo "e2e-wine: missing $file" >&2; exit 2; }
done

source "$repo/scripts/lib/wine_desktop.sh"
wine_e2e_begin e2e

# --- a private X server and a Wine prefix whose windows live on one 640x480
# virtual desktop
wine_desktop_start 640x480 91

# --- the demo project and a folder that cannot be regenerated
project=$work/proyecto
failing=$work/sin_ini
handshake=$work/handshake
mkdir -p "$project" "$failing" "$handshake"
printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$project/RPG_RT.ini"
# Created in this order so that a listing in creation order also yields map 1 first.
: >"$project/Map0001.lmu"
: >"$project/Map0002.lmu"
printf 'RPG_RT placeholder\r\n' >"$project/RPG_RT.EXE"
printf 'old map tree\r\n' >"$project/RPG_RT.lmt"
: >"$failing/Map0001.lmu"
printf 'RPG_RT placeholder\r\n' >"$failing/RPG_RT.EXE"
printf 'untouched map tree\r\n' >"$failing/RPG_RT.lmt"

# --- drive the program
(cd "$work" && exec timeout 300 wine "$driver" "$(winepath -w "$exe")" "$(winepath -w "$project")" \
  "$(winepath -w "$failing")" "$(winepath -w "$handshake")") >"$work/driver.log" 2>&1 &
driver_pid=$!
wait_for_driver dialog "$handshake" "$screenshot"

# --- what the runs left on disk. Names are matched without regard to case, as
# Windows does: the program writes rpg_rt.lmt and rpg_rt.lmt.bak.
find_file() { find "$1" -maxdepth 1 -type f -iname "$2" | head -1; }
hex_of() { od -An -v -tx1 "$1" | tr -d ' \n' | tr 'a-f' 'A-F'; }

tree=$(find_file "$project" rpg_rt.lmt)
backup=$(find_file "$project" rpg_rt.lmt.bak)
[ -n "$tree" ] || fail "no map tree file in the project"
[ -n "$backup" ] || fail "no backup in the project"
expected=$(tr -d ' \n' <"$expected_hex")
actual=$(hex_of "$tree")
[ "$actual" = "$expected" ] || fail "map tree file differs:
  expected $expected
  actual   $actual"
echo "ok: the map tree file holds the expected $(stat -c %s "$tree") bytes"
[ "$(cat "$backup")" = "$(printf 'old map tree\r\n')" ] || fail "the backup is not the old map tree file"
echo "ok: the old map tree file is the backup"
[ "$(cat "$failing/RPG_RT.lmt")" = "$(printf 'untouched map tree\r\n')" ] &&
  [ -z "$(find_file "$failing" rpg_rt.lmt.bak)" ] || fail "the failing folder was changed"
echo "ok: the failing folder is unchanged"
echo "ok: screenshot saved to $screenshot"

awk -v start="$started" -v end="$(date +%s.%N)" 'BEGIN { printf "PASS: Wine end-to-end test in %.1f s\n", end - start }'
