#pragma once
// What a map tree file knows beyond what the plain regeneration writes. The
// plain run's tree holds only the title, the map numbers and fixed defaults,
// all of which the next plain run writes again; a file that holds no more
// (an empty file, one that is no map tree, a plain tree, or a damaged tree
// whose readable nodes are all plain) knows nothing worth a backup slot.
// Pure: a record in, a verdict out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/tree/map_tree_record.h"

enum TreeKnowledge : std::uint8_t {
  TREE_KNOWS_NOTHING,  // a rescue of it keeps nothing the plain run does not write
  TREE_KNOWS_MORE,     // names, a hierarchy, settings, areas, a start position...
};

// How much a file's node of a number is worth, decided once when the node
// is weighed (nodeCandidates) and carried with it: a higher rank always wins.
enum class NodeRank : std::uint8_t {
  absent,   // the file holds no node of the number
  plain,    // the plain run's node: the next plain run writes it again
  damaged,  // holds more than the plain run's, but damage touched or cut it, or it breaks a rule of the tree
  sound,    // holds more than the plain run's and keeps every rule of the tree
};

// One file's node of a number: the first node that parsed whole, else what
// damage left of one, with its rank and the evidence for it.
struct NodeCandidate {
  const TreeNode* node = nullptr;
  NodeRank rank = NodeRank::absent;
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

// Which node wins, the one rule every file weighed against another follows
// (the merge of the map tree file with its backup and with copies, what the
// backup supplies, what a tree still lacks):
//
// 1. A node ranks (NodeRank) sound when it keeps every rule of the tree
//    (untouched by damage; no parent that does not exist, number twice, chunk
//    twice, depth that disagrees or name with a control byte) and holds more
//    than the plain run writes; damaged when it holds more but breaks a rule
//    or damage touched or cut it; plain for the plain run's node; absent for
//    none. A higher rank always wins: a node that breaks a rule never beats
//    one that keeps them all.
// 2. Between two damaged ones, the one keeping more of what a sound node
//    holds (worthOf: name, parent, chunks that fit their layout) wins.
// 3. Between two sound ones, the other file's wins only when it holds all that
//    the first holds and more (an end byte read early drops chunks).
// 4. Otherwise the first file's node (the current map tree file's) wins.
inline NodeRank rankOf(const NodeCandidate& candidate) { return candidate.rank; }

// How much of what a sound node holds a damaged one keeps (rule 2).
std::size_t worthOf(const TreeNode& node);

// Whether `other`'s node beats `first`'s by the rule above.
bool candidateBeats(const NodeCandidate& other, const NodeCandidate& first);

// Whether `other`'s node ranks above `first`'s and holds more than the plain
// run writes: what a file surely gives that another lacks (rule 1 alone).
bool candidateRanksAbove(const NodeCandidate& other, const NodeCandidate& first);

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
