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

#include "core/rescue/folded_runs.h"
#include "core/rescue/rescue_plan.h"

// The drawing renders core's plan of the rescue (or of the tree as it is).
using TreeDrawing = RescuePlan;

// Why a dropped line is left out (its dropReason), in the user's words
// ("se quita: …"); one text for every view.
std::string droppedReason(const TreeLine& line);

// How many lines are shown whole on a terminal before unchanged ones are folded.
constexpr std::size_t TREE_LINES_SHOWN_WHOLE = 40;
// How many alike lines in a row (core/rescue/folded_runs.h) are drawn as one.
constexpr std::size_t TREE_RUN_JOINED = 3;
// The drawing's runs: a run is told by its first and last names and one mark
// ("Map1578–Map2048: 471 mapas añadidos como MapNNNN"), so only maps named
// MapNNNN join it.
constexpr FoldRule TEXT_FOLD{.shortest = TREE_RUN_JOINED, .namedByEnds = true};

// The drawing as text, one line each (a run of alike lines as one), then the
// start position. fold: on a terminal, a long tree with changes shows only the
// changed lines and their parents, with a count of the unchanged lines folded,
// and offerAll adds that --all shows them.
std::string treeText(const TreeDrawing& drawing, bool fold, bool offerAll = true);
// The same, put at the end of `text`.
void appendTreeText(std::string& text, const TreeDrawing& drawing, bool fold, bool offerAll = true);
