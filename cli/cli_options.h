#pragma once
// The command line of quorvel: quorvel [--dry-run] PROJECT, --help, --version,
// --check PROJECT, --rescue [--dry-run] PROJECT, --rescue-from FILE [--dry-run] PROJECT,
// --tree PROJECT, --undo PROJECT; --lang LANGUAGE and --encoding CODEPAGE with any of them, --all
// with those that draw the tree, --json with --check, --tree and --rescue --dry-run.
// Parsing is pure, so every form is tested without running anything.

#include <string>
#include <vector>

#include "lib/code_page.h"

enum CliAction {
  CLI_REGENERATE,
  CLI_DRY_RUN,
  CLI_HELP,
  CLI_VERSION,
  CLI_USAGE_ERROR,
  CLI_CHECK,           // --check PROJECT
  CLI_RESCUE,          // --rescue PROJECT, --rescue-from FILE PROJECT
  CLI_RESCUE_DRY_RUN,  // the same with --dry-run
  CLI_TREE,            // --tree PROJECT
  CLI_UNDO,            // --undo PROJECT: RPG_RT.lmt.bak back at RPG_RT.lmt, and the other way round
};

struct CliOptions {
  CliAction action = CLI_USAGE_ERROR;
  std::string projectFolder;  // for CLI_REGENERATE and CLI_DRY_RUN
  std::string error;          // for CLI_USAGE_ERROR, in the installed language (report/translation.h)
  std::string rescueSource;   // --rescue-from FILE; empty for the project's own map tree file
  std::string language;       // --lang LANGUAGE when it names an available language (whatever the action); else empty
  CodePage codePage = CODE_PAGE_NONE;  // --encoding CODEPAGE: the project's texts are read in it; else told from them
  bool showAll = false;       // --all: the whole tree, even on a terminal
  bool json = false;          // --json: one JSON document instead of the text
};

// arguments: the command line without the program name.
CliOptions parseCliOptions(const std::vector<std::string>& arguments);

// The project folder that PROJECT names: the folder itself, or the path of its
// RPG_RT.EXE (recognised by name, in any case), without trailing '/' or '\'. A bare
// RPG_RT.EXE names the current folder.
std::string projectFolderOfArgument(const std::string& argument);
