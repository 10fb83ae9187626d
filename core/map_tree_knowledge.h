#pragma once
// What a map tree file knows beyond what the plain regeneration writes. The
// plain run's tree holds only the title, the map numbers and fixed defaults,
// all of which the next plain run writes again; a file that holds no more
// (an empty file, one that is no map tree, a plain tree, or a damaged tree
// whose readable nodes are all plain) knows nothing worth a backup slot.
// Pure: bytes in, verdict out.

#include <cstdint>
#include <string>

#include "core/map_tree_record.h"

enum TreeKnowledge : std::uint8_t {
  TREE_KNOWS_NOTHING,  // a rescue of it keeps nothing the plain run does not write
  TREE_KNOWS_MORE,     // names, a hierarchy, settings, areas, a start position...
};

// Whether `bytes` are exactly the plain run's file for their own root name and
// map numbers.
bool isPlainTreeFile(const std::string& bytes);

// Whether a node is exactly what the plain run writes for its number (the root
// for its own name).
bool nodeIsPlain(const TreeNode& node);

// Whether the order list is the plain run's fixed one (0 to 4).
bool orderListIsPlain(const TreeRecord& record);

// What the file `bytes` (read whole) knows.
TreeKnowledge treeFileKnowledge(const std::string& bytes);
// The same for a file already read into `record` (by readMapTree from `bytes`).
TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record);
