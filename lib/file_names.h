#pragma once
// Platform-free rules for paths. The program names a file as its folder, as
// the system spells it, joined to the file's name with the system's own
// separator (joinPath): "C:\Juego\rpg_rt.lmt" on Windows, "/home/ana/juego/rpg_rt.lmt"
// on POSIX, where a backslash is a character of a name like any other. The
// project's own spelling of its files (RPG_RT.lmt) is core's
// (core/project/project_file_names.h), handed to the POSIX file system.

#include <string>

// The separator joinPath puts between a folder and a name: the system's own.
#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

// `name` in `folder`: the folder as given, one PATH_SEPARATOR, the name. An
// empty folder is the root folder; an empty name names the folder itself
// (folder and a trailing separator).
std::string joinPath(const std::string& folder, const std::string& name);

// A path split at its last slash; folder is "" for a bare name and "/" for a
// name in the root folder.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts splitPosixPath(const std::string& path);

// The folder and name joined with one slash ("" folder: the bare name).
std::string joinPosixPath(const std::string& folder, const std::string& name);
