#include "core/regeneration.h"

#include "core/map_scan.h"
#include "core/map_tree_format.h"
#include "core/map_tree_transaction.h"
#include "core/project_title.h"
#include "lib/file_table.h"

namespace {

RegenerationReport failed(RegenerationReport report, RegenerationCause cause) {
  report.result = REGEN_FAILED;
  report.cause = cause;
  return report;
}

bool lastWriteSucceeded() { return fileTableLastError() == FILE_ERR_NONE; }

// Writes the blocks of the new map tree file, stopping at the first write that fails.
bool writeMapTree(std::int32_t number, const std::string& title, const MapIdList& mapIds, std::int32_t mapCount) {
  const std::string header = buildHeaderBlock(title, mapCount);
  fileTableWrite(number, 1, header.data(), header.size());
  if (!lastWriteSucceeded()) return false;
  for (std::int32_t k = 0; k < mapCount; ++k) {
    const std::string record = buildMapRecord(mapIds[static_cast<std::size_t>(k)]);
    fileTableWrite(number, 0, record.data(), record.size());
    if (!lastWriteSucceeded()) return false;
  }
  fileTableWrite(number, 0, TREE_TRAILER.data(), TREE_TRAILER.size());
  return lastWriteSucceeded();
}

// The steps that leave the disk untouched: the title, then the map ID list.
RegenerationCause readTitleAndMaps(const std::string& projectFolder, std::string& title, MapIdList& mapIds,
                                   std::int32_t& mapCount) {
  title = readProjectTitle(projectFolder + SETTINGS_FILE_LITERAL);
  if (title.empty()) return REGEN_CAUSE_NO_TITLE;
  mapCount = scanMapFiles(projectFolder, mapIds);
  if (mapCount == MAP_SCAN_TOO_MANY) return REGEN_CAUSE_TOO_MANY_MAP_FILES;
  if (mapCount == 0) return REGEN_CAUSE_NO_MAP_FILES;
  return REGEN_CAUSE_NONE;
}

}  // namespace

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder) {
  RegenerationReport report;

  MapIdList mapIds{};
  std::int32_t mapCount = 0;
  const RegenerationCause refused = readTitleAndMaps(projectFolder, report.title, mapIds, mapCount);
  if (refused != REGEN_CAUSE_NONE) return failed(report, refused);
  report.mapCount = mapCount;

  // The new file is staged in a temporary file and rotated into place by the transaction.
  MapTreeTransaction transaction;
  const RegenerationCause notBegun = mapTreeTransactionBegin(transaction, projectFolder);
  if (notBegun != REGEN_CAUSE_NONE) return failed(report, notBegun);
  if (!writeMapTree(mapTreeTransactionFileNumber(transaction), report.title, mapIds, mapCount)) {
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
  MapIdList mapIds{};
  std::int32_t mapCount = 0;
  plan.cause = readTitleAndMaps(projectFolder, plan.title, mapIds, mapCount);
  if (plan.cause != REGEN_CAUSE_NONE) return plan;
  plan.mapIds.assign(mapIds.begin(), mapIds.begin() + mapCount);
  plan.fileSize = mapTreeFileSize(plan.title, mapIds.data(), mapCount);
  plan.hasMapTreeFile = fileIsAt(projectFolder + MAP_TREE_LITERAL) ? 1 : 0;
  plan.result = REGEN_OK;
  return plan;
}
