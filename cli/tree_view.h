#pragma once
// The map tree as a game maker sees it in the editor's panel: map names
// indented under their parents in the tree's order, each with its number,
// areas marked as areas, and where a rescue is shown, what happens to each
// node. Pure: records in, lines out; drawn with spaces only, so every console
// shows it.
//
//   Demo
//     Pueblo (Map0001)
//       Casa (Map0002)  [taken from RPG_RT.lmt.bak]
//       Plaza (area 3)
//     Map0007  [añadido: Map0007.lmu no estaba en el árbol]
//     Map0008–Map0020: 13 mapas añadidos como MapNNNN
//   New Game starts on: Pueblo (map 1)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/rescue/map_tree_merge.h"
#include "core/tree/map_tree_record.h"
#include "core/rescue/map_tree_rescue.h"
#include "core/rescue/rescue_choice.h"

// What a rescue does with one node.
enum NodeFate : std::uint8_t {
  FATE_NONE,         // the tree as it is: nothing happens to it
  FATE_KEPT,         // kept as the tree read holds it
  FATE_SALVAGED,     // damage cut its node; its map file brings it back with its name
  FATE_FROM_BACKUP,  // taken from the backup (RPG_RT.lmt.bak)
  FATE_FROM_COPY,    // taken from a copy the user kept (takenFrom)
  FATE_ADDED,        // a map file without a node: added with the plain run's name, MapNNNN
  FATE_NEW_ROOT,     // no root could be read: one is made with the project's title
  FATE_DROPPED,      // its map file is gone: the node is left out
};

struct TreeLine {
  std::uint32_t number = 0;
  std::string name;             // as the tree holds it
  std::uint32_t depth = 0;      // 0 for the root, 1 for a node under it...
  bool area = false;
  NodeFate fate = FATE_NONE;
  bool fromBackup = false;      // the node came from the backup (FATE_FROM_BACKUP, or dropped after that)
  std::string takenFrom;        // or from this copy of the map tree the user kept (FATE_FROM_COPY)
  std::int32_t movedFrom = -1;  // the parent it had in the tree read, when the rescue gives it another
  std::string movedFromName;    // that parent's name; empty when it has none (or is the root)
  bool plainName = false;       // the name is the plain run's, MapNNNN
  bool nameCut = false;         // its name held a control byte (damage): the rescue keeps it up to that byte
};

struct TreeDrawing {
  std::vector<TreeLine> lines;     // in the order shown
  std::int32_t startMap = NODE_FIELD_ABSENT;  // the map New Game starts on
  std::string startMapName;        // its name in the tree; empty when no node has that number
};

// The tree as it is: every node once, depth first from the root, children in
// the order list's order (those it misses after them, in file order); nodes
// that no parent leads to from the root follow at the top level.
TreeDrawing drawingOfTree(const TreeRecord& tree);

// The tree a rescue writes, each node with its fate. `source`: the tree the
// rescue read (the merge's tree when it took nodes from the backup), which is
// the tree written when the rescue kept it unchanged; once it is gone the
// rescue's own tree stands for it, since the rescue keeps what it moved and
// dropped as read. `fromBackup`: the numbers of the nodes the merge took from
// the backup. A dropped node is shown under the parent it had, when that
// parent is in the new tree, else at the top level after the rest.
// `fromCopies`: what other copies of the map tree gave.
TreeDrawing drawingOfRescue(const TreeRecord& source, const TreeRescue& rescue,
                            const std::vector<std::uint32_t>& fromBackup,
                            const std::vector<TreeCopyTaken>& fromCopies = {});

// Whether a line tells of a change (any fate but none and kept).
bool lineIsChanged(const TreeLine& line);

// Why a dropped line is left out, in the user's words ("se quita: …"); one
// text for every view. `numberInTree`: another line of the tree has its number.
std::string droppedReason(const TreeLine& line, bool numberInTree);

// How many lines are shown whole on a terminal before unchanged ones are folded.
constexpr std::size_t TREE_LINES_SHOWN_WHOLE = 40;
// How many alike lines in a row are drawn as one: sibling maps without
// children, each named with its number's plain name (MapNNNN), with the same
// fate ("Map1578–Map2048: 471 mapas añadidos como MapNNNN").
constexpr std::size_t TREE_RUN_JOINED = 3;

// The drawing as text, one line each (a run of alike lines as one), then the
// start position. fold: on a terminal, a long tree with changes shows only the
// changed lines and their parents, with a count of the unchanged lines folded,
// and offerAll adds that --all shows them.
std::string treeText(const TreeDrawing& drawing, bool fold, bool offerAll = true);
// The same, put at the end of `text`.
void appendTreeText(std::string& text, const TreeDrawing& drawing, bool fold, bool offerAll = true);

// What the drawing's lines count.
struct TreeCounts {
  std::size_t maps = 0;       // map nodes shown (the root, areas and dropped nodes apart)
  std::size_t areas = 0;
  std::size_t nested = 0;     // maps and areas under another node than the root
  std::size_t named = 0;      // maps named otherwise than the plain run names them
  std::size_t changed = 0;    // lines with a change
  std::size_t dropped = 0;
  std::size_t added = 0;      // added and salvaged
  std::size_t fromBackup = 0;   // nodes taken from the backup, those then dropped included
  std::size_t fromCopies = 0;   // nodes taken from other copies of the map tree
  std::size_t moved = 0;
};
TreeCounts countsOf(const TreeDrawing& drawing);
