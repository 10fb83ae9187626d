#!/usr/bin/env bash
# End-to-end test of the rescue window: runs the real quorvel-rescate.exe under
# Wine on a private X server and Wine prefix, on a damaged project made here
# with the project's own tool, and lets ui/e2e/rescue_driver.exe work it by
# keyboard. Then compares what the window showed and wrote with the
# command-line tool's view of the same project:
#   - the tree control's items, read back through its messages, against
#     quorvel-cli.exe --rescue --dry-run --json (order, depth, fate, name);
#   - the file "Rescatar" wrote against quorvel-cli.exe --rescue's, byte for byte;
#   - the file "Deshacer" put back against the file there before the rescue;
#   - each control's rectangle at three sizes, in Wine's desktop, on the bare
#     X server and under a window manager: inside the window, apart;
# and checks the program: a window program within its size limit that imports
# only system DLLs, with English buttons on an English Windows, and German and
# Japanese ones (as the catalogs give them, unclipped) with tree items in those
# languages. Saves a screenshot of the window.
#
# usage: scripts/e2e-rescue-wine.sh RESCATE_EXE CLI_EXE RESCUE_DRIVER_EXE RESCUE_FIXTURE_EXE [SCREENSHOT_PNG]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$repo/build/win32/quorvel-rescate.exe}")
cli=$(realpath "${2:-$repo/build/win32/quorvel-cli.exe}")
driver=$(realpath "${3:-$repo/build/win32/ui/e2e/rescue_driver.exe}")
fixture=$(realpath "${4:-$repo/build/win32/ui/e2e/rescue_fixture.exe}")
screenshot=$(realpath -m "${5:-$(dirname "$exe")/rescue.png}")

# One file with the C++ runtime linked in, kept small as the dialog is
# (cmake/QuorvelProgramSize.cmake): 488 KiB when this was written, the
# command-line tool's core, report and catalogs being most of it. 576 KiB
# leaves room for the texts and checks still to come, while a runtime piece
# pulled in by mistake (the verbose terminate handler, iostreams: 100 KiB and
# more) fails here.
size_limit=$((576 * 1024))

for tool in wine wineserver winepath Xvfb import timeout python3 i686-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || { echo "e2e-rescue-wine: missing $tool (scripts/lib/deps.sh need_windows_deps)" >&2; exit 2; }
done
for file in "$exe" "$cli" "$driver" "$fixture"; do
  [ -f "$file" ] || { echo "e2e-rescue-wine: missing $file" >&2; exit 2; }
done

source "$repo/scripts/lib/wine_desktop.sh"
wine_e2e_begin e2e-rescue

# --- the program itself
size=$(stat -c %s "$exe")
echo "ok: quorvel-rescate.exe is $size bytes (at most $size_limit)"
[ "$size" -le "$size_limit" ] || fail "quorvel-rescate.exe is $size bytes, over $size_limit"
headers=$(i686-w64-mingw32-objdump -p "$exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "quorvel-rescate.exe is not a window program"
grep -q '^architecture: i386' < <(i686-w64-mingw32-objdump -f "$exe") || fail "quorvel-rescate.exe is not 32-bit"
while read -r dll; do
  case "${dll,,}" in
    kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | comctl32.dll | shell32.dll | msvcrt.dll | advapi32.dll) ;;
    *) fail "quorvel-rescate.exe imports $dll" ;;
  esac
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
echo "ok: a 32-bit window program that imports only system DLLs"
# The manifest is kept as written in the resources.
for asked in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '<dpiAwareness' 'PerMonitorV2'; do
  grep -qaF "$asked" "$exe" || fail "the manifest lacks $asked"
done
echo "ok: its manifest asks for common controls 6 and per-monitor DPI awareness"

# --- a private X server and Wine prefix with one 800x600 virtual desktop
wine_desktop_start 800x600 141

# --- a damaged project: the editor's tree of maps 1 to 8 (names, nesting, an
# area, the start on map 3), then map 6 deleted (its node is left out, map 7
# moves up with its former parent gone) and maps 10 to 15 copied in (a run of
# six maps added)
base=$work/base
mkdir -p "$base"
printf '[RPG_RT]\r\nGameTitle=Demo Game\r\n' >"$base/RPG_RT.ini"
printf 'RPG_RT placeholder\r\n' >"$base/RPG_RT.EXE"
# A sound database (its banner and one empty section), so only the map tree is at fault.
printf '\x0bLcfDataBase\x0b\x01\x00' >"$base/RPG_RT.ldb"
for n in 1 2 3 4 5 7 8; do : >"$base/Map000$n.lmu"; done
for n in 10 11 12 13 14 15; do : >"$base/Map00$n.lmu"; done
timeout 120 wine "$fixture" "$(winepath -w "$base/RPG_RT.lmt")" >"$work/fixture.log" 2>&1 ||
  fail "the fixture could not be written: $(cat "$work/fixture.log")"
