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

// Writes the blocks of the new map tree file, stopping at the first write that fails.
bool writeMapTree(std::int32_t number, const std::string& title, const MapIdList& mapIds) {
  const std::string header = buildHeaderBlock(title, mapIds.count);
  fileTableWrite(number, 1, header.data(), header.size());
  if (!lastWriteSucceeded()) return false;
  for (const std::int32_t mapNumber : mapIds) {
    const std::string record = buildMapRecord(mapNumber);
    fileTableWrite(number, 0, record.data(), record.size());
    if (!lastWriteSucceeded()) return false;
  }
  fileTableWrite(number, 0, TREE_TRAILER.data(), TREE_TRAILER.size());
  return lastWriteSucceeded();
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
  // The folder is read once for the whole run.
  const FolderReadScope oneReading;

  MapIdList mapIds{};
  const RegenerationCause refused = readTitleAndMaps(projectFolder, report.title, mapIds, report.leftOutMapFiles);
  if (refused != REGEN_CAUSE_NONE) return failed(report, refused);
  report.mapCount = mapIds.count;

  // The new file is staged in a temporary file and rotated into place by the transaction.
  MapTreeTransaction transaction;
  const RegenerationCause notBegun = mapTreeTransactionBegin(transaction, projectFolder);
  if (notBegun != REGEN_CAUSE_NONE) return failed(report, notBegun);
  if (!writeMapTree(mapTreeTransactionFileNumber(transaction), report.title, mapIds)) {
    mapTreeTransactionRollback(transaction);
    return failed(report, REGEN_CAUSE_WRITE_FAILED);
  }
  const RegenerationCause notCommitted = mapTreeTransactionCommit(transaction);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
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
  plan.fileSize = mapTreeFileSize(plan.title, plan.mapIds);
  plan.hasMapTreeFile = fileIsAt(joinPath(projectFolder, MAP_TREE_FILE_NAME)) ? 1 : 0;
  plan.result = REGEN_OK;
  return plan;
}
