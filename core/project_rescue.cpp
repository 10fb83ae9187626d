#include "core/project_rescue.h"

#include <optional>
#include <utility>

#include "core/map_scan.h"
#include "core/map_tree_knowledge.h"
#include "core/map_tree_reader.h"
#include "core/map_tree_transaction.h"
#include "core/project_reading.h"
#include "core/regeneration.h"
#include "core/tree_sighting.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// Writes `bytes` as the new map tree file through the map tree transaction:
// staged in a temporary file, then put in place as the backup rule says.
RegenerationCause writeMapTreeFile(const std::string& projectFolder, const std::string& bytes, RescueReport& report) {
  MapTreeTransaction transaction;
  const RegenerationCause cause = mapTreeTransactionWriteFile(transaction, projectFolder, bytes, report.replacement);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
  report.backupKnewMore = transaction.backupKnewMore;
  return cause;
}

// The backup's record, read once, when it knows more than the plain run
// writes; a backup that knows nothing (core/map_tree_knowledge.h) has nothing to give.
std::optional<TreeRecord> backupThatKnowsMore(const TreeFile& backup) {
  if (backup.state != WHOLE_FILE_READ) return std::nullopt;
  TreeRecord record = readMapTree(backup.bytes);
  if (treeFileKnowledge(backup.bytes, record) != TREE_KNOWS_MORE) return std::nullopt;
  return record;
}

// Whether the backup may know what the map tree file lacks: the map tree file
// is missing, knows nothing beyond the plain run's tree, or is damaged.
bool backupMayHelp(const TreeFile& current, const TreeRecord& currentRecord) {
  if (current.state == WHOLE_FILE_MISSING) return true;
  if (current.state != WHOLE_FILE_READ) return false;
  return !currentRecord.damage.empty() || treeFileKnowledge(current.bytes, currentRecord) == TREE_KNOWS_NOTHING;
}

}  // namespace

ProjectCheck checkReading(const ProjectReading& reading) {
  ProjectCheck check;
  check.projectFolder = reading.folder;
  check.title = reading.title;
  check.cause = reading.mapsCause;
  check.mapNumbers = reading.mapIds;
  const bool ownTree = reading.copyPath.empty();
  const TreeFile& tree = ownTree ? reading.current : reading.copy;
  if (tree.state == WHOLE_FILE_UNREADABLE) {
    check.cause = REGEN_CAUSE_SOURCE_UNREADABLE;
    return check;
  }
  check.hasMapTreeFile = tree.state == WHOLE_FILE_READ ? 1 : 0;
  check.fileSize = static_cast<std::int64_t>(tree.bytes.size());
  if (check.hasMapTreeFile) check.record = readMapTree(tree.bytes);
  check.findings = checkMapTree(check.record, check.mapNumbers, check.title);
  if (!check.hasMapTreeFile) {
    // There is nothing to read: the damage the reader met is the missing file.
    check.findings.clear();
    check.findings.push_back({FINDING_NO_FILE, 0, 0, 0});
    for (std::int32_t m : check.mapNumbers) check.findings.push_back({FINDING_MAP_WITHOUT_NODE, m, 0, 0});
  }
  if (ownTree && backupMayHelp(tree, check.record)) {
    if (const std::optional<TreeRecord> backup = backupThatKnowsMore(reading.backup)) {
      check.backupMerge = mergeWithBackup(check.record, *backup);
      check.backupHelps = mergeTookFromBackup(check.backupMerge) ? 1 : 0;
    }
  }
  if (check.backupHelps) {
    check.rescue = rescueCheckedMapTree(check.backupMerge.tree, check.mapNumbers, check.title,
                                        checkMapTree(check.backupMerge.tree, check.mapNumbers));
  } else {
    // The record's findings are those of the tree read (the check's title changes no finding's level).
    check.rescue = rescueCheckedMapTree(check.record, check.mapNumbers, check.title, check.findings);
  }
  // Only whether the backup would stay matters here (to ask the question right).
  if (ownTree) check.rescueReplacement = chooseReplacementOfOtherBytes(reading.current, reading.backup);
  return check;
}

ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath) {
  return checkReading(readProject(projectFolder, treePath));
}

