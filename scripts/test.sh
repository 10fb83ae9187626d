#!/usr/bin/env bash
# Builds everything and runs every test: native (with -Werror), native under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the 32-bit Windows cross
# build with its tests run under Wine.
#
# usage: scripts/test.sh [PRESET...]   (default: native native-sanitize win32)
#   e.g. bash scripts/test.sh native   builds and tests the native preset only
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native native-sanitize win32)
for preset in "${presets[@]}"; do
  case "$preset" in
    native | native-sanitize) need_native_deps ;;
    win32) need_native_deps && need_windows_deps ;;  # GoogleTest source from the native packages
    *)
      echo "test.sh: unknown preset $preset (native, native-sanitize, win32)" >&2
      exit 2
      ;;
  esac
done

for preset in "${presets[@]}"; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
