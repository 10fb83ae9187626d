#include "core/rescue/tree_owner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_numbers.h"
#include "core/tree/plain_tree.h"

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

TreeOwnerEvidence ownerByNodes(const TreeRecord& tree, const std::vector<const TreeRecord*>& ours) {
  const NodeCandidates theirs = nodeCandidates(tree);
  // Each number once: the node of the first of the project's own files that
  // holds it whole and of its own.
  NodeNumberSet weighed;
  std::int64_t agree = 0;
  std::int64_t disagree = 0;
  for (const TreeRecord* own : ours) {
    if (own == nullptr || own == &tree) continue;
    for (const auto& [number, mine] : nodeCandidates(*own)) {
      // The root is weighed by the map nodes under it, never by its name: a
      // renamed game's root differs from its older trees'.
      if (number == 0 || rankOf(mine) != NodeRank::sound || nodeIsRenamedPlain(*mine.node)) continue;
      if (!weighed.insert(static_cast<std::int32_t>(number))) continue;
      const NodeCandidate found = candidateOf(theirs, number);
      // Whole in both files: what damage left of a node says nothing of its owner.
      if (rankOf(found) != NodeRank::sound) continue;
      const bool same = found.node->name() == mine.node->name() &&
                        std::max(found.node->parent, 0) == std::max(mine.node->parent, 0);
      ++(same ? agree : disagree);
    }
  }
  if (disagree > 0 && agree < 2 * disagree) return OWNER_OTHER;
  return agree > 0 ? OWNER_SAME : OWNER_UNTOLD;
}

bool treeIsPlainRunFor(const TreeRecord& current, const MapIdList& mapIds) {
  if (!current.plainFileRead || current.nodes.size() != static_cast<std::size_t>(mapIds.count) + 1) return false;
  std::vector<std::int32_t> present(mapIds.begin(), mapIds.end());
  std::sort(present.begin(), present.end());
  return std::all_of(current.nodes.begin(), current.nodes.end(), [&](const TreeNode& node) {
    return node.number.value == 0 ||
           std::binary_search(present.begin(), present.end(), static_cast<std::int32_t>(node.number.value));
  });
}

TreeOwnerEvidence treeOwnerOf(const TreeRecord& tree, const TreeRecord& current, const MapIdList& mapIds,
                              TreeKind kind, const TreeRecord* backup) {
  const TreeOwnerEvidence byNodes = ownerByNodes(tree, {&current, backup});
  if (byNodes != OWNER_UNTOLD) return byNodes;
  // The tool's own doing: it kept this copy, or it replaced this backup by
  // the plain tree beside it.
  if (kind == TREE_IS_KEPT_COPY) return OWNER_SAME;
  if (kind == TREE_IS_BACKUP && treeIsPlainRunFor(current, mapIds)) return OWNER_SAME;
  const MapNodesHere here = mapNodesHere(tree, mapIds);
  // A folder without map files says nothing of any tree's maps.
  const bool filesTell = mapIds.count > 0 && here.maps > 0;
  if (filesTell && here.withFile * 2 < here.maps) return OWNER_OTHER;
  if (filesTell && here.withFile * 2 > here.maps) return OWNER_SAME;
  return kind == TREE_IS_BACKUP ? OWNER_SAME : OWNER_UNTOLD;
}
