#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, for CTest's
# CMAKE_CROSSCOMPILING_EMULATOR:   wine-run.sh PREFIX_DIR PROGRAM [ARGS...]
#
# The prefix is made once (32-bit, no Mono/Gecko prompts) under a lock, so
# parallel tests do not race to initialise it. No display is needed for
# console programs. The program's exit code is passed through.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX_DIR PROGRAM [ARGS...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
shift

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
# Skip the Mono and Gecko installers that a fresh prefix would offer.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

mkdir -p "$(dirname "$prefix")"
if [ ! -f "$prefix/.quorvel-ready" ]; then
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.quorvel-ready" ]; then
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1 </dev/null
    wineserver -w
    touch "$prefix/.quorvel-ready"
  fi
  flock -u 9
  exec 9>&-
fi

# Wine's helper processes (services.exe and the like) live as long as the wine
# server and inherit the output streams of the process that starts them; CTest
# would wait for them to close the test's output pipe. So keep one server for a
# little while and start its helpers with detached streams first.
wineserver -p10 </dev/null >/dev/null 2>&1 || true
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

status=0
wine "$@" || status=$?
# Wine's own loader now and then dies with SIGSEGV as a busy machine ends a
# program (seen here after every test of the program had passed): run it
# once more, saying so. A program that crashes by itself crashes again.
if [ "$status" -eq 139 ]; then
  echo "wine-run.sh: Wine died with SIGSEGV; running $1 once more" >&2
  status=0
  wine "$@" || status=$?
fi
exit "$status"
