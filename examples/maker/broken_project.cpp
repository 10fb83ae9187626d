// Makes the demo's project: a small game "Aventura" whose map tree file was
// cut short (as by a copy that stopped half-way), written with the map tree
// writer of this tool. Beside it: the title, one map file per map (the map
// unit's banner and its end, nothing else) and a stand-in RPG_RT.ldb (the
// database's banner alone), so that a check speaks of the map tree only.
// usage: broken_project FOLDER   (the folder exists and is empty)

#include <cstdio>
#include <string>
#include <vector>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/map_tree_writer.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

struct Map {
  std::int32_t number;
  const char* name;
  std::int32_t parent;
};

// Two towns and a forest, each with maps inside.
const std::vector<Map> MAPS = {
    {1, "Castillo", 0}, {2, "Torre del castillo", 1}, {3, "Mazmorra", 1}, {4, "Pueblo", 0},
    {5, "Posada", 4},   {6, "Sótano de la posada", 5}, {7, "Bosque", 0},  {8, "Cueva del bosque", 7},
};
const std::vector<std::uint32_t> ORDER = {0, 1, 2, 3, 4, 5, 6, 7, 8};  // as the editor's panel shows them

std::int32_t depthOf(std::int32_t number) {
  std::int32_t depth = 0;
  for (; number != 0; ++depth) number = MAPS[static_cast<std::size_t>(number - 1)].parent;
  return depth;
}

// The named tree: the plain run's nodes given names, parents and depths, the
// order list, the selected map and New Game's start on the town (x 9, y 7).
std::string namedTree() {
  std::string plain = buildHeaderBlock("Aventura", static_cast<std::int32_t>(MAPS.size()));
  for (const Map& map : MAPS) plain += buildMapRecord(map.number);
  TreeRecord tree = readMapTree(plain + TREE_TRAILER);
  for (TreeNode& node : tree.nodes) {
    if (node.number.value == 0) continue;
    const Map& map = MAPS[node.number.value - 1];
    setNodeChunk(node, 1, map.name);
    setNodeNumberChunk(node, 2, map.parent);
    setNodeNumberChunk(node, 3, depthOf(map.number));
  }
  tree.order.clear();
  for (const std::uint32_t number : ORDER) tree.order.push_back(TreeNumber{number, 0});
  tree.selected = TreeNumber{4, 0};
  tree.startChunks = {TreeChunk{TreeNumber{1, 0}, 0, encodeCompactNumber(4)},
                      TreeChunk{TreeNumber{2, 0}, 0, encodeCompactNumber(9)},
                      TreeChunk{TreeNumber{3, 0}, 0, encodeCompactNumber(7)}};
  return writeMapTree(tree);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: broken_project FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  bool written = writeFile(folder + "RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Aventura\r\n");
  written = written && writeFile(folder + "RPG_RT.ldb", std::string("\x0B" "LcfDataBase"));
  for (const Map& map : MAPS) {
    char name[16];
    std::snprintf(name, sizeof name, "Map%04d.lmu", map.number);
    written = written && writeFile(folder + name, std::string("\x0A" "LcfMapUnit") + '\0');
  }
  const std::string tree = namedTree();
  // Cut at 60 %: the last maps' nodes, the order list and the start are lost.
  written = written && writeFile(folder + "RPG_RT.lmt", tree.substr(0, tree.size() * 6 / 10));
  if (!written) {
    std::fprintf(stderr, "broken_project: cannot write in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
