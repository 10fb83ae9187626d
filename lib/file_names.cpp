#include "lib/file_names.h"

#include <algorithm>
#include <cstddef>

std::string toPosixSeparators(const std::string& path) {
  std::string result = path;
  const std::size_t backslash = result.rfind('\\');
  if (backslash != std::string::npos && result.find('/', backslash) == std::string::npos) result[backslash] = '/';
  return result;
}

PathParts splitPosixPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  if (slash == 0) return {"/", path.substr(1)};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

std::string joinPosixPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}
