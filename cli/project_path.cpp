#include "cli/project_path.h"

#include "lib/file_names.h"
#include "lib/file_system.h"

RegenerationCause projectFolderProblem(const std::string& projectFolder) {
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
