#include "core/project_rescue.h"

#include <optional>

#include "core/map_scan.h"
#include "core/map_tree_knowledge.h"
#include "core/map_tree_reader.h"
#include "core/map_tree_transaction.h"
#include "core/project_title.h"
#include "core/regeneration.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// The map numbers of the folder, or why there are none to use (and no numbers).
RescueCause scanMaps(const std::string& projectFolder, MapIdList& numbers) {
  const std::int32_t count = scanMapFiles(projectFolder, numbers);
  if (count == MAP_SCAN_TOO_MANY || count == MAP_SCAN_LISTING_FAILED) numbers.count = 0;
  if (count == MAP_SCAN_TOO_MANY) return RESCUE_CAUSE_TOO_MANY_MAP_FILES;
  if (count == MAP_SCAN_LISTING_FAILED) return RESCUE_CAUSE_LISTING_FAILED;
  if (count == 0) return RESCUE_CAUSE_NO_MAP_FILES;
  return RESCUE_CAUSE_NONE;
}

// Writes `bytes` as the new map tree file through the map tree transaction:
// staged in a temporary file, then put in place as the backup rule says.
RescueCause writeMapTreeFile(const std::string& projectFolder, const std::string& bytes, RescueReport& report) {
  MapTreeTransaction transaction;
  const RegenerationCause cause = mapTreeTransactionWriteFile(transaction, projectFolder, bytes, report.replacement);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
  report.backupKnewMore = transaction.backupKnewMore;
  switch (cause) {
    case REGEN_CAUSE_NONE: return RESCUE_CAUSE_NONE;
    case REGEN_CAUSE_BACKUP_NOT_POSSIBLE: return RESCUE_CAUSE_BACKUP_NOT_POSSIBLE;
    case REGEN_CAUSE_CANNOT_OPEN: return RESCUE_CAUSE_CANNOT_OPEN;
    default: return RESCUE_CAUSE_WRITE_FAILED;
  }
}

}  // namespace

bool backupMayHelp(const TreeFile& current, const TreeRecord& currentRecord) {
  if (current.state == WHOLE_FILE_MISSING) return true;
  if (current.state != WHOLE_FILE_READ) return false;
  return !currentRecord.damage.empty() || treeFileKnowledge(current.bytes, currentRecord) == TREE_KNOWS_NOTHING;
}

ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath) {
  ProjectCheck check;
  check.projectFolder = projectFolder;
  // The folder is read once for the whole check.
  const FolderReadScope oneReading;
  check.title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME));
  check.cause = scanMaps(projectFolder, check.mapNumbers);
  const TreeFile tree = readTreeFile(treePath.empty() ? joinPath(projectFolder, MAP_TREE_FILE_NAME) : treePath);
  if (tree.state == WHOLE_FILE_UNREADABLE) {
    check.cause = RESCUE_CAUSE_SOURCE_UNREADABLE;
    return check;
  }
  check.hasMapTreeFile = tree.state == WHOLE_FILE_READ ? 1 : 0;
  check.fileSize = static_cast<std::int64_t>(tree.bytes.size());
  if (check.hasMapTreeFile) check.record = readMapTree(tree.bytes);
  check.findings = checkMapTree(check.record, check.mapNumbers);
  if (!check.hasMapTreeFile) {
    // There is nothing to read: the damage the reader met is the missing file.
    check.findings.clear();
    check.findings.push_back({FINDING_NO_FILE, 0, 0, 0});
    for (std::int32_t m : check.mapNumbers) check.findings.push_back({FINDING_MAP_WITHOUT_NODE, m, 0, 0});
  }
  const TreeRecord* rescued = &check.record;
  const TreeFile backup = treePath.empty() ? readTreeFile(joinPath(projectFolder, BACKUP_FILE_NAME)) : TreeFile();
  if (backup.state == WHOLE_FILE_READ && backupMayHelp(tree, check.record)) {
    check.backupMerge = mergeWithBackup(check.record, readMapTree(backup.bytes));
    check.backupHelps = mergeTookFromBackup(check.backupMerge) ? 1 : 0;
    if (check.backupHelps) rescued = &check.backupMerge.tree;
  }
  check.rescue = rescueMapTree(*rescued, check.mapNumbers, check.title);
  if (treePath.empty()) check.rescueReplacement = chooseReplacement(tree, backup, writeMapTree(check.rescue.tree));
  return check;
}

RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun) {
  RescueReport report;
  report.dryRun = dryRun ? 1 : 0;
  report.sourcePath = sourcePath;
  auto failed = [&](RescueCause cause) {
    report.ok = 0;
    report.cause = cause;
    return report;
  };
  // One run at a time changes a project (a dry run changes nothing).
  std::optional<FolderLockScope> oneRun;
  if (!dryRun) oneRun.emplace(projectFolder);
  if (oneRun && oneRun->outcome() == LockOutcome::Busy) return failed(RESCUE_CAUSE_BUSY);
  // The folder is read once for the whole run.
  const FolderReadScope oneReading;

  const std::string title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME));
  MapIdList mapNumbers;
  const RescueCause scanned = scanMaps(projectFolder, mapNumbers);
  if (scanned != RESCUE_CAUSE_NONE) return failed(scanned);

  const TreeFile current = readTreeFile(joinPath(projectFolder, MAP_TREE_FILE_NAME));
  const TreeFile backup = readTreeFile(joinPath(projectFolder, BACKUP_FILE_NAME));
  const TreeFile named = sourcePath.empty() ? TreeFile() : readTreeFile(sourcePath);
  const TreeFile& source = sourcePath.empty() ? current : named;
  // A tree that is there but cannot be read is never taken for a missing one.
  if (source.state == WHOLE_FILE_UNREADABLE) return failed(RESCUE_CAUSE_SOURCE_UNREADABLE);
  report.sourceFound = source.state == WHOLE_FILE_READ ? 1 : 0;
  // A copy named on purpose must be there; the project's own may be missing.
  if (!report.sourceFound && !sourcePath.empty()) return failed(RESCUE_CAUSE_NO_SOURCE);
  TreeRecord old = report.sourceFound ? readMapTree(source.bytes) : TreeRecord();
  report.damageCount = old.damage.size();
  if (sourcePath.empty() && backupMayHelp(current, old)) {
    // What the backup knows is needed to decide; one that cannot be read is never passed over.
    if (backup.state == WHOLE_FILE_UNREADABLE) return failed(RESCUE_CAUSE_BACKUP_UNREADABLE);
    if (backup.state == WHOLE_FILE_READ) {
      report.backupRead = 1;
      report.merge = mergeWithBackup(old, readMapTree(backup.bytes));
      if (mergeTookFromBackup(report.merge)) old = report.merge.tree;
    }
  }
  if (rescueNeedsTitle(old) && title.empty()) return failed(RESCUE_CAUSE_NO_TITLE);

  report.rescue = rescueMapTree(old, mapNumbers, title);
  const std::string newTree = writeMapTree(report.rescue.tree);
  report.fileSize = static_cast<std::int64_t>(newTree.size());
  report.hasMapTreeFile = current.state != WHOLE_FILE_MISSING ? 1 : 0;
  report.replacement = chooseReplacement(current, backup, newTree);
  if (dryRun || report.replacement == REPLACE_NOTHING) {
    report.ok = 1;
    return report;
  }
  const RescueCause written = writeMapTreeFile(projectFolder, newTree, report);
  if (written != RESCUE_CAUSE_NONE) return failed(written);
  report.ok = 1;
  return report;
}
