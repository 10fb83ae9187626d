#!/usr/bin/env bash
# Builds everything and runs every test: native (with -Werror), native under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the 32-bit Windows cross
# build with its tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh
need_native_deps
need_windows_deps

cmake --preset native
cmake --build --preset native -j "$(nproc)"
ctest --preset native -j "$(nproc)"

cmake --preset native-sanitize
cmake --build --preset native-sanitize -j "$(nproc)"
ctest --preset native-sanitize -j "$(nproc)"

cmake --preset win32
cmake --build --preset win32 -j "$(nproc)"
ctest --preset win32 -j "$(nproc)"
