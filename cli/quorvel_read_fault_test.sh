#!/bin/sh
# Every system call that reads RPG_RT.lmt or RPG_RT.lmt.bak made to fail in
# turn (strace's fault injection: EIO, EACCES; once, and from then on), in a
# plain run and a rescue of a project whose RPG_RT.lmt is the plain run's tree
# and whose RPG_RT.lmt.bak is the only named tree. The named tree must still be
# in RPG_RT.lmt.bak afterwards (or, after a rescue, its names in RPG_RT.lmt),
# and a run that says it succeeded must have put its tree in place; a run that
# stops names the call, the file and the system's own words.
#
# Usage: quorvel_read_fault_test.sh PATH_TO_QUORVEL
# Exit 0 when every point passed, 1 on a failure, 77 (skipped) without strace.

set -u
tool=$1

. "$(dirname "$0")/tool_test_project.sh"
needs "read fault test" strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

named() { printf '\012LcfMapTree\002\000\001\005Viejo\004\001\000\000\001\001\006Bosque\002\001\000\003\001\001\004\001\001\000\002\000\001\001\000'; }

make_project() {
  make_project_folder "$1" 1
  "$tool" "$1" >/dev/null 2>&1  # the plain tree
  named >"$1/RPG_RT.lmt.bak"
}

named >"$work/named"
make_project "$work/plain"
cp "$work/plain/RPG_RT.lmt" "$work/plain.lmt"
failures=0
points=0
fail() {
  failures=$((failures + 1))
  echo "FAIL ($1): $2"
}

for mode in plain rescue; do
  args=
  [ "$mode" = rescue ] && args=--rescue
  for file in RPG_RT.lmt RPG_RT.lmt.bak; do
    # How many calls of each kind touch the file in a clean run.
    make_project "$work/p"
    strace -f -qq -o "$work/trace" -P "$work/p/$file" -e trace=openat,newfstatat,fstat,fcntl,lseek,read,pread64 \
      "$tool" $args "$work/p" >/dev/null 2>&1
    for call in openat newfstatat fstat fcntl lseek read pread64; do
      count=$(grep -c " $call(" "$work/trace")
      n=1
      while [ "$n" -le "$count" ]; do
        for error in EIO EACCES; do
          for when in "$n" "$n+"; do
            make_project "$work/p"
            strace -f -qq -o /dev/null -P "$work/p/$file" -e trace=$call -e inject=$call:error=$error:when=$when \
              "$tool" $args "$work/p" >"$work/out" 2>&1
            status=$?
            points=$((points + 1))
            what="$mode, $file, $call #$when $error"
            if [ "$mode" = plain ]; then
              cmp -s "$work/p/RPG_RT.lmt.bak" "$work/named" || fail "$what" "the named tree left RPG_RT.lmt.bak"
              if [ "$status" -eq 0 ]; then
                cmp -s "$work/p/RPG_RT.lmt" "$work/plain.lmt" || fail "$what" "success told without the plain tree in place"
              fi
            else
              if ! cmp -s "$work/p/RPG_RT.lmt.bak" "$work/named" && ! grep -q Bosque "$work/p/RPG_RT.lmt"; then
                fail "$what" "the named tree is gone"
              fi
              if [ "$status" -eq 0 ] && ! grep -q Bosque "$work/p/RPG_RT.lmt"; then
                fail "$what" "a rescue told as done without the names"
              fi
            fi
            # A run that stops names the call, the file and the system's own words for the errno.
            if [ "$status" -ne 0 ]; then
              words="Input/output error"
              [ "$error" = EACCES ] && words="Permission denied"
              grep -qix "El sistema dice: [a-z]* $work/p/$file: $words\." "$work/out" ||
                fail "$what" "the system's words are not told: $(cat "$work/out")"
            fi
            [ -e "$work/p/RPG_RT.lmt.tmp" ] && fail "$what" "a temporary file was left"
          done
        done
        n=$((n + 1))
      done
    done
  done
done

echo "read fault points: $points, failures: $failures"
[ "$failures" -eq 0 ]
