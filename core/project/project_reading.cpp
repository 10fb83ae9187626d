#include "core/project/project_reading.h"

#include <algorithm>
#include <cstddef>

#include "core/project/map_scan.h"
#include "core/project/project_file_names.h"
#include "core/project/project_title.h"
#include "core/tree/plain_tree_reading.h"
#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// The reading of readProject, the map list made by `scan(mapIds, leftOut)`,
// each map tree file read by `readTree(path)` (readTreeFile's result).
// listingSays: the system's words of a listing made before, when it failed
// (null: the scan lists, and its words are the last call's).
template <typename Scan, typename ReadTree>
ProjectReading readProjectWith(const std::string& projectFolder, const std::string& copyPath, Scan scan,
                               ReadTree readTree, const std::string* listingSays = nullptr) {
  ProjectReading reading;
  reading.folder = projectFolder;
  // The folder is read once for the whole reading.
  const FolderReadScope oneReading;
  reading.title = readProjectTitle(joinPath(projectFolder, SETTINGS_FILE_NAME), &reading.systemSays);
  const std::int32_t count = scan(reading.mapIds, &reading.leftOutMapFiles);
  if (count == MAP_SCAN_TOO_MANY) reading.mapsCause = CAUSE_TOO_MANY_MAP_FILES;
  if (count == MAP_SCAN_LISTING_FAILED) {
    // The listing's words (the scan's last call, or those kept when it was
    // made before) say more than the title's: a folder that cannot be read.
    reading.mapsCause = CAUSE_LISTING_FAILED;
    reading.systemSays = listingSays != nullptr ? *listingSays : failedCallText("list", projectFolder);
  }
  if (count == 0) reading.mapsCause = CAUSE_NO_MAP_FILES;
  if (reading.mapsCause != CAUSE_NONE) reading.mapIds.count = 0;
  reading.current = readTree(joinPath(projectFolder, MAP_TREE_FILE_NAME));
  reading.backup = readTree(joinPath(projectFolder, BACKUP_FILE_NAME));
  reading.copyPath = copyPath;
  if (!copyPath.empty()) {
    // A copy named on purpose is opened only when it is a file: a pipe would wait for ever.
    const EntryKind kind = fileSystem().entryKind(copyPath);
    reading.copyIsNotAFile = kind == EntryKind::Folder || kind == EntryKind::Other;
    if (!reading.copyIsNotAFile) reading.copy = readTree(copyPath);
  }
  return reading;
}

// Every plain, visible file of the folder, in listing order; false when the folder could not be listed whole.
bool listProjectFolder(const std::string& projectFolder, std::vector<std::string>& names) {
  return fileSystem().listFolderNames(projectFolder, names);
}

// One listing of the whole folder, for a reading that serves several
// purposes with it: the names, their map numbers, and the system's words
// kept at once when it failed (the title's file is read before that is told).
struct FolderListing {
  explicit FolderListing(const std::string& projectFolder)
      : folder(projectFolder), listed(listProjectFolder(projectFolder, names)),
        says(listed ? std::string() : failedCallText("list", projectFolder)), numbers(mapNumbersOfNames(names)) {}

  // readProject's reading, its map list taken from this listing. Only the
  // check and the rescue read so, never the dialog: the plain run's map tree
  // file, which they meet most, is read in one pass (plain_tree_reading.h).
  ProjectReading read(const std::string& copyPath) const {
    const auto scan = [&](MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) {
      return scanMapFileNames(names, numbers, listed, mapIds, leftOut);
    };
    const auto readTree = [](const std::string& path) { return readTreeFilePlainFirst(path); };
    return readProjectWith(folder, copyPath, scan, readTree, &says);
  }

  const std::string& folder;
  std::vector<std::string> names;
  bool listed;
  std::string says;
  std::vector<std::int32_t> numbers;
};

// Whether `name` is one the tool writes a whole file under: the backup, a
// kept copy of an older backup, the undo's file, the mark of a made tree and
// the temporary files.
bool isOwnWrittenName(const std::string& name) {
  for (const char* own : {BACKUP_FILE_NAME, TEMPORARY_MAP_TREE_FILE_NAME, TEMPORARY_BACKUP_FILE_NAME,
                          TEMPORARY_COPY_FILE_NAME, UNDO_FILE_NAME, MADE_TREE_FILE_NAME}) {
    if (equalIgnoringAsciiCase(name, own)) return true;
  }
  return olderBackupCopyNumber(name) > 0;
}

