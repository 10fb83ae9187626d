#include "cli/project_path.h"

#include "core/map_tree_transaction.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

RegenerationCause projectFolderProblem(const std::string& projectFolder) {
  // Every file of the run must be nameable: the longest is the temporary map tree file.
  if (joinPath(projectFolder, TEMPORARY_MAP_TREE_FILE_NAME).size() > longestPathAccepted()) {
    return REGEN_CAUSE_PATH_TOO_LONG;
  }
  // A trailing separator (an empty name) names the folder itself.
  switch (fileSystem().entryKind(joinPath(projectFolder, ""))) {
    case EntryKind::Missing: return REGEN_CAUSE_FOLDER_MISSING;
    case EntryKind::File:
    case EntryKind::Other: return REGEN_CAUSE_NOT_A_PROJECT;
    case EntryKind::Folder:
    case EntryKind::Unknown: return REGEN_CAUSE_NONE;
  }
  return REGEN_CAUSE_NONE;
}
