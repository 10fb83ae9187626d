#include "core/writing/project_rescue.h"

#include "core/writing/map_tree_undo.h"

#include <utility>

#include "core/project/map_scan.h"
#include "core/tree/map_tree_writer.h"
#include "core/rescue/rescue_choice.h"
#include "core/project/project_code_page.h"
#include "core/project/project_reading.h"
#include "core/writing/tree_run.h"
#include "core/writing/tree_sighting.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// The rescue's plan from the one choice of what to rescue from. `own`, when
// given, is `reading` itself, the caller's own and done with but for its
// records: the bytes of the map tree file, when the plan writes them as read,
// move into the plan rather than being copied.
RescueReport planFromChoice(const ProjectReading& reading, RescueChoice choice, const ProjectCodePage& codePage,
                            ProjectReading* own = nullptr) {
  RescueReport report;
  report.projectFolder = reading.folder;
  report.sourcePath = reading.copyPath;
  report.projectFindings = projectFindingsOf(reading);
  RescuePlan& plan = report.plan;
  plan.codePage = codePage;
  plan.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING;
  // says: the call that failed, its path and the system's words, when a file or the folder failed.
  auto failed = [&](RunCause cause, const std::string& says) {
    plan.ok = false;
    plan.cause = cause;
    plan.nothing = NOTHING_REFUSED;
    plan.systemSays = says;
    report.ok = false;
    report.cause = cause;
    report.systemSays = says;
    return std::move(report);
  };
  if (reading.mapsCause != CAUSE_NONE) return failed(reading.mapsCause, reading.systemSays);
  if (choice.cause != CAUSE_NONE) {
    const TreeFile* unreadable = choice.cause == CAUSE_SOURCE_UNREADABLE   ? choice.source
                                 : choice.cause == CAUSE_BACKUP_UNREADABLE ? &reading.backup
                                                                           : nullptr;
    if (unreadable != nullptr) plan.unreadableFailure = unreadable->failure;
    return failed(choice.cause, unreadable != nullptr ? unreadable->systemSays : std::string());
  }
  const TreeFile& source = *choice.source;
  report.sourceFound = choice.sourceFound;
  report.damageCount = choice.sourceFound ? source.record.damage.size() : 0;
  report.backupRead = choice.backupRead;
  report.tookFromBackup = choice.backupRead && mergeTookFromBackup(choice.merge);
  report.backupForeign = choice.backupForeign;
  const TreeRecord& input = rescueInput(choice);
  if (rescueNeedsTitle(input) && reading.title.empty()) return failed(CAUSE_NO_TITLE_FOR_ROOT, reading.systemSays);

  const std::vector<TreeFinding> findings =
      choice.merged || !choice.sourceFound ? checkMapTree(input, reading.mapIds) : std::move(choice.sourceFindings);
  report.rescue = rescueCheckedMapTree(input, reading.mapIds, reading.title, findings);
  // The plan every view renders, built once: the tree read stands for the tree written when it is kept.
  plan = planOfRescue(input, report.rescue, choice.merge.fromBackup, choice.fromCopies,
                      startTakenOf(choice.merge, choice.fromCopies));
  plan.codePage = codePage;
  std::string bytes;
  bool currentMovedIn = false;
  if (!report.rescue.unchanged) {
    bytes = writeMapTree(report.rescue.tree);
  } else if (choice.merge.wholeBackup) {
    bytes = reading.backup.bytes;
    plan.writtenAsRead = WRITTEN_BACKUP_AS_READ;
  } else if (!choice.merged && input.damage.empty()) {
    // A file read without damage writes back to the very bytes read.
    currentMovedIn = own != nullptr && &source == &own->current && own->current.state == WHOLE_FILE_READ;
    if (currentMovedIn) {
      bytes = std::move(own->current.bytes);
    } else {
      bytes = source.bytes;
    }
    plan.writtenAsRead = WRITTEN_SOURCE_AS_READ;
  } else {
    bytes = writeMapTree(input);
  }
  const std::size_t size = bytes.size();
  plan.tree = {std::move(bytes), {size}};
  // Sound: the rescue keeps the tree as read and takes nothing from another file.
  plan.treeSound = report.rescue.unchanged && !choice.merged && choice.fromCopies.empty();
  report.merge = std::move(choice.merge);
  report.fromCopies = std::move(choice.fromCopies);
  report.foreignCopies = std::move(choice.foreignCopies);
  report.unplacedTrees = std::move(choice.unplacedTrees);
  // A copy that could not be read may hold what the rescued tree lacks: it is named, never passed over.
  for (const TreeCopy& copy : reading.treeCopies.copies) {
    if (copy.reason != TREE_COPY_CANNOT_READ) continue;
    report.unreadableCopies.push_back(copy.shownPath);
    report.unreadableCopiesSay.push_back(copy.file.systemSays);
  }
  decideWrite(plan, reading.current, reading.backup, CAUSE_SOURCE_UNREADABLE, currentMovedIn);
  if (!plan.ok) return failed(plan.cause, plan.systemSays);
  report.ok = true;
  return report;
}

}  // namespace

