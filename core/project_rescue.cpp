#include "core/project_rescue.h"

#include <algorithm>

#include "core/map_scan.h"
#include "core/map_tree_reader.h"
#include "core/map_tree_transaction.h"
#include "core/project_title.h"
#include "core/regeneration.h"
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
// staged in a temporary file, then rotated into place with the previous file
// becoming the backup.
RescueCause writeMapTreeFile(const std::string& projectFolder, const std::string& bytes, RescueReport& report) {
  MapTreeTransaction transaction;
  const RegenerationCause cause = mapTreeTransactionWriteFile(transaction, projectFolder, bytes);
  report.backupKept = transaction.previousAtBackup;
  report.olderBackupKept = transaction.olderBackupKept;
  switch (cause) {
    case REGEN_CAUSE_NONE: return RESCUE_CAUSE_NONE;
    case REGEN_CAUSE_BACKUP_NOT_POSSIBLE: return RESCUE_CAUSE_BACKUP_NOT_POSSIBLE;
    case REGEN_CAUSE_CANNOT_OPEN: return RESCUE_CAUSE_CANNOT_OPEN;
    default: return RESCUE_CAUSE_WRITE_FAILED;
  }
}

}  // namespace

WholeFileRead readWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FileSystem& fs = fileSystem();
  FileStream* stream = fs.open(path, StreamMode::Read);
  if (stream == nullptr) return fileIsAt(path) ? WHOLE_FILE_UNREADABLE : WHOLE_FILE_MISSING;
  char buffer[65536];
  while (bytes.size() < MAP_TREE_READ_LIMIT) {
    const std::size_t wanted = std::min(sizeof buffer, MAP_TREE_READ_LIMIT - bytes.size());
    const std::size_t got = fs.read(*stream, buffer, wanted);
    bytes.append(buffer, got);
    if (got < wanted) break;
  }
  // The seam tells the end of a file and a failed read alike; the length does not.
  bool whole = true;
  if (bytes.size() < MAP_TREE_READ_LIMIT) {
    whole = fs.seekToEnd(*stream) && fs.tell(*stream) == static_cast<std::int64_t>(bytes.size());
  }
  fs.close(*stream);
  return whole ? WHOLE_FILE_READ : WHOLE_FILE_UNREADABLE;
}

ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath) {
  ProjectCheck check;
  // The folder is read once for the whole check.
  const FolderReadScope oneReading;
  check.title = readProjectTitle(projectFolder + SETTINGS_FILE_LITERAL);
  check.cause = scanMaps(projectFolder, check.mapNumbers);
  std::string bytes;
  const WholeFileRead read = readWholeFile(treePath.empty() ? projectFolder + MAP_TREE_LITERAL : treePath, bytes);
  if (read == WHOLE_FILE_UNREADABLE) {
    check.cause = RESCUE_CAUSE_SOURCE_UNREADABLE;
    return check;
  }
  check.hasMapTreeFile = read == WHOLE_FILE_READ ? 1 : 0;
  check.fileSize = static_cast<std::int64_t>(bytes.size());
  if (check.hasMapTreeFile) check.record = readMapTree(bytes);
  check.findings = checkMapTree(check.record, check.mapNumbers, check.title);
  if (!check.hasMapTreeFile) {
    // There is nothing to read: the damage the reader met is the missing file.
    check.findings.clear();
    check.findings.push_back({FINDING_NO_FILE, 0, 0, 0});
    for (std::int32_t m : check.mapNumbers) check.findings.push_back({FINDING_MAP_WITHOUT_NODE, m, 0, 0});
  }
  check.rescue = rescueMapTree(check.record, check.mapNumbers, check.title);
  return check;
}

RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun) {
  RescueReport report;
  // The folder is read once for the whole run.
  const FolderReadScope oneReading;
  report.dryRun = dryRun ? 1 : 0;
  report.sourcePath = sourcePath;
  auto failed = [&](RescueCause cause) {
    report.ok = 0;
    report.cause = cause;
    return report;
  };

  const std::string title = readProjectTitle(projectFolder + SETTINGS_FILE_LITERAL);
  MapIdList mapNumbers;
  const RescueCause scanned = scanMaps(projectFolder, mapNumbers);
  if (scanned != RESCUE_CAUSE_NONE) return failed(scanned);

  // A copy named on purpose is never opened unless it is a file: a pipe would wait.
  if (!sourcePath.empty()) {
    const EntryKind kind = fileSystem().entryKind(sourcePath);
    if (kind == EntryKind::Folder || kind == EntryKind::Other) return failed(RESCUE_CAUSE_SOURCE_NOT_A_FILE);
  }
  std::string bytes;
  const WholeFileRead read = readWholeFile(sourcePath.empty() ? projectFolder + MAP_TREE_LITERAL : sourcePath, bytes);
  // A tree that is there but cannot be read is never taken for a missing one.
  if (read == WHOLE_FILE_UNREADABLE) return failed(RESCUE_CAUSE_SOURCE_UNREADABLE);
  report.sourceFound = read == WHOLE_FILE_READ ? 1 : 0;
  // A copy named on purpose must be there; the project's own may be missing.
  if (!report.sourceFound && !sourcePath.empty()) return failed(RESCUE_CAUSE_NO_SOURCE);
  const TreeRecord old = report.sourceFound ? readMapTree(bytes) : TreeRecord();
  report.damageCount = old.damage.size();
  if (rescueNeedsTitle(old) && title.empty()) return failed(RESCUE_CAUSE_NO_TITLE);

  report.rescue = rescueMapTree(old, mapNumbers, title);
  const std::string newTree = writeMapTree(report.rescue.tree);
  report.fileSize = static_cast<std::int64_t>(newTree.size());
  report.hasMapTreeFile = fileIsAt(projectFolder + MAP_TREE_LITERAL) ? 1 : 0;
  if (dryRun) {
    report.ok = 1;
    return report;
  }
  const RescueCause written = writeMapTreeFile(projectFolder, newTree, report);
  if (written != RESCUE_CAUSE_NONE) return failed(written);
  report.ok = 1;
  return report;
}
