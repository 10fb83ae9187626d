#pragma once
// Which lines of a plan a view shows as one: runs of alike lines in a row.
// One rule for every view (the tree drawing, the rescue window); each view
// says only from how many lines on it folds and what more it asks of the
// lines, because of how it tells a run. Pure: a plan in, runs out.
//
// Lines are alike when they stand one after another at one depth, none has
// children (a child is shown under its own parent, never under a run), and
// they share their fate, the file they come from (the same copy for copies)
// and whether they moved.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/rescue/rescue_plan.h"

// What a view asks of a run.
struct FoldRule {
  std::size_t shortest = 2;  // the fewest alike lines in a row that fold
  // The start map's line stays out of runs: a view that marks it on a line of its own.
  bool startAlone = false;
  // The view tells a run by its first and last names and one mark
  // ("Map0008–Map0020: 13 maps added"): only map lines named by their number
  // (MapNNNN), numbers rising, not moved and not left out for another node's
  // number, join.
  bool namedByEnds = false;
};

// `count` lines from `first` (an index into the plan's lines).
struct FoldedRun {
  std::size_t first = 0;
  std::size_t count = 0;
  friend bool operator==(const FoldedRun&, const FoldedRun&) = default;
};

// The runs of at least rule.shortest alike lines, in the order of the lines,
// each as long as it goes; no line is in two runs.
std::vector<FoldedRun> foldedRuns(const RescuePlan& plan, const FoldRule& rule);
