#include "core/project/project_reading.h"

#include "core/project/map_scan.h"
#include "core/project/project_title.h"
#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

ProjectReading readProject(const std::string& projectFolder, const std::string& copyPath) {
  ProjectReading reading;
  reading.folder = projectFolder;
  // The folder is read once for the whole reading.
  const FolderReadScope oneReading;
  reading.title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME));
  const std::int32_t count = scanMapFiles(projectFolder, reading.mapIds, &reading.leftOutMapFiles);
  if (count == MAP_SCAN_TOO_MANY) reading.mapsCause = CAUSE_TOO_MANY_MAP_FILES;
  if (count == MAP_SCAN_LISTING_FAILED) reading.mapsCause = CAUSE_LISTING_FAILED;
  if (count == 0) reading.mapsCause = CAUSE_NO_MAP_FILES;
  if (reading.mapsCause != CAUSE_NONE) reading.mapIds.count = 0;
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

void readProjectFiles(ProjectReading& reading) {
  const FolderReadScope oneReading;
  reading.projectFilesRead = 1;
  reading.mapFilesFramed = 0;
  reading.mapFileTrouble.clear();
  reading.database = frameFile(joinPath(reading.folder, DATABASE_FILE_NAME), PROJECT_FILE_DATABASE);
  reading.framingBytesRead = reading.database.bytesRead;
  reading.framingReads = reading.database.reads;
  // One listing serves the map files (as the map list came from them) and the copies.
  std::vector<std::string> names;
  const bool listed = fileSystem().listFolder(joinPath(reading.folder, "*"), [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
  // The map files are framed; the other names may be copies of the map tree.
  std::vector<std::string> others;
  reading.runLeftovers.clear();
  for (const std::string& name : names) {
    if (equalIgnoringAsciiCase(name, TEMPORARY_MAP_TREE_FILE_NAME) ||
        equalIgnoringAsciiCase(name, TEMPORARY_BACKUP_FILE_NAME)) {
      reading.runLeftovers.push_back(name);
    }
    if (!isMapFileName(name)) {
      others.push_back(name);
      continue;
    }
    const std::int32_t number = mapNumberOfName(name);
    if (!listed || reading.mapsCause == CAUSE_LISTING_FAILED || number == 0) continue;
    const FileFraming framing = frameFile(joinPath(reading.folder, name), PROJECT_FILE_MAP);
    ++reading.mapFilesFramed;
    reading.framingBytesRead += framing.bytesRead;
    reading.framingReads += framing.reads;
    if (framing.state != FRAMING_SOUND) reading.mapFileTrouble.push_back({name, number, framing});
  }
  reading.treeCopies = findTreeCopiesAmong(reading.folder, others);
}

ProjectReading readProjectToRescue(const std::string& projectFolder, const std::string& copyPath) {
  const FolderReadScope oneReading;
  ProjectReading reading = readProject(projectFolder, copyPath);
  if (copyPath.empty()) reading.treeCopies = findTreeCopies(projectFolder);
  return reading;
}

ProjectReading readWholeProject(const std::string& projectFolder, const std::string& copyPath) {
  const FolderReadScope oneReading;
  ProjectReading reading = readProject(projectFolder, copyPath);
  readProjectFiles(reading);
  return reading;
}
