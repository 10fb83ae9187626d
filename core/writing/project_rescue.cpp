#include "core/writing/project_rescue.h"

#include <optional>
#include <utility>

#include "core/project/map_scan.h"
#include "core/tree/map_tree_writer.h"
#include "core/rescue/rescue_choice.h"
#include "core/writing/map_tree_transaction.h"
#include "core/project/project_reading.h"
#include "core/writing/regeneration.h"
#include "core/writing/tree_sighting.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// Writes `bytes` as the new map tree file through the map tree transaction:
// staged in a temporary file, then put in place as the backup rule says.
RunCause writeMapTreeFile(const std::string& projectFolder, const std::string& bytes, RescueReport& report) {
  MapTreeTransaction transaction;
  const RunCause cause = mapTreeTransactionWriteFile(transaction, projectFolder, bytes, report.replacement);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
  report.backupKnewMore = transaction.backupKnewMore;
  report.olderBackupCopy = transaction.olderBackupCopy;
  if (cause != CAUSE_NONE) report.systemSays = transaction.failedCall;
  return cause;
}

// The rescue's plan from the one choice of what to rescue from.
RescueReport planFromChoice(const ProjectReading& reading, RescueChoice choice) {
  RescueReport report;
  report.projectFolder = reading.folder;
  report.sourcePath = reading.copyPath;
  auto failed = [&](RunCause cause) {
    report.result = REGEN_FAILED;
    report.cause = cause;
    return report;
  };
  if (reading.mapsCause != CAUSE_NONE) return failed(reading.mapsCause);
  if (choice.cause != CAUSE_NONE) {
    if (choice.cause == CAUSE_SOURCE_UNREADABLE) report.unreadableFailure = choice.source->failure;
    if (choice.cause == CAUSE_BACKUP_UNREADABLE) report.unreadableFailure = reading.backup.failure;
    return failed(choice.cause);
  }
  const TreeFile& source = *choice.source;
  report.sourceFound = choice.sourceFound;
  report.damageCount = choice.sourceFound ? source.record.damage.size() : 0;
  report.backupRead = choice.backupRead;
  report.backupForeign = choice.backupForeign;
  const TreeRecord& input = rescueInput(choice);
  if (rescueNeedsTitle(input) && reading.title.empty()) return failed(CAUSE_NO_TITLE_FOR_ROOT);

  const std::vector<TreeFinding> findings =
      choice.merged || !choice.sourceFound ? checkMapTree(input, reading.mapIds) : std::move(choice.sourceFindings);
  report.rescue = rescueCheckedMapTree(input, reading.mapIds, reading.title, findings);
  if (!report.rescue.unchanged) {
    report.newTree = writeMapTree(report.rescue.tree);
  } else if (choice.merge.wholeBackup) {
    report.newTree = reading.backup.bytes;
    report.writtenAsRead = WRITTEN_BACKUP_AS_READ;
  } else if (!choice.merged && input.damage.empty()) {
    // A file read without damage writes back to the very bytes read.
    report.newTree = source.bytes;
    report.writtenAsRead = WRITTEN_SOURCE_AS_READ;
  } else {
    report.newTree = writeMapTree(input);
  }
  // The plan every view renders, built once: the tree read stands for the tree written when it is kept.
  report.plan = planOfRescue(input, report.rescue, choice.merge.fromBackup, choice.fromCopies,
                             startTakenOf(choice.merge, choice.fromCopies));
  report.merge = std::move(choice.merge);
  report.fromCopies = std::move(choice.fromCopies);
  report.foreignCopies = std::move(choice.foreignCopies);
  report.unplacedTrees = std::move(choice.unplacedTrees);
  // A copy that could not be read may hold what the rescued tree lacks: it is named, never passed over.
  for (const TreeCopy& copy : reading.treeCopies.copies) {
    if (copy.reason == TREE_COPY_CANNOT_READ) report.unreadableCopies.push_back(copy.shownPath);
  }
  report.fileSize = static_cast<std::int64_t>(report.newTree.size());
  report.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING ? 1 : 0;
  report.replacement = chooseReplacement(reading.current, reading.backup, report.newTree);
  if (report.replacement == REPLACE_REFUSED) {
    const bool currentUnreadable = treeFileUnreadable(reading.current);
    report.unreadableFailure = currentUnreadable ? reading.current.failure : reading.backup.failure;
    return failed(currentUnreadable ? CAUSE_SOURCE_UNREADABLE : CAUSE_BACKUP_UNREADABLE);
  }
  report.result = REGEN_OK;
  return report;
}

}  // namespace

void checkProjectFiles(const ProjectReading& reading, ProjectCheck& check) {
  check.projectFilesChecked = reading.projectFilesRead;
  if (!reading.projectFilesRead) return;
  check.database = reading.database;
  check.mapFilesFramed = reading.mapFilesFramed;
  check.mapFileTrouble = reading.mapFileTrouble;
  check.copies = judgeTreeCopies(reading.treeCopies, reading.current.record, reading.title, reading.mapIds);
  check.copiesSkipped = reading.treeCopies.skipped;
  check.runLeftovers = reading.runLeftovers;
}

