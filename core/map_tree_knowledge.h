#pragma once
// What a map tree file knows beyond what the plain regeneration writes. The
// plain run's tree holds only the title, the map numbers and fixed defaults,
// all of which the next plain run writes again; a file that holds no more
// (an empty file, one that is no map tree, a plain tree, or a damaged tree
// whose readable nodes are all plain) knows nothing worth a backup slot.
// Pure: a record in, a verdict out.

#include <cstdint>
#include <string>

#include "core/map_tree_record.h"

enum TreeKnowledge : std::uint8_t {
  TREE_KNOWS_NOTHING,  // a rescue of it keeps nothing the plain run does not write
  TREE_KNOWS_MORE,     // names, a hierarchy, settings, areas, a start position...
};

// What the file `bytes`, read into `record` (by readMapTree), knows.
TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record);

// Whether `tree` knows something that `other` does not: for some number a
// node (or what damage left of one) holding more than the plain run writes,
// which `other` holds no sound node of and no node with all of its chunks; a
// start block whose chunks `other` lacks; or, for a whole tree, another order.
// A damaged or cut copy of `other`, or a tree that knows nothing, knows
// nothing beyond it.
bool treeKnowsBeyond(const TreeRecord& tree, const TreeRecord& other);
