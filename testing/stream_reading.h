#pragma once
// Test support: the seam's reading without a stream (openToRead, readAt,
// sizeOf, closeToRead) done with a file system's own stream calls, for the
// test doubles, which have no reading of their own. The calls go through
// `fs`, so a double that refuses an open refuses these too, and its counts
// see them as opens, seeks, reads, tells and closes.
//
// Usage, in a double:
//   bool openToRead(const std::string& path, ReadHandle& file) override { return streamOpenToRead(*this, path, file); }

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/file_system.h"

bool streamOpenToRead(FileSystem& fs, const std::string& path, ReadHandle& file);
// Fewer bytes than asked only where the file ends (its size tells); -1 on failure.
std::int64_t streamReadAt(FileSystem& fs, ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count);
std::int64_t streamSizeOf(FileSystem& fs, ReadHandle& file);
bool streamCloseToRead(FileSystem& fs, ReadHandle& file);
