#!/usr/bin/env bash
# Tests the release files: builds them twice, from this tree into build/pkg-a
# and from a copy of the tree at another path, and checks that every file has
# the same SHA-256 (so neither the time nor a build path leaks in); then looks
# inside each file, and installs the .deb to run /usr/bin/quorvel --version.
#
# usage: scripts/package-test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
started=$(date +%s)

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() { echo "ok: $*"; }

elsewhere=$(mktemp -d /tmp/quorvel-package-test.XXXXXX)
installed_here=0
cleanup() {
  if [ "$installed_here" -eq 1 ]; then
    dpkg -r quorvel >/dev/null 2>&1 || echo "package-test: could not remove the quorvel package" >&2
  fi
  rm -rf "$elsewhere"
}
trap cleanup EXIT

# --- two builds
a_build=$repo/build/pkg-a
a_dist=$a_build/dist
bash scripts/package.sh "$a_build" "$a_dist"

b_tree=$elsewhere/another/path/quorvel
mkdir -p "$b_tree"
tar -C "$repo" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$b_tree" -xf -
bash "$b_tree/scripts/package.sh" "$b_tree/build/pkg-b" "$b_tree/dist" >"$elsewhere/b.log" 2>&1 ||
  fail "the second package build failed: $(tail -20 "$elsewhere/b.log")"

echo "== SHA-256 of the two builds"
cat "$a_dist/SHA256SUMS"
diff "$a_dist/SHA256SUMS" "$b_tree/dist/SHA256SUMS" >&2 || fail "the two builds differ"
(cd "$b_tree/dist" && sha256sum --quiet -c "$a_dist/SHA256SUMS") || fail "the second build's files differ"
ok "both builds gave byte-identical files (built in $a_build and $b_tree)"

# --- one version
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$a_build/native/CMakeCache.txt")
grep -q "^project(Quorvel VERSION $version " CMakeLists.txt || fail "CMakeLists.txt does not hold version $version"
expected_files="SHA256SUMS
quorvel-$version-linux-x86_64.tar.gz
quorvel-$version-windows-x86.zip
quorvel_${version}_amd64.deb"
[ "$(ls "$a_dist")" = "$expected_files" ] || fail "dist holds: $(ls "$a_dist")"
ok "the file names carry version $version"

work=$elsewhere/look
mkdir -p "$work/zip" "$work/tar"

# --- the Windows zip
zip=$a_dist/quorvel-$version-windows-x86.zip
unzip -q "$zip" -d "$work/zip"
[ "$(cd "$work/zip" && ls)" = "$(printf 'LEEME.txt\nREADME.txt\nquorvel-cli.exe\nquorvel-rescate.exe\nquorvel.exe')" ] ||
  fail "the zip holds: $(cd "$work/zip" && ls)"
for exe in quorvel.exe quorvel-cli.exe quorvel-rescate.exe; do
  headers=$(i686-w64-mingw32-objdump -p "$work/zip/$exe")
  dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
  for dll in $dlls; do
    case $dll in KERNEL32.DLL | MSVCRT.DLL | USER32.DLL | COMDLG32.DLL | GDI32.DLL | COMCTL32.DLL | SHELL32.DLL) ;;
      *) fail "$exe imports $dll" ;;
    esac
  done
  grep -q '^Time/Date.*1970' <<<"$headers" || fail "$exe has a link time stamp: $(grep '^Time/Date' <<<"$headers")"
  # The version record's texts are UTF-16.
  strings -e l "$work/zip/$exe" | grep -qx "$version.0" || fail "$exe has no version record $version.0"
  ok "$exe imports only $dlls; no link time stamp"
done
grep -q 'Subsystem.*(Windows CUI)' <(i686-w64-mingw32-objdump -p "$work/zip/quorvel-cli.exe") ||
  fail "quorvel-cli.exe is not a console program"
for exe in quorvel.exe quorvel-rescate.exe; do
  grep -q 'Subsystem.*(Windows GUI)' <(i686-w64-mingw32-objdump -p "$work/zip/$exe") ||
    fail "$exe is not a window program"