void checkProjectFiles(const ProjectReading& reading, ProjectCheck& check) {
  check.projectFilesChecked = reading.projectFilesRead;
  if (!reading.projectFilesRead) return;
  check.database = reading.database;
  check.mapFilesFramed = reading.mapFilesFramed;
  check.mapFileTrouble = reading.mapFileTrouble;
  check.copies = judgeTreeCopies(reading.treeCopies, reading.current.record,
                                 reading.backup.state == WHOLE_FILE_READ ? &reading.backup.record : nullptr,
                                 reading.mapIds);
  check.copiesSkipped = reading.treeCopies.skipped;
  check.runLeftovers = reading.runLeftovers;
  check.emptyOwnFiles = reading.emptyOwnFiles;
  check.projectFindings = projectFindingsOf(reading);
}

bool databaseDamaged(const ProjectCheck& check) {
  return projectFindingCount(check.projectFindings, PROJECT_DATABASE_DAMAGED) > 0;
}

bool checkCouldNotBeMade(const ProjectCheck& check) {
  switch (check.cause) {
    case CAUSE_SOURCE_UNREADABLE:
    case CAUSE_TOO_MANY_MAP_FILES:
    case CAUSE_LISTING_FAILED:
    case CAUSE_FOLDER_MISSING:
    case CAUSE_NOT_A_PROJECT:
    case CAUSE_NOT_A_PROJECT_FOLDER:
    case CAUSE_PATH_TOO_LONG: return true;
    default: return false;
  }
}

bool databaseMissing(const ProjectCheck& check) {
  return projectFindingCount(check.projectFindings, PROJECT_DATABASE_MISSING) > 0;
}

std::size_t damagedMapFileCount(const ProjectCheck& check) {
  return projectFindingCount(check.projectFindings, PROJECT_MAP_FILE_DAMAGED);
}

