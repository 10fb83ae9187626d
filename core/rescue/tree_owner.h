#pragma once
// Whose project a map tree seems to be. The first evidence is the nodes the
// project's own map tree file still holds whole: where most of those the
// other tree also holds (beyond the plain run's) carry the same name, it is
// this project's tree (twice as many agree as not); where most carry
// another, another project's, whatever its root is named (projects made from
// one template share a title). Only where those nodes cannot tell (fewer than
// two to compare, no clear majority, or a file mostly of plain nodes: a plain
// run's tree edited since, whose few names are what changed)
// do the root's name and how many of its map nodes have a map file in the
// folder decide: the backup gets the benefit of the doubt (it is the
// project's unless it clearly is not); a copy found lying near the project
// must show that it is this project's. Pure.

#include <cstdint>
#include <string>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

// The name of the tree's root node (node 0); empty when it has none.
std::string rootNameOf(const TreeRecord& tree);

// Whether `tree` seems to be another project's map tree: its root is named
// neither `title` nor `otherRootName` (either may be empty: unknown), and most
// of its map nodes have no map file among `mapIds`.
bool treeSeemsForeign(const TreeRecord& tree, const std::string& title, const std::string& otherRootName,
                      const MapIdList& mapIds);

// What the nodes say: `tree` against `current`, the project's own map tree file.
enum TreeOwnerEvidence : std::uint8_t {
  OWNER_UNTOLD,   // too few nodes of `current` held whole to compare, or no clear majority
  OWNER_SAME,     // at least twice as many nodes both hold carry the same name as not
  OWNER_OTHER,    // at least twice as many carry another name
};
TreeOwnerEvidence ownerByNodes(const TreeRecord& tree, const TreeRecord& current);

// Whose tree `tree` is, from all the evidence: the nodes of `current` it
// still holds whole first; where they cannot tell, the root's name (the title,
// or `current`'s root's) and the map numbers with a file here together, never
// the name alone. Where those disagree it is OWNER_UNTOLD: nothing is taken
// from the file, and the check names it for --rescue-from. A backup is this
// project's unless something says otherwise (most of its maps without a file
// here, its root named otherwise); a copy found lying near the project must
// show that it is (its root named with the title and most of its maps with a
// file here), and one that shows neither is untold.
enum TreeKind : std::uint8_t { TREE_IS_BACKUP, TREE_IS_COPY };
TreeOwnerEvidence treeOwnerOf(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                              const MapIdList& mapIds, TreeKind kind);

// treeSeemsForeign and treeCopyBelongs, with the nodes of `current` weighed first.
bool treeSeemsForeignTo(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                        const MapIdList& mapIds);

// Whether a copy belongs to this project: its root's name is the title, and
// most of its map nodes (more than half, at least one) have a map file here.
// Without a title nothing tells that a copy is this project's.
bool treeCopyBelongs(const TreeRecord& tree, const std::string& title, const MapIdList& mapIds);
bool treeCopyBelongsTo(const TreeRecord& tree, const TreeRecord& current, const std::string& title,
                       const MapIdList& mapIds);
