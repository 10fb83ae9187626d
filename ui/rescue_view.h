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
#include "core/project/project_reading.h"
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
// The runs the window may fold: FOLDED_RUN lines or more, told by their ends
// ("Map1266–Map2048"); the start map's line, drawn in bold, stays out of them.
constexpr FoldRule WINDOW_FOLD{.shortest = FOLDED_RUN, .startAlone = true, .namedByEnds = true};
// The runs it folds: of those, only maps added with their plain name, which
// hold nothing of the user's but their number. A map with a name of its own is
// always shown by its name.
std::vector<FoldedRun> windowRuns(const TreeDrawing& drawing);

// The drawing's lines as items in order, each of windowRuns folded under an
// item that tells its first and last map and how many ("Map0010–Map0015: 6
// mapas añadidos").
std::vector<RescueItem> rescueItems(const TreeDrawing& drawing);

// What the window shows of a project.
struct RescueView {
  std::string summary;          // the first sentence (and, after a run, what changed)
  std::vector<RescueItem> items;
  std::string details;          // folded until asked for
  bool canRescue = false;
  std::string whyNot;           // when it cannot: why, in words
  // «Deshacer» would change something: only then is it offered, and promised.
  bool canUndo = false;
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

// Whether an undo would change anything in what was read: an undo stopped
// half-way is to be finished, or there is a backup and it is not the map tree
// file's very bytes (one that cannot be read is offered: the undo then tells
// why it fails).
bool undoWouldChange(const ProjectReading& reading);

// Before a rescue: the plan of --rescue --dry-run, after what the check found
// in the rest of the project (the database, the map files), in the check's
// words and order; the details are the check's findings, every one, in plain
// words (the rescue's own technical lines are left to the command-line
// tool). `plan` as planRescue gave it (dryRun set), `check` the check of the
// same reading. A plan that refuses tells why, after the check's sentence,
// with the check's details.
RescueView plannedView(const ProjectCheck& check, const RescueReport& plan);
// A folder that is no project, or a plan that failed.
RescueView failedView(const std::string& causeText);
// After the rescue: what the rest of the project still stops, the tree as
// written, what changed, where the previous file is, each said once, and how
// to undo it when «Deshacer» can; the details are the check of the project as
// it now is (`now`, read after the rescue).
RescueView rescuedView(const RescueReport& done, const ProjectCheck& now);
// What an undo did, told before the plan of the project as it now is.
std::string undoneText(const UndoReport& undone);
// Why an undo did not happen.
std::string undoFailureText(const UndoReport& undone);
