#!/bin/sh
# Two runs of the real quorvel at once on one project folder (plain+plain,
# plain+rescue, rescue+rescue). The first is held inside its run by strace
# (every fsync waits 0.7 s) while the second starts: the second must stop at
# once with its own cause and touch nothing, the first must finish with its
# own bytes in place, and the named tree must still be on disk. Then a third
# run, once the first is done, works as usual.
#
# Usage: quorvel_overlap_test.sh PATH_TO_QUORVEL
# Exit 0 when every pair passed, 1 on a failure, 77 (skipped) without strace.

set -u
tool=$1

. "$(dirname "$0")/tool_test_project.sh"
needs "overlap test" strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

named() { named_tree; }

make_project() {
  make_project_folder "$1" 1 2
  named >"$1/RPG_RT.lmt"
}

named >"$work/named"
failures=0
pairs=0
fail() {
  failures=$((failures + 1))
  echo "FAIL ($1 then $2): $3"
}

args() { [ "$1" = rescue ] && echo --rescue || true; }

for first in plain rescue; do
  for second in plain rescue; do
    for round in 1 2 3; do
      project="$work/p"
      make_project "$project"
      # What the first run writes, from a copy made alone.
      make_project "$work/alone"
      "$tool" $(args "$first") "$work/alone" >/dev/null 2>&1
      cp "$work/alone/RPG_RT.lmt" "$work/expected"

      strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=700000 \
        "$tool" $(args "$first") "$project" >"$work/out1" 2>&1 &
      pid=$!
      sleep 0.3
      "$tool" $(args "$second") "$project" >"$work/out2" 2>"$work/err2"
      status2=$?
      wait "$pid"
      status1=$?
      pairs=$((pairs + 1))
      [ "$status1" -eq 0 ] || fail "$first" "$second" "the first run failed: $(cat "$work/out1")"
      [ "$status2" -eq 1 ] || fail "$first" "$second" "the second run did not stop (exit $status2)"
      grep -q 'Otra ejecución' "$work/err2" || fail "$first" "$second" "the second run did not give its cause"
      cmp -s "$project/RPG_RT.lmt" "$work/expected" || fail "$first" "$second" "RPG_RT.lmt is not the first run's file"
      cmp -s "$project/RPG_RT.lmt.bak" "$work/named" || fail "$first" "$second" "the named tree is not in RPG_RT.lmt.bak"
      [ -e "$project/RPG_RT.lmt.tmp" ] && fail "$first" "$second" "a temporary file was left"
      # Once the first run is done, the folder is free again.
      "$tool" $(args "$second") "$project" >/dev/null 2>&1 || fail "$first" "$second" "a later run failed"
      # A rescued tree holds all the named one did, and may take the slot from it.
      if ! cmp -s "$project/RPG_RT.lmt.bak" "$work/named" && ! cmp -s "$project/RPG_RT.lmt.bak" "$work/expected"; then
        fail "$first" "$second" "a later run lost the named tree"
      fi
    done
  done
done

echo "overlapping pairs: $pairs, failures: $failures"
[ "$failures" -eq 0 ] && [ "$pairs" -gt 0 ]
