#include "lib/file_names.h"

#include <algorithm>
#include <cstddef>

bool namesEqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
  }
  return true;
}

bool nameLessIgnoringCase(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(foldAsciiCase(a[i]));
    const auto y = static_cast<unsigned char>(foldAsciiCase(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // std::string compares as unsigned bytes
}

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