done
ok "quorvel-cli.exe is a console program, quorvel.exe and quorvel-rescate.exe window programs; every version record says $version.0"
# The two readme files: Spanish and English, each naming the version and the
# other, for Notepad (byte-order mark, CRLF line ends).
for readme in LEEME.txt README.txt; do
  grep -q "Quorvel $version" "$work/zip/$readme" || fail "$readme does not name version $version"
  [ "$(head -c 3 "$work/zip/$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$readme has no byte-order mark"
  [ "$(grep -c $'\r$' "$work/zip/$readme")" = "$(wc -l <"$work/zip/$readme")" ] || fail "$readme has lines without CRLF"
done
grep -q "Copia de seguridad" "$work/zip/LEEME.txt" || fail "LEEME.txt is not the Spanish readme"
grep -q "README.txt" "$work/zip/LEEME.txt" || fail "LEEME.txt does not point to README.txt"
grep -q "Backup and how to undo" "$work/zip/README.txt" || fail "README.txt is not the English readme"
grep -q -- "--lang" "$work/zip/README.txt" || fail "README.txt does not tell how to choose the language"
# Both lead with the rescue window, say how to undo, and carry the words a
# user searches for when the editor refuses a project, in both languages.
for readme in LEEME.txt README.txt; do
  first=$(grep -o -m 1 -E 'quorvel(-cli|-rescate)?\.exe' "$work/zip/$readme")
  [ "$first" = quorvel-rescate.exe ] || fail "$readme names $first before the rescue window"
  for words in "map tree broken" "árbol de mapas roto" "--undo"; do
    grep -qF -- "$words" "$work/zip/$readme" || fail "$readme does not say \"$words\""
  done
done
grep -qF '"Deshacer"' "$work/zip/LEEME.txt" || fail "LEEME.txt does not tell the window's undo"
grep -qF '"Undo"' "$work/zip/README.txt" || fail "README.txt does not tell the window's undo"
ok "the zip carries LEEME.txt (Spanish) and README.txt (English), both for version $version"

# --- the Linux tarball
tarball=$a_dist/quorvel-$version-linux-x86_64.tar.gz
listing=$(tar -tvzf "$tarball" --numeric-owner)
echo "$listing"
expected_entries="quorvel-$version-linux-x86_64/"
for entry in quorvel quorvel.1 quorvel.de.1 quorvel.es.1 quorvel.fr.1 quorvel.ja.1 quorvel.pt_BR.1 quorvel.ru.1 \
  quorvel.zh_CN.1 quorvel.zh_TW.1; do
  expected_entries+=$'\n'"quorvel-$version-linux-x86_64/$entry"
done
[ "$(tar -tzf "$tarball")" = "$expected_entries" ] ||
  fail "unexpected tarball entries"
awk '$2 != "0/0" { exit 1 }' <<<"$listing" || fail "tarball entries not owned by 0/0"
tar -C "$work/tar" -xzf "$tarball"
tool=$work/tar/quorvel-$version-linux-x86_64/quorvel
needed=$(readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
for lib in $needed; do
  # All three come with Debian's libc6 (the unwinder asks the dynamic loader for
  # _dl_find_object).
  case $lib in libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2) ;; *) fail "the Linux tool needs $lib" ;; esac
done
newest_glibc=$(objdump -T "$tool" | grep -o 'GLIBC_[0-9.]*' | sort -t. -k2,2n -u | tail -1)
ok "the Linux tool needs only: $needed(libstdc++ and libgcc linked in), symbols up to $newest_glibc"
[ "$("$tool" --version)" = "quorvel $version" ] || fail "the tarball's tool prints $("$tool" --version)"
for page in quorvel.1 quorvel.es.1 quorvel.pt_BR.1 quorvel.de.1 quorvel.fr.1 quorvel.ru.1 quorvel.ja.1 quorvel.zh_CN.1 \
  quorvel.zh_TW.1; do
  if command -v man >/dev/null; then
    man -l "$work/tar/quorvel-$version-linux-x86_64/$page" >/dev/null 2>"$work/man.err" && [ ! -s "$work/man.err" ] ||
      fail "the manual page $page does not format cleanly: $(cat "$work/man.err")"
  else
    echo "skipped: formatting the manual page $page (no man here)"
  fi
  for option in --check --rescue --rescue-from --dry-run --help --version --lang LANGUAGE LC_ALL; do
    grep -q -- "${option//-/\\\\-}" "packaging/$page" || fail "the manual page $page misses $option"
  done
done
grep -q '^\.SH DESCRIPTION' packaging/quorvel.1 || fail "quorvel.1 is not the English manual page"
grep -q '^\.SH DESCRIPCIÓN' packaging/quorvel.es.1 || fail "quorvel.es.1 is not the Spanish manual page"
ok "the manual pages, one for each language, format and cover every option"
for binary in "$tool" "$work/zip/quorvel.exe" "$work/zip/quorvel-cli.exe"; do
  if grep -q -a -e "$repo" -e "$b_tree" -e "/build/" "$binary"; then fail "$binary holds a build path"; fi
done
ok "no build path in the programs"

# --- the .deb
deb=$a_dist/quorvel_${version}_amd64.deb
info=$(dpkg-deb --info "$deb")
echo "$info" | sed -n '/Package:/,$p'
[ "$(dpkg-deb -f "$deb" Package)" = quorvel ] || fail "the .deb is not the quorvel package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb's version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "the .deb depends on: $depends"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
grep -q ' root/root .* \./usr/bin/quorvel$' <<<"$contents" || fail "the .deb does not install /usr/bin/quorvel"
grep -q ' \./usr/share/man/man1/quorvel\.1\.gz$' <<<"$contents" || fail "the .deb does not install the manual page"
grep -q ' \./usr/share/man/es/man1/quorvel\.1\.gz$' <<<"$contents" ||
  fail "the .deb does not install the Spanish manual page"
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
cmp -s <(gzip -dc "$work/deb/usr/share/man/man1/quorvel.1.gz") packaging/quorvel.1 ||
  fail "the .deb's manual page is not packaging/quorvel.1"