find_file() { find "$1" -maxdepth 1 -type f -iname "$2" | head -1; }
original=$(find_file "$base" rpg_rt.lmt)
[ -n "$original" ] || fail "no map tree file in the damaged project"
cp -a "$base" "$work/ventana"
cp -a "$base" "$work/consola"

LC_ALL=es_ES.UTF-8 timeout 120 wine "$cli" --rescue --dry-run --json "$(winepath -w "$work/consola")" \
  >"$work/plan.json" 2>"$work/plan.err" || fail "--rescue --dry-run --json failed: $(cat "$work/plan.err")"

# --- drive the window
handshake=$work/handshake
out=$work/out
mkdir -p "$handshake" "$out"
(cd "$work" && LC_ALL=es_ES.UTF-8 exec timeout 300 wine "$driver" "$(winepath -w "$exe")" \
  "$(winepath -w "$work/ventana")" "$(winepath -w "$handshake")" "$(winepath -w "$out")" \
  "$(winepath -w "$work/consola")") >"$work/driver.log" 2>&1 &
driver_pid=$!
wait_for_driver rescue "$handshake" "$screenshot"

# --- the tree the window showed is the plan's tree
python3 - "$work/plan.json" "$out/items.txt" <<'PY' || fail "the window's tree differs from --rescue --dry-run --json"
import json, sys
plan = json.load(open(sys.argv[1], encoding="utf-8"))
items = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
icons = {"kept": 0, "name-recovered": 1, "from-backup": 2, "from-copy": 3, "added": 4, "new-root": 5, "dropped": 7}
lines = [i for i in items if i[0] != "fold"]
folds = [i for i in items if i[0] == "fold"]
tree = plan["tree"]
problems = []
if len(lines) != len(tree):
    problems.append(f"{len(lines)} items for {len(tree)} nodes")
for at, (item, node) in enumerate(zip(lines, tree)):
    icon = icons[node["fate"]]
    if node["fate"] == "kept" and node["movedFrom"] is not None:
        icon = 6
    if int(item[0]) != at or int(item[1]) != node["depth"] or int(item[2]) != icon or not item[3].startswith(node["name"]):
        problems.append(f"item {item} for node {node}")
    if (len(item) > 4 and item[4] == "bold") != (plan["start"] is not None and plan["start"]["map"] == node["number"] and node["fate"] != "dropped"):
        problems.append(f"start mark of {item}")
for line in problems:
    print("  " + line)
print(f"ok: the window's {len(lines)} nodes ({len(folds)} folded runs) are the plan's, in order, with depth, fate and name")
sys.exit(1 if problems else 0)
PY

# --- the bytes written
LC_ALL=es_ES.UTF-8 timeout 120 wine "$cli" --rescue "$(winepath -w "$work/consola")" >"$work/rescue.log" 2>&1 ||
  fail "quorvel-cli.exe --rescue failed: $(cat "$work/rescue.log")"
cmp "$out/rescued.lmt" "$(find_file "$work/consola" rpg_rt.lmt)" ||
  fail "the window's rescue differs from quorvel-cli.exe --rescue's"
echo "ok: \"Rescatar\" wrote the $(stat -c %s "$out/rescued.lmt") bytes quorvel-cli.exe --rescue writes"
cmp "$out/undone.lmt" "$original" || fail "\"Deshacer\" did not put the previous file back"
cmp "$out/undone.bak" "$out/rescued.lmt" || fail "\"Deshacer\" did not keep the rescued file as the backup"
echo "ok: \"Deshacer\" put back the $(stat -c %s "$original") bytes there before, and kept the rescue as RPG_RT.lmt.bak"

# --- English buttons on an English Windows
LC_ALL=en_US.UTF-8 timeout 120 wine "$driver" "$(winepath -w "$exe")" "$(winepath -w "$work/ventana")" en \
  >"$work/english.log" 2>&1 || { tr -d '\r' <"$work/english.log"; fail "the English run failed"; }
tr -d '\r' <"$work/english.log" | grep -E '^(ok|FAIL)' || true
# --- the longest language and a CJK one: on a German and on a Japanese Windows the
# buttons read as the catalogs say and fit, and every tree item speaks the language
for language in de ja; do
  case $language in de) locale=de_DE.UTF-8 ;; ja) locale=ja_JP.UTF-8 ;; esac
  cp -a "$base" "$work/lang-$language"
  LC_ALL=$locale timeout 120 wine "$driver" "$(winepath -w "$exe")" "$(winepath -w "$work/lang-$language")" labels \
    "$(winepath -w "$work/labels-$language.txt")" >"$work/labels-$language.log" 2>&1 ||
    { tr -d '\r' <"$work/labels-$language.log"; fail "the $language window could not be read"; }
  python3 - "$repo/report/po/$language.po" "$work/labels-$language.txt" "$language" <<'PY' ||
