#!/usr/bin/env bash
# Tells the story users live, on a small project in a temporary folder:
#   1. a project whose map tree file (RPG_RT.lmt) is broken: cut short, as by
#      a copy that stopped half-way; made with this tool's own map tree writer;
#   2. --check says what is wrong and what the rescue would do;
#   3. --rescue --dry-run shows the tree the rescue would write, changing nothing;
#   4. --rescue mends it, keeping the names and the maps inside maps;
#   5. the undo it gives puts the broken file back, byte for byte;
#   then the commands to run on one's own project, and, last, the same steps in
#   the rescue window for Windows users.
# The repository stays as it was.
# usage: scripts/demo.sh [--lang es|en]   (the steps are told in Spanish and English; the tool speaks as asked)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_native_deps

say() { printf '%s\n' "$@"; }
say "Construyendo quorvel y el creador del proyecto de ejemplo (la primera vez, unos dos minutos)..." \
    "Building quorvel and the maker of the example project (about two minutes the first time)..."
cmake --preset native >/dev/null
cmake --build --preset native -j 2 --target quorvel-cli quorvel_demo_project >/dev/null
say "Hecho. / Done."
quorvel() { build/native/quorvel "$@"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
project="$work/Aventura"
mkdir "$project"
build/native/examples/maker/quorvel_demo_project "$project"
cp "$project/RPG_RT.lmt" "$work/broken.lmt"

step() { printf '\n===== %s\n===== %s\n$ %s\n' "$1" "$2" "$3"; }

step "1. Aventura: un castillo, un pueblo y un bosque, con mapas dentro; su RPG_RT.lmt está cortado (hecho con el escritor de quorvel)." \
     "1. Aventura: a castle, a town and a forest, with maps inside; its RPG_RT.lmt is cut short (made with quorvel's writer)." \
     "ls Aventura"
ls "$project"
say "(RPG_RT.ldb es una base de datos de relleno que ha hecho esta demo: solo su marca, para que la comprobación hable del árbol de mapas)" \
    "(RPG_RT.ldb is a stand-in database this demo made: only its banner, so the check speaks of the map tree)"

step "2. Comprobar: qué le pasa al árbol de mapas y qué haría el rescate. No cambia nada." \
     "2. Check: what is wrong with the map tree and what the rescue would do. Changes nothing." \
     "quorvel --check Aventura"
status=0
quorvel --check "$project" "$@" || status=$?
say "(código de salida / exit code: $status)"

step "3. Ensayar el rescate: el árbol que escribiría. No cambia nada." \
     "3. Rehearse the rescue: the tree it would write. Changes nothing." \
     "quorvel --rescue --dry-run Aventura"
quorvel --rescue --dry-run "$project" "$@"

step "4. Rescatar: conserva los nombres y los mapas dentro de mapas; el RPG_RT.lmt roto pasa a RPG_RT.lmt.bak." \
     "4. Rescue: keeps the names and the maps inside maps; the broken RPG_RT.lmt becomes RPG_RT.lmt.bak." \
     "quorvel --rescue Aventura"
quorvel --rescue "$project" "$@" | tee "$work/rescue.txt"

undo=$(grep -m 1 -e '--undo' "$work/rescue.txt" | sed 's/^ *//')
step "5. Deshacer: la orden que da el rescate al final." \
     "5. Undo: the command the rescue gives at its end." \
     "$undo"
eval "$undo"
if cmp -s "$work/broken.lmt" "$project/RPG_RT.lmt"; then
  say "(RPG_RT.lmt vuelve a ser el archivo de antes, byte a byte / RPG_RT.lmt is the file from before again, byte for byte)"
else
  say "(RPG_RT.lmt no es el archivo de antes / RPG_RT.lmt is not the file from before)" >&2
  exit 1
fi

printf '\n===== %s\n===== %s\n' "En su propio proyecto (la carpeta que tiene RPG_RT.EXE):" \
       "On your own project (the folder that holds RPG_RT.EXE):"
say "  build/native/quorvel --check \"RUTA/DE/SU/PROYECTO\"" \
    "  build/native/quorvel --rescue \"RUTA/DE/SU/PROYECTO\"" \
    "  build/native/quorvel --undo \"RUTA/DE/SU/PROYECTO\"     (deshace el último / undoes the last one)" \
    "(en una consola de Windows / in a Windows console: quorvel-cli.exe)"

printf '\n===== %s\n===== %s\n' "En Windows, sin consola: la ventana de rescate, quorvel-rescate.exe (docs/rescue.png):" \
       "On Windows, without a console: the rescue window, quorvel-rescate.exe (docs/rescue.png):"
say "  1. Abra quorvel-rescate.exe y pulse «Abrir proyecto…»; elija el RPG_RT.EXE de su proyecto (o suelte la carpeta sobre la ventana)." \
    "     Open quorvel-rescate.exe and press \"Open project…\"; pick your project's RPG_RT.EXE (or drop the folder onto the window)." \
    "  2. Lea la primera frase y el árbol: lo que el rescate haría con cada mapa. Aún no cambia nada." \
    "     Read the first sentence and the tree: what the rescue would do with each map. Nothing changes yet." \
    "  3. Pulse «Rescatar». / Press \"Rescue\"." \
    "  4. «Deshacer» vuelve a poner el archivo de antes; otro «Deshacer» revierte el primero." \
    "     \"Undo\" puts the previous file back; another \"Undo\" reverts the first."
