#pragma once
// Tells a project path that cannot name a project before anything is read, so
// that the tool says what is wrong with the path rather than that no title
// was found.

#include <string>

#include "core/writing/regeneration.h"

// REGEN_CAUSE_PATH_TOO_LONG when the run's files could not be named there,
// REGEN_CAUSE_FOLDER_MISSING when nothing is at projectFolder,
// REGEN_CAUSE_NOT_A_PROJECT when something other than a folder is there,
// REGEN_CAUSE_NOT_A_PROJECT_FOLDER for a folder without RPG_RT.ini and without
// map files, and REGEN_CAUSE_NONE otherwise (also when the system cannot tell:
// the run then finds out for itself). Asks the file system once for a
// project's folder, twice or three times for another.
RegenerationCause projectFolderProblem(const std::string& projectFolder);
