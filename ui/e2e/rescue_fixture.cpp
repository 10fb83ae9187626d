// Writes the map tree file of the rescue window's end-to-end test: the tree
// the editor writes (testing/map_tree_test_builder.h, editorTree: a root
// "Demo Game", maps 1 to 8 with 4 under 3, 7 under 6 and 8 under 7, an area on
// map 3, the party starting on map 3), made byte by byte.
//
// rescue_fixture.exe OUTPUT_FILE

#include <cstdio>
#include <string>

#include "testing/map_tree_test_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: rescue_fixture OUTPUT_FILE\n", stderr);
    return 2;
  }
  const std::string bytes = editorTree().bytes();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