bool databaseDamaged(const ProjectCheck& check) {
  return check.projectFilesChecked && check.database.state == FRAMING_DAMAGED;
}

bool databaseMissing(const ProjectCheck& check) {
  return check.projectFilesChecked && check.database.state == FRAMING_MISSING;
}

std::size_t damagedMapFileCount(const ProjectCheck& check) {
  std::size_t count = 0;
  for (const MapFileFraming& map : check.mapFileTrouble) count += map.framing.state == FRAMING_DAMAGED ? 1 : 0;
  return count;
}

namespace {

// The check of a reading, all but the record of the tree checked, which the
// caller copies or (from a reading of its own) moves in.
ProjectCheck checkWithoutRecord(const ProjectReading& reading) {
  ProjectCheck check;
  check.projectFolder = reading.folder;
  check.title = reading.title;
  check.cause = reading.mapsCause;
  check.mapIds = reading.mapIds;
  checkProjectFiles(reading, check);
  const bool ownTree = reading.copyPath.empty();
  const TreeFile& tree = ownTree ? reading.current : reading.copy;
  if (tree.state == WHOLE_FILE_UNREADABLE) {
    check.cause = CAUSE_SOURCE_UNREADABLE;
    return check;
  }
  check.hasMapTreeFile = tree.state == WHOLE_FILE_READ ? 1 : 0;
  check.fileSize = static_cast<std::int64_t>(tree.bytes.size());
  RescueChoice choice = chooseRescueSource(reading);
  check.findings = check.hasMapTreeFile ? choice.sourceFindings : checkMapTree(TreeRecord(), check.mapIds, check.title);
  if (!check.hasMapTreeFile) {
    // There is nothing to read: the damage the reader met is the missing file.
    check.findings.clear();
    check.findings.push_back({FINDING_NO_FILE, 0, 0, 0});
    for (std::int32_t m : check.mapIds) check.findings.push_back({FINDING_MAP_WITHOUT_NODE, m, 0, 0});
  }
  // The preview is the rescue's own plan (the title changes no finding's level).
  RescueReport plan = planFromChoice(reading, std::move(choice));
  check.rescueCause = plan.result == REGEN_OK ? CAUSE_NONE : plan.cause;
  check.rescue = std::move(plan.rescue);
  check.rescuePlan = std::move(plan.plan);
  check.backupHelps = mergeTookFromBackup(plan.merge) ? 1 : 0;
  check.backupForeign = plan.backupForeign;
  check.backupMerge = std::move(plan.merge);
  check.rescueFromCopies = std::move(plan.fromCopies);
  check.rescueForeignCopies = std::move(plan.foreignCopies);
  check.rescueUnplacedTrees = std::move(plan.unplacedTrees);
  if (ownTree) check.rescueReplacement = plan.replacement;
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
  ProjectCheck check = checkWithoutRecord(reading);
  // The reading is this call's own: its record moves into the check rather than being copied.
  if (check.hasMapTreeFile) check.record = std::move(checkedTree(reading).record);
  return check;
}

RescueReport planRescue(const ProjectReading& reading) {
  return planFromChoice(reading, chooseRescueSource(reading));
}

RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun) {
  // One run at a time changes a project (a dry run changes nothing); where
  // the system cannot tell another run, nothing is changed.
  std::optional<FolderLockScope> oneRun;
  if (!dryRun) oneRun.emplace(projectFolder);
  RescueReport report;
  TreePrints prints;
  bool transacted = false;
  {
    // The folder is read once for the whole run, the transaction's lookups included.
    const FolderReadScope oneReading;
    if (oneRun && lockCause(*oneRun) != CAUSE_NONE) {
      report.cause = lockCause(*oneRun);
      report.systemSays = oneRun->systemSays();  // empty but for a refused lock or something in its way
    } else {
      const ProjectReading reading = readProjectToRescue(projectFolder, sourcePath);
      report = planRescue(reading);
      // Only a run that changes files says where they are afterwards.
      if (report.result == REGEN_OK && !dryRun && report.replacement != REPLACE_NOTHING) {
        prints = treePrints(reading.current, reading.backup);
      }
    }
    report.dryRun = dryRun ? 1 : 0;
    report.sourcePath = sourcePath;
    if (report.result != REGEN_OK || dryRun || report.replacement == REPLACE_NOTHING) return report;
    const RunCause written = writeMapTreeFile(projectFolder, report.newTree, report);
    transacted = true;
    if (written != CAUSE_NONE) {
      report.result = REGEN_FAILED;
      report.cause = written;
    }
  }
  if (transacted) {
    // What the report says about the previous tree and the backup is what the disk shows now.
    BackupSighting said;
    said.olderBackupKept = report.olderBackupKept;
    said.backupKnewMore = report.backupKnewMore;
    said.olderBackupCopy = report.olderBackupCopy;
    tellSighting(report, sightAfterRun(projectFolder, prints, report.result != REGEN_OK, report.replacement, said));
  }
  return report;
}
