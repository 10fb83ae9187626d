#pragma once
// Platform-free rules for file names: mapping the Windows paths the program composes ("<folder>\rpg_rt.lmt")
// onto a POSIX system. The project's own spelling of its files (RPG_RT.lmt) is
// core's (core/project_file_names.h), handed to the POSIX file system.

#include <string>

// The path as a POSIX system names it: the program appends its file names to
// the folder with a backslash (folder + "\\rpg_rt.ini"), and that backslash,
// the last one when no slash follows it, becomes a slash. Every other
// backslash belongs to a name, as POSIX allows.
std::string toPosixSeparators(const std::string& path);

// A path split at its last slash; folder is "" for a bare name and "/" for a
// name in the root folder.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts splitPosixPath(const std::string& path);

// The folder and name joined with one slash ("" folder: the bare name).
std::string joinPosixPath(const std::string& folder, const std::string& name);