RescueReport planRescue(const ProjectReading& reading) {
  RescueReport report;
  report.sourcePath = reading.copyPath;
  auto failed = [&](RegenerationCause cause) {
    report.result = REGEN_FAILED;
    report.cause = cause;
    return report;
  };
  if (reading.mapsCause != REGEN_CAUSE_NONE) return failed(reading.mapsCause);
  const bool ownTree = reading.copyPath.empty();
  if (reading.copyIsNotAFile) return failed(REGEN_CAUSE_SOURCE_NOT_A_FILE);
  const TreeFile& source = ownTree ? reading.current : reading.copy;
  // A tree that is there but cannot be read is never taken for a missing one.
  if (source.state == WHOLE_FILE_UNREADABLE) return failed(REGEN_CAUSE_SOURCE_UNREADABLE);
  report.sourceFound = source.state == WHOLE_FILE_READ ? 1 : 0;
  // A copy named on purpose must be there; the project's own may be missing.
  if (!report.sourceFound && !ownTree) return failed(REGEN_CAUSE_NO_SOURCE);
  TreeRecord old = report.sourceFound ? readMapTree(source.bytes) : TreeRecord();
  report.damageCount = old.damage.size();
  // A file read without damage writes back to the very bytes read.
  bool oldIsSource = report.sourceFound && old.damage.empty();
  if (ownTree && backupMayHelp(reading.current, old)) {
    // What the backup knows is needed to decide; one that cannot be read is never passed over.
    if (reading.backup.state == WHOLE_FILE_UNREADABLE) return failed(REGEN_CAUSE_BACKUP_UNREADABLE);
    if (const std::optional<TreeRecord> backup = backupThatKnowsMore(reading.backup)) {
      report.backupRead = 1;
      report.merge = mergeWithBackup(old, *backup);
      if (mergeTookFromBackup(report.merge)) {
        old = report.merge.tree;
        oldIsSource = false;
      }
    }
  }
  if (rescueNeedsTitle(old) && reading.title.empty()) return failed(REGEN_CAUSE_NO_TITLE_FOR_ROOT);

  report.rescue = rescueMapTree(std::move(old), reading.mapIds, reading.title);
  old = TreeRecord();  // the rescued tree holds what it took: free the reading before writing
  report.newTree = report.rescue.unchanged && oldIsSource ? source.bytes : writeMapTree(report.rescue.tree);
  report.fileSize = static_cast<std::int64_t>(report.newTree.size());
  report.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING ? 1 : 0;
  report.replacement = chooseReplacement(reading.current, reading.backup, report.newTree);
  report.result = REGEN_OK;
  return report;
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
    if (oneRun && oneRun->outcome() == LockOutcome::Busy) {
      report.cause = REGEN_CAUSE_BUSY;
    } else if (oneRun && oneRun->outcome() == LockOutcome::Refused) {
      report.cause = REGEN_CAUSE_LOCK_REFUSED;
    } else {
      const ProjectReading reading = readProject(projectFolder, sourcePath);
      report = planRescue(reading);
      // Only a run that changes files says where they are afterwards.
      if (report.result == REGEN_OK && !dryRun && report.replacement != REPLACE_NOTHING) {
        prints = treePrints(reading.current, reading.backup);
      }
    }
    report.dryRun = dryRun ? 1 : 0;
    report.sourcePath = sourcePath;
    if (report.result != REGEN_OK || dryRun || report.replacement == REPLACE_NOTHING) return report;
    const RegenerationCause written = writeMapTreeFile(projectFolder, report.newTree, report);
    transacted = true;
    if (written != REGEN_CAUSE_NONE) {
      report.result = REGEN_FAILED;
      report.cause = written;
    }
  }
  if (transacted) {
    // What the report says about the previous tree and the backup is what the disk shows now.
    BackupSighting said;
    said.olderBackupKept = report.olderBackupKept;
    said.backupKnewMore = report.backupKnewMore;
    const BackupSighting seen =
        sightAfterRun(projectFolder, prints, report.result != REGEN_OK, report.replacement, said);
    report.previousTree = seen.previousTree;
    report.backupKept = seen.backupKept;
    report.olderBackupKept = seen.olderBackupKept;
    report.backupKnewMore = seen.backupKnewMore;
  }
  return report;
}
