// Writes a made-up database with nested lists (testing/nested_database.h) of
// about SIZE bytes to PATH, for the measuring scripts.
// usage: make-database PATH [SIZE]   (default 307200)
#include <cstdio>
#include <cstdlib>

#include "testing/nested_database.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string bytes = nestedDatabase(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 300 * 1024);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
