#!/bin/sh
# The Windows console tool under Wine and the native tool keep each other
# out of one project folder, both ways. The first run is held inside its run
# by strace (the native tool's flushes, or the Wine server's hard link, wait),
# and once its temporary file shows it is past its lock, the other program runs: it must stop as busy and change nothing,
# and the first must finish with its own bytes in place and the named tree
# as the backup.
#
# Usage: quorvel_wine_lock_test.sh NATIVE_QUORVEL QUORVEL_CLI_EXE WINE_PREFIX
# Exit 0 when both orders passed, 1 on a failure, 77 (skipped) without
# strace, wine or the native tool.

set -u
native=$1
windows=$2
WINEPREFIX=$(realpath -m "$3")
export WINEPREFIX
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
here=$(cd "$(dirname "$0")" && pwd)

. "$here/tool_test_project.sh"
needs "Wine lock test" strace wine wineserver winepath timeout
if [ ! -x "$native" ]; then
  echo "no native tool at $native (build the native preset first); the Wine lock test is skipped"
  exit 77
fi

work=$(mktemp -d)

# A prefix of its own (made once by scripts/wine-run.sh), since the second
# order holds its Wine server, which the other Windows tests must not share.
"$here/../scripts/wine-run.sh" "$WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
timeout 30 wineserver -k >/dev/null 2>&1
timeout 30 wineserver -w >/dev/null 2>&1
server_pid=
stop_server() {
  timeout 30 wineserver -k >/dev/null 2>&1
  [ -n "$server_pid" ] && wait "$server_pid" 2>/dev/null
  server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT INT TERM

named() { named_tree; }
make_project() {
  make_project_folder "$1" 1 2
  named >"$1/RPG_RT.lmt"
}
named >"$work/named"
make_project "$work/alone"
"$native" "$work/alone" >/dev/null 2>&1
cp "$work/alone/RPG_RT.lmt" "$work/expected"

project="$work/p"
windowsProject=$(winepath -w "$project" 2>/dev/null)
# The native run is held by strace: every flush waits 8 s, time for Wine to
# start the other program. The Windows run is held through its Wine server,
# which makes the hard link of the backup: that call waits 6 s.
native_held='-f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=8000000'
server_held='-f -qq -o /dev/null -e trace=link,linkat -e inject=link:delay_enter=6000000 -e inject=linkat:delay_enter=6000000'

run_native() { LC_ALL=C.UTF-8 timeout 60 "$@" "$native" "$project"; }
run_windows() { LC_ALL=es_ES.UTF-8 timeout 120 wine "$windows" "$windowsProject"; }

failures=0
fail() {
  failures=$((failures + 1))
  echo "FAIL ($1): $2"
}

# Waits (up to 60 s) until the held run has made its temporary file (its
# name spelled as the program spells it), so is past its lock.
wait_inside() {
  tries=0
  until ls "$project" | grep -q -i -x 'rpg_rt.lmt.tmp'; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || return 1
    sleep 0.1
  done
}

# The file of the folder whose name is $1 in any case ("" when none).
named_file() { find "$project" -maxdepth 1 -type f -iname "$1" | head -1; }

# check ORDER FIRST_STATUS FIRST_OUT SECOND_STATUS SECOND_OUT
check() {
  [ "$2" -eq 0 ] || fail "$1" "the held run failed (exit $2): $(cat "$3")"
  [ "$4" -eq 1 ] || fail "$1" "the second run did not stop (exit $4): $(cat "$5")"
  grep -q -e 'Otra ejecución' -e 'Another run' "$5" || fail "$1" "the second run did not say busy: $(cat "$5")"
  cmp -s "$(named_file RPG_RT.lmt)" "$work/expected" || fail "$1" "RPG_RT.lmt is not the held run's file"
  cmp -s "$(named_file RPG_RT.lmt.bak)" "$work/named" || fail "$1" "the named tree is not in RPG_RT.lmt.bak"
  [ -n "$(named_file RPG_RT.lmt.tmp)" ] && fail "$1" "a temporary file was left"
  # No program leaves its lock file (nor the file it moved aside to delete it).
  leftover=$(find "$project" -maxdepth 1 -iname 'RPG_RT.lmt.lock*' | head -1)
  [ -n "$leftover" ] && fail "$1" "the lock file was left: $leftover"
}

# The native tool holds; quorvel-cli.exe comes meanwhile.
wineserver -p60 >/dev/null 2>&1
make_project "$project"
# shellcheck disable=SC2086
run_native strace $native_held >"$work/out1" 2>&1 &
pid=$!
if wait_inside; then
  run_windows >"$work/out2" 2>&1
  status2=$?
else
  status2=-1
  echo "the native run never reached its transaction" >"$work/out2"
fi
wait "$pid"
status1=$?
check "native holds, Windows comes" "$status1" "$work/out1" "$status2" "$work/out2"
stop_server

# quorvel-cli.exe holds; the native tool comes meanwhile.
# shellcheck disable=SC2086
strace $server_held wineserver -f -p60 >/dev/null 2>&1 &
server_pid=$!
sleep 1
make_project "$project"
run_windows >"$work/out1" 2>&1 &
pid=$!
if wait_inside; then
  run_native >"$work/out2" 2>&1
  status2=$?
else
  status2=-1
  echo "the Windows run never reached its transaction" >"$work/out2"
fi
wait "$pid"
status1=$?
check "Windows holds, native comes" "$status1" "$work/out1" "$status2" "$work/out2"
stop_server

echo "orders: 2, failures: $failures"
[ "$failures" -eq 0 ]