namespace {

// The check of a reading, all but the record of the tree checked, which the
// caller copies or (from a reading of its own, `own`) moves in.
ProjectCheck checkWithoutRecord(const ProjectReading& reading, ProjectReading* own = nullptr) {
  ProjectCheck check;
  check.projectFolder = reading.folder;
  // Printed before the plan may take the bytes of the map tree file.
  check.shownPrint = readingPrint(reading);
  check.codePage = projectCodePage(reading);
  check.title = reading.title;
  check.cause = reading.mapsCause;
  check.systemSays = reading.systemSays;
  check.mapIds = reading.mapIds;
  checkProjectFiles(reading, check);
  const bool ownTree = reading.copyPath.empty();
  const TreeFile& tree = ownTree ? reading.current : reading.copy;
  if (tree.state == WHOLE_FILE_UNREADABLE) {
    check.cause = CAUSE_SOURCE_UNREADABLE;
    check.systemSays = tree.systemSays;
    return check;
  }
  check.hasMapTreeFile = tree.state == WHOLE_FILE_READ;
  check.fileSize = static_cast<std::int64_t>(tree.bytes.size());
  RescueChoice choice = chooseRescueSource(reading);
  check.findings = check.hasMapTreeFile ? choice.sourceFindings : checkMapTree(TreeRecord(), check.mapIds, check.title);
  if (!check.hasMapTreeFile) {
    // There is nothing to read: the damage the reader met is the missing file.
    check.findings.clear();
    check.findings.push_back({.kind = FINDING_NO_FILE});
    for (std::int32_t m : check.mapIds) check.findings.push_back({.kind = FINDING_MAP_WITHOUT_NODE, .node = m});
  }
  // The preview is the rescue's own plan (the title changes no finding's level).
  check.preview = planFromChoice(reading, std::move(choice), check.codePage, own);
  check.preview.dryRun = true;
  check.backupHelps = check.preview.tookFromBackup;
  return check;
}

// The tree the check looks at: the project's own, or the copy named to check.
TreeFile& checkedTree(ProjectReading& reading) { return reading.copyPath.empty() ? reading.current : reading.copy; }

}  // namespace

ProjectCheck checkReading(const ProjectReading& reading) {
  ProjectCheck check = checkWithoutRecord(reading);
  if (check.hasMapTreeFile) check.record = (reading.copyPath.empty() ? reading.current : reading.copy).record;
  return check;
}

ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath) {
  ProjectReading reading = readWholeProject(projectFolder, treePath);
  ProjectCheck check = checkWithoutRecord(reading, &reading);
  // The reading is this call's own: its record moves into the check rather than being copied.
  if (check.hasMapTreeFile) check.record = std::move(checkedTree(reading).record);
  return check;
}

RescueReport planRescue(const ProjectReading& reading) {
  return planFromChoice(reading, chooseRescueSource(reading), projectCodePage(reading));
}

namespace {

// The rescue's part of a run: it reads the project (and the copy to rescue from) and plans.
class RescuePlanner {
 public:
  RescuePlanner(const std::string& sourcePath, const ReadingPrint* shown, RescueReport& report)
      : sourcePath_(sourcePath), shown_(shown), report_(report) {}
  ProjectReading read(const std::string& projectFolder) { return readProjectToRescue(projectFolder, sourcePath_); }
  const TreeWrite& plan(const ProjectReading& reading) {
    if (shown_ != nullptr && !sameAsShown(*shown_, reading)) {
      // What was confirmed is not what is there now: nothing is written.
      report_ = RescueReport();
      report_.projectFolder = reading.folder;
      report_.projectFindings = projectFindingsOf(reading);
      report_.plan.ok = false;
      report_.plan.cause = CAUSE_CHANGED_SINCE_SHOWN;
      report_.plan.nothing = NOTHING_REFUSED;
      return report_.plan;
    }
    report_ = planRescue(reading);
    return report_.plan;
  }
  void keep(ProjectReading&) {}
  // A tree made where there was none, and no backup: a copy of it marks that
  // an undo takes it away (markMadeTree). Without the mark the rescue stands.
  void afterWrite(const std::string& projectFolder, const TreeWrite& write, const RunOutcome& outcome) {
    if (outcome.cause != CAUSE_NONE || write.replacement != REPLACE_NEW_FILE) return;
    report_.madeTreeMarked = markMadeTree(projectFolder);
  }
  static constexpr bool looksAfterRun = true;

 private:
  const std::string& sourcePath_;
  const ReadingPrint* shown_;
  RescueReport& report_;
};

}  // namespace

RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun,
                           const ReadingPrint* shown) {
  RescueReport report;
  RescuePlanner planner(sourcePath, shown, report);
  runPlanned(projectFolder, planner, dryRun, report);
  report.dryRun = dryRun;
  report.sourcePath = sourcePath;
  return report;
}
