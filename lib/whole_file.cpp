#include "lib/whole_file.h"

#include <algorithm>

#include "lib/file_system.h"

bool fileIsAt(const std::string& path) {
  FileSystem& fs = fileSystem();
  if (FileStream* stream = fs.open(path, StreamMode::Read)) {
    fs.close(*stream);
    return true;
  }
  bool listed = false;
  fs.listFolder(path, [&](const std::string&) {
    listed = true;
    return false;
  });
  return listed;
}

WholeFileRead readWholeFile(const std::string& path, std::string& bytes, std::size_t limit, FileFailure* why,
                            std::string* systemSays) {
  bytes.clear();
  FileSystem& fs = fileSystem();
  FileFailure failure = FileFailure::Unknown;
  std::string said;
  // The reason is taken right after the failing call, before another call changes it.
  auto failedCall = [&](const char* operation) {
    failure = fs.lastFailure();
    if (systemSays != nullptr) said = failedCallText(operation, path);
  };
  auto unreadable = [&] {
    if (why != nullptr) *why = failure;
    if (systemSays != nullptr) *systemSays = said;
    return WHOLE_FILE_UNREADABLE;
  };
  ReadHandle file;
  if (!fs.openToRead(path, file)) {
    failedCall("open");
    return fileIsAt(path) ? unreadable() : WHOLE_FILE_MISSING;
  }
  // The size first, so the bytes are read into one allocation of the right size, in one read.
  const std::int64_t size = fs.sizeOf(file);
  if (size < 0) {
    failedCall("fstat");
    fs.closeToRead(file);
    return unreadable();
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), limit));
  bytes.resize(wanted);
  // One read: it gives fewer bytes only where the file ends, and a file that
  // ends before the size told is cut meanwhile or on a failing disk.
  const bool whole = wanted == 0 || fs.readAt(file, 0, &bytes[0], wanted) == static_cast<std::int64_t>(wanted);
  if (!whole) failedCall("read");
  fs.closeToRead(file);
  if (!whole) {
    bytes.clear();
    return unreadable();
  }
  return WHOLE_FILE_READ;
}
