// quorvel: regenerates, checks, draws or rescues a project's map tree file from
// the command line, and tells the outcome in a game maker's words: first
// whether the project is safe and what to do, then the tree, then the details.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "report/check_messages.h"
#include "report/cli_messages.h"
#include "cli/cli_options.h"
#include "lib/command_line.h"
#include "cli/console.h"
#include "cli/console_text.h"
#include "report/language_choice.h"
#include "core/writing/project_path.h"
#include "report/project_report.h"
#include "report/translation.h"
#include "core/project/project_file_names.h"
#include "core/project/project_code_page.h"
#include "core/project/project_reading.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/regeneration.h"
#include "lib/file_system.h"
#include "lib/memory_use.h"

namespace {

// The exit codes, as --help tells them.
constexpr int EXIT_DONE = 0;        // done (or would be, with --dry-run); --check: a healthy tree
constexpr int EXIT_TROUBLE = 1;     // a failure, or --check: a tree that will not open or play as before
constexpr int EXIT_USAGE_ERROR = 2;

// A console gets the text wrapped between words at its width.
void print(std::FILE* stream, const std::string& text) {
  consoleWrite(stream, consoleIsTerminal(stream) ? wrapText(text, consoleWidth(stream)) : text);
}

// A check of a refused project path: one that could not be made, told as any other.
ProjectCheck checkOrRefuse(const std::string& projectFolder, RunCause refused) {
  if (refused == CAUSE_NONE) return checkProject(projectFolder);
  ProjectCheck check;
  check.cause = refused;
  check.projectFolder = projectFolder;
  return check;
}

// Whether the action reads a project folder.
bool takesProject(CliAction action) {
  return action != CLI_HELP && action != CLI_VERSION && action != CLI_USAGE_ERROR;
}

// A folder (or its RPG_RT.EXE) dropped onto the Windows console program: tell
// what the map tree holds, then rescue it only when the user says so. Keeping
// what the tree still holds is what a user who drops a project wants; the plain
// regeneration stays one option away on the command line.
int checkThenOfferRescue(const std::string& projectFolder, RunCause refused) {
  const ProjectCheck check = checkOrRefuse(projectFolder, refused);
  const ProjectReport report = dropReport(check);
  print(stdout, dropWindowText(report));
  if (!rescueOffered(report)) return report.decision.trouble ? EXIT_TROUBLE : EXIT_DONE;
  if (!answerIsYes(consoleReadLine())) {
    print(stdout, tr("No se ha cambiado nada.\n"));
    return EXIT_DONE;
  }
  // The plan shown is the plan written: when the project changed meanwhile, nothing is, and the new plan is shown.
  RescueReport rescue = rescueProject(projectFolder, "", false, &check.shownPrint);
  if (!rescue.ok) {
    print(stderr, rescueFailureText(rescue));
    if (rescue.cause == CAUSE_CHANGED_SINCE_SHOWN) return checkThenOfferRescue(projectFolder, refused);
    return EXIT_TROUBLE;
  }
  const ProjectReport done = rescueDoneReport(std::move(rescue), projectFolder);
  print(stdout, dropRescueDoneText(done));
  return done.decision.trouble ? EXIT_TROUBLE : EXIT_DONE;
}

// Whether a long tree shows only its changes: on a terminal, unless --all.
bool foldTree(const CliOptions& options) { return !options.showAll && consoleIsTerminal(stdout); }

// --lang when it names a language, else the system's. Read before the options
// are taken in earnest, so that even a usage error is told in it.
LanguageChoice chosenLanguage(const std::vector<std::string>& arguments) {
  const std::string asked = parseCliOptions(arguments).language;
  return asked.empty() ? systemLanguageChoice(availableLanguages()) : LanguageChoice{asked, ""};
}

int run(const std::vector<std::string>& arguments) {
  const CliOptions options = parseCliOptions(arguments);
  // The project's texts are read in the code page asked for, else in the one core tells from them.
  const ScopedCodePageChoice codePage{CodePageChoice{options.codePage}};
  // A missing folder, or a path that is no project, is found here once, before anything is read.
  const RunCause refused =
      takesProject(options.action) ? projectFolderProblem(options.projectFolder) : CAUSE_NONE;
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
      ProjectReading reading;
      ProjectCodePage codePage;
      if (refused == CAUSE_NONE) {
        reading = readProject(options.projectFolder);
        plan = planPlainRun(reading);
        codePage = projectCodePage(reading);
      }
      if (!plan.ok) {
        print(stderr, planText(plan));
        return EXIT_TROUBLE;
      }
      // What the tree has now that the plain run's will not: its names, hierarchy and start, drawn.
      const TreeHoldings now = holdingsOf(reading.current, codePage);
      const TreeHoldings backup = holdingsOf(reading.backup, codePage);
      std::string lost = plainRunLossText(now, backup, plan.replacement, options.projectFolder, true);
      if (now.knowsMore) {
        lost += tr("Lo que tiene ahora RPG_RT.lmt y el nuevo no tendrá:\n") + treeText(now.drawing, foldTree(options));
      }
      print(stdout, planText(plan, lost, codePage));
      return EXIT_DONE;
    }
    case CLI_CHECK:
    case CLI_TREE: {
      ProjectCheck check = checkOrRefuse(options.projectFolder, refused);
      const ProjectReport report =
          checkReport(std::move(check), options.action == CLI_TREE ? REPORT_TREE : REPORT_CHECK);
      print(stdout, options.json ? reportJson(report) : reportText(report, foldTree(options)));
      // --tree draws the tree as it is: only a tree that cannot be read is trouble.
      if (options.action == CLI_TREE) return report.decision.overall == VERDICT_CANNOT_CHECK ? EXIT_TROUBLE : EXIT_DONE;
      return report.decision.trouble ? EXIT_TROUBLE : EXIT_DONE;
    }
    case CLI_RESCUE_DRY_RUN: {
      // One reading, one plan: the check's preview is the rescue that the dry run tells.
      ProjectCheck check;
      check.preview.cause = refused;
      check.preview.dryRun = true;
      if (refused == CAUSE_NONE) check = checkReading(readProjectToRescue(options.projectFolder, options.rescueSource));
      const RescueReport& report = check.preview;
      if (!report.ok) {
        print(stderr, rescueFailureText(report));
        return EXIT_TROUBLE;
      }
      const ProjectReport shown = rescueReport(check, report);
      print(stdout, options.json ? reportJson(shown) : reportText(shown, foldTree(options)));
      return EXIT_DONE;
    }
    case CLI_RESCUE: {
      RescueReport report;
      report.cause = refused;
      if (refused == CAUSE_NONE) report = rescueProject(options.projectFolder, options.rescueSource, false);
      if (!report.ok) {
        print(stderr, rescueFailureText(report));
        return EXIT_TROUBLE;
      }
      const ProjectReport done = rescueDoneReport(std::move(report), options.projectFolder);
      print(stdout, reportText(done, foldTree(options)));
      // The tree is mended; what else stops the project still makes the run end in trouble.
      return done.decision.trouble ? EXIT_TROUBLE : EXIT_DONE;
    }
    case CLI_UNDO: {
      UndoReport undone;
      undone.cause = refused;
      if (refused == CAUSE_NONE) undone = undoLastWrite(options.projectFolder);
      print(undone.cause == CAUSE_NONE ? stdout : stderr, undoOutcomeText(undone));
      return undone.cause == CAUSE_NONE ? EXIT_DONE : EXIT_TROUBLE;
    }
    case CLI_REGENERATE: {
      if (consoleStartedByDrop()) return checkThenOfferRescue(options.projectFolder, refused);
      RegenerationReport report;
      report.cause = refused;
      if (refused == CAUSE_NONE) report = regenerateMapTreeWithReport(options.projectFolder);
      const ProjectCodePage codePage = projectCodePage(report.plan.title, report.mapTreeAsRead, report.backupAsRead);
      if (!report.ok) {
        print(stderr, regenerationText(report));
        return EXIT_TROUBLE;
      }
      // What the files held as the run read them: what it replaced. A file the
      // run found already holding its bytes knows nothing more; a backup matters
      // only when the replaced file knew nothing more.
      const TreeHoldings now =
          report.plan.replacement == REPLACE_NOTHING ? TreeHoldings() : holdingsOf(report.mapTreeAsRead, codePage);
      const TreeHoldings backup = now.knowsMore ? TreeHoldings() : holdingsOf(report.backupAsRead, codePage);
      const std::string replaced = plainRunLossText(now, backup, report.plan.replacement, options.projectFolder, false);
      print(stdout, regenerationText(report, replaced, options.projectFolder, codePage));
      return EXIT_DONE;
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
  const std::vector<std::string> arguments = commandLineArguments(argc, argv);
  const LanguageChoice choice = chosenLanguage(arguments);
  const ScopedLanguage language{catalogOfLanguage(choice.language)};
  // The system asked for a language the tool does not speak: say so, and how to choose.
  if (!choice.unavailable.empty()) print(stderr, unavailableLanguageText(choice.unavailable));
  int status = run(arguments);
  consoleEndOfRun();
  // A report that did not reach its file or pipe (a full disk, a closed pipe)
  // is no success: the exit code says so, as other tools' do.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    print(stderr, tr("No se pudo escribir la salida: {1}.\n",
                     error != 0 ? std::string(std::strerror(error)) : tr("error de escritura")));
    if (status == EXIT_DONE) status = EXIT_TROUBLE;
  }
  return status;
}
