#!/usr/bin/env bash
# Builds the command-line tool and regenerates a copy of the demo project:
# shows the message, the folder afterwards and the new map tree file in hex.
# The repository stays as it was; the copy lives in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_native_deps

cmake --preset native >/dev/null
cmake --build --preset native -j 2 --target quorvel-cli >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -R examples/demo "$work/Demo"
rm -f "$work/Demo/.gitattributes"

echo "== Proyecto de ejemplo antes de regenerar"
ls -l "$work/Demo"
echo
echo "== RPG_RT.lmt roto"
od -A x -t x1z -v "$work/Demo/RPG_RT.lmt"
echo
echo "== quorvel --dry-run $work/Demo"
build/native/quorvel --dry-run "$work/Demo"
echo
echo "== quorvel $work/Demo/RPG_RT.EXE"
status=0
build/native/quorvel "$work/Demo/RPG_RT.EXE" || status=$?
echo "(código de salida: $status)"
echo
echo "== Proyecto después"
ls -l "$work/Demo"
echo
echo "== Nuevo RPG_RT.lmt"
od -A x -t x1z -v "$work/Demo/RPG_RT.lmt"
echo
echo "== RPG_RT.lmt.bak (el anterior)"
od -A x -t x1z -v "$work/Demo/RPG_RT.lmt.bak"
exit "$status"
