// The one rule of which lines a view shows as one run, over tables of plans:
// run lengths about the shortest, the boundaries a run stops at (depth,
// children, the start map, names, numbers) and mixed fates and sources.

#include "core/rescue/folded_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pads to at least four digits: 7 gives "Map0007", while 12345 stays "Map12345" because the pad
// count falls to 0 once there are four or more digits.
std::string plainName(std::uint32_t number) {
  std::string digits = std::to_string(number);
  return "Map" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// A map line named MapNNNN, kept where it is.
TreeLine line(std::uint32_t number, std::uint32_t depth = 1, NodeFate fate = FATE_KEPT,
              NodeSource source = SOURCE_TREE_FILE) {
  TreeLine l;
  l.number = number;
  l.name = plainName(number);
  // Marks the name as the plainName form; named() clears it, and the BY_ENDS cases expect such a
  // renamed line to break a run.
  l.plainName = true;
  l.depth = depth;
  l.fate = fate;
  l.source = source;
  return l;
}

// Each helper takes the line by value and returns a changed copy, so they nest, as in
// named(line(1), "Pueblo") or moved(line(4), 2).
TreeLine named(TreeLine l, const std::string& name) {
  l.name = name;
  l.plainName = false;
  return l;
}
// Per the table, a moved line folds only with other moved lines and never into a run told by its
// ends.
TreeLine moved(TreeLine l, std::int32_t from) {
  l.movedFrom = from;
  return l;
}
TreeLine fromCopy(std::uint32_t number, const std::string& copy) {
  // Lines taken from different copies do not join: in "two copies apart", three lines from a.lmt
  // fold and the b.lmt line stays out.
  TreeLine l = line(number, 1, FATE_FROM_COPY, SOURCE_COPY);
  l.takenFrom = copy;
  return l;
}
TreeLine asArea(TreeLine l) {
  l.area = true;
  return l;
}
TreeLine repeatedNumber(TreeLine l) {
  // A line dropped for a repeated number breaks a BY_ENDS run even among other dropped lines, so
  // maps 1 to 2 stay out and only maps 4 to 6 fold, as {3, 3}.
  l.fate = FATE_DROPPED;
  l.dropReason = DROP_NUMBER_IN_TREE;
  return l;
}

// Lines `first` to `last` (numbers), one after another under the root.
std::vector<TreeLine> maps(std::uint32_t first, std::uint32_t last, NodeFate fate = FATE_KEPT,
                           NodeSource source = SOURCE_TREE_FILE) {
  std::vector<TreeLine> lines;
  for (std::uint32_t n = first; n <= last; ++n) lines.push_back(line(n, 1, fate, source));
  return lines;
}

std::vector<TreeLine> operator+(std::vector<TreeLine> a, const std::vector<TreeLine>& b) {
  // Appends b to the copy of a, so cases can chain tables such as maps(1, 4) + {line(5, 2)} +
  // maps(6, 8).
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// All three rules fold at least three lines; BY_ENDS adds the limits of runs told by their ends,
// and START_ALONE keeps the start map's line out of any run.
constexpr FoldRule ANY_LINES{.shortest = 3};
constexpr FoldRule BY_ENDS{.shortest = 3, .namedByEnds = true};
constexpr FoldRule START_ALONE{.shortest = 3, .startAlone = true};

struct Case {
  const char* what;
  std::vector<TreeLine> lines;
  FoldRule rule;
  std::vector<FoldedRun> runs;
  // Absent unless set. With 4 in maps(1, 7), the line at index 3 splits START_ALONE into {0, 3}
  // and {4, 3}, while ANY_LINES keeps {0, 7}.
  std::int32_t startMap = NODE_FIELD_ABSENT;
};

TEST(FoldedRuns, OneRuleOverLengthsBoundariesAndFates) {
  // The root sits at depth 0 with its own name and never joins a run, even when the lines after it
  // are its children.
  const TreeLine root = named(line(0, 0), "Demo");
  const std::vector<Case> cases = {
      {"no lines", {}, ANY_LINES, {}},
      {"two alike lines: too few", maps(1, 2), ANY_LINES, {}},
      {"three: exactly the shortest", maps(1, 3), ANY_LINES, {{0, 3}}},
      {"four, the window's shortest", maps(1, 3), FoldRule{.shortest = 4, .startAlone = true}, {}},
      {"under the root, the root apart", {root}, ANY_LINES, {}},
      {"the root has children: it never joins", std::vector<TreeLine>{root} + maps(1, 5), ANY_LINES, {{1, 5}}},
      {"a run of one fate, then another", maps(1, 3) + maps(4, 7, FATE_ADDED, SOURCE_MAP_FILES), ANY_LINES,
       {{0, 3}, {3, 4}}},
      {"fates alternating: no run",
       {line(1), line(2, 1, FATE_ADDED, SOURCE_MAP_FILES), line(3), line(4, 1, FATE_ADDED, SOURCE_MAP_FILES)},
       ANY_LINES, {}},
      {"a line with children ends the run before it",
       maps(1, 4) + std::vector<TreeLine>{line(5, 2)} + maps(6, 8), ANY_LINES, {{0, 3}, {5, 3}}},
      {"the children of a run's last line: a run of their own, the parent apart",
       maps(1, 4) + std::vector<TreeLine>{line(5, 2), line(6, 2), line(7, 2)}, ANY_LINES, {{0, 3}, {4, 3}}},
      {"dropped from the tree, then from the backup",
       maps(1, 3, FATE_DROPPED) + maps(4, 6, FATE_DROPPED, SOURCE_BACKUP), ANY_LINES, {{0, 3}, {3, 3}}},
      {"two copies apart", {fromCopy(1, "a.lmt"), fromCopy(2, "a.lmt"), fromCopy(3, "a.lmt"), fromCopy(4, "b.lmt")},
       ANY_LINES, {{0, 3}}},
      {"moved lines with moved lines only",
       {moved(line(1), 7), moved(line(2), 8), moved(line(3), 9), line(4), line(5)}, ANY_LINES, {{0, 3}}},
      {"named lines join any view but one told by its ends",
       {named(line(1), "Pueblo"), named(line(2), "Casa"), named(line(3), "Cueva")}, ANY_LINES, {{0, 3}}},
      {"named lines break a run told by its ends", maps(1, 3) + std::vector<TreeLine>{named(line(4), "Casa")} + maps(5, 6),
       BY_ENDS, {{0, 3}}},
      {"numbers must rise for a run told by its ends", {line(3), line(4), line(2), line(5), line(6)}, BY_ENDS,
       {{2, 3}}},
      {"numbers in any order for the other views", {line(3), line(4), line(2)}, ANY_LINES, {{0, 3}}},
      {"areas and moved lines stay out of runs told by their ends",
       {asArea(line(1)), line(2), line(3), moved(line(4), 2), line(5), line(6), line(7)}, BY_ENDS, {{4, 3}}},
      {"a node left out for its number stays out of runs told by their ends",
       maps(1, 2, FATE_DROPPED) + std::vector<TreeLine>{repeatedNumber(line(3))} + maps(4, 6, FATE_DROPPED),
       BY_ENDS, {{3, 3}}},
      {"the start map's line stays alone where asked", maps(1, 7), START_ALONE, {{0, 3}, {4, 3}}, 4},
      {"the start map's line joins elsewhere", maps(1, 7), ANY_LINES, {{0, 7}}, 4},
  };
  for (const Case& c : cases) {
    // A fresh plan for each case, so no case sees an earlier one's lines or start map.
    RescuePlan plan;
    plan.lines = c.lines;
    plan.startMap = c.startMap;
    EXPECT_EQ(foldedRuns(plan, c.rule), c.runs) << c.what;
  }
}

// Every line of a long alike stretch is in exactly one run, whatever stops it.
TEST(FoldedRuns, ARunGoesAsFarAsTheLinesAreAlike) {
  RescuePlan plan;
  plan.lines = maps(1, 2048, FATE_ADDED, SOURCE_MAP_FILES);
  EXPECT_EQ(foldedRuns(plan, BY_ENDS), (std::vector<FoldedRun>{{0, 2048}}));
  // Renaming index 1000 splits BY_ENDS into indexes 0 to 999 (1000 lines) and 1001 to 2047 (2048 -
  // 1001 = 1047 lines); ANY_LINES ignores names and still folds all 2048.
  plan.lines[1000] = named(plan.lines[1000], "Casa");
  EXPECT_EQ(foldedRuns(plan, BY_ENDS), (std::vector<FoldedRun>{{0, 1000}, {1001, 1047}}));
  EXPECT_EQ(foldedRuns(plan, ANY_LINES), (std::vector<FoldedRun>{{0, 2048}}));
}

}  // namespace
