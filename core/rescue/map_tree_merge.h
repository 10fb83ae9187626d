#pragma once
// Puts together what the map tree file and its backup still know, for a
// rescue that reads both: after a plain run the backup may be the only file
// that holds the names, the hierarchy and the start position, and beside a
// damaged map tree file an intact backup holds what the damage took. Pure: two
// records in, one record out, to be rescued like any other.
//
// - The merged record starts as the map tree file's reading (its cut nodes,
//   chunk faults and counts come along) and takes from the backup only what
//   it supplies.
// - For each number the node that wins by the one rule of map_tree_knowledge.h
//   (candidateBeats) is taken, whichever file holds it.
// - The order list, the selected node and the start block: one read whole
//   beats a partial one, and one holding more than the plain run writes (its
//   order list 0 to 4, the root selected, no start position) beats one that
//   does not, the map tree file's first; two partial start blocks are joined
//   chunk by chunk. With nodes from the backup and only the plain run's order
//   list, the merged tree has none, for the rescue to make.
// - When the winners are the backup's whole, sound tree, the merged record is
//   that tree, so it is written back byte for byte.

#include <cstdint>
#include <vector>

#include "core/tree/map_tree_record.h"

struct TreeMerge {
  TreeRecord tree;
  std::int32_t nodesFromCurrent = 0;
  std::int32_t nodesFromBackup = 0;
  std::vector<std::uint32_t> fromBackup;  // numbers of the nodes (or cut nodes) taken from the backup
  // Of the nodes taken from the backup: maps named otherwise than the plain
  // run names them, nodes under another node than the root, areas.
  std::int32_t namedFromBackup = 0;
  std::int32_t parentedFromBackup = 0;
  std::int32_t areasFromBackup = 0;
  bool orderFromBackup = false;
  bool selectedFromBackup = false;
  bool startFromBackup = false;
  bool startPlacesParty = false;  // the start block taken from the backup places the party
  bool wholeBackup = false;       // the merged tree is the backup's sound tree, whole
};

// Whether the merge took anything from the backup.
bool mergeTookFromBackup(const TreeMerge& merge);

TreeMerge mergeWithBackup(const TreeRecord& current, const TreeRecord& backup);

// What a copy the user kept gives a tree (`current`: the map tree file's,
// perhaps merged already), by the same rule as the backup's.
struct CopyMerge {
  TreeRecord tree;
  std::vector<std::uint32_t> fromCopy;  // numbers of the nodes (or cut nodes) taken from the copy
  bool order = false;                   // its order list was taken
  bool selected = false;                // its selected node was taken
  bool start = false;                   // its start block was taken
};
CopyMerge mergeWithCopy(const TreeRecord& current, const TreeRecord& copy);
