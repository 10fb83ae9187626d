#pragma once
// Puts together what the map tree file and its backup still know, for a
// rescue that reads both: after a plain run the backup may be the only file
// that holds the names, the hierarchy and the start position. Pure: two
// records in, one record out, to be rescued like any other.
//
// - For each node number, the node that holds more than the plain run writes
//   for it wins, the current file's first; a node only the backup has is
//   taken when it holds more than that (a plain one adds nothing).
// - The order list, the selected node and the start block come from the
//   current file where they hold more than the plain run writes (its fixed
//   order list 0 to 4, the root selected, no start position), else from the
//   backup where it has them; with nodes from the backup and only the plain
//   run's order list, the merged tree has none, for the rescue to make.
// - The nodes go in the order of the current file, unless it holds nothing
//   of its own: then in the backup's order, the current file's others after.

#include <cstdint>
#include <vector>

#include "core/map_tree_record.h"

struct TreeMerge {
  TreeRecord tree;
  std::int32_t nodesFromCurrent = 0;
  std::int32_t nodesFromBackup = 0;
  std::vector<std::uint32_t> fromBackup;  // the numbers of the nodes taken from the backup, in the merged order
  // Of the nodes taken from the backup: maps named otherwise than the plain
  // run names them, nodes under another node than the root, areas.
  std::int32_t namedFromBackup = 0;
  std::int32_t parentedFromBackup = 0;
  std::int32_t areasFromBackup = 0;
  std::uint8_t orderFromBackup = 0;
  std::uint8_t selectedFromBackup = 0;
  std::uint8_t startFromBackup = 0;
  std::uint8_t startPlacesParty = 0;  // the start block taken from the backup places the party
};

// Whether the merge took anything from the backup.
bool mergeTookFromBackup(const TreeMerge& merge);

TreeMerge mergeWithBackup(const TreeRecord& current, const TreeRecord& backup);