// Whether the listed `name` in `folder` is a plain file of 0 bytes (asked by
// its name as listed; anything that cannot be told is not called empty).
bool isEmptyFile(FileSystem& fs, const std::string& folder, const std::string& name) {
  const ScopedFileNameSpelling asListed{nullptr};
  const std::string path = joinPath(folder, name);
  if (fs.entryDetails(path).kind != EntryKind::File) return false;
  ReadHandle file;
  if (!fs.openToRead(path, file)) return false;
  const bool empty = fs.sizeOf(file) == 0;
  fs.closeToRead(file);
  return empty;
}

// readProjectFiles with the folder's names listed (listProjectFolder) and their map numbers (mapNumbersOfNames).
void readProjectFilesAmong(ProjectReading& reading, const std::vector<std::string>& names,
                           const std::vector<std::int32_t>& numbers, bool listed) {
  reading.projectFilesRead = true;
  reading.mapFilesFramed = 0;
  reading.mapFileTrouble.clear();
  FileSystem& fs = fileSystem();
  reading.database = frameFile(fs, joinPath(reading.folder, DATABASE_FILE_NAME), PROJECT_FILE_DATABASE);
  reading.framingBytesRead = reading.database.bytesRead;
  reading.framingReads = reading.database.reads;
  // The map files are framed, each opened as the listing found it; the other
  // names may be copies of the map tree.
  std::vector<std::string> others;
  reading.runLeftovers.clear();
  reading.emptyOwnFiles.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::int32_t number = numbers[i];
    if (number < 0) {
      if (equalIgnoringAsciiCase(name, TEMPORARY_MAP_TREE_FILE_NAME) ||
          equalIgnoringAsciiCase(name, TEMPORARY_BACKUP_FILE_NAME) ||
          equalIgnoringAsciiCase(name, TEMPORARY_COPY_FILE_NAME) || equalIgnoringAsciiCase(name, UNDO_FILE_NAME) ||
          equalIgnoringAsciiCase(name, FOLDER_LOCK_FILE_NAME)) {
        reading.runLeftovers.push_back(name);
      }
      if (isOwnWrittenName(name) && isEmptyFile(fs, reading.folder, name)) reading.emptyOwnFiles.push_back(name);
      others.push_back(name);
      continue;
    }
    if (!listed || reading.mapsCause == CAUSE_LISTING_FAILED || number == 0) continue;
    const FileFraming framing = frameListedFile(fs, reading.folder, name, PROJECT_FILE_MAP);
    ++reading.mapFilesFramed;
    reading.framingBytesRead += framing.bytesRead;
    reading.framingReads += framing.reads;
    if (framing.state != FRAMING_SOUND) reading.mapFileTrouble.push_back({name, number, framing});
  }
  reading.treeCopies = findTreeCopiesAmong(reading.folder, others);
}

}  // namespace

ProjectReading readProject(const std::string& projectFolder, const std::string& copyPath) {
  return readProjectWith(
      projectFolder, copyPath,
      [&](MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) { return scanMapFiles(projectFolder, mapIds, leftOut); },
      [](const std::string& path) { return readTreeFile(path); });
}

void readProjectFiles(ProjectReading& reading) {
  const FolderReadScope oneReading;
  // One listing serves the map files (as the map list came from them) and the copies.
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(reading.mapIds.count) + 16);
  const bool listed = listProjectFolder(reading.folder, names);
  readProjectFilesAmong(reading, names, mapNumbersOfNames(names), listed);
}

ProjectReading readProjectToRescue(const std::string& projectFolder, const std::string& copyPath) {
  const FolderReadScope oneReading;
  if (!copyPath.empty()) return readProject(projectFolder, copyPath);
  // One listing serves the map list, the copies and the rest of the project,
  // whose findings the rescue tells beside its own.
  const FolderListing listing(projectFolder);
  ProjectReading reading = listing.read(copyPath);
  readProjectFilesAmong(reading, listing.names, listing.numbers, listing.listed);
  return reading;
}

ProjectReading readWholeProject(const std::string& projectFolder, const std::string& copyPath) {
  const FolderReadScope oneReading;
  // One listing serves the map list, the map files and the copies.
  const FolderListing listing(projectFolder);
  ProjectReading reading = listing.read(copyPath);
  readProjectFilesAmong(reading, listing.names, listing.numbers, listing.listed);
  return reading;
}
