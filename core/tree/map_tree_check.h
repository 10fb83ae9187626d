#pragma once
// What is wrong with a map tree, found from its record and the map numbers
// that the project folder's map files give. Pure: no I/O.
//
// Serious findings stop the project from opening or playing as before; the
// rest are warnings, or remarks about what the plain regeneration writes by
// design (its fixed five-entry order list, its empty start block), which are
// never called damage.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

enum TreeFindingKind : std::uint8_t {
  // Serious.
  FINDING_NO_FILE,            // there is no map tree file to read
  FINDING_DAMAGE,             // subject: offset, detail: TreeExpectation, extra: where reading went on (-1: nowhere)
  FINDING_NODES_LOST,         // subject: how many nodes the count announced that were not read
  FINDING_NO_ROOT,            // no node 0
  FINDING_MAP_WITHOUT_NODE,   // subject: the number of a map file that no node stands for (a warning: see findingLevel)
  FINDING_NODE_WITHOUT_MAP,   // subject: a map node whose map file is not in the folder
  FINDING_REPEATED_NUMBER,    // subject: a number that more than one node has
  FINDING_MISSING_PARENT,     // subject: node, detail: its parent, which no node is
  FINDING_PARENT_LOOP,        // subject: a node whose parents lead back to it, never to the root
  FINDING_BROKEN_CHUNK,       // subject: node (-1: the start block), detail: chunk id, extra: offset of the chunk
  FINDING_REPEATED_CHUNK,     // subject: node, detail: chunk id, extra: offset of its first copy, later: of this one
  FINDING_KIND_MISFIT,        // subject: node, detail: its kind (the root's kind other than 0, or 0 on another node)
  FINDING_AREA_PARENT,        // subject: an area, detail: its parent, which is no map
  FINDING_AREA_WITH_MAP_FILE, // subject: an area's number, which a map file has too
  FINDING_NAME_DAMAGED,       // subject: node, detail: where in its name the text stops (nameDamageAt)
  // Warnings.
  FINDING_DEPTH_MISFIT,       // subject: node, detail: its depth (-1: none), extra: the depth its parent gives
  FINDING_ORDER_MISSING,      // subject: a node that the order list does not show
  FINDING_ORDER_REPEATED,     // subject: a node that the order list shows more than once
  FINDING_ORDER_UNKNOWN,      // subject: an order list entry that is no node (serious: see findingLevel)
  FINDING_ORDER_CHILD_FIRST,  // subject: node, detail: its parent, shown after it
  FINDING_SELECTED_MISSING,   // subject: the selected node, which is no node
  FINDING_START_MAP_MISSING,  // subject: the party's start map, which has no map file
  FINDING_ROOT_NAME_DIFFERS,  // the root's name is not the project's title: perhaps another project's tree
  // Remarks.
  FINDING_PLAIN_ORDER_LIST,   // the five-entry order list 0 to 4 of the plain regeneration
  FINDING_NO_START_POSITION,  // the start block places no party
};

enum TreeFindingLevel : std::uint8_t {
  FINDING_REMARK,
  FINDING_WARNING,
  FINDING_SERIOUS,
};

// What each field holds is told for each kind above.
struct TreeFinding {
  TreeFindingKind kind = FINDING_DAMAGE;
  std::int64_t subject = 0;  // the node, map number, count or offset the finding is about
  std::int64_t detail = 0;   // a second number: a parent, kind, depth, expectation or chunk id
  std::int64_t extra = 0;    // a third: where reading went on, a chunk's offset, the depth called for
  std::int64_t later = 0;    // a fourth: where a repeated chunk's later copy begins
};

// The kinds before FINDING_DEPTH_MISFIT are serious but a map file without a
// node (the editor does not show it, the project still opens and plays), and
// so is an order list entry that is no node; the plain regeneration's own list and a start block
// that places no party are remarks; the rest are warnings.
TreeFindingLevel findingLevel(TreeFindingKind kind);

// The findings in the order of the list above, each kind by rising number.
// title: the project's title, for FINDING_ROOT_NAME_DIFFERS; empty when unknown.
std::vector<TreeFinding> checkMapTree(const TreeRecord& record, const MapIdList& mapIds,
                                      const std::string& title = std::string());

// Whether any finding is serious.
bool hasSeriousFinding(const std::vector<TreeFinding>& findings);

// Whether a rescue mends a finding of the kind that is no more than a
// warning: a map file without a node (it adds one), an order list that misses
// or repeats a node or shows a child before its parent, a depth that
// disagrees with the parents, a selected node that is no node. The others (a
// start map without its file, a root named otherwise than the title) it
// cannot mend, and a check never promises it.
bool rescueMends(TreeFindingKind kind);

// Whether the rescue rebuilds the tree: a finding is serious, or one the rescue mends.
bool rescueRebuilds(const std::vector<TreeFinding>& findings);
