#pragma once
// What a command tells of a project, built once from what the check (and the
// rescue) found: the verdict, the tree with each node's fate, the counts, the
// findings. Every line the tool prints is a view of it: first one sentence
// that says whether the project is safe and what to do now, then the tree,
// then the technical details; the JSON document shows the same data. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "report/check_messages.h"
#include "report/tree_view.h"
#include "core/writing/backup_rule.h"
#include "core/tree/map_tree_check.h"
#include "core/writing/project_rescue.h"
#include "core/writing/project_verdict.h"
#include "core/writing/regeneration.h"

enum ReportCommand : std::uint8_t {
  REPORT_CHECK,           // --check: the tree a rescue would write, with fates
  REPORT_TREE,            // --tree: the tree as it is
  REPORT_RESCUE_DRY_RUN,  // --rescue --dry-run
  REPORT_RESCUE,          // --rescue, done
};

struct ProjectReport {
  ReportCommand command = REPORT_CHECK;
  // Core's one decision (core/writing/project_verdict.h); `verdict` is its map tree's own.
  ProjectVerdict decision;
  CheckVerdict verdict = VERDICT_SOUND;
  RunCause cause = CAUSE_NONE;
  std::string projectFolder;
  std::string sourcePath;            // --rescue-from's copy; empty for the project's own map tree file
  std::uint8_t hasMapTreeFile = 0;
  // A run was stopped part-way: its temporary files are there (and running again finishes it).
  std::uint8_t interruptedRun = 0;
  // The tree read places no party (New Game cannot start), or places it on
  // startMapGone, a map whose file is gone.
  std::uint8_t noStartPosition = 0;
  std::int32_t startMapGone = 0;
  TreeDrawing drawing;               // the tree shown: the rescue's, or (--tree) the tree as it is
  // With --tree, the tree the rescue writes, with fates: what the first
  // sentence tells (for the other commands it is `drawing`).
  TreeDrawing rescueDrawing;
  std::vector<TreeFinding> findings;
  // What the backup holds that the tree lacks (VERDICT_BACKUP_HOLDS_MORE).
  TreeMerge backup;
  // The rescue: whether it is (or was) done, how the file is put in place.
  std::uint8_t rescueUnchanged = 0;
  MapTreeReplacement replacement = REPLACE_ROTATE;
  std::string details;               // the technical lines (bytes, chunks, the order list)
  // What the rest of the project (the database, the map files) stops from
  // opening, in sentences told before the map tree's own (empty: nothing).
  std::string projectVerdict;
  // A rescue done: how to undo it, told last (empty when it wrote nothing).
  std::string undo;
  // Why --rescue could not run on this project (CAUSE_NONE: it could).
  RunCause rescueCause = CAUSE_NONE;
  std::string rescueSystemSays;  // for rescueCause: the call, the path and the system's words
  // The report is shown in the window of a folder dropped onto the console
  // program: the rescue is offered by a question, so no sentence gives a command.
  std::uint8_t asked = 0;
  // The report is shown in the rescue window: the rescue is its «Rescatar»
  // button, so the first sentence names the button, never a command.
  std::uint8_t button = 0;
  // The rest of the project, core's one list, which every view tells in its order.
  std::vector<ProjectFinding> projectFindings;
  // The code page the project's texts are shown in, decided once (core/project/project_code_page.h).
  ProjectCodePage codePage;
};

// fold, below: draw only the changed lines of a long tree (a terminal).
ProjectReport checkReport(const ProjectCheck& check, ReportCommand command);
// The same, the check's rescue plan moved into the report rather than copied.
ProjectReport checkReport(ProjectCheck&& check, ReportCommand command);
// The rescue's report, drawn from the check of the same reading (its
// rescue is the one `rescue` writes); rescue.ok must be true.
ProjectReport rescueReport(const ProjectCheck& check, const RescueReport& rescue);
// A rescue done, told from its report alone (the run read the project once,
// inside its lock): the tree it wrote with the fates the rescue gives.
ProjectReport rescueDoneReport(const RescueReport& rescue, const std::string& projectFolder);
// The same, taking the rescue's plan (its lines and the whole file's bytes) rather than copying it.
ProjectReport rescueDoneReport(RescueReport&& rescue, const std::string& projectFolder);

// The first sentence alone.
std::string reportSummary(const ProjectReport& report);
// The sentence, the counts, the tree, then the details under their heading.
std::string reportText(const ProjectReport& report, bool fold);
// The whole --check report, unfolded.
std::string checkText(const ProjectCheck& check);
// The window of a folder dropped onto the console program, which shows its
// last lines (80 by 25 at first): the counts, the tree (changes only, when
// long) and the details first; then, just above the question, the first
// sentence and what the rescue keeps and adds, from which file, and where the
// current file goes; or, when the rescue would change nothing or cannot run,
// that no question follows. Ends without a line end after the question.
std::string dropWindowText(ProjectReport report);
// The check's report as the drop window shows it: its details name no command or option.
ProjectReport dropReport(const ProjectCheck& check);
// Whether the drop window asks to rescue: the rescue can run and would change something.
bool rescueOffered(const ProjectReport& report);
// After the rescue a drop asked for: its first sentence (where the previous file is) and how to undo it.
std::string dropRescueDoneText(const ProjectReport& done);

// One JSON document: schema version, command, verdict, cause, counts,
// findings (kind, level, node, offset), the tree with each node's fate.
std::string reportJson(const ProjectReport& report);
constexpr int REPORT_JSON_SCHEMA = 1;

// What a plain run replaces: what a tree holds beyond the plain run's
// (names, nodes under others, areas, a start position).
struct TreeHoldings {
  std::uint8_t knowsMore = 0;       // the file is read and holds more than the plain run writes
  std::size_t named = 0;
  std::size_t nested = 0;
  std::size_t areas = 0;
  std::int32_t startMap = NODE_FIELD_ABSENT;
  std::string startMapName;
  TreeDrawing drawing;
};
// Its drawing shows the names in `codePage`.
TreeHoldings holdingsOf(const TreeFile& file, const ProjectCodePage& codePage);

// The plain run's sentence on what it replaced (or, dryRun, would replace)
// and how to bring it back; empty when it replaces nothing of worth.
// current: what RPG_RT.lmt held; backup: what RPG_RT.lmt.bak held before the run.
std::string plainRunLossText(const TreeHoldings& current, const TreeHoldings& backup, MapTreeReplacement replacement,
                             const std::string& projectFolder, bool dryRun);
