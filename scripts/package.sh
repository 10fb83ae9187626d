#!/usr/bin/env bash
# Builds the release files into dist/ (or DIST_DIR):
#   quorvel-<version>-windows-x86.zip     quorvel.exe, quorvel-cli.exe, quorvel-rescate.exe, LEEME.txt, README.txt
#   quorvel-<version>-linux-x86_64.tar.gz quorvel and its manual pages quorvel.1, quorvel.<language>.1
#   quorvel_<version>_amd64.deb           /usr/bin/quorvel and the manual pages, English and Spanish (CPack)
#   SHA256SUMS
# The version is the CMake project's. The files are reproducible: the same
# commit gives the same bytes (every time stamp is SOURCE_DATE_EPOCH, by default
# the last commit's time; entries sorted; owner 0/0; no build paths).
#
# usage: scripts/package.sh [BUILD_DIR [DIST_DIR]]
#   defaults: build/package and dist
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
source scripts/lib/deps.sh
need_native_deps
need_windows_deps
need_package_deps

build=$(realpath -m "${1:-build/package}")
dist=$(realpath -m "${2:-dist}")
jobs=${QUORVEL_JOBS:-$(nproc)}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) ||
    { echo "package.sh: no git history here; set SOURCE_DATE_EPOCH" >&2; exit 2; }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

release=(-DQUORVEL_RELEASE=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF -DQUORVEL_WERROR=ON)

echo "== Linux build"
# The presets' settings (toolchain, flags) with release options, in folders of
# their own.
cmake --preset native -B "$build/native" -DCMAKE_BUILD_TYPE=Release "${release[@]}" >/dev/null
cmake --build "$build/native" -j "$jobs" >/dev/null
echo "== Windows build"
cmake --preset win32 -B "$build/win32" "${release[@]}" >/dev/null
cmake --build "$build/win32" -j "$jobs" --target quorvel quorvel-cli quorvel-rescate >/dev/null

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/native/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $build/native" >&2; exit 1; }

rm -rf "$dist" "$build/stage"
mkdir -p "$dist" "$build/stage"

# Files staged with fixed modes and times, so archives do not depend on the
# umask or on when the build ran.
stage() {  # stage SOURCE DEST MODE
  install -m "$3" "$1" "$2"
  touch -h -d "@$SOURCE_DATE_EPOCH" "$2"
}

echo "== quorvel-$version-windows-x86.zip"
win=$build/stage/windows
mkdir -p "$win"
stage "$build/win32/quorvel.exe" "$win/quorvel.exe" 755
stage "$build/win32/quorvel-cli.exe" "$win/quorvel-cli.exe" 755
stage "$build/win32/quorvel-rescate.exe" "$win/quorvel-rescate.exe" 755
# For Notepad: UTF-8 with its byte-order mark and CRLF line ends; Spanish and English.
for readme in LEEME.txt README.txt; do
  { printf '\357\273\277'; sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "packaging/$readme"; } >"$win/$readme.new"
  stage "$win/$readme.new" "$win/$readme" 644
  rm "$win/$readme.new"
done
# -X: no extra fields (owner ids, extra time stamps); -D: no folder entries.
(cd "$win" && zip -q -X -D -9 "$dist/quorvel-$version-windows-x86.zip" LEEME.txt README.txt quorvel-cli.exe quorvel-rescate.exe quorvel.exe)

echo "== quorvel-$version-linux-x86_64.tar.gz"
name=quorvel-$version-linux-x86_64
lin=$build/stage/$name
mkdir -p "$lin"
stage "$build/native/quorvel" "$lin/quorvel" 755
stage packaging/quorvel.1 "$lin/quorvel.1" 644
for language in es pt_BR de fr ru ja zh_CN zh_TW; do
  stage "packaging/quorvel.$language.1" "$lin/quorvel.$language.1" 644
done
touch -d "@$SOURCE_DATE_EPOCH" "$lin"
tar -C "$build/stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --format=ustar -cf - "$name" | gzip -9 -n >"$dist/$name.tar.gz"

echo "== .deb (CPack)"
(cd "$build/native" && cpack -G DEB -B "$build/cpack" >/dev/null)
cp "$build/cpack/quorvel_${version}_amd64.deb" "$dist/"

(cd "$dist" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l && cat SHA256SUMS)
