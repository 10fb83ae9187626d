#pragma once
// Platform-free rules for the names of a project's files on a file system that
// tells capitals from small letters: the program composes Windows paths with
// lower-case literals ("\rpg_rt.lmt"), while real projects spell their files
// RPG_RT.lmt and Map0001.lmu.

#include <string>
#include <vector>

// The letter folded to lower case (ASCII only; other bytes unchanged).
inline char foldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both names are equal without regard to case (ASCII folding).
bool namesEqualIgnoringCase(const std::string& a, const std::string& b);

// Orders names without regard to case, byte-wise after ASCII folding; names
// equal that way are ordered by their raw bytes, so the order is total.
bool nameLessIgnoringCase(const std::string& a, const std::string& b);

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

// Which entry of a folder `wanted` reaches: the conventional spelling of
// `wanted` (conventionalFileName) when present, otherwise the first entry
// equal without regard to case in the order of nameLessIgnoringCase; "" when
// none matches. The choice does not depend on which entries were looked at
// before, so the steps of a run never part ways over two files that differ
// only in case (and every spelling of an RPG_RT name reaches the same entry).
std::string chooseExistingName(const std::vector<std::string>& entries, const std::string& wanted);

// The spelling under which a new file is created: the stem "rpg_rt" (the part
// before the first dot) in capitals, as the project's runtime spells it
// ("rpg_rt.lmt.bak" becomes "RPG_RT.lmt.bak"); any other name as given.
std::string conventionalFileName(const std::string& name);
