#include "core/writing/project_path.h"

#include "core/project/map_scan.h"
#include "core/writing/map_tree_transaction.h"
#include "core/writing/regeneration.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

RunCause projectFolderProblem(const std::string& projectFolder) {
  // Every file of the run must be nameable: the longest is the temporary map tree file.
  if (systemPathLength(joinPath(projectFolder, TEMPORARY_MAP_TREE_FILE_NAME)) > longestPathAccepted()) {
    return CAUSE_PATH_TOO_LONG;
  }
  // A trailing separator (an empty name) names the folder itself.
  switch (fileSystem().entryKind(joinPath(projectFolder, ""))) {
    case EntryKind::Missing: return CAUSE_FOLDER_MISSING;
    case EntryKind::File:
    case EntryKind::Other: return CAUSE_NOT_A_PROJECT;
    case EntryKind::Unknown: return CAUSE_NONE;
    case EntryKind::Folder: break;
  }
  // A folder with neither a settings file nor a map file is no project (an
  // empty folder, the wrong one): every command says so rather than what it lacks.
  if (fileSystem().entryKind(joinPath(projectFolder, SETTINGS_FILE_NAME)) != EntryKind::Missing) return CAUSE_NONE;
  bool mapFound = false;
  const bool listed = fileSystem().listFolder(joinPath(projectFolder, "map????.lmu"), [&](const std::string& name) {
    mapFound = mapNumberOfName(name) != 0;
    return !mapFound;
  });
  return listed && !mapFound ? CAUSE_NOT_A_PROJECT_FOLDER : CAUSE_NONE;
}
