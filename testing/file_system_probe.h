#pragma once
// Test support (header only): reads a file whole and collects a listing
// through a FileSystem, for tests of the file systems themselves.
//
// Usage: EXPECT_EQ(readWholeFile(disk, "J\\a.bin"), "ab");
//        EXPECT_EQ(listedNames(disk, "J\\*.lmu"), expectedNames);

#include <string>
#include <vector>

#include "lib/file_system.h"

// The file's bytes (up to 4 KiB), or "<missing>" when it cannot be opened.
inline std::string readWholeFile(FileSystem& system, const std::string& path) {
  FileStream* stream = system.open(path, StreamMode::Read);
  if (stream == nullptr) return "<missing>";
  std::string bytes(4096, '\0');
  bytes.resize(system.read(*stream, bytes.data(), bytes.size()));
  system.close(*stream);
  return bytes;
}

// The names the listing yields, in its order.
inline std::vector<std::string> listedNames(FileSystem& system, const std::string& pattern) {
  std::vector<std::string> names;
  system.listFolder(pattern, [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
  return names;
}
