/*
 * Makes a fresh, uniquely named folder under the system's temporary folder, optionally with a
 * named folder inside it, and removes the fresh folder with everything in it when the object is
 * destroyed. Paths are held as UTF-8 strings and turned into std::filesystem paths through
 * u8string at each use, so names in any script pass through unchanged. The file helpers join a
 * name under path_ and work in binary mode.
 */
#include "testing/temporary_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "lib/file_system.h"

namespace fs = std::filesystem;

namespace {

// A UTF-8 path for the standard library, which on Windows reads a byte path in
// the ANSI code page, and back.
fs::path systemPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The inverse of systemPath: the path's UTF-8 form as plain bytes.
std::string utf8Path(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

// The default constructor runs first and fills root_; path_ then points to the named folder inside
// it. Because the delegated constructor has finished, a throw from create_directory here still
// runs the destructor, which removes root_.
TemporaryFolder::TemporaryFolder(const std::string& name) : TemporaryFolder() {
  path_ = utf8Path(systemPath(root_) / systemPath(name));
  fs::create_directory(systemPath(path_));
}

// Each name combines a random_device value, a steady clock count and a process-wide atomic serial.
// The error_code form of create_directory returns false rather than throwing when the name already
// exists, so a clash just moves on to the next attempt. After 100 failed attempts the constructor
// throws.
TemporaryFolder::TemporaryFolder() {
  static std::atomic<unsigned> serial{0};
  std::random_device entropy;
  // Taken once, so a retry differs from the last attempt only through entropy() and serial.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("quorvel-test-" + std::to_string(entropy()) + "-" + std::to_string(now) + "-" +
                                std::to_string(serial++));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      root_ = utf8Path(candidate);
      path_ = root_;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // The error_code form keeps the destructor from throwing; root_ is removed, which also takes
  // path_ when path_ lies inside it.
  fs::remove_all(systemPath(root_), error);
}

std::string TemporaryFolder::windowsPath() const {
  std::string result = path_;
#ifdef _WIN32
  // Only Windows needs backslashes; on POSIX the path comes back unchanged.
  std::replace(result.begin(), result.end(), '/', '\\');
#endif
  return result;
}

std::string TemporaryFolder::pathOf(const std::string& name) const {
  return utf8Path(systemPath(path_) / systemPath(name));
}

void TemporaryFolder::writeFile(const std::string& name, const std::string& bytes) const {
  // trunc replaces any existing file. A failure to open or to write leaves the stream failed, and
  // the single check after the write catches both.
  std::ofstream out(systemPath(pathOf(name)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + pathOf(name));
}

std::optional<std::string> TemporaryFolder::readFile(const std::string& name) const {
  std::ifstream in(systemPath(pathOf(name)), std::ios::binary);
  // A file that cannot be opened, a missing one included, gives nullopt rather than an empty
  // string.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TemporaryFolder::exists(const std::string& name) const {
  std::error_code error;
  // symlink_status makes a dangling symlink count as present. When the status cannot be read, the
  // error form yields a status for which exists is false.
  return fs::exists(fs::symlink_status(systemPath(pathOf(name)), error));
}

void TemporaryFolder::makeFolder(const std::string& name) const { fs::create_directories(systemPath(pathOf(name))); }

std::vector<std::string> TemporaryFolder::names() const {
  std::vector<std::string> result;
  // Only direct entries are listed; the sort compares std::string values, which gives byte order.
  for (const auto& entry : fs::directory_iterator(systemPath(path_))) result.push_back(utf8Path(entry.path().filename()));
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<std::string> TemporaryFolder::projectNames() const { return names(); }
