#pragma once
// Whose project a map tree seems to be, told from its root's name and from
// how many of its map nodes have a map file in the folder. The backup gets
// the benefit of the doubt (it is the project's unless it clearly is not); a
// copy found lying near the project must show that it is this project's. Pure.

#include <string>

#include "core/map_id_list.h"
#include "core/map_tree_record.h"

// The name of the tree's root node (node 0); empty when it has none.
std::string rootNameOf(const TreeRecord& tree);

// Whether `tree` seems to be another project's map tree: its root is named
// neither `title` nor `otherRootName` (either may be empty: unknown), and most
// of its map nodes have no map file among `mapIds`.
bool treeSeemsForeign(const TreeRecord& tree, const std::string& title, const std::string& otherRootName,
                      const MapIdList& mapIds);

// Whether a copy belongs to this project: its root's name is the title, and
// most of its map nodes (more than half, at least one) have a map file here.
// Without a title nothing tells that a copy is this project's.
bool treeCopyBelongs(const TreeRecord& tree, const std::string& title, const MapIdList& mapIds);
