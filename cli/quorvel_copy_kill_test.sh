#!/bin/sh
# Kills the real quorvel (SIGKILL, through strace's fault injection) at every
# file-system system call of the two runs that keep a copy beside the tree,
# with every hard link refused (as on exFAT or FAT, where a copy is written):
#   - a plain run whose RPG_RT.lmt.bak knows what RPG_RT.lmt does not, so the
#     older backup is kept as "RPG_RT (copia de seguridad anterior).lmt";
#   - --undo, which keeps what it puts back as RPG_RT.lmt.undo while it works.
# After each kill no file under a name the tool or the user reads is a part
# of one, and both trees are held by a lasting name; running the same command
# again finishes the work, leaves no temporary file and piles up no copies.
#
# Usage: quorvel_copy_kill_test.sh PATH_TO_QUORVEL
# Exit 0 when every kill point passed, 1 on a failure, 77 (skipped) without strace.

set -u
tool=$1

. "$(dirname "$0")/tool_test_project.sh"
needs "copy kill test" strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
calls='%file,%desc'
links_refused="-e inject=link,linkat:error=EPERM"

# A second tree of its own, with another root name: the two files each know
# a name the other does not.
other_tree() { printf '\012LcfMapTree\001\000\001\005Nuevo\004\001\000\000\001\000\000\000'; }

make_project() {
  make_project_folder "$1" 1 2 3
  named_tree >"$1/RPG_RT.lmt"
  other_tree >"$1/RPG_RT.lmt.bak"
}
named_tree >"$work/tree"
other_tree >"$work/backup"

same() { [ -f "$1" ] && [ ! -L "$1" ] && cmp -s "$1" "$2"; }

# QUORVEL_KILL_SAMPLE=K kills at K calls of each kind at most, spread from the
# first to the last (the sanitizer builds, where each run costs many times
# more); 0 or unset kills at every call.
sample=${QUORVEL_KILL_SAMPLE:-0}
kill_points() {
  awk -v count="$1" -v sample="$sample" 'BEGIN {
    if (sample > 0 && count > sample) {
      for (k = 0; k < sample; ++k) print (sample == 1 ? 1 : 1 + int(k * (count - 1) / (sample - 1)))
    } else {
      for (n = 1; n <= count; ++n) print n
    }
  }'
}

points=0
failures=0
fail() {
  failures=$((failures + 1))
  [ "$failures" -le 10 ] && echo "FAIL ($walk) at $name #$n: $1"
}

# Every file of the project under a name the tool or the user reads is whole:
# one of the two trees or the clean run's new one (the settings, the database, the lock
# file a killed run leaves and the temporary files aside).
check_whole() {
  for file in "$1"/RPG_RT*; do
    case "$file" in
      *.ini | *.ldb | *.tmp | *.lock) continue ;;
    esac
    same "$file" "$work/tree" || same "$file" "$work/backup" || same "$file" "$work/new" || fail "$(basename "$file") is a part of a file ($(wc -c <"$file") bytes)"
  done
}

# Whether the tree with these bytes is held by a lasting name.
held() {
  for file in "$1"/RPG_RT.lmt "$1"/RPG_RT.lmt.bak "$1"/RPG_RT.lmt.undo "$1"/RPG_RT\ \(copia*; do
    same "$file" "$2" && return 0
  done
  return 1
}

copies() { find "$1" -name 'RPG_RT (copia*' | wc -l; }

# run_walk ARGS...: the command walked, "" for the plain run.
run_walk() {
  rm -rf "$work/clean"
  make_project "$work/clean"
  # shellcheck disable=SC2086
  if ! strace -f -qq -e trace="$calls" $links_refused -o "$work/trace" "$tool" "$@" "$work/clean" >/dev/null; then
    echo "FAIL: the clean run ($walk) under strace did not succeed"
    exit 1
  fi
  cp "$work/clean/RPG_RT.lmt" "$work/new"
  if [ "$walk" = plain ] && [ "$(copies "$work/clean")" -ne 1 ]; then
    echo "FAIL: the clean plain run did not keep the older backup as a copy"
    exit 1
  fi
  sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$work/trace" | sort | uniq -c >"$work/counts"
  echo "$walk: $(tr -s ' ' <"$work/counts" | awk '{printf "%s%s %s", sep, $2, $1; sep=", "}')"
  while read -r count name; do
    { [ "$name" = link ] || [ "$name" = linkat ]; } && continue
    for n in $(kill_points "$count"); do
      project="$work/p-$name-$n"
      make_project "$project"
      # shellcheck disable=SC2086
      strace -f -qq -o /dev/null -e trace="$name" -e inject="$name":signal=SIGKILL:when="$n" $links_refused \
        "$tool" "$@" "$project" >/dev/null 2>&1
      points=$((points + 1))
      [ -f "$project/RPG_RT.lmt" ] || fail "there is no RPG_RT.lmt"
      check_whole "$project"
      held "$project" "$work/tree" || fail "the tree is held by no lasting name"
      held "$project" "$work/backup" || fail "the backup is held by no lasting name"
      # An undo that had put its tree in place and let go of its file is done.
      done_before=0
      [ "$walk" = undo ] && same "$project/RPG_RT.lmt" "$work/backup" && [ ! -e "$project/RPG_RT.lmt.undo" ] &&
        done_before=1
      # shellcheck disable=SC2086
      if ! strace -f -qq -o /dev/null -e trace=none $links_refused "$tool" "$@" "$project" >/dev/null 2>&1; then
        fail "running it again failed"
      fi
      check_whole "$project"
      for left in RPG_RT.lmt.tmp RPG_RT.lmt.bak.tmp RPG_RT.lmt.copy.tmp RPG_RT.lmt.undo RPG_RT.lmt.lock; do
        [ -e "$project/$left" ] && fail "running it again left $left"
      done
      if [ "$walk" = plain ]; then
        [ "$(copies "$project")" -eq 1 ] || fail "running it again left $(copies "$project") copies"
        held "$project" "$work/backup" || fail "running it again lost the older backup"
      elif [ "$done_before" -eq 1 ]; then
        same "$project/RPG_RT.lmt" "$work/tree" || fail "a second undo did not undo the first"
      else
        same "$project/RPG_RT.lmt" "$work/backup" || fail "running the undo again did not finish it"
        same "$project/RPG_RT.lmt.bak" "$work/tree" || fail "running the undo again did not keep the tree it replaced"
      fi
      rm -rf "$project"
    done
  done <"$work/counts"
}

walk=plain
run_walk
walk=undo
run_walk --undo

echo "kill points: $points"
if [ "$failures" -ne 0 ] || [ "$points" -eq 0 ]; then
  echo "$failures failures"
  exit 1
fi
exit 0