for language in es pt_BR de fr ru ja zh_CN zh_TW; do
  cmp -s <(gzip -dc "$work/deb/usr/share/man/$language/man1/quorvel.1.gz") "packaging/quorvel.$language.1" ||
    fail "the .deb's manual page in $language/man1 is not packaging/quorvel.$language.1"
done
ok ".deb: version $version, Depends: $depends, /usr/bin/quorvel and its manual pages in man1 (English) and <language>/man1"

# Installed for real and removed again; left alone when a quorvel package is
# already there or this is not root.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing the .deb needs root"
elif dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "install ok installed" || [ -e /usr/bin/quorvel ]; then
  echo "skipped: a quorvel is already installed here; not touching it"
else
  for attempt in $(seq 1 30); do
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 && { installed_here=1; break; }
    grep -q "lock" "$work/dpkg.log" || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
    sleep 2  # another apt-get holds the lock
  done
  [ "$installed_here" -eq 1 ] || fail "dpkg -i: $(cat "$work/dpkg.log")"
  printed=$(/usr/bin/quorvel --version)
  echo "installed /usr/bin/quorvel --version: $printed"
  [ "$printed" = "quorvel $version" ] || fail "the installed tool printed $printed"
  [ -f /usr/share/man/man1/quorvel.1.gz ] || fail "the manual page was not installed"
  [ -f /usr/share/man/es/man1/quorvel.1.gz ] || fail "the Spanish manual page was not installed"
  dpkg -r quorvel >/dev/null
  installed_here=0
  [ ! -e /usr/bin/quorvel ] || fail "/usr/bin/quorvel is still there after removing the package"
  ok "the .deb installs, its quorvel --version prints the version, and it is removed again"
fi

# --- a fresh Debian (debootstrap --variant=minbase, made once and kept in
# build/pkg-chroot; each run works on a copy): the .deb installs there and its
# tool runs with the C++ runtime deleted from the system. Nothing is mounted.
# QUORVEL_PACKAGE_CHROOT=0 skips it (it needs root and, the first time, the
# Debian mirror: about 100 s).
chroot_base=$repo/build/pkg-chroot/bookworm-minbase
if [ "${QUORVEL_PACKAGE_CHROOT:-1}" = 0 ]; then
  echo "skipped: the fresh Debian test (QUORVEL_PACKAGE_CHROOT=0)"
elif [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "skipped: the fresh Debian test needs root and debootstrap"
else
  if [ ! -f "$chroot_base/.quorvel-ready" ]; then
    rm -rf "$chroot_base"
    mkdir -p "$(dirname "$chroot_base")"
    debootstrap --variant=minbase bookworm "$chroot_base" "${QUORVEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
      >"$elsewhere/debootstrap.log" 2>&1 || fail "debootstrap failed: $(tail -5 "$elsewhere/debootstrap.log")"
    touch "$chroot_base/.quorvel-ready"
  fi
  root=$elsewhere/debian
  cp -a "$chroot_base" "$root"
  cp "$deb" "$root/tmp/quorvel.deb"
  chroot "$root" dpkg -i /tmp/quorvel.deb >"$work/chroot-dpkg.log" 2>&1 ||
    fail "dpkg -i in a fresh Debian: $(cat "$work/chroot-dpkg.log")"
  rm -f "$root"/usr/lib/x86_64-linux-gnu/libstdc++.so.6* "$root"/usr/lib/x86_64-linux-gnu/libgcc_s.so.1
  mkdir -p "$root/tmp/Juego"
  printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$root/tmp/Juego/RPG_RT.ini"
  : >"$root/tmp/Juego/Map0001.lmu"
  : >"$root/tmp/Juego/Map0002.lmu"
  printf 'broken' >"$root/tmp/Juego/RPG_RT.lmt"
  printed=$(chroot "$root" /usr/bin/quorvel --version) || fail "quorvel does not run in a fresh Debian"
  [ "$printed" = "quorvel $version" ] || fail "in a fresh Debian quorvel --version printed $printed"
  chroot "$root" /usr/bin/quorvel /tmp/Juego/RPG_RT.EXE >"$work/chroot-run.log" ||
    fail "quorvel failed in a fresh Debian: $(cat "$work/chroot-run.log")"
  [ "$(stat -c %s "$root/tmp/Juego/RPG_RT.lmt")" = 209 ] && [ "$(cat "$root/tmp/Juego/RPG_RT.lmt.bak")" = broken ] ||
    fail "the regeneration in a fresh Debian wrote something else"
  ok "in a fresh Debian 12 without libstdc++ and libgcc_s: the .deb installs, quorvel --version prints $printed, a demo project regenerates"
fi

echo "== sizes"
(cd "$a_dist" && stat -c '%s %n' -- *.zip *.tar.gz *.deb)
echo "PASS: package test in $(($(date +%s) - started)) s"
