#pragma once
// Reading a whole file, and telling whether a file lies at a path, through the
// file-system seam.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/file_system.h"

enum WholeFileRead : std::uint8_t {
  WHOLE_FILE_READ,
  WHOLE_FILE_MISSING,
  WHOLE_FILE_UNREADABLE,  // there, but it cannot be opened or read to its end
};

// Reads the file at `path` into `bytes`, up to `limit` bytes (a longer file
// counts as read, cut at the limit). A read that stops before the end it can
// tell is a failure, so a failing disk is never taken for a short file.
// `why`, when given, is set to the system's reason for WHOLE_FILE_UNREADABLE,
// and `systemSays` to the call that failed, the path and the system's words
// (failedCallText).
WholeFileRead readWholeFile(const std::string& path, std::string& bytes, std::size_t limit,
                            FileFailure* why = nullptr, std::string* systemSays = nullptr);

// Whether a file lies at `path`: one that opens for reading, or one that the
// listing shows (a file without read permission still blocks a rename).
bool fileIsAt(const std::string& path);

// readWholeFile's calls and answers, the bytes read into the room that
// `room(size)` gives: a pointer to `size` writable bytes, in whatever holds
// them (a string, or memory that is not filled first). `room` is called once,
// only when the file opens and tells its size; what it holds after a failed
// read is the caller's to drop.
template <typename Room>
WholeFileRead readWholeFileInto(const std::string& path, std::size_t limit, Room room, FileFailure* why = nullptr,
                                std::string* systemSays = nullptr) {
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
    if (fileIsAt(path)) return unreadable();
    // Missing only when the system says so: a failing disk or a refused look
    // is never taken for a file that is not there.
    const EntryKind kind = fs.entryKind(path);
    return kind == EntryKind::File || kind == EntryKind::Unknown ? unreadable() : WHOLE_FILE_MISSING;
  }
  // The size first, so the bytes are read into one allocation of the right size, in one read.
  const std::int64_t size = fs.sizeOf(file);
  if (size < 0) {
    failedCall("fstat");
    fs.closeToRead(file);
    return unreadable();
  }
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), limit));
  char* const bytes = room(wanted);
  // One read: it gives fewer bytes only where the file ends, and a file that
  // ends before the size told is cut meanwhile or on a failing disk.
  const bool whole = wanted == 0 || fs.readAt(file, 0, bytes, wanted) == static_cast<std::int64_t>(wanted);
  if (!whole) failedCall("read");
  fs.closeToRead(file);
  return whole ? WHOLE_FILE_READ : unreadable();
}
