#pragma once
// Tells a project path that cannot name a project before anything is read, so
// that the tool says what is wrong with the path rather than that no title
// was found.

#include <string>

#include "core/writing/regeneration.h"

// CAUSE_PATH_TOO_LONG when the run's files could not be named there,
// CAUSE_FOLDER_MISSING when nothing is at projectFolder,
// CAUSE_NOT_A_PROJECT when something other than a folder is there,
// CAUSE_NOT_A_PROJECT_FOLDER for a folder without RPG_RT.ini and without
// map files, and CAUSE_NONE otherwise (also when the system cannot tell:
// the run then finds out for itself). Asks the file system once for a
// project's folder, twice or three times for another.
RunCause projectFolderProblem(const std::string& projectFolder);
