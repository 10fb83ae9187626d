/*
 * Judges whether a map tree belongs to this project from its root node's name and from how many of
 * its map nodes have a number in mapIds. mapNodesHere counts map nodes (number not 0, kind not
 * area) and looks each up in a sorted copy of the ids. treeSeemsForeign and treeCopyBelongs share
 * that count but lean opposite ways: a matching root name settles "not foreign", while belonging
 * needs the title and a strict majority.
 */
#include "core/tree_owner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The tree's map nodes (neither the root nor areas), and how many of them
// have a map file among `mapIds`.
struct MapNodesHere {
  std::int64_t maps = 0;
  std::int64_t withFile = 0;
};

MapNodesHere mapNodesHere(const TreeRecord& tree, const MapIdList& mapIds) {
  std::vector<std::int32_t> present(mapIds.begin(), mapIds.end());
  std::sort(present.begin(), present.end());
  MapNodesHere count;
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value == 0 || node.kind == NODE_KIND_AREA) continue;
    ++count.maps;
    if (std::binary_search(present.begin(), present.end(), static_cast<std::int32_t>(node.number.value))) {
      ++count.withFile;
    }
  }
  return count;
}

}  // namespace

std::string rootNameOf(const TreeRecord& tree) {
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value == 0) return std::string(node.name());
  }
  return std::string();
}

bool treeSeemsForeign(const TreeRecord& tree, const std::string& title, const std::string& otherRootName,
                      const MapIdList& mapIds) {
  const std::string root = rootNameOf(tree);
  if (!root.empty() && (root == title || root == otherRootName)) return false;
  const MapNodesHere here = mapNodesHere(tree, mapIds);
  // With 4 maps and 1 with a file, 2 < 4 is foreign; 2 of 4 is not, so a tie is not foreign.
  return here.maps > 0 && here.withFile * 2 < here.maps;
}

bool treeCopyBelongs(const TreeRecord& tree, const std::string& title, const MapIdList& mapIds) {
  if (title.empty() || rootNameOf(tree) != title) return false;
  const MapNodesHere here = mapNodesHere(tree, mapIds);
  // A tie, 2 of 4, does not belong.
  return here.maps > 0 && here.withFile * 2 > here.maps;
}
