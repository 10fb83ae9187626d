#pragma once
// Builds a new map tree from the map files present while keeping what the old
// tree still holds. Pure: a record and the map numbers in, a record out.
//
// - Every map node whose map file exists keeps its name, parent and all its
//   chunks; the root (node 0) is kept as it is.
// - A node whose map file is gone is dropped; its children move up to its
//   parent. An area (kind 2) is kept only while the node it lies on is kept:
//   moved to another map its rectangle would mean another place.
// - Of several nodes with one number the first is kept.
// - A parent that no node is, or parents that loop, put the node under the root.
// - A map file with no node gets the plain regeneration's node (MapNNNN and its
//   default chunks) under the root; without an old root, the plain
//   regeneration's root with the project title is made first.
// - Only the parent chunk (2) and the depth chunk (3) of a node are ever
//   rewritten, and only when they no longer fit; every other chunk stays raw.
// - Nodes keep the old file's order, added maps follow by number; the order
//   list is rebuilt depth first, children in the old list's order (nodes it
//   missed after them, added maps last by number).
// - The selected node is kept if it survives, else the root; the start block
//   is kept when it was read whole, else left empty.
// So a healthy tree whose map files are all there comes out byte for byte the same.

#include <cstdint>
#include <string>
#include <vector>

#include "core/map_id_list.h"
#include "core/map_tree_record.h"

struct TreeRescue {
  TreeRecord tree;                    // the new map tree
  std::vector<std::int32_t> kept;     // old nodes kept, in file order
  std::vector<std::int32_t> moved;    // kept nodes given another parent
  std::vector<std::int32_t> dropped;  // old nodes dropped, in file order
  std::vector<std::int32_t> added;    // maps added, by number
  std::uint8_t rootMade = 0;          // 1 when the root was made from the title
  std::uint8_t startKept = 0;         // 1 when the old start block was carried over
};

// Whether the rescue must make a root, for which it needs the project title.
bool rescueNeedsTitle(const TreeRecord& old);

// mapNumbers: the map numbers that the folder's map files give, in any order.
TreeRescue rescueMapTree(const TreeRecord& old, const MapIdList& mapNumbers,
                         const std::string& title);
