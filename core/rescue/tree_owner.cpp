#include "core/rescue/tree_owner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tree/map_tree_knowledge.h"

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
  return here.maps > 0 && here.withFile * 2 < here.maps;
}

bool treeCopyBelongs(const TreeRecord& tree, const std::string& title, const MapIdList& mapIds) {
  if (title.empty() || rootNameOf(tree) != title) return false;
  const MapNodesHere here = mapNodesHere(tree, mapIds);
  return here.maps > 0 && here.withFile * 2 > here.maps;
}

TreeOwnerEvidence ownerByNodes(const TreeRecord& tree, const TreeRecord& current) {
  const NodeCandidates theirs = nodeCandidates(tree);
  std::int64_t same = 0;
  std::int64_t other = 0;
  std::int64_t whole = 0;
  std::int64_t plain = 0;
  for (const auto& [number, ours] : nodeCandidates(current)) {
    // Only what the project's file holds whole and of its own: the root's
    // name is compared like any node's, never alone.
    const int rank = rankOf(ours);
    plain += rank == 1 ? 1 : 0;
    if (rank != 3) continue;
    ++whole;
    const NodeCandidate found = candidateOf(theirs, number);
    if (rankOf(found) < 2) continue;
    ++(found.node->name() == ours.node->name() ? same : other);
  }
  // A plain run's tree the user then edited says little by the few names of
  // its own: they are what changed since.
  if (plain > whole) return OWNER_UNTOLD;
  if (same + other < 2) return OWNER_UNTOLD;
  return same >= 2 * other ? OWNER_SAME : other >= 2 * same ? OWNER_OTHER : OWNER_UNTOLD;
}

TreeOwnerEvidence treeOwnerOf(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                              const MapIdList& mapIds, TreeKind kind) {
  const TreeOwnerEvidence byNodes = ownerByNodes(tree, current);
  if (byNodes != OWNER_UNTOLD) return byNodes;
  const std::string root = rootNameOf(tree);
  const std::string currentRoot = rootNameOf(current);
  const bool nameSame = !root.empty() && (root == title || root == currentRoot);
  // A root damage touched says nothing against the tree: its name may be what the damage left.
  const NodeCandidate rootNode = candidateOf(nodeCandidates(tree), 0);
  const bool nameOther = !root.empty() && !nameSame && (!title.empty() || !currentRoot.empty()) &&
                         rootNode.node != nullptr && !rootNode.touched && tree.damage.empty();
  const MapNodesHere here = mapNodesHere(tree, mapIds);
  const bool filesSame = here.maps > 0 && here.withFile * 2 > here.maps;
  const bool filesOther = here.maps > 0 && here.withFile * 2 < here.maps;
  if (kind == TREE_IS_BACKUP) {
    if (filesOther) return nameSame && tree.damage.empty() ? OWNER_UNTOLD : OWNER_OTHER;
    return nameOther && filesSame ? OWNER_UNTOLD : OWNER_SAME;
  }
  if (treeCopyBelongs(tree, title, mapIds)) return OWNER_SAME;
  if (filesOther && !nameSame) return OWNER_OTHER;
  if (nameOther && !filesSame) return OWNER_OTHER;
  return OWNER_UNTOLD;
}

bool treeSeemsForeignTo(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                        const MapIdList& mapIds) {
  return treeOwnerOf(tree, current, title, mapIds, TREE_IS_BACKUP) == OWNER_OTHER;
}

bool treeCopyBelongsTo(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                       const MapIdList& mapIds) {
  return treeOwnerOf(tree, current, title, mapIds, TREE_IS_COPY) == OWNER_SAME;
}
