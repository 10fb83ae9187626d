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

WholeFileRead readWholeFile(const std::string& path, std::string& bytes, std::size_t limit, FileFailure* why) {
  bytes.clear();
  FileSystem& fs = fileSystem();
  FileFailure failure = FileFailure::Unknown;
  // The reason is taken right after the failing call, before another call changes it.
  auto unreadable = [&] {
    if (why != nullptr) *why = failure;
    return WHOLE_FILE_UNREADABLE;
  };
  ReadHandle* file = fs.openToRead(path);
  if (file == nullptr) {
    failure = fs.lastFailure();
    return fileIsAt(path) ? unreadable() : WHOLE_FILE_MISSING;
  }
  // The size first, so the bytes are read into one allocation of the right size, in one read.
  const std::int64_t size = fs.sizeOf(*file);
  if (size < 0) {
    failure = fs.lastFailure();
    fs.closeToRead(*file);
    return unreadable();
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), limit));
  bytes.resize(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const std::int64_t n = fs.readAt(*file, static_cast<std::int64_t>(got), &bytes[got], wanted - got);
    if (n <= 0) {
      failure = fs.lastFailure();
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  fs.closeToRead(*file);
  // A file that ends before the size told is cut meanwhile or on a failing disk.
  if (got != wanted) {
    bytes.clear();
    return unreadable();
  }
  return WHOLE_FILE_READ;
}
