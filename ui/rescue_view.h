#pragma once
// What the rescue window shows, built from the report of the same run that the
// command-line tool prints (report/project_report.h: the values its --json
// renders), never counted again: the first sentence, the tree as items of a
// tree control, each with its fate as an icon and a short word, core's runs of
// alike lines folded under one item, and the details. Pure: reports in, texts (UTF-8) out; the
// window (rescue_window_win32.cpp) only puts them on the screen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/project_report.h"
#include "core/rescue/folded_runs.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/project_rescue.h"

// The icon of an item, in the order of the window's image list.
enum RescueIcon : std::uint8_t {
  ICON_KEPT,
  ICON_SALVAGED,
  ICON_FROM_BACKUP,
  ICON_FROM_COPY,
  ICON_ADDED,
  ICON_NEW_ROOT,
  ICON_MOVED,
  ICON_DROPPED,
  ICON_COUNT,
};

struct RescueItem {
  std::string text;        // "Casa (Map0002) — from RPG_RT.lmt.bak"
  RescueIcon icon = ICON_KEPT;
  std::uint32_t depth = 0; // in the tree control: the items of a folded run one deeper than their fold
  std::int32_t line = -1;  // the drawing's line it shows; -1 for a fold (which shows its run's icon)
  bool start = false;      // New Game starts on this map (drawn in bold)
};

// The icon a line's fate calls for: a dropped node first, then where it
// came from, then a move.
RescueIcon iconOfLine(const TreeLine& line);

// The short word of a line's fate ("added", "left out: Map0003.lmu is gone").
std::string fateWord(const TreeLine& line, const ProjectCodePage& codePage);

// How many alike lines in a row (core/rescue/folded_runs.h) are folded under
// one item.
constexpr std::size_t FOLDED_RUN = 4;
// The window's runs: FOLDED_RUN lines or more; the start map's line, drawn
// in bold, stays out of them.
constexpr FoldRule WINDOW_FOLD{.shortest = FOLDED_RUN, .startAlone = true};

// The drawing's lines as items in order, each run of WINDOW_FOLD folded under
// an item that says how many and what.
std::vector<RescueItem> rescueItems(const TreeDrawing& drawing);

// What the window shows of a project.
struct RescueView {
  std::string summary;          // the first sentence (and, after a run, what changed)
  std::vector<RescueItem> items;
  std::string details;          // folded until asked for
  bool canRescue = false;
  std::string whyNot;           // when it cannot: why, in words
  ProjectCodePage codePage;     // the one the names are shown in
  // What the plan shown was made from: «Rescatar» writes it only while the files are as they were.
  ReadingPrint shown;
};

// The entries of the window's choice of code page: first the automatic one
// (with the code page it gave the project shown, `shown`, when there is one
// whose names it changes), then each known code page as people know it.
std::vector<std::string> codePageChoices(const ProjectCodePage* shown);
// The code page an entry of codePageChoices stands for; CODE_PAGE_NONE for the automatic one.
CodePage codePageOfChoice(std::size_t entry);

// Before a rescue: the plan of --rescue --dry-run. `plan` as planRescue gave
// it (dryRun set), `check` the check of the same reading.
RescueView plannedView(const ProjectCheck& check, const RescueReport& plan);
// A folder that is no project, or a plan that failed.
RescueView failedView(const std::string& causeText);
// After the rescue: the tree as written, what changed, where the previous
// file is and how to undo it.
RescueView rescuedView(const RescueReport& done, const std::string& projectFolder);
// What an undo did, told before the plan of the project as it now is.
std::string undoneText(const UndoReport& undone);
// Why an undo did not happen.
std::string undoFailureText(const UndoReport& undone);
