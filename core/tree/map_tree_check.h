#pragma once
// What is wrong with a map tree, found from its record and the map numbers
// that the project folder's map files give. Pure: no I/O.
//
// Serious findings stop the project from opening or playing as before; the
// rest are warnings, or remarks about what the plain regeneration writes by
// design (its fixed five-entry order list, its empty start block), which are
// never called damage.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

enum TreeFindingKind : std::uint8_t {
  // Serious.
  FINDING_NO_FILE,            // there is no map tree file to read
  FINDING_DAMAGE,             // offset, expectation, resumedAt
  FINDING_NODES_LOST,         // count: nodes the count announced that were not read
  FINDING_NO_ROOT,            // node 0 is not there
  FINDING_MAP_WITHOUT_NODE,   // node: a map file's number that no node has (a warning: see findingLevel)
  FINDING_NODE_WITHOUT_MAP,   // node: a map node whose map file is not in the folder
  FINDING_REPEATED_NUMBER,    // node: a number that more than one node has
  FINDING_MISSING_PARENT,     // node, parent: which no node is
  FINDING_PARENT_LOOP,        // node: its parents lead back to it, never to the root
  FINDING_BROKEN_CHUNK,       // node (none: the start block), chunkId, offset: where the chunk begins
  FINDING_REPEATED_CHUNK,     // node, chunkId, firstOffset and laterOffset: where its two copies begin
  FINDING_KIND_MISFIT,        // node, nodeKind: the root's kind other than 0, or 0 on another node
  FINDING_AREA_PARENT,        // node: an area, parent: which is no map
  FINDING_AREA_WITH_MAP_FILE, // node: an area, whose number a map file has too
  FINDING_NAME_DAMAGED,       // node, nameDamageAt: where in its name the text stops
  // Warnings.
  FINDING_DEPTH_MISFIT,       // node, depth (absent: none), expectedDepth: the depth its parent gives
  FINDING_ORDER_MISSING,      // node: one that the order list does not show
  FINDING_ORDER_REPEATED,     // node: one that the order list shows more than once
  FINDING_ORDER_UNKNOWN,      // node: an order list entry that is no node (serious: see findingLevel)
  FINDING_ORDER_CHILD_FIRST,  // node, parent: shown after it
  FINDING_SELECTED_MISSING,   // node: the selected node, which is no node
  FINDING_START_MAP_MISSING,  // node: the party's start map, which has no map file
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

// What a finding has not: no node, no offset.
constexpr std::int64_t FINDING_NONE = -1;

// One finding: its kind and the facts it is about, each in a field of its
// own; the list of kinds above says which fields each kind fills, and the
// rest keep their defaults.
struct TreeFinding {
  TreeFindingKind kind = FINDING_DAMAGE;
  // The node the finding is about, by number: for the kinds about a number
  // that no node has (a map file without a node, a start map, an order list
  // entry, the selected node), that number. None for the kinds about the
  // whole file and for a chunk of the start block.
  std::int64_t node = FINDING_NONE;
  std::int64_t offset = FINDING_NONE;      // where in the file: the damage, the broken chunk
  TreeExpectation expectation = TREE_EXPECTED_NODE;  // what the reader expected at the damage
  std::int64_t resumedAt = FINDING_NONE;   // where reading went on after the damage (none: nowhere)
  std::int64_t count = 0;                  // nodes lost
  std::int64_t parent = FINDING_NONE;      // the node's parent: missing, no map, or shown after it
  std::uint32_t chunkId = 0;               // the broken or repeated chunk's id
  std::int64_t firstOffset = FINDING_NONE; // where a repeated chunk's first copy begins
  std::int64_t laterOffset = FINDING_NONE; // where its later copy begins
  std::int32_t nodeKind = NODE_FIELD_ABSENT;       // a kind that does not fit the node
  std::int32_t depth = NODE_FIELD_ABSENT;          // the node's depth (absent: it has none)
  std::int64_t expectedDepth = 0;                  // the depth its parent gives
  std::size_t nameDamageAt = 0;            // the name's first byte that is no text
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
