// Writes the projects of the rescue window's end-to-end test, made byte by byte.
//
// rescue_fixture.exe OUTPUT_FILE
//   the map tree file the editor writes (testing/map_tree_test_builder.h,
//   editorTree: a root "Demo Game", maps 1 to 8 with 4 under 3, 7 under 6 and 8
//   under 7, an area on map 3, the party starting on map 3).
// rescue_fixture.exe maker CODE_PAGE FOLDER
//   the first project of testing/maker_names.cpp written in CODE_PAGE (950,
//   932...): its title in RPG_RT.ini and at the root, map k named after its k-th
//   name, the second map under the first, a sound RPG_RT.ldb and empty map
//   files; and prints, one line each in UTF-8, the text each of the window's
//   items begins with: the title, then "name (MapNNNN)" for each map.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/maker_names.h"
#include "testing/map_tree_test_builder.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::string mapName(std::size_t number) {
  const std::string digits = std::to_string(number);
  return "Map" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

int writeMakerProject(int codePage, const std::string& folder) {
  const MakerProject* maker = nullptr;
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT && maker == nullptr; ++i) {
    if (MAKER_PROJECTS[i].codePage == codePage) maker = &MAKER_PROJECTS[i];
  }
  if (maker == nullptr) return 2;
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, maker->title.bytes), chunk(4, number(0))});
  tree.order = {0};
  std::string expected = std::string(maker->title.text) + "\n";
  for (std::uint32_t k = 1; k <= maker->names.size(); ++k) {
    tree.node(k, mapChunks(maker->names[k - 1].bytes, k == 2 ? 1 : 0, k == 2 ? 2 : 1));
    tree.order.push_back(k);
    if (!writeFile(folder + "\\" + mapName(k) + ".lmu", "")) return 1;
    expected += std::string(maker->names[k - 1].text) + " (" + mapName(k) + ")\n";
  }
  tree.startChunks = {chunk(1, number(1))};
  const bool written =
      writeFile(folder + "\\RPG_RT.ini", std::string("[RPG_RT]\r\nGameTitle=") + maker->title.bytes + "\r\n") &&
      writeFile(folder + "\\RPG_RT.ldb", std::string("\x0B" "LcfDataBase" "\x0B\x01\x00", 15)) &&
      writeFile(folder + "\\RPG_RT.EXE", "RPG_RT placeholder\r\n") && writeFile(folder + "\\RPG_RT.lmt", tree.bytes());
  if (!written) return 1;
  std::fwrite(expected.data(), 1, expected.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "maker") return writeMakerProject(std::atoi(argv[2]), argv[3]);
  if (argc != 2) {
    std::fputs("usage: rescue_fixture OUTPUT_FILE | rescue_fixture maker CODE_PAGE FOLDER\n", stderr);
    return 2;
  }
  return writeFile(argv[1], editorTree().bytes()) ? 0 : 1;
}
