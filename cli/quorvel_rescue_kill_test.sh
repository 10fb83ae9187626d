#!/bin/sh
# The kill walk of quorvel_kill_test.sh for quorvel --rescue: the real tool is
# killed at every file-system system call of a rescue, then run again, and the
# map tree must be the previous file or the complete new one every time.
#
# Usage: quorvel_rescue_kill_test.sh PATH_TO_QUORVEL
# Exit codes as quorvel_kill_test.sh (77: skipped without strace).

set -u
here=$(dirname "$0")
wrapper_dir=$(mktemp -d)
trap 'rm -rf "$wrapper_dir"' EXIT INT TERM
# The walk runs "TOOL PROJECT"; the wrapper turns that into a rescue (exec
# keeps one process, so the calls counted are the tool's and the shell's start).
printf '#!/bin/sh\nexec "%s" --rescue "$@"\n' "$1" >"$wrapper_dir/quorvel-rescue"
chmod +x "$wrapper_dir/quorvel-rescue"
sh "$here/quorvel_kill_test.sh" "$wrapper_dir/quorvel-rescue"
