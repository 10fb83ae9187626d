# Sourced by the shell tests of the real tool: what each of them needs first.

# needs WHAT COMMAND...: exit 77 (skipped) unless every command is installed.
needs() {
  _skipped_test=$1
  shift
  for _needed in "$@"; do
    if ! command -v "$_needed" >/dev/null 2>&1; then
      echo "$_needed is not installed; the $_skipped_test is skipped"
      exit 77
    fi
  done
}

# A tree of its own (a named root, one map): it knows more than the plain run writes.
named_tree() { printf '\012LcfMapTree\001\000\001\005Viejo\004\001\000\000\001\000\000\000'; }

# make_project_folder FOLDER NUMBER...: a fresh project titled Demo with an empty
# map file for each number (1 gives Map0001.lmu), a sound database and no map tree file.
make_project_folder() {
  _folder=$1
  shift
  rm -rf "$_folder"
  mkdir "$_folder"
  printf '[RPG_RT]\r\nGameTitle=Demo\r\n' >"$_folder/RPG_RT.ini"
  # A sound database (its banner, then a list section of no records): without one the project does not open.
  printf '\013LcfDataBase\013\001\000' >"$_folder/RPG_RT.ldb"
  for _number in "$@"; do
    : >"$_folder/$(printf 'Map%04d.lmu' "$_number")"
  done
}
