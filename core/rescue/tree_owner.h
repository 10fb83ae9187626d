#pragma once
// Whose project a map tree is, by evidence, never by its root's name: makers
// rename their game (the title then differs from the root's name), and
// projects made from one template share a title.
//
// Against it being this project's:
// - a node both files hold whole, of the making of the project's own map tree
//   file or backup (more than a renamed plain node), with the same number but another
//   name or parent; where such nodes are not outnumbered two to one by nodes
//   that agree, the tree is another project's, whatever else says otherwise;
// - most of its map nodes without a map file here (in a folder that has map
//   files at all).
// For it:
// - nodes the project's own file holds whole agree with it, none against;
// - it is the tool's own kept copy ("RPG_RT (copia de seguridad anterior).lmt"),
//   or the backup beside a map tree file that is exactly the plain run's tree
//   for this folder (the tree that run replaced);
// - its map numbers are this folder's map files (most of them, at least one).
// Where nothing tells either way, a backup is this project's (the tool put it
// there) and any other copy is untold: nothing is taken from it, and the
// check names it for --rescue-from. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

// The name of the tree's root node (node 0); empty when it has none.
std::string rootNameOf(const TreeRecord& tree);

enum TreeOwnerEvidence : std::uint8_t {
  OWNER_UNTOLD,  // nothing tells whose it is
  OWNER_SAME,    // this project's
  OWNER_OTHER,   // another project's
};

// What the nodes say: `tree` against `ours`, the project's own files (its
// map tree file first, then its backup), each number weighed once, in the
// first that holds it whole. OWNER_OTHER on whole nodes that disagree (see the
// header), OWNER_SAME where at least one agrees and none disagrees.
TreeOwnerEvidence ownerByNodes(const TreeRecord& tree, const std::vector<const TreeRecord*>& ours);

// How the file came to be beside the project.
enum TreeKind : std::uint8_t {
  TREE_IS_BACKUP,     // RPG_RT.lmt.bak
  TREE_IS_KEPT_COPY,  // a copy the tool itself kept of an older backup
  TREE_IS_COPY,       // any other copy found near the project
};

// Whose tree `tree` is, from all the evidence (see the header): `current` is
// the project's map tree file; `backup`, when given, its backup, whose whole
// nodes are weighed after the map tree file's.
TreeOwnerEvidence treeOwnerOf(const TreeRecord& tree, const TreeRecord& current, const MapIdList& mapIds,
                              TreeKind kind, const TreeRecord* backup = nullptr);

// Whether `current` is exactly the plain run's tree for this folder: what a
// backup beside it holds is what that run replaced.
bool treeIsPlainRunFor(const TreeRecord& current, const MapIdList& mapIds);
