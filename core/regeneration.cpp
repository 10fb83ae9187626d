#include "core/regeneration.h"

#include "core/map_scan.h"
#include "core/map_tree_format.h"
#include "core/project_title.h"
#include "lib/file_object.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

// Whether a file lies at `path`: one that opens for reading, or one that the
// listing shows (a file without read permission still blocks a rename).
bool fileIsAt(const std::string& path) {
  FileSystem& fs = fileSystem();
  if (FileStream* stream = fs.open(path, StreamMode::Read)) {
    fs.close(*stream);
    return true;
  }
  bool listed = false;
  fs.listFolder(path, [&](const std::string&) {
    listed = true;
    return false;
  });
  return listed;
}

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
                                   std::int32_t& mapCount, std::vector<LeftOutMapFile>& leftOut) {
  title = readProjectTitle(projectFolder + SETTINGS_FILE_LITERAL);
  if (title.empty()) return REGEN_CAUSE_NO_TITLE;
  mapCount = scanMapFiles(projectFolder, mapIds, &leftOut);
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
  std::int32_t mapCount = 0;
  const RegenerationCause refused =
      readTitleAndMaps(projectFolder, report.title, mapIds, mapCount, report.leftOutMapFiles);
  if (refused != REGEN_CAUSE_NONE) return failed(report, refused);
  report.mapCount = mapCount;

  const std::string mapTreePath = projectFolder + MAP_TREE_LITERAL;
  const std::string backupPath = projectFolder + BACKUP_LITERAL;
  FileSystem& fs = fileSystem();

  // An older backup goes whether or not it can; a missing one is no failure.
  fs.remove(backupPath);
  const bool moved = fs.rename(mapTreePath, backupPath);
  // Opening a map tree file that is still in place would write over it without
  // shortening it; leave it as it is instead.
  if (!moved && fileIsAt(mapTreePath)) return failed(report, REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
  report.backupKept = moved ? 1 : 0;

  // Puts the previous map tree file back where it was; the rename refuses to
  // replace a file, so nothing else at the map tree path is ever lost.
  auto restoreBackup = [&] {
    if (moved && fs.rename(backupPath, mapTreePath)) report.backupKept = 0;
  };

  FileObject file;
  fileOpen(file, mapTreePath, FILE_KIND_BINARY, 1);
  if (!file.isOpen) {
    fileDestroy(file);
    // The map tree path was free before the open, so a file there now is one
    // that the failed open created (it can fail after creating the file).
    fs.remove(mapTreePath);
    restoreBackup();
    return failed(report, REGEN_CAUSE_CANNOT_OPEN);
  }
  // A file that already has bytes is not one this run created (one appeared
  // after the rename, or could not be seen): leave it unwritten.
  if (fileTableLength(file.fileNumber) != 0) {
    fileDestroy(file);
    restoreBackup();
    return failed(report, REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
  }

  const bool written = writeMapTree(file.fileNumber, report.title, mapIds, mapCount);
  // The close flushes to disk and reports a failed flush or close.
  const bool closed = fileClose(file) == FILE_ERR_NONE;
  fileDestroy(file);
  if (!written || !closed) {
    fs.remove(mapTreePath);
    restoreBackup();
    return failed(report, REGEN_CAUSE_WRITE_FAILED);
  }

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
  MapIdList mapIds{};
  std::int32_t mapCount = 0;
  plan.cause = readTitleAndMaps(projectFolder, plan.title, mapIds, mapCount, plan.leftOutMapFiles);
  if (plan.cause != REGEN_CAUSE_NONE) return plan;
  plan.mapIds.assign(mapIds.begin(), mapIds.begin() + mapCount);
  plan.fileSize = mapTreeFileSize(plan.title, mapIds.data(), mapCount);
  plan.hasMapTreeFile = fileIsAt(projectFolder + MAP_TREE_LITERAL) ? 1 : 0;
  plan.result = REGEN_OK;
  return plan;
}
