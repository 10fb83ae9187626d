#include "core/writing/regeneration.h"

#include <utility>

#include "core/writing/map_tree_transaction.h"
#include "core/project/project_reading.h"
#include "core/writing/tree_sighting.h"
#include "lib/file_system.h"

namespace {

// Marks the report failed; it holds the trees read, so it is changed in place, never copied.
RegenerationReport& failed(RegenerationReport& report, RunCause cause) {
  report.result = REGEN_FAILED;
  report.cause = cause;
  return report;
}

}  // namespace

RegenerationPlan planPlainRun(const ProjectReading& reading) {
  RegenerationPlan plan;
  plan.title = reading.title;
  plan.leftOutMapFiles = reading.leftOutMapFiles;
  plan.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING ? 1 : 0;
  // The title first: without one, the map list does not matter.
  plan.cause = reading.title.empty() ? CAUSE_NO_TITLE : reading.mapsCause;
  if (plan.cause != CAUSE_NONE) return plan;  // a refused run writes no map
  plan.mapIds = reading.mapIds;
  plan.tree = composeMapTree(plan.title, plan.mapIds);
  plan.fileSize = static_cast<std::int64_t>(plan.tree.bytes.size());
  plan.replacement = chooseReplacement(reading.current, reading.backup, plan.tree.bytes);
  if (plan.replacement == REPLACE_REFUSED) {
    // A file that cannot be read may hold the only named tree: nothing moves on a guess.
    const bool currentUnreadable = treeFileUnreadable(reading.current);
    plan.cause = currentUnreadable ? CAUSE_MAP_TREE_UNREADABLE : CAUSE_BACKUP_UNREADABLE;
    plan.unreadableFailure = currentUnreadable ? reading.current.failure : reading.backup.failure;
    return plan;
  }
  plan.result = REGEN_OK;
  return plan;
}

RegenerationPlan planPlainRun(const std::string& projectFolder) {
  return planPlainRun(readProject(projectFolder));
}

namespace {

// The run itself, the folder read once for all of it (the transaction's
// lookups included). True when it went as far as the transaction.
bool runHeld(const std::string& projectFolder, RegenerationReport& report, TreePrints& prints,
             BackupSighting& said) {
  const FolderReadScope oneReading;
  RegenerationPlan plan;
  {
    ProjectReading reading = readProject(projectFolder);
    plan = planPlainRun(reading);
    // Only a run that changes files says where they are afterwards.
    if (plan.result == REGEN_OK && plan.replacement != REPLACE_NOTHING) {
      prints = treePrints(reading.current, reading.backup);
    }
    // Handed over, not copied: the plan no longer needs them.
    report.mapTreeAsRead = std::move(reading.current);
    report.backupAsRead = std::move(reading.backup);
  }
  report.title = plan.title;
  report.leftOutMapFiles = std::move(plan.leftOutMapFiles);
  report.unreadableFailure = plan.unreadableFailure;
  if (plan.result != REGEN_OK) {
    failed(report, plan.cause);
    return false;
  }
  report.mapCount = plan.mapIds.count;
  report.replacement = plan.replacement;
  report.result = REGEN_OK;
  report.cause = CAUSE_NONE;
  if (plan.replacement == REPLACE_NOTHING) return false;
  // Staged in a temporary file and put in place by the transaction.
  MapTreeTransaction transaction;
  const RunCause cause = mapTreeTransactionApply(transaction, projectFolder, plan.tree, plan.replacement);
  said.olderBackupKept = transaction.olderBackupKept;
  said.backupKnewMore = transaction.backupKnewMore;
  said.olderBackupCopy = transaction.olderBackupCopy;
  if (cause != CAUSE_NONE) {
    failed(report, cause);
    report.systemSays = transaction.failedCall;
  }
  return true;
}

}  // namespace

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder) {
  RegenerationReport report;
  // One run at a time changes a project: the plan rests on what the map tree
  // file and the backup hold, so nobody may change them meanwhile. Where the
  // system cannot tell another run, nothing is changed.
  const FolderLockScope oneRun(projectFolder);
  if (const RunCause refused = lockCause(oneRun); refused != CAUSE_NONE) {
    failed(report, refused);
    report.systemSays = oneRun.systemSays();  // empty but for a refused lock or something in its way
    return report;
  }
  TreePrints prints;
  BackupSighting said;
  if (runHeld(projectFolder, report, prints, said)) {
    // What the report says about the previous tree and the backup is what the disk shows now.
    tellSighting(report, sightAfterRun(projectFolder, prints, report.result != REGEN_OK, report.replacement, said));
  }
  return report;
}

std::uint8_t regenerateMapTree(const std::string& projectFolder) {
  return regenerateMapTreeWithReport(projectFolder).result;
}
