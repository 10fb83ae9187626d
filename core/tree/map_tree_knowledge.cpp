#include "core/tree/map_tree_knowledge.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/plain_tree.h"

namespace {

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

// A sound node never holds one chunk id twice: where one does, damage has
// shifted its bytes (a length read short or long).
bool holdsAChunkIdTwice(const TreeNode& node) {
  std::vector<std::uint32_t> ids;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (std::find(ids.begin(), ids.end(), chunk.id.value) != ids.end()) return true;
    ids.push_back(chunk.id.value);
  }
  return false;
}

// The rank of a candidate whose node, cut and touched are known.
NodeRank rankNode(const TreeNode* node, bool cut, bool touched) {
  if (node == nullptr) return NodeRank::absent;
  if (!cut && nodeIsPlain(*node)) return NodeRank::plain;
  return touched ? NodeRank::damaged : NodeRank::sound;
}

}  // namespace

NodeCandidates nodeCandidates(const TreeRecord& record) {
  NodeCandidates byNumber;
  byNumber.reserve(record.nodes.size() + record.cutNodes.size());
  const std::size_t count = record.nodes.size();
  // How many nodes hold each number: a number held twice is damage to each.
  std::unordered_map<std::uint32_t, std::uint32_t> held;
  std::unordered_map<std::uint32_t, const TreeNode*> firstOf;
  held.reserve(count);
  firstOf.reserve(count);
  for (const TreeNode& node : record.nodes) {
    ++held[node.number.value];
    firstOf.emplace(node.number.value, &node);
  }
  const bool wholeFile = record.damage.empty() && record.cutNodes.empty();
  for (std::size_t i = 0; i < count; ++i) {
    const TreeNode& node = record.nodes[i];
    // A node that breaks a rule of the tree is damage too: a chunk id twice, a
    // name with a control byte, its number twice, a parent that is no node, a
    // depth its parent's disagrees with.
    bool touched = node.suspect || holdsAChunkIdTwice(node) || nameDamageAt(node.name()) < node.name().size() ||
                   held[node.number.value] > 1;
    if (node.number.value != 0 && !touched) {
      const std::uint32_t parent = node.parent > 0 ? static_cast<std::uint32_t>(node.parent) : 0;
      const auto up = firstOf.find(parent);
      // A parent lost to damage in a damaged file says nothing against its child.
      touched = parent != 0 && up == firstOf.end() && wholeFile;
      if (!touched && node.depth != NODE_FIELD_ABSENT && (parent == 0 || up != firstOf.end())) {
        const std::int32_t parentDepth = parent == 0 ? 0 : up->second->depth;
        touched = parentDepth != NODE_FIELD_ABSENT && node.depth != parentDepth + 1;
      }
    }
    const bool first = byNumber.emplace(node.number.value, NodeCandidate{&node, {}, false, touched}).second;
    if (!first && i > 0) {
      const auto before = byNumber.find(record.nodes[i - 1].number.value);
      if (before != byNumber.end() && before->second.node == &record.nodes[i - 1]) before->second.touched = true;
    }
  }
  for (const TreeNode& node : record.cutNodes) byNumber.emplace(node.number.value, NodeCandidate{&node, {}, true, true});
  for (auto& entry : byNumber) {
    NodeCandidate& candidate = entry.second;
    candidate.rank = rankNode(candidate.node, candidate.cut, candidate.touched);
  }
  return byNumber;
}

NodeCandidate candidateOf(const NodeCandidates& candidates, std::uint32_t number) {
  const auto found = candidates.find(number);
  return found == candidates.end() ? NodeCandidate() : found->second;
}


// Damage most often ends a node early or shortens what it hits: what fits
// its layout counts by the bytes it holds.
std::size_t worthOf(const TreeNode& node) {
  std::size_t worth = node.name().empty() ? 0 : 1;
  if (node.parent != NODE_FIELD_ABSENT) ++worth;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (nodeChunkFits(chunk.id.value, chunk.bytes)) worth += 1 + chunk.bytes.size();
  }
  return worth;
}

