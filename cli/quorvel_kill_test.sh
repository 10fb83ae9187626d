#!/bin/sh
# Kills the real quorvel (SIGKILL, through strace's fault injection) at every
# file-system system call of a run, one call per run, in a fresh project with
# a previous RPG_RT.lmt (and, in a second walk, an older RPG_RT.lmt.bak and
# a temporary file left by a killed run, and in a third walk with every hard
# link refused, as on a disk without them); then runs it again as anyone
# would. After each kill RPG_RT.lmt must be there, the previous file or the
# complete new one; the retry must succeed with the new bytes and keep the
# previous tree in RPG_RT.lmt.bak.
#
# Usage: quorvel_kill_test.sh PATH_TO_QUORVEL
# QUORVEL_KILL_STRIDE=N kills at every N-th call only (a slow disk's bound).
# QUORVEL_KILL_SAMPLE=K kills at K calls of each kind at most, spread from the
# first to the last (the sanitizer build's bound, so that the walk does not
# depend on the machine's load); unset or 0, at every call.
# Exit 0 when every kill point passed, 1 on a failure, 77 (skipped) without strace.

set -u
tool=$1

. "$(dirname "$0")/tool_test_project.sh"
needs "kill test" strace

stride=${QUORVEL_KILL_STRIDE:-1}
sample=${QUORVEL_KILL_SAMPLE:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# System calls that touch files or descriptors; the loader's count too.
calls='%file,%desc'

# make_project FOLDER: the project of the current walk ($leftovers: 1 adds an
# older backup and a temporary file of a killed run).
make_project() {
  make_project_folder "$1" 1 2 3
  named_tree >"$1/RPG_RT.lmt"
  cp "$1/RPG_RT.lmt" "$work/previous"
  if [ "$leftovers" -ge 1 ]; then
    printf 'an older backup' >"$1/RPG_RT.lmt.bak"
    printf 'half a map tree' >"$1/RPG_RT.lmt.tmp"
  fi
}

same() { [ -f "$1" ] && [ ! -L "$1" ] && cmp -s "$1" "$2"; }

points=0
before=0
kept=0
after=0
failures=0
fail() {
  failures=$((failures + 1))
  [ "$failures" -le 10 ] && echo "FAIL (walk $leftovers) at $name #$n: $1"
}

# kill_points COUNT: the calls of a kind, 1 to COUNT, to kill at.
kill_points() {
  awk -v count="$1" -v stride="$stride" -v sample="$sample" 'BEGIN {
    if (sample > 0 && count > sample) {
      for (k = 0; k < sample; ++k) print (sample == 1 ? 1 : 1 + int(k * (count - 1) / (sample - 1)))
    } else {
      for (n = 1; n <= count; n += stride) print n
    }
  }'
}

# Walk 2 refuses every hard link (EPERM, as exFAT and FAT do), so the run
# takes its path for a disk without them.
no_links() {
  [ "$leftovers" -eq 2 ] && echo "-e inject=link,linkat:error=EPERM"
}

walk() {
  # A clean run gives the new file and lists the calls it makes.
  rm -rf "$work/clean"
  make_project "$work/clean"
  # shellcheck disable=SC2046
  if ! strace -f -qq -e trace="$calls" $(no_links) -o "$work/trace" "$tool" "$work/clean" >/dev/null; then
    echo "FAIL: the clean run under strace did not succeed"
    exit 1
  fi
  cp "$work/clean/RPG_RT.lmt" "$work/new"
  if ! same "$work/clean/RPG_RT.lmt.bak" "$work/previous"; then
    echo "FAIL: the clean run did not keep the previous file"
    exit 1
  fi
  # "PID name(args) = result" -> name, counted.
  sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$work/trace" | sort | uniq -c >"$work/counts"
  echo "walk $leftovers: $(tr -s ' ' <"$work/counts" | awk '{printf "%s%s %s", sep, $2, $1; sep=", "}')"

  while read -r count name; do
    # Where links are refused, the refusal is that call's fate.
    [ "$leftovers" -eq 2 ] && { [ "$name" = link ] || [ "$name" = linkat ]; } && continue
    for n in $(kill_points "$count"); do
      project="$work/p-$name-$n"
      make_project "$project"
      # shellcheck disable=SC2046
      strace -f -qq -o /dev/null -e trace="$name" -e inject="$name":signal=SIGKILL:when="$n" $(no_links) \
        "$tool" "$project" >/dev/null 2>&1
      points=$((points + 1))
      tree="$project/RPG_RT.lmt"
      backup="$project/RPG_RT.lmt.bak"
      committed=0
      # The project opens at every instant: RPG_RT.lmt is never taken away.
      [ -f "$tree" ] || fail "there is no RPG_RT.lmt"
      if same "$tree" "$work/new"; then
        committed=1
      elif [ -e "$tree" ] && ! same "$tree" "$work/previous"; then
        fail "RPG_RT.lmt is partial ($(wc -c <"$tree") bytes)"
      fi
      if ! same "$tree" "$work/previous" && ! same "$backup" "$work/previous"; then
        fail "the previous map tree is lost"
      fi
      if ! "$tool" "$project" >/dev/null 2>&1; then
        fail "the retry failed"
      fi
      same "$tree" "$work/new" || fail "the retry did not write the new file"
      [ -e "$project/RPG_RT.lmt.tmp" ] && fail "the retry left the temporary file"
      [ -e "$project/RPG_RT.lmt.bak.tmp" ] && fail "the retry left the backup-to-be"
      if [ "$committed" -eq 0 ]; then
        before=$((before + 1))
        if same "$backup" "$work/previous"; then kept=$((kept + 1)); else fail "the retry lost the previous tree"; fi
      else
        # The killed run had put its file in place: the retry finds the same
        # bytes there and changes nothing.
        after=$((after + 1))
        same "$backup" "$work/previous" || fail "a run that found its own bytes turned the backup over"
      fi
      rm -rf "$project"
    done
  done <"$work/counts"
}

leftovers=0
walk
leftovers=1
walk
leftovers=2
walk

echo "kill points: $points"
echo "killed before the new file was in place: $before, of which retries kept the previous tree: $kept"
echo "killed after the new file was in place: $after"
if [ "$failures" -ne 0 ] || [ "$points" -eq 0 ]; then
  echo "$failures failures"
  exit 1
fi
exit 0
