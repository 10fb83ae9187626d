#include "core/project_reading.h"

#include "core/project_title.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

ProjectReading readProject(const std::string& projectFolder, const std::string& copyPath) {
  ProjectReading reading;
  reading.folder = projectFolder;
  // The folder is read once for the whole reading.
  const FolderReadScope oneReading;
  reading.title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME));
  const std::int32_t count = scanMapFiles(projectFolder, reading.mapIds, &reading.leftOut);
  if (count == MAP_SCAN_TOO_MANY) reading.mapsCause = REGEN_CAUSE_TOO_MANY_MAP_FILES;
  if (count == MAP_SCAN_LISTING_FAILED) reading.mapsCause = REGEN_CAUSE_LISTING_FAILED;
  if (count == 0) reading.mapsCause = REGEN_CAUSE_NO_MAP_FILES;
  if (reading.mapsCause != REGEN_CAUSE_NONE) reading.mapIds.count = 0;
  reading.current = readTreeFile(joinPath(projectFolder, MAP_TREE_FILE_NAME));
  reading.backup = readTreeFile(joinPath(projectFolder, BACKUP_FILE_NAME));
  reading.copyPath = copyPath;
  if (!copyPath.empty()) {
    // A copy named on purpose is opened only when it is a file: a pipe would wait for ever.
    const EntryKind kind = fileSystem().entryKind(copyPath);
    reading.copyIsNotAFile = kind == EntryKind::Folder || kind == EntryKind::Other ? 1 : 0;
    if (!reading.copyIsNotAFile) reading.copy = readTreeFile(copyPath);
  }
  return reading;
}
