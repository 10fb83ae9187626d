// The real file system on Linux and macOS: stdio streams, fsync, opendir.
// Paths arrive in the Windows form the program composes; the separators are
// mapped and the last name is resolved without regard to case, because real
// projects spell their files RPG_RT.lmt and Map0001.lmu.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "lib/stdio_file_system.h"
#include "lib/project_file_names.h"
#include "lib/wildcard_match.h"

bool stdioSeek(std::FILE* file, std::int64_t offset, int whence) {
  return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

std::int64_t stdioTell(std::FILE* file) { return static_cast<std::int64_t>(ftello(file)); }

bool stdioSyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

namespace {

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool entryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The POSIX path that a Windows-form path reaches: the existing entry whose
// name matches the last element without regard to case, or, when none does,
// the last element in its conventional spelling. `found` tells which.
std::string resolve(const std::string& windowsPath, bool* found) {
  const std::string path = toPosixSeparators(windowsPath);
  const PathParts parts = splitPosixPath(path);
  *found = false;
  if (parts.name.empty()) return path;
  if (entryExists(path)) {
    *found = true;
    return path;
  }
  const std::string existing = chooseExistingName(folderEntries(parts.folder), parts.name);
  if (!existing.empty()) {
    *found = true;
    return joinPosixPath(parts.folder, existing);
  }
  return joinPosixPath(parts.folder, conventionalFileName(parts.name));
}

// Renames without ever replacing an existing `to`; false when `to` exists.
bool renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
#endif
  // A second name, then drop the first: link() refuses an existing target.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    unlink(to.c_str());
    return false;
  }
  if (errno == EEXIST || errno == ENOENT) return false;
  // No hard links here: reserve the target name exclusively, then move the
  // file over the empty placeholder that this call itself made.
  const int placeholder = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (placeholder < 0) return false;
  ::close(placeholder);
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  unlink(to.c_str());
  return false;
}

class PosixFileSystem : public StdioFileSystem {
 public:
  FileStream* open(const std::string& path, StreamMode mode) override {
    bool found = false;
    const std::string real = resolve(path, &found);
    if (splitPosixPath(real).name.empty()) return nullptr;
    StdioStream* stream = openStdio(real, mode);
    if (stream == nullptr) return nullptr;
    // A folder opens as a stream here; it is never a file to read or write.
    struct stat info;
    if (fstat(fileno(stream->file), &info) != 0 || !S_ISREG(info.st_mode)) {
      close(*stream);
      return nullptr;
    }
    return stream;
  }

  bool remove(const std::string& path) override {
    bool found = false;
    const std::string real = resolve(path, &found);
    return found && unlink(real.c_str()) == 0;
  }

  bool rename(const std::string& from, const std::string& to) override {
    bool fromFound = false;
    bool toFound = false;
    const std::string realFrom = resolve(from, &fromFound);
    const std::string realTo = resolve(to, &toFound);
    if (!fromFound || toFound || splitPosixPath(realTo).name.empty()) return false;
    return renameNoReplace(realFrom, realTo);
  }

  bool link(const std::string& existing, const std::string& newPath) override {
    bool existingFound = false;
    bool newFound = false;
    const std::string realExisting = resolve(existing, &existingFound);
    const std::string realNew = resolve(newPath, &newFound);
    if (!existingFound || newFound || splitPosixPath(realNew).name.empty()) return false;
    // Without AT_SYMLINK_FOLLOW a symbolic link gets the second name itself.
    return linkat(AT_FDCWD, realExisting.c_str(), AT_FDCWD, realNew.c_str(), 0) == 0;
  }

  bool replace(const std::string& from, const std::string& to) override {
    bool fromFound = false;
    bool toFound = false;
    const std::string realFrom = resolve(from, &fromFound);
    const std::string realTo = resolve(to, &toFound);
    if (!fromFound || splitPosixPath(realTo).name.empty()) return false;
    struct stat info;
    if (lstat(realFrom.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    // rename(2) swaps the name in one step and replaces a symbolic link `to` as the link.
    return std::rename(realFrom.c_str(), realTo.c_str()) == 0;
  }

  bool syncFolder(const std::string& folderPath) override {
    const std::string folder = folderPath.empty() ? "/" : toPosixSeparators(folderPath);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // Some file systems cannot flush a folder at all; their entries are as
    // durable as they will ever be, which is no failure of this run.
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
    ::close(descriptor);
    return synced;
  }

  void listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override {
    const PathParts parts = splitPosixPath(toPosixSeparators(pattern));
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(parts.folder)) {
      if (name[0] == '.' || !wildcardMatch(parts.name, name)) continue;
      struct stat info;  // stat follows symbolic links to what they name
      if (stat(joinPosixPath(parts.folder, name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end(), nameLessIgnoringCase);
    for (const std::string& name : names) {
      if (!onName(name)) return;
    }
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static PosixFileSystem system;
  return system;
}
