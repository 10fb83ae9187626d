// Writes the program's icon file: make_icon res/quorvel.ico
#include <cstdio>

#include "res/icon_art.h"

int main(int argc, char** argv) {
  // Wrong usage exits with 2. Failures to open, write or close exit with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  const std::string bytes = iconArtFile();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, so the handle is always released before the error
  // is reported.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
