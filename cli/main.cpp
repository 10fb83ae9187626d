// quorvel: the command-line tool. Regenerates a project's map tree file (the
// plain run), checks it and the rest of the project (--check), and rescues it
// (--rescue), telling the outcome in the user's language.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/check_messages.h"
#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/language_choice.h"
#include "cli/project_path.h"
#include "cli/translation.h"
#include "core/project_file_names.h"
#include "core/regeneration.h"
#include "lib/file_system.h"
#include "lib/memory_use.h"

namespace {

// The exit codes, as --help tells them.
constexpr int EXIT_DONE = 0;        // done (or would be, with --dry-run); --check: a healthy tree
constexpr int EXIT_TROUBLE = 1;     // a failure, or --check: a tree that will not open or play as before
constexpr int EXIT_USAGE_ERROR = 2;

void print(std::FILE* stream, const std::string& text) { consoleWrite(stream, text); }

// Tells why a check or a rescue cannot start on a refused project path.
int refusedFolder(RegenerationCause refused) {
  print(stderr, tr("Causa: {1}\n", translated(causeMessage(refused))));
  return EXIT_TROUBLE;
}

// Whether the action reads a project folder.
bool takesProject(CliAction action) {
  return action != CLI_HELP && action != CLI_VERSION && action != CLI_USAGE_ERROR;
}

// A folder (or its RPG_RT.EXE) dropped onto the Windows console program: tell
// what the map tree holds, then rescue it only when the user says so. Keeping
// what the tree still holds is what a user who drops a project wants; the plain
// regeneration stays one option away on the command line.
int checkThenOfferRescue(const std::string& projectFolder, RegenerationCause refused) {
  if (refused != REGEN_CAUSE_NONE) return refusedFolder(refused);
  const ProjectCheck check = checkProject(projectFolder);
  print(stdout, checkText(check) + "\n" + rescueQuestionText(check));
  if (!answerIsYes(consoleReadLine())) {
    print(stdout, tr("No se ha cambiado nada.\n"));
    return EXIT_DONE;
  }
  const RescueReport report = rescueProject(projectFolder, "", false);
  print(report.result == REGEN_OK ? stdout : stderr, rescueText(report));
  return report.result == REGEN_OK ? EXIT_DONE : EXIT_TROUBLE;
}

// --lang when it names a language, else the system's. Read before the options
// are taken in earnest, so that even a usage error is told in it.
std::string chosenLanguage(const std::vector<std::string>& arguments) {
  const std::string asked = parseCliOptions(arguments).language;
  return asked.empty() ? systemLanguage(availableLanguages()) : asked;
}

int run(const std::vector<std::string>& arguments) {
  const CliOptions options = parseCliOptions(arguments);
  // A missing folder, or a path that is no project, is found here once, before anything is read.
  const RegenerationCause refused =
      takesProject(options.action) ? projectFolderProblem(options.projectFolder) : REGEN_CAUSE_NONE;
  switch (options.action) {
    case CLI_HELP:
      print(stdout, helpText());
      return EXIT_DONE;
    case CLI_VERSION:
      print(stdout, versionText());
      return EXIT_DONE;
    case CLI_USAGE_ERROR:
      print(stderr, usageErrorText(options.error));
      return EXIT_USAGE_ERROR;
    case CLI_DRY_RUN: {
      RegenerationPlan plan;
      plan.cause = refused;
      if (refused == REGEN_CAUSE_NONE) plan = planRegeneration(options.projectFolder);
      print(plan.result == REGEN_OK ? stdout : stderr, planText(plan));
      return plan.result == REGEN_OK ? EXIT_DONE : EXIT_TROUBLE;
    }
    case CLI_CHECK: {
      if (refused != REGEN_CAUSE_NONE) return refusedFolder(refused);
      const ProjectCheck check = checkProject(options.projectFolder);
      const bool trouble = checkFoundTrouble(check);
      print(stdout, checkText(check));
      return trouble ? EXIT_TROUBLE : EXIT_DONE;
    }
    case CLI_RESCUE:
    case CLI_RESCUE_DRY_RUN: {
      if (refused != REGEN_CAUSE_NONE) return refusedFolder(refused);
      const RescueReport report =
          rescueProject(options.projectFolder, options.rescueSource, options.action == CLI_RESCUE_DRY_RUN);
      print(report.result == REGEN_OK ? stdout : stderr, rescueText(report));
      return report.result == REGEN_OK ? EXIT_DONE : EXIT_TROUBLE;
    }
    case CLI_REGENERATE: {
      if (consoleStartedByDrop()) return checkThenOfferRescue(options.projectFolder, refused);
      RegenerationReport report;
      report.cause = refused;
      if (refused == REGEN_CAUSE_NONE) report = regenerateMapTreeWithReport(options.projectFolder);
      print(report.result == REGEN_OK ? stdout : stderr, regenerationText(report));
      return report.result == REGEN_OK ? EXIT_DONE : EXIT_TROUBLE;
    }
  }
  return EXIT_USAGE_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  consoleStartedByDrop();  // before anything else, while the console shows how the tool was started
  returnLargeBlocksToTheSystem();
  // The POSIX file system finds and creates the project's files in the project's spelling.
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ScopedLanguage language{catalogOfLanguage(chosenLanguage(arguments))};
  const int status = run(arguments);
  consoleEndOfRun();
  return status;
}
