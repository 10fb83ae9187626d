#!/usr/bin/env bash
# Tells the tool's story on a small named project, in a temporary folder:
#   1. a project whose map tree has names, maps inside maps, an area and a
#      start position (drawn with --tree);
#   2. the plain run replaces the names with Map0001... and says where they are;
#   3. --check shows what RPG_RT.lmt.bak still holds;
#   4. --rescue brings it back, byte for byte.
# Each step draws the tree. The repository stays as it was.
# usage: scripts/demo.sh [--lang es|en]   (the steps are told in Spanish, the tool speaks as asked)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_native_deps

cmake --preset native >/dev/null
cmake --build --preset native -j 2 --target quorvel-cli >/dev/null
quorvel() { build/native/quorvel "$@"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/Aventura"
mkdir "$project"

# --- The map tree file, byte by byte: every number here is below 128, so one byte.
byte() { printf "\\$(printf '%03o' "$1")"; }
# chunk ID TEXT: the id, the length in bytes, the bytes.
chunk() { local LC_ALL=C; byte "$1"; byte "${#2}"; printf '%s' "$2"; }
# chunk holding a number
number_chunk() { byte "$1"; byte 1; byte "$2"; }
# node NUMBER NAME PARENT DEPTH KIND: a map (kind 1) or an area (kind 2) as the editor writes it.
node() {
  byte "$1"; chunk 1 "$2"
  [ "$3" -ne 0 ] && number_chunk 2 "$3"
  number_chunk 3 "$4"; number_chunk 4 "$5"
  # An area's rectangle: left, top, right, bottom as 32-bit numbers.
  if [ "$5" -eq 2 ]; then byte 51; byte 16; printf '\002\0\0\0\002\0\0\0\010\0\0\0\006\0\0\0'; fi
  byte 0
}
{
  printf '\nLcfMapTree'; byte 7
  byte 0; chunk 1 "Aventura"; number_chunk 4 0; byte 0
  node 1 "Castillo" 0 1 1
  node 2 "Torre" 1 2 1
  node 3 "Patio" 1 2 2
  node 4 "Pueblo" 0 1 1
  node 5 "Posada" 4 2 1
  node 6 "Sotano" 5 3 1
  byte 7; for entry in 0 1 2 3 4 5 6; do byte "$entry"; done  # the order list, as the editor's panel shows it
  byte 4                                                        # the node selected in the editor
  number_chunk 1 4; number_chunk 2 9; number_chunk 3 7          # New Game: map 4, x 9, y 7
  byte 0
} > "$project/RPG_RT.lmt"
printf '[RPG_RT]\r\nGameTitle=Aventura\r\n' > "$project/RPG_RT.ini"
for map in 1 2 4 5 6; do : > "$project/Map000$map.lmu"; done
cp "$project/RPG_RT.lmt" "$work/named.lmt"

step() { printf '\n===== %s\n$ %s\n' "$1" "$2"; }

step "1. Un proyecto con nombres: un castillo con su torre y un patio (un área), un pueblo con una posada y su sótano" \
  "quorvel --tree Aventura"
quorvel --tree "$project" "$@"

step "2. La regeneración simple rehace el árbol solo con los archivos de mapa, y dice qué sustituye" \
  "quorvel Aventura"
quorvel "$project" "$@"
step "   El árbol que ha escrito: todos los mapas en el primer nivel, con su número por nombre, sin inicio" \
  "quorvel --tree Aventura"
quorvel --tree "$project" "$@"

step "3. La comprobación dice qué guarda aún RPG_RT.lmt.bak y cómo recuperarlo" \
  "quorvel --check Aventura"
status=0
quorvel --check "$project" "$@" || status=$?
echo "(código de salida: $status; el árbol simple es un archivo sano: lo que cuenta es su primera frase)"

step "4. El rescate devuelve los nombres, la jerarquía y la posición de inicio" \
  "quorvel --rescue Aventura"
quorvel --rescue "$project" "$@"
if cmp -s "$work/named.lmt" "$project/RPG_RT.lmt"; then
  echo "(RPG_RT.lmt vuelve a ser el árbol con nombres, byte a byte)"
else
  echo "(RPG_RT.lmt no es el árbol con nombres)" >&2
  exit 1
fi
