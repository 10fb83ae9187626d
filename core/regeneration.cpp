#include "core/regeneration.h"

#include <utility>

#include "core/map_tree_transaction.h"
#include "core/project_reading.h"
#include "lib/file_system.h"

namespace {

RegenerationReport failed(RegenerationReport report, RegenerationCause cause) {
  report.result = REGEN_FAILED;
  report.cause = cause;
  return report;
}

}  // namespace

RegenerationPlan planPlainRun(const ProjectReading& reading) {
  RegenerationPlan plan;
  plan.title = reading.title;
  plan.leftOutMapFiles = reading.leftOut;
  plan.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING ? 1 : 0;
  // The title first: without one, the map list does not matter.
  plan.cause = reading.title.empty() ? REGEN_CAUSE_NO_TITLE : reading.mapsCause;
  if (plan.cause != REGEN_CAUSE_NONE) return plan;  // a refused run writes no map
  plan.mapIds = reading.mapIds;
  plan.tree = composeMapTree(plan.title, plan.mapIds);
  plan.fileSize = static_cast<std::int64_t>(plan.tree.bytes.size());
  plan.replacement = chooseReplacement(reading.current, reading.backup, plan.tree.bytes);
  plan.result = REGEN_OK;
  return plan;
}

RegenerationPlan planRegeneration(const std::string& projectFolder) {
  return planPlainRun(readProject(projectFolder));
}

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder) {
  RegenerationReport report;
  // One run at a time changes a project: the plan rests on what the map tree
  // file and the backup hold, so nobody may change them meanwhile.
  const FolderLockScope oneRun(projectFolder);
  if (oneRun.outcome() == LockOutcome::Busy) return failed(report, REGEN_CAUSE_BUSY);
  // The folder is read once for the whole run, the transaction's lookups included.
  const FolderReadScope oneReading;
  ProjectReading reading = readProject(projectFolder);
  const RegenerationPlan plan = planPlainRun(reading);
  // Handed over, not copied: the plan no longer needs them.
  report.previousTree = std::move(reading.current);
  report.previousBackup = std::move(reading.backup);
  report.title = plan.title;
  report.leftOutMapFiles = plan.leftOutMapFiles;
  if (plan.result != REGEN_OK) return failed(report, plan.cause);
  report.mapCount = plan.mapIds.count;
  report.replacement = plan.replacement;
  if (plan.replacement != REPLACE_NOTHING) {
    // Staged in a temporary file and put in place by the transaction.
    MapTreeTransaction transaction;
    const RegenerationCause cause = mapTreeTransactionApply(transaction, projectFolder, plan.tree, plan.replacement);
    report.backupKept = transaction.previousAtBackup;
    report.olderBackupKept = transaction.olderBackupKept;
    report.backupKnewMore = transaction.backupKnewMore;
    if (cause != REGEN_CAUSE_NONE) return failed(report, cause);
  }
  report.result = REGEN_OK;
  report.cause = REGEN_CAUSE_NONE;
  return report;
}

std::uint8_t regenerateMapTree(const std::string& projectFolder) {
  return regenerateMapTreeWithReport(projectFolder).result;
}
