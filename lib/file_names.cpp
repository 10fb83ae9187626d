/*
 * Joins and splits path strings without touching the disk. joinPath uses the system's separator,
 * and the POSIX pair always uses a slash.
 */
#include "lib/file_names.h"

std::string joinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += PATH_SEPARATOR;
  path += name;
  return path;
}

PathParts splitPosixPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  // A slash at index 0 keeps "/" as the folder, so the root is not lost.
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string joinPosixPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}