import re, sys
# The catalog: each msgid with its msgstr, or the forms of a plural text.
catalog, entry, field = {}, {}, None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.strip()
    m = re.match(r'^(msgid|msgid_plural|msgstr|msgstr\[\d\]) (".*")$', line)
    if m:
        field = m.group(1)
        if field == "msgid":
            entry = {"msgid": "", "forms": []}
        if field.startswith("msgstr"):
            entry["forms"].append(eval(m.group(2)))
            catalog[entry["msgid"]] = entry["forms"]
        else:
            entry[field] = eval(m.group(2))
    elif line.startswith('"') and field:
        if field.startswith("msgstr"):
            entry["forms"][-1] += eval(line)
        else:
            entry[field] += eval(line)
buttons = {"open": "&Abrir proyecto\u2026", "rescue": "&Rescatar", "undo": "&Deshacer", "details": "De&talles",
           "close": "&Cerrar"}
fates = ["se conserva", "nombre recuperado", "de RPG_RT.lmt.bak", "de {1}", "a\u00f1adido",
         "nuevo, con el t\u00edtulo del proyecto", "movido: estaba en el primer nivel", "movido: estaba bajo {1}",
         "se quita: el mapa en que estaba ya no est\u00e1", "se quita: otro mapa del \u00e1rbol tiene su n\u00famero",
         "se quita: {1}.lmu ya no est\u00e1", "{1}\u2013{2}: {3} mapa a\u00f1adido"]
patterns = [re.compile(".*".join(re.escape(part) for part in re.split(r"\{\d\}", form))) for f in fates for form in catalog[f]]
problems = []
lines = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
for line in lines:
    if line[0] == "button":
        name, text, fits = line[1], line[2], line[3]
        if text != catalog[buttons[name]][0]:
            problems.append(f"the {name} button reads {text!r}, not {catalog[buttons[name]][0]!r}")
        if fits != "fits":
            problems.append(f"the {name} button's label {text!r} is clipped (text and button widths {line[4]})")
    elif line[0] != "path":
        text = line[3]
        if not any(p.search(text) for p in patterns) or re.search("se conserva|a\u00f1adido|se quita|movido", text):
            problems.append(f"the item {text!r} does not speak {sys.argv[3]}")
for p in problems:
    print("  " + p)
items = [l for l in lines if l[0] not in ("button", "path")]
shown = ", ".join(l[2] for l in lines if l[0] == "button")
if not problems:
    print(f"ok: in {sys.argv[3]} the window's 5 buttons read {shown} and fit, and its {len(items)} items speak it")
sys.exit(1 if problems else 0)
PY
    fail "the $language window does not speak $language or clips a label"
done

