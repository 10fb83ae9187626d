#include "core/writing/tree_run.h"

#include "core/writing/map_tree_transaction.h"

bool holdRun(std::optional<FolderLockScope>& oneRun, const std::string& projectFolder, bool dryRun,
             RunOutcome& outcome) {
  // One run at a time changes a project: the plan rests on what the map tree
  // file and the backup hold, so nobody may change them meanwhile. Where the
  // system cannot tell another run, nothing is changed. A dry run changes nothing.
  if (dryRun) return true;
  oneRun.emplace(projectFolder);
  outcome.cause = lockCause(*oneRun);
  if (outcome.cause == CAUSE_NONE) return true;
  outcome.systemSays = oneRun->systemSays();  // empty but for a refused lock or something in its way
  return false;
}

bool runWrites(const TreeWrite& write, const ProjectReading& reading, bool dryRun, TreePrints* prints,
               RunOutcome& outcome) {
  outcome.ok = write.ok;
  outcome.cause = write.cause;
  if (!write.ok) outcome.systemSays = write.systemSays;
  if (!write.ok || !writesTree(write) || dryRun) return false;
  // Only a run that changes files says where they are afterwards.
  if (prints != nullptr) *prints = treePrints(reading.current, reading.backup);
  return true;
}

void writePlan(const std::string& projectFolder, const TreeWrite& write, RunOutcome& outcome, BackupSighting& said) {
  // Staged in a temporary file and put in place by the transaction.
  MapTreeTransaction transaction;
  outcome.cause = mapTreeTransactionApply(transaction, projectFolder, write.tree, write.replacement);
  said.olderBackupKept = transaction.olderBackupKept;
  said.backupKnewMore = transaction.backupKnewMore;
  said.olderBackupCopy = transaction.olderBackupCopy;
  if (outcome.cause != CAUSE_NONE) {
    outcome.ok = false;
    outcome.systemSays = transaction.failedCall;
  }
}

void sightRun(const std::string& projectFolder, const TreePrints& prints, const TreeWrite& write,
              const BackupSighting& said, RunOutcome& outcome) {
  // What the report says about the previous tree and the backup is what the disk shows now.
  static_cast<BackupSighting&>(outcome) = sightAfterRun(projectFolder, prints, !outcome.ok, write.replacement, said);
  // A run that went well has no other words of the system to tell.
  if (outcome.cause == CAUSE_NONE) outcome.systemSays = outcome.previousTreeSays;
}
