#pragma once
// Builds a new map tree from the map files present while keeping what the source
// tree still holds. Pure: a record and the map numbers in, a record out.
//
// - A tree the check finds nothing serious in, and no fault the rescue mends
//   (rescueRebuilds), is kept as it is, so it is written back byte for byte
//   the same.
// - Every node whose map file exists is kept as a map with its name, parent
//   and chunks (a map node whose kind says root or area gets kind 1); the root
//   (node 0) is kept (with kind 0).
// - A node whose map file is gone is dropped; its children move up to its
//   parent. A node whose parent's map file exists keeps that parent, even when
//   the parent's own node was lost: the parent is added back.
// - An area (kind 2) is kept only while it lies on a map whose file exists:
//   moved to another map its rectangle would mean another place.
// - Of several nodes with one number the first is kept, unless its kind does
//   not fit the number or its number is out of step with its neighbours' in
//   the file (nodes are written by rising number) while another's fits.
// - Without a node 0, the first node whose kind says root is the root.
// - A parent that no node is, or parents that loop, put the node under the root.
// - A map file with no node gets the plain regeneration's node (MapNNNN and its
//   default chunks) under the root; when damage cut its source node, the node keeps
//   its name and parent. Without a source root, the plain regeneration's root
//   with the project title is made first.
// - A node that holds a chunk id more than once keeps one copy of each: the
//   last that fits the chunk's layout and the node's neighbours (a name
//   without control bytes, a parent that is another node or a map, a kind
//   that fits its number, an area only on a node other than the root), else
//   the last, as readers take it.
// - A chunk that breaks its layout is never copied: it is dropped, and where
//   the plain regeneration writes a chunk of that id its value is taken. A
//   name that holds a control byte (damage) keeps its text up to that byte;
//   with none before it, the plain run's name (the title for the root). A
//   node in a damaged stretch keeps only the chunks whose meaning is known.
// - Besides those, only the parent (2), depth (3) and kind (4) chunks of a
//   node are ever rewritten, and only when they no longer fit; every other
//   chunk stays raw.
// - Nodes keep the source file's order, added maps follow by number; the order
//   list is rebuilt depth first, children in the source list's order (nodes it
//   missed after them, added maps last by number); its entries that named no
//   node, or a node again, are dropped.
// - The selected node is kept if it survives, else the root; the start block
//   is kept when it was read whole (from the end of the file after damage),
//   less any chunk that breaks its layout, else left empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_record.h"

// A node as the tree rescued from held it, so that what the rescue did can
// be told once that tree is gone. Its name is in the rescue's namesAsRead
// (nameAsRead): a tree of many dropped nodes keeps one string, not one each.
struct NodeAsRead {
  std::int32_t number = 0;
  std::int32_t parent = 0;  // 0: under the root, or no parent read
  std::uint32_t nameAt = 0;
  std::uint32_t nameSize = 0;
  bool area = false;
};

struct TreeRescue {
  TreeRecord tree;                    // the new map tree
  std::vector<std::int32_t> kept;     // source nodes kept, in file order
  std::vector<std::int32_t> moved;    // kept nodes given another parent
  std::vector<std::int32_t> dropped;  // source nodes dropped, in file order
  std::vector<NodeAsRead> droppedAsRead;  // those nodes, in the same order
  // For each of `moved`, in its order: the parent it had (number 0: it stood
  // under the root), with the name of that parent's node in the source.
  std::vector<NodeAsRead> movedFrom;
  std::string namesAsRead;            // the names of droppedAsRead and movedFrom, one after another
  std::vector<std::int32_t> added;    // maps added, by number
  std::vector<std::int32_t> salvaged; // added maps that kept the name (and parent) of a node damage cut
  std::vector<std::int32_t> plainAdded;  // added maps that got the plain run's name (added but not salvaged)
  std::vector<std::int32_t> retyped;  // kept nodes given the kind their number calls for
  std::vector<std::int32_t> namesCut;   // nodes whose name held a control byte: kept up to it, by number
  std::vector<std::int32_t> oneCopyKept;  // source nodes that held a chunk id more than once: one copy kept, in file order
  std::uint32_t chunksDropped = 0;    // chunks not copied: broken, or unknown in a damaged stretch
  std::uint32_t orderEntriesDropped = 0;  // source order list entries naming no node, or one again
  bool rootMade = false;          // when the root was made from the title
  bool startKept = false;         // when the source start block was carried over whole, its party map present
  bool startPartial = false;      // when what was carried over of it is not whole or places no party
  std::int32_t startMapMissing = NODE_FIELD_ABSENT;  // the party's start map, when it has no map file
  bool rootNameDiffers = false;   // when the kept root's name is not the title (another project's tree?)
  std::string rootName;               // the kept root's name, when it is not the title
  bool unchanged = false;         // when the tree was healthy and is kept as it is
};

// The name of a node of droppedAsRead or movedFrom.
std::string_view nameAsRead(const TreeRescue& rescue, const NodeAsRead& node);

// Whether the rescue must make a root, for which it needs the project title.
bool rescueNeedsTitle(const TreeRecord& source);

// mapIds: the map numbers that the folder's map files give, in any order.
TreeRescue rescueMapTree(const TreeRecord& source, const MapIdList& mapIds,
                         const std::string& title);
// The same, taking the source tree over: a healthy one becomes the new tree
// without a copy.
TreeRescue rescueMapTree(TreeRecord&& source, const MapIdList& mapIds, const std::string& title);
// What the rescue of a tree already checked does: `findings` are
// checkMapTree's for `source` and `mapIds` (with any title), so the tree is
// not checked again. A healthy tree is not copied: the rescue says it is kept
// unchanged and leaves its `tree` empty (the new tree is `source`).
TreeRescue rescueCheckedMapTree(const TreeRecord& source, const MapIdList& mapIds, const std::string& title,
                                const std::vector<TreeFinding>& findings);
