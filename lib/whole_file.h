#pragma once
// Reading a whole file, and telling whether a file lies at a path, through the
// file-system seam.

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
