#pragma once
// What a map tree file knows beyond what the plain regeneration writes. The
// plain run's tree holds only the title, the map numbers and fixed defaults,
// all of which the next plain run writes again; a file that holds no more
// (an empty file, one that is no map tree, a plain tree, or a damaged tree
// whose readable nodes are all plain) knows nothing worth a backup slot.
// Pure: a record in, a verdict out.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/tree/map_tree_record.h"

enum TreeKnowledge : std::uint8_t {
  TREE_KNOWS_NOTHING,  // a rescue of it keeps nothing the plain run does not write
  TREE_KNOWS_MORE,     // names, a hierarchy, settings, areas, a start position...
};

// One file's node of a number: the first node that parsed whole, else what
// damage left of one.
struct NodeCandidate {
  const TreeNode* node = nullptr;
  bool cut = false;
  // Damage touched it, or it breaks a rule of the tree: it lies in a damaged
  // stretch, was cut, holds one chunk id twice, has a name with a control
  // byte, a number another node has too, a parent that is no node (in a file read
  // without damage) or a depth
  // its parent's disagrees with; or a node repeating a number follows it (the
  // bytes between were damaged, its end perhaps among them). Such a node never
  // beats one that keeps every rule (rankOf).
  bool touched = false;
};

using NodeCandidates = std::unordered_map<std::uint32_t, NodeCandidate>;

// Every number's candidate in `record`.
NodeCandidates nodeCandidates(const TreeRecord& record);

// `number`'s candidate; one without a node when there is none.
NodeCandidate candidateOf(const NodeCandidates& candidates, std::uint32_t number);

// 3: untouched by damage and holding more than the plain run writes; 2:
// touched or cut by damage and holding more; 1: the plain run's node; 0: none.
int rankOf(const NodeCandidate& candidate);

// Whether every chunk of `node` stands in `other` with the same id and value.
bool nodeChunksWithin(const TreeNode& node, const TreeNode& other);

// Damage met in or after the order list: the trailer read may hold wrong values.
bool trailerDamaged(const TreeRecord& record);

// What the file `bytes`, read into `record` (by readMapTree), knows.
TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record);

// Whether `tree` knows something that `other` does not: for some number a
// node (or what damage left of one) holding more than the plain run writes,
// which `other` holds no sound node of and no node with all of its chunks; a
// start block whose chunks `other` lacks; or, for a whole tree, another order.
// A damaged or cut copy of `other`, or a tree that knows nothing, knows
// nothing beyond it.
bool treeKnowsBeyond(const TreeRecord& tree, const TreeRecord& other);
