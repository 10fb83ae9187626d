#!/usr/bin/env bash
# Builds everything and runs every test: native (with -Werror), native under
# AddressSanitizer + UndefinedBehaviorSanitizer, the 32-bit Windows cross build
# with its tests run under Wine, the libFuzzer targets for a bounded time, and
# the release packages built twice and compared.
#
# usage: scripts/test.sh [STEP...]
#   steps: native native-sanitize win32 (CMake presets), fuzz, package
#   default: all of them; e.g. bash scripts/test.sh native   tests the native preset only
# env:   FUZZ_SECONDS  time per fuzz target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deps.sh

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(native native-sanitize win32 fuzz package)
for step in "${steps[@]}"; do
  case "$step" in
    native | native-sanitize) need_native_deps ;;
    win32) need_native_deps && need_windows_deps ;;  # GoogleTest source from the native packages
    fuzz) need_fuzz_deps ;;
    package) need_native_deps && need_windows_deps && need_package_deps ;;
    *)
      echo "test.sh: unknown step $step (native, native-sanitize, win32, fuzz, package)" >&2
      exit 2
      ;;
  esac
done

passed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for step in "${steps[@]}"; do
  echo "=== $step"
  case "$step" in
    fuzz)
      FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash scripts/fuzz.sh | tee "$log"
      passed=$((passed + $(grep -c 'no failure$' "$log")))
      ;;
    package)
      bash scripts/package-test.sh | tee "$log"
      passed=$((passed + $(grep -c '^ok: ' "$log")))
      ;;
    *)
      cmake --preset "$step"
      cmake --build --preset "$step" -j "$(nproc)"
      ctest --preset "$step" -j "$(nproc)" | tee "$log"
      passed=$((passed + $(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")))
      ;;
  esac
done
# Any failure above stopped the run with a non-zero status; this line counts
# every CTest test, fuzz target and package check that passed.
echo "summary: $passed passed, 0 failed"