bool candidateBeats(const NodeCandidate& other, const NodeCandidate& first) {
  const NodeRank firstRank = rankOf(first);
  const NodeRank otherRank = rankOf(other);
  if (otherRank != firstRank) return otherRank > firstRank;
  if (otherRank == NodeRank::damaged) return worthOf(*other.node) > worthOf(*first.node);
  return otherRank == NodeRank::sound && other.node->chunkBytes.size() > first.node->chunkBytes.size() &&
         nodeChunksWithin(*first.node, *other.node);
}

bool candidateRanksAbove(const NodeCandidate& other, const NodeCandidate& first) {
  return rankOf(other) >= NodeRank::damaged && rankOf(other) > rankOf(first);
}

bool nodeChunksWithin(const TreeNode& node, const TreeNode& other) {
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

bool trailerDamaged(const TreeRecord& record) {
  return std::any_of(record.damage.begin(), record.damage.end(),
                     [](const TreeDamage& damage) { return damage.expected >= TREE_EXPECTED_ORDER_LIST; });
}

TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record) {
  // The reader has told whether the bytes are the plain run's file.
  if (bytes.empty() || record.plainFileRead) return TREE_KNOWS_NOTHING;
  // A whole tree that is not the plain run's holds something of its own: a
  // name, a setting, an order, a start position.
  if (record.damage.empty()) return TREE_KNOWS_MORE;
  // The plain run's map nodes differ only in their number and their name
  // ("Map" and four digits, after the name chunk's id and length): a node that
  // holds the last plain map node's chunks but for the name is plain when the
  // name is its number's, and is told so without composing the plain bytes.
  const TreeNode* plainMap = nullptr;
  for (const TreeNode& node : record.nodes) {
    const char* bytes = node.chunkBytes.data();
    const std::size_t size = node.chunkBytes.size();
    if (plainMap != nullptr && node.number.padding == 0 && node.endPadding == 0 &&
        node.number.value - 1 < TREE_NODE_NUMBER_LIMIT && size == plainMap->chunkBytes.size()) {
      const char* plain = plainMap->chunkBytes.data();
      const std::string name = mapName(node.number.value);
      const bool same = std::memcmp(bytes, plain, 2) == 0 && std::memcmp(bytes + 2, name.data(), 7) == 0 &&
                        std::memcmp(bytes + 9, plain + 9, size - 9) == 0;
      if (same) continue;
    }
    if (!nodeIsPlain(node)) return TREE_KNOWS_MORE;
    if (node.number.value != 0) plainMap = &node;
  }
  // What damage left of a node is known when it is more than a piece of the plain node.
  for (const TreeNode& node : record.cutNodes) {
    if (node.number.value > TREE_NODE_NUMBER_LIMIT || !nodeChunksWithin(node, plainNode(node.number.value, node.name()))) {
      return TREE_KNOWS_MORE;
    }
  }
  return record.startChunks.empty() ? TREE_KNOWS_NOTHING : TREE_KNOWS_MORE;
}

bool treeKnowsBeyond(const TreeRecord& tree, const TreeRecord& other) {
  if (tree.plainFileRead) return false;
  const NodeCandidates theirs = nodeCandidates(other);
  for (const auto& [number, ours] : nodeCandidates(tree)) {
    if (rankOf(ours) <= NodeRank::plain) continue;  // the plain run writes it again
    const NodeCandidate found = candidateOf(theirs, number);
    if (found.node == nullptr) return true;
    // What damage touched adds nothing to a sound node of its number.
    if (ours.touched && !found.touched) continue;
    if (!nodeChunksWithin(*ours.node, *found.node)) return true;
  }
  // A start block read beside damage adds nothing to one the other read without any.
  const bool oursSound = tree.startBlockRead && (tree.damage.empty() || !other.damage.empty()) && !trailerDamaged(tree);
  if (!tree.startChunks.empty() && !startChunksWithin(tree, other) && (oursSound || other.startChunks.empty())) {
    return true;
  }
  // A whole tree that orders its nodes otherwise knows that order.
  if (tree.damage.empty() && tree.orderListRead && !orderListIsPlain(tree) && !sameOrder(tree, other)) return true;
  return false;
}
