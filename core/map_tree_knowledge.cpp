#include "core/map_tree_knowledge.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/map_tree_format.h"
#include "core/plain_tree.h"

namespace {

// The first node of each number (as the rescue keeps them), cut nodes after.
std::unordered_map<std::uint32_t, const TreeNode*> nodesByNumber(const TreeRecord& record) {
  std::unordered_map<std::uint32_t, const TreeNode*> byNumber;
  byNumber.reserve(record.nodes.size() + record.cutNodes.size());
  for (const TreeNode& node : record.nodes) byNumber.emplace(node.number.value, &node);
  for (const TreeNode& node : record.cutNodes) byNumber.emplace(node.number.value, &node);
  return byNumber;
}

// Whether every chunk of `node` stands in `other` with the same id and value.
bool chunksWithin(const TreeNode& node, const TreeNode& other) {
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    bool found = false;
    for (const TreeChunkView& candidate : nodeChunks(other)) {
      if (candidate.id.value == chunk.id.value && candidate.bytes == chunk.bytes) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool startChunksWithin(const TreeRecord& tree, const TreeRecord& other) {
  return std::all_of(tree.startChunks.begin(), tree.startChunks.end(), [&](const TreeChunk& chunk) {
    return std::any_of(other.startChunks.begin(), other.startChunks.end(), [&](const TreeChunk& candidate) {
      return candidate.id.value == chunk.id.value && candidate.bytes == chunk.bytes;
    });
  });
}

bool sameOrder(const TreeRecord& a, const TreeRecord& b) {
  return std::equal(a.order.begin(), a.order.end(), b.order.begin(), b.order.end(),
                    [](const TreeNumber& x, const TreeNumber& y) { return x.value == y.value; });
}

bool isCut(const TreeRecord& record, const TreeNode* node) {
  return !record.cutNodes.empty() && node >= record.cutNodes.data() &&
         node < record.cutNodes.data() + record.cutNodes.size();
}

}  // namespace

TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record) {
  // The reader has told whether the bytes are the plain run's file.
  if (bytes.empty() || record.plainFileRead) return TREE_KNOWS_NOTHING;
  // A whole tree that is not the plain run's holds something of its own: a
  // name, a setting, an order, a start position.
  if (record.damage.empty()) return TREE_KNOWS_MORE;
  for (const TreeNode& node : record.nodes) {
    if (!nodeIsPlain(node)) return TREE_KNOWS_MORE;
  }
  // What damage left of a node is known when it is more than a piece of the plain node.
  for (const TreeNode& node : record.cutNodes) {
    if (node.number.value > TREE_NODE_NUMBER_LIMIT || !chunksWithin(node, plainNode(node.number.value, node.name()))) {
      return TREE_KNOWS_MORE;
    }
  }
  return record.startChunks.empty() ? TREE_KNOWS_NOTHING : TREE_KNOWS_MORE;
}

bool treeKnowsBeyond(const TreeRecord& tree, const TreeRecord& other) {
  if (tree.plainFileRead) return false;
  const auto others = nodesByNumber(other);
  const auto own = nodesByNumber(tree);
  for (const auto& [number, node] : own) {
    if (!isCut(tree, node) && nodeIsPlain(*node)) continue;
    const auto found = others.find(number);
    if (found == others.end()) return true;
    const TreeNode& theirs = *found->second;
    const bool theirsSound = !isCut(other, &theirs) && !theirs.suspect;
    const bool oursDamaged = isCut(tree, node) || node->suspect;
    // What damage left of a node adds nothing to a sound node of its number.
    if (oursDamaged && theirsSound) continue;
    if (!chunksWithin(*node, theirs)) return true;
  }
  const bool ownStartWhole = tree.startBlockRead != 0;
  if (!tree.startChunks.empty() && !startChunksWithin(tree, other) &&
      (ownStartWhole || !other.startBlockRead || other.startChunks.empty())) {
    return true;
  }
  // A whole tree that orders its nodes otherwise knows that order.
  if (tree.damage.empty() && tree.orderListRead && !orderListIsPlain(tree) && !sameOrder(tree, other)) return true;
  return false;
}
