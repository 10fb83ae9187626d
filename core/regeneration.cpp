#include "core/regeneration.h"

#include "core/map_scan.h"
#include "core/map_tree_format.h"
#include "core/map_tree_transaction.h"
#include "core/project_title.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

RegenerationReport failed(RegenerationReport report, RegenerationCause cause) {
  report.result = REGEN_FAILED;
  report.cause = cause;
  return report;
}

bool lastWriteSucceeded() { return fileTableLastError() == FILE_ERR_NONE; }

// The whole new file and where each of its blocks ends: the header, one
// record per map, the trailer.
struct ComposedTree {
  std::string bytes;
  std::vector<std::size_t> blockEnds;
};

ComposedTree composeMapTree(const std::string& title, const MapIdList& mapIds) {
  ComposedTree tree;
  tree.bytes.reserve(static_cast<std::size_t>(mapTreeFileSize(title, mapIds)));
  tree.blockEnds.reserve(static_cast<std::size_t>(mapIds.count) + 2);
  tree.bytes += buildHeaderBlock(title, mapIds.count);
  tree.blockEnds.push_back(tree.bytes.size());
  for (const std::int32_t mapNumber : mapIds) {
    appendMapRecord(tree.bytes, mapNumber);
    tree.blockEnds.push_back(tree.bytes.size());
  }
  tree.bytes += TREE_TRAILER;
  tree.blockEnds.push_back(tree.bytes.size());
  return tree;
}

// Writes the blocks of the new map tree file, one write each, the header at
// position 1 and the rest at the current position, stopping at the first
// write that fails.
bool writeBlocks(std::int32_t number, const ComposedTree& tree) {
  std::size_t begin = 0;
  for (const std::size_t end : tree.blockEnds) {
    fileTableWrite(number, begin == 0 ? 1 : 0, tree.bytes.data() + begin, end - begin);
    if (!lastWriteSucceeded()) return false;
    begin = end;
  }
  return true;
}

// The steps that leave the disk untouched: the title, then the map ID list.
RegenerationCause readTitleAndMaps(const std::string& projectFolder, std::string& title, MapIdList& mapIds,
                                   std::vector<LeftOutMapFile>& leftOut) {
  title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME));
  if (title.empty()) return REGEN_CAUSE_NO_TITLE;
  const std::int32_t mapCount = scanMapFiles(projectFolder, mapIds, &leftOut);
  if (mapCount == MAP_SCAN_TOO_MANY) return REGEN_CAUSE_TOO_MANY_MAP_FILES;
  if (mapCount == MAP_SCAN_LISTING_FAILED) return REGEN_CAUSE_LISTING_FAILED;
  if (mapCount == 0) return REGEN_CAUSE_NO_MAP_FILES;
  return REGEN_CAUSE_NONE;
}

}  // namespace

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder) {
  RegenerationReport report;
  // One run at a time changes a project: the decision below rests on what
  // the map tree file and the backup hold, so nobody may change them meanwhile.
  const FolderLockScope oneRun(projectFolder);
  if (oneRun.outcome() == LockOutcome::Busy) return failed(report, REGEN_CAUSE_BUSY);
  // The folder is read once for the whole run.
  const FolderReadScope oneReading;

  MapIdList mapIds{};
  const RegenerationCause refused = readTitleAndMaps(projectFolder, report.title, mapIds, report.leftOutMapFiles);
  if (refused != REGEN_CAUSE_NONE) return failed(report, refused);
  report.mapCount = mapIds.count;

  const ComposedTree tree = composeMapTree(report.title, mapIds);
  report.replacement = chooseReplacement(readTreeFile(joinPath(projectFolder, MAP_TREE_FILE_NAME)),
                                         readTreeFile(joinPath(projectFolder, BACKUP_FILE_NAME)), tree.bytes);
  if (report.replacement == REPLACE_NOTHING) {
    report.result = REGEN_OK;
    return report;
  }

  // The new file is staged in a temporary file and put in place by the transaction.
  MapTreeTransaction transaction;
  const RegenerationCause notBegun = mapTreeTransactionBegin(transaction, projectFolder);
  if (notBegun != REGEN_CAUSE_NONE) return failed(report, notBegun);
  if (!writeBlocks(mapTreeTransactionFileNumber(transaction), tree)) {
    mapTreeTransactionRollback(transaction);
    return failed(report, REGEN_CAUSE_WRITE_FAILED);
  }
  const RegenerationCause notCommitted = mapTreeTransactionCommit(transaction, report.replacement, tree.bytes);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
  report.backupKnewMore = transaction.backupKnewMore;
  if (notCommitted != REGEN_CAUSE_NONE) return failed(report, notCommitted);

  report.result = REGEN_OK;
  report.cause = REGEN_CAUSE_NONE;
  return report;
}

std::uint8_t regenerateMapTree(const std::string& projectFolder) {
  return regenerateMapTreeWithReport(projectFolder).result;
}

RegenerationPlan planRegeneration(const std::string& projectFolder) {
  RegenerationPlan plan;
  const FolderReadScope oneReading;
  plan.cause = readTitleAndMaps(projectFolder, plan.title, plan.mapIds, plan.leftOutMapFiles);
  if (plan.cause != REGEN_CAUSE_NONE) {
    plan.mapIds.count = 0;  // a refused run writes no map
    return plan;
  }
  const ComposedTree tree = composeMapTree(plan.title, plan.mapIds);
  plan.fileSize = static_cast<std::int64_t>(tree.bytes.size());
  const TreeFile current = readTreeFile(joinPath(projectFolder, MAP_TREE_FILE_NAME));
  plan.hasMapTreeFile = current.state != WHOLE_FILE_MISSING ? 1 : 0;
  plan.replacement = chooseReplacement(current, readTreeFile(joinPath(projectFolder, BACKUP_FILE_NAME)), tree.bytes);
  plan.result = REGEN_OK;
  return plan;
}
