#!/bin/sh
# The folder lock refused for another reason than "busy": strace makes the
# lock's fcntl calls fail with each errno a disk or a system may give
# (ENOLCK, EOPNOTSUPP, ENOSYS, EINTR, EINVAL, EIO); flock, which the tool
# no longer locks with, refused too. Such a run must stop
# before it changes anything and say why, while another run on the same
# folder, held inside its run by delays, goes on as if alone; and the other
# way round. After each pair: nothing lost, nothing spliced, and no message
# claims a file that is not there.
#
# Usage: quorvel_lock_refused_test.sh PATH_TO_QUORVEL
# Exit 0 when every pair passed, 1 on a failure, 77 (skipped) without strace.

set -u
tool=$1

. "$(dirname "$0")/tool_test_project.sh"
needs "refused-lock test" strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# A named tree, and an older named tree as the backup.
named() { named_tree; }
older() { printf '\012LcfMapTree\001\000\001\006Previo\004\001\000\000\001\000\000\000'; }

make_project() {
  make_project_folder "$1" 1 2
  named >"$1/RPG_RT.lmt"
  older >"$1/RPG_RT.lmt.bak"
}

named >"$work/named"
older >"$work/older"
make_project "$work/alone"
"$tool" "$work/alone" >/dev/null 2>&1
cp "$work/alone/RPG_RT.lmt" "$work/expected"

# One set of traced calls for every run (strace keeps only the last trace=).
traced='-e trace=fcntl,fsync,unlink'
# The lock's fcntl calls are the process's first ones (the open-file lock,
# then the process lock where the first is not known): both are refused.
refused() { echo "-e inject=fcntl:error=$1:when=1..2"; }
# Held inside its run: every fsync and unlink waits 0.4 s.
held='-e inject=fsync:delay_enter=400000 -e inject=unlink:delay_enter=400000'

failures=0
pairs=0
fail() {
  failures=$((failures + 1))
  echo "FAIL ($1): $2"
}

# check WHAT REFUSED_OUT REFUSED_STATUS OTHER_OUT OTHER_STATUS
check() {
  pairs=$((pairs + 1))
  [ "$3" -eq 1 ] || fail "$1" "the refused run did not stop (exit $3)"
  # Only a system that says it has no locks is told as a disk without them;
  # any other error is the lock file that could not be made or locked.
  case "$errno" in
    EIO | EINTR) said='No se pudo crear o bloquear RPG_RT.lmt.lock' ;;
    *) said='El sistema no deja bloquear' ;;
  esac
  grep -q "$said" "$2" || fail "$1" "the refused run did not give its cause: $(cat "$2")"
  grep -q "El sistema dice: fcntl $project/RPG_RT.lmt.lock: " "$2" ||
    fail "$1" "the refused run did not name the call, the lock file and the words: $(cat "$2")"
  [ "$5" -eq 0 ] || fail "$1" "the other run failed (exit $5): $(cat "$4")"
  cmp -s "$project/RPG_RT.lmt" "$work/expected" || fail "$1" "RPG_RT.lmt is not the other run's file"
  cmp -s "$project/RPG_RT.lmt.bak" "$work/named" || fail "$1" "the named tree is not in RPG_RT.lmt.bak"
  grep -q 'Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)' "$4" ||
    fail "$1" "the other run did not tell its backup: $(cat "$4")"
  # The older backup knows a root name the named tree lacks: it is kept as a copy beside them.
  cmp -s "$project/RPG_RT (copia de seguridad anterior).lmt" "$work/older" ||
    fail "$1" "the older backup was not kept as a copy"
  leftover=$(ls -A "$project" | grep -v -x -e RPG_RT.ini -e RPG_RT.ldb -e Map0001.lmu -e Map0002.lmu -e RPG_RT.lmt -e RPG_RT.lmt.bak \
    -e 'RPG_RT (copia de seguridad anterior).lmt')
  [ -z "$leftover" ] || fail "$1" "left in the folder: $leftover"
}

project="$work/p"
for errno in ENOLCK EOPNOTSUPP ENOSYS EINTR EINVAL EIO; do
  # The refused run first, held after its refusal would have been passed by; the other half-way through.
  make_project "$project"
  # shellcheck disable=SC2046
  strace -f -qq -o /dev/null $traced $(refused "$errno") $held "$tool" "$project" >"$work/out1" 2>&1 &
  pid=$!
  sleep 0.2
  strace -f -qq -o /dev/null $traced $held "$tool" "$project" >"$work/out2" 2>&1
  status2=$?
  wait "$pid"
  status1=$?
  check "$errno, refused first" "$work/out1" "$status1" "$work/out2" "$status2"

  # The other run first, held inside its run; the refused one meanwhile.
  make_project "$project"
  strace -f -qq -o /dev/null $traced $held "$tool" "$project" >"$work/out1" 2>&1 &
  pid=$!
  sleep 0.3
  # shellcheck disable=SC2046
  strace -f -qq -o /dev/null $traced $(refused "$errno") "$tool" "$project" >"$work/out2" 2>&1
  status2=$?
  wait "$pid"
  status1=$?
  check "$errno, refused second" "$work/out2" "$status2" "$work/out1" "$status1"
done

# Both refused at once: neither changes anything.
make_project "$project"
# shellcheck disable=SC2046
strace -f -qq -o /dev/null $traced $(refused ENOLCK) $held "$tool" "$project" >"$work/out1" 2>&1 &
pid=$!
# shellcheck disable=SC2046
strace -f -qq -o /dev/null $traced $(refused ENOLCK) $held "$tool" "$project" >"$work/out2" 2>&1
status2=$?
wait "$pid"
status1=$?
pairs=$((pairs + 1))
[ "$status1" -eq 1 ] && [ "$status2" -eq 1 ] || fail "both refused" "a run did not stop ($status1, $status2)"
cmp -s "$project/RPG_RT.lmt" "$work/named" && cmp -s "$project/RPG_RT.lmt.bak" "$work/older" ||
  fail "both refused" "the folder changed"

# flock refused changes nothing: the lock is a record lock, so the run held
# under a refused flock still keeps the other out, which stops as busy.
make_project "$project"
strace -f -qq -o /dev/null -e trace=flock,fsync,unlink -e inject=flock:error=ENOLCK $held "$tool" "$project" \
  >"$work/out1" 2>&1 &
pid=$!
# Once its temporary file is there, the held run is past its lock (at most 10 s on a busy machine).
tries=0
while [ ! -e "$project/RPG_RT.lmt.tmp" ] && [ "$tries" -lt 100 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
"$tool" "$project" >"$work/out2" 2>&1
status2=$?
wait "$pid"
status1=$?
pairs=$((pairs + 1))
[ "$status1" -eq 0 ] || fail "flock refused" "the held run failed: $(cat "$work/out1")"
[ "$status2" -eq 1 ] && grep -q 'Otra ejecución' "$work/out2" || fail "flock refused" "the second run did not stop as busy"
cmp -s "$project/RPG_RT.lmt" "$work/expected" && cmp -s "$project/RPG_RT.lmt.bak" "$work/named" ||
  fail "flock refused" "the folder is not the held run's"

echo "pairs: $pairs, failures: $failures"
[ "$failures" -eq 0 ] && [ "$pairs" -gt 0 ]
