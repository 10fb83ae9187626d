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
  FileStream* stream = fs.open(path, StreamMode::Read);
  if (stream == nullptr) {
    failure = fs.lastFailure();
    return fileIsAt(path) ? unreadable() : WHOLE_FILE_MISSING;
  }
  // The size first, so the bytes are read into one allocation of the right size.
  std::int64_t size = -1;
  if (fs.seekToEnd(*stream)) size = fs.tell(*stream);
  if (size < 0 || !fs.seek(*stream, 0)) {
    failure = fs.lastFailure();
    fs.close(*stream);
    return unreadable();
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), limit));
  bytes.resize(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const std::size_t n = fs.read(*stream, &bytes[got], wanted - got);
    if (n == 0) {
      failure = fs.lastFailure();
      break;
    }
    got += n;
  }
  fs.close(*stream);
  // The seam tells the end of a file and a failed read alike; the length does not.
  if (got != wanted) {
    bytes.clear();
    return unreadable();
  }
  return WHOLE_FILE_READ;
}