# --- the layout at three sizes, details folded and shown: each control's
# rectangle, read through the window's Win32 answers, inside the client area
# and apart from the others. First in Wine's own desktop (Wine draws the
# frames), then as windows of the X server itself: alone, then under a small
# window manager when one is installed.
run_layout() {
  local what=$1 log
  shift
  log=$work/layout-${what// /-}.log
  LC_ALL=${layout_locale:-es_ES.UTF-8} timeout 240 wine "$driver" "$(winepath -w "$exe")" "$(winepath -w "$work/ventana")" layout "$@" \
    >"$log" 2>&1 || { tr -d '\r' <"$log"; fail "the layout $what failed"; }
  tr -d '\r' <"$log" | grep -E '^(ok|FAIL)' | sed "s/^/  [$what] /" || true
  echo "ok: the layout holds $what"
}
# In Wine's desktop the window is also told that the DPI changed, as when it
# moves to another monitor.
run_layout "in Wine's desktop" dpi
timeout 60 wineserver -k 2>/dev/null || true
timeout 60 wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 ||
  fail "cannot leave Wine's desktop"
! timeout 60 wine reg query 'HKCU\Software\Wine\Explorer' /v Desktop >/dev/null 2>&1 || fail "Wine's desktop is still set"
run_layout "on the bare X server"
if command -v twm >/dev/null; then
  # Windows placed where they ask, without waiting for a click; the X
  # server's built-in font, as no font package may be installed.
  printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' >"$work/twmrc"
  for font in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do printf '%s "fixed"\n' "$font" >>"$work/twmrc"; done
  twm -display "$display" -f "$work/twmrc" >"$work/twm.log" 2>&1 &
  wm_pid=$!
  sleep 1
  run_layout "under a window manager (twm)"
  kill -0 "$wm_pid" 2>/dev/null || fail "twm stopped: $(cat "$work/twm.log")"
  kill "$wm_pid" 2>/dev/null || true
else
  echo "skip: no window manager installed (twm, scripts/lib/deps.sh need_windows_deps): the layout under one is not checked"
fi
# Back to Wine's desktop for what follows, first at 120 DPI (125 %): the
# fonts, the labels and the least size measured anew.
timeout 60 wineserver -k 2>/dev/null || true
timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quorvel /f >/dev/null 2>&1
set_dpi() {
  timeout 60 wineserver -k 2>/dev/null || true
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  timeout 60 wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
set_dpi 120
run_layout "at 120 DPI"
set_dpi 96
# Long German labels and a Japanese font: measured, not assumed.
layout_locale=de_DE.UTF-8 run_layout "in German"
layout_locale=ja_JP.UTF-8 run_layout "in Japanese"

# --- projects whose makers wrote in Big5 and in Shift-JIS, on a Spanish Windows:
# the tree items are their names as written, whatever the system's code page
for code_page in 950 932; do
  maker=$work/maker-$code_page
  mkdir -p "$maker"
  timeout 120 wine "$fixture" maker "$code_page" "$(winepath -w "$maker")" >"$work/expected-$code_page.txt" \
    2>"$work/fixture-$code_page.log" || fail "the $code_page project could not be written: $(cat "$work/fixture-$code_page.log")"
  LC_ALL=es_ES.UTF-8 timeout 120 wine "$driver" "$(winepath -w "$exe")" "$(winepath -w "$maker")" items \
    "$(winepath -w "$work/items-$code_page.txt")" >"$work/items-$code_page.log" 2>&1 ||
    { tr -d '\r' <"$work/items-$code_page.log"; fail "the window did not show the $code_page project"; }
  python3 - "$work/expected-$code_page.txt" "$work/items-$code_page.txt" "$code_page" <<'PY' ||
import sys
expected = [line.rstrip("\r\n") for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
items = [line.rstrip("\n").split("\t") for line in open(sys.argv[2], encoding="utf-8")]
texts = [item[3] for item in items if item[0] not in ("fold", "path")]
problems = [f"item {text!r} for {name!r}" for text, name in zip(texts, expected) if not text.startswith(name + " \u2014")]
if len(texts) != len(expected):
    problems.append(f"{len(texts)} items for {len(expected)} names")
for line in problems:
    print("  " + line)
print(f"ok: on a Spanish Windows the {sys.argv[3]} project's {len(texts)} items read its names as written: " + ", ".join(expected[:4]))
sys.exit(1 if problems else 0)
PY
    fail "the window's items are not the $code_page project's names"
done

# --- the Shift-JIS project in a folder named in Japanese, given as the argument,
# on a Windows whose ANSI code page (1252) has none of its characters. Wine names
# the host's files in the encoding of the host's locale: C.UTF-8, the UTF-8
# locale that is sure to be installed, so this Windows speaks English.
japanese=$work/日本語のゲーム
cp -a "$work/maker-932" "$japanese"
japanese_windows=$(LC_ALL=C.UTF-8 winepath -w "$japanese")
LC_ALL=C.UTF-8 timeout 120 wine "$driver" "$(winepath -w "$exe")" "$japanese_windows" items \
  "$(winepath -w "$work/items-japanese.txt")" >"$work/items-japanese.log" 2>&1 ||
  { tr -d '\r' <"$work/items-japanese.log"; fail "the window did not open the folder named in Japanese"; }
python3 - "$work/expected-932.txt" "$work/items-japanese.txt" "$japanese_windows" <<'PY' ||
import sys
expected = [line.rstrip("\r\n") for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
items = [line.rstrip("\n").split("\t") for line in open(sys.argv[2], encoding="utf-8")]
texts = [item[3] for item in items if item[0] not in ("fold", "path")]
shown = [item[1] for item in items if item[0] == "path"]
problems = [f"item {text!r} for {name!r}" for text, name in zip(texts, expected) if not text.startswith(name + " \u2014")]
if len(texts) != len(expected):
    problems.append(f"{len(texts)} items for {len(expected)} names")
if shown != [sys.argv[3]]:
    problems.append(f"the path shown is {shown!r}, not {sys.argv[3]!r}")
for line in problems:
    print("  " + line)
print(f"ok: the folder {sys.argv[3]} opened by argument shows its path as named and its {len(texts)} names")
sys.exit(1 if problems else 0)
PY
  fail "the window did not show the folder named in Japanese as it is named"

echo "ok: screenshot saved to $screenshot"

awk -v start="$started" -v end="$(date +%s.%N)" 'BEGIN { printf "PASS: rescue window end-to-end test in %.1f s\n", end - start }'
