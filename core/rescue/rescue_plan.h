#pragma once
// The plan of a rescue, built once from its result: for every node of the
// tree written (and every node left out) where it comes from and what happens
// to it, where the start block comes from, and the counts, computed here once
// so that every sentence's counts add up to the tree's maps; and, as every
// run's plan, what it writes (TreeWrite: the bytes, or nothing to write and
// why, and what becomes the backup), which the rescue's planner
// (core/writing/project_rescue.h) decides. The check, the dry run, the
// rescue, the JSON, the drop window and the tree drawing only render it.
// Pure: records in, a plan out.
//
// Nodes are in the order a game maker sees them in the editor's panel: depth
// first from the root, children in the order list's order (those it misses
// after them, in file order); nodes that no parent leads to from the root
// follow at the top level. A node left out stands under the parent it had,
// when that parent is in the new tree, else at the top level after the rest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/project_code_page.h"
#include "core/rescue/map_tree_rescue.h"
#include "core/rescue/rescue_choice.h"
#include "core/tree/map_tree_record.h"
#include "core/writing/tree_write.h"

// What a rescue does with one node.
enum NodeFate : std::uint8_t {
  FATE_NONE,         // the tree as it is: nothing happens to it
  FATE_KEPT,         // kept as the tree read holds it
  FATE_SALVAGED,     // damage cut its node; its map file brings it back with its name
  FATE_FROM_BACKUP,  // taken from the backup (RPG_RT.lmt.bak)
  FATE_FROM_COPY,    // taken from a copy the user kept (takenFrom)
  FATE_ADDED,        // a map file without a node: added with the plain run's name, MapNNNN
  FATE_NEW_ROOT,     // no root could be read: one is made with the project's title
  FATE_DROPPED,      // left out (droppedReason says why)
};

// Which file a node, or the start block, comes from.
enum NodeSource : std::uint8_t {
  SOURCE_TREE_FILE,  // the file rescued from: RPG_RT.lmt, or the copy named with --rescue-from
  SOURCE_BACKUP,     // RPG_RT.lmt.bak
  SOURCE_COPY,       // a copy the user kept (takenFrom names it)
  SOURCE_MAP_FILES,  // made from the folder's map files (and the project's title)
  SOURCE_NONE,       // nowhere: the tree has no start block
};

// Why a node is left out.
enum DropReason : std::uint8_t {
  DROP_NONE,
  DROP_MAP_FILE_GONE,   // its map file is gone
  DROP_NUMBER_IN_TREE,  // another node of the tree has its number
  DROP_AREA_MAP_GONE,   // an area whose map is gone
};

struct TreeLine {
  std::uint32_t number = 0;
  std::string name;             // as the tree holds it
  std::uint32_t depth = 0;      // 0 for the root, 1 for a node under it...
  bool area = false;
  NodeFate fate = FATE_NONE;
  NodeSource source = SOURCE_TREE_FILE;
  std::string takenFrom;        // the copy it came from (SOURCE_COPY)
  DropReason dropReason = DROP_NONE;
  std::int32_t movedFrom = -1;  // the parent it had in the tree read, when the rescue gives it another
  std::string movedFromName;    // that parent's name; empty when it has none (or is the root)
  bool plainName = false;       // the name is the plain run's, MapNNNN
  bool nameCut = false;         // its name held a control byte (damage): the rescue keeps it up to that byte
};

// What the plan's nodes count. Of the maps in the tree, each is counted in
// exactly one of kept, fromBackup, fromCopies, salvaged and added, so those
// five add up to `maps`; areas are counted apart, and so are the nodes left out.
struct TreeCounts {
  std::size_t maps = 0;       // map nodes in the tree (the root, areas and nodes left out apart)
  std::size_t areas = 0;
  std::size_t nested = 0;     // maps and areas under another node than the root
  std::size_t named = 0;      // maps named otherwise than the plain run names them
  std::size_t changed = 0;    // nodes with a change
  std::size_t dropped = 0;
  std::size_t kept = 0;       // maps kept from the file rescued from
  std::size_t fromBackup = 0;   // maps taken from the backup
  std::size_t fromCopies = 0;   // maps taken from copies the user kept
  std::size_t salvaged = 0;     // maps whose node damage cut, brought back with their name
  std::size_t added = 0;        // maps added with the plain run's name
  // Of the nodes taken from the backup: maps named otherwise than the plain
  // run names them, maps and areas under another node than the root, areas.
  std::size_t namedFromBackup = 0;
  std::size_t nestedFromBackup = 0;
  std::size_t areasFromBackup = 0;
  std::size_t moved = 0;
};

struct RescuePlan : TreeWrite {
  std::vector<TreeLine> lines;                // the nodes, in the order shown
  std::int32_t startMap = NODE_FIELD_ABSENT;  // the map New Game starts on
  std::string startMapName;                   // its name in the tree; empty when no node has that number
  NodeSource startSource = SOURCE_TREE_FILE;  // where the start block comes from
  std::string startTakenFrom;                 // the copy it came from (SOURCE_COPY)
  TreeCounts counts;                          // of `lines`, once
  // The code page the names are shown in, decided once for the project
  // (core/project/project_code_page.h); the names stay the bytes read.
  ProjectCodePage codePage;
};

// Whether `name` is the plain run's name of map `number` (Map0007).
bool isPlainName(std::string_view name, std::uint32_t number);

// The tree as it is: every node once, nothing happening to it.
RescuePlan planOfTree(const TreeRecord& tree);

// Where the start block of a rescue comes from.
struct StartTaken {
  NodeSource source = SOURCE_TREE_FILE;
  std::string takenFrom;  // the copy (SOURCE_COPY)
};

// The tree a rescue writes, each node with its source and fate. `source`:
// the tree the rescue read (the merge's tree when it took nodes from the
// backup or copies), which is the tree written when the rescue kept it
// unchanged. `fromBackup`: the numbers of the nodes the merge took from the
// backup; `fromCopies`: what copies the user kept gave; `start`: where the
// start block read comes from.
RescuePlan planOfRescue(const TreeRecord& source, const TreeRescue& rescue,
                        const std::vector<std::uint32_t>& fromBackup,
                        const std::vector<TreeCopyTaken>& fromCopies = {}, const StartTaken& start = {});

// Where the start block comes from after a choice's merge.
StartTaken startTakenOf(const TreeMerge& merge, const std::vector<TreeCopyTaken>& fromCopies);

// Whether a node tells of a change (any fate but none and kept).
bool lineIsChanged(const TreeLine& line);
