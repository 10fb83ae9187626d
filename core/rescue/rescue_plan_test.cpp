// The rescue's plan over the three files a rescue reads (the map tree file,
// its backup, a copy the user kept): each node's source and fate, where the
// start block comes from, and counts that add up to the tree's maps; the
// check previews the very plan the rescue applies.

#include "core/rescue/rescue_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/tree/map_tree_reader.h"
#include "core/writing/project_rescue.h"
#include "testing/map_tree_test_builder.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";

// The tree of the project Demo holding `maps` (each named "Sala N", under the
// root), its start block on `start` (none for 0).
std::string treeHolding(const std::vector<std::uint32_t>& maps, std::uint32_t start) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  tree.order.push_back(0);
  for (const std::uint32_t m : maps) {
    tree.node(m, mapChunks("Sala " + std::to_string(m), 0, 1));
    tree.order.push_back(m);
  }
  tree.selected = maps.empty() ? 0 : maps.front();
  if (start != 0) tree.startChunks = {chunk(1, number(start)), chunk(2, number(4)), chunk(3, number(7))};
  return tree.bytes();
}

// The tree of maps 1 to 3 cut inside map 1's node: only the root is read.
std::string damagedTree() {
  const std::string whole = treeHolding({1, 2, 3}, 1);
  return whole.substr(0, whole.find("Sala 1") + 2);
}

struct Fate {
  NodeFate fate;
  NodeSource source;
};

}  // namespace

TEST(RescuePlan, APlainNameIsMapAndTheFourDigitsOfItsOwnNumber) {
  struct Case {
    std::string name;
    std::uint32_t number;
    bool plain;
  } cases[] = {
      {"Map0001", 1, true},       {"Map0007", 7, true},        {"Map0100", 100, true},
      {"Map2048", 2048, true},    {"Map9999", 9999, true},     {"Map0000", 0, true},
      {"Map0007", 8, false},      {"Map0007", 70, false},      {"Map7000", 7, false},
      {"Map0001", 10001, false},  {"Map001", 1, false},        {"Map00001", 1, false},
      {"map0001", 1, false},      {"MAP0001", 1, false},       {"Mapa001", 1, false},
      {"Map 001", 1, false},      {"Map000:", 10, false},      {"Map/001", 1, false},
      {"Map00/1", 1, false},      {"Map000\xB0", 1, false},    {"Map:001", 1, false},
      {"Map\x000001", 1, false},  {std::string("Map\0" "001", 7), 1, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.number));
    EXPECT_EQ(isPlainName(c.name, c.number), c.plain);
  }
  // Every digit in every place.
  for (std::uint32_t number = 0; number <= 9999; ++number) {
    char name[8];
    std::snprintf(name, sizeof name, "Map%04u", static_cast<unsigned>(number));
    ASSERT_TRUE(isPlainName(name, number)) << name;
    ASSERT_FALSE(isPlainName(name, (number + 1) % 10000)) << name;
  }
}

// The plain run's file read as such has maps named MapNNNN: its plan takes
// that for known and draws exactly the lines of the same nodes read otherwise.
TEST(RescuePlan, ThePlainRunsFileReadAsSuchIsDrawnAsAnyOther) {
  for (const std::string& title : {std::string("Demo"), std::string("Map0000")}) {
    const TreeRecord plain = readMapTree(plainTreeFile(title, {3, 1, 2048, 3}));
    ASSERT_TRUE(plain.plainFileRead);
    TreeRecord other = plain;
    other.plainFileRead = false;
    const RescuePlan told = planOfTree(plain);
    const RescuePlan expected = planOfTree(other);
    ASSERT_EQ(told.lines.size(), expected.lines.size());
    for (std::size_t i = 0; i < told.lines.size(); ++i) {
      EXPECT_EQ(told.lines[i].number, expected.lines[i].number);
      EXPECT_EQ(told.lines[i].name, expected.lines[i].name);
      EXPECT_EQ(told.lines[i].plainName, expected.lines[i].plainName) << told.lines[i].name;
    }
    EXPECT_EQ(told.counts.named, expected.counts.named);
  }
}

TEST(RescuePlan, EachNodeAndTheStartBlockTellTheirSourceAndTheCountsAddUp) {
  const std::string copyName = "RPG_RT - copia.lmt";
  struct Case {
    const char* what;
    std::string tree;    // empty: no map tree file
    std::string backup;  // empty: none
    std::string copy;    // empty: none
    std::map<std::uint32_t, Fate> nodes;
    NodeSource start;
    const char* startFrom;  // the copy, for SOURCE_COPY
    std::size_t kept, fromBackup, fromCopies, added;
  };
  const Case cases[] = {
      {"a damaged tree, map 3 in the backup, maps 1-2 and the start in a copy", damagedTree(), treeHolding({3}, 0),
       treeHolding({1, 2}, 1),
       {{1, {FATE_FROM_COPY, SOURCE_COPY}}, {2, {FATE_FROM_COPY, SOURCE_COPY}}, {3, {FATE_FROM_BACKUP, SOURCE_BACKUP}}},
       SOURCE_COPY, "RPG_RT - copia.lmt", 0, 1, 2, 0},
      {"a damaged tree, map 3 and the start in the backup, maps 1-2 in a copy", damagedTree(), treeHolding({3}, 3),
       treeHolding({1, 2}, 0),
       {{1, {FATE_FROM_COPY, SOURCE_COPY}}, {2, {FATE_FROM_COPY, SOURCE_COPY}}, {3, {FATE_FROM_BACKUP, SOURCE_BACKUP}}},
       SOURCE_BACKUP, "", 0, 1, 2, 0},
      {"a tree missing map 3, the backup holding it", treeHolding({1, 2}, 1), treeHolding({1, 2, 3}, 1), "",
       {{1, {FATE_KEPT, SOURCE_TREE_FILE}}, {2, {FATE_KEPT, SOURCE_TREE_FILE}}, {3, {FATE_FROM_BACKUP, SOURCE_BACKUP}}},
       SOURCE_TREE_FILE, "", 2, 1, 0, 0},
      {"a damaged tree alone", damagedTree(), "", "",
       {{1, {FATE_ADDED, SOURCE_MAP_FILES}}, {2, {FATE_ADDED, SOURCE_MAP_FILES}}, {3, {FATE_ADDED, SOURCE_MAP_FILES}}},
       SOURCE_NONE, "", 0, 0, 0, 3},
      {"a damaged tree, the copy holding all", damagedTree(), "", treeHolding({1, 2, 3}, 2),
       {{1, {FATE_FROM_COPY, SOURCE_COPY}}, {2, {FATE_FROM_COPY, SOURCE_COPY}}, {3, {FATE_FROM_COPY, SOURCE_COPY}}},
       SOURCE_COPY, "RPG_RT - copia.lmt", 0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    for (const char* map : {"Map0001.lmu", "Map0002.lmu", "Map0003.lmu"}) disk.addFile(std::string(FOLDER) + "\\" + map, "");
    if (!c.tree.empty()) disk.addFile("C:\\Juego\\RPG_RT.lmt", c.tree);
    if (!c.backup.empty()) disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", c.backup);
    if (!c.copy.empty()) disk.addFile("C:\\Juego\\" + copyName, c.copy);
    ScopedFileSystem installed(disk);
    const ProjectCheck check = checkProject(FOLDER);
    const RescueReport report = rescueProject(FOLDER, "", true);
    ASSERT_TRUE(report.ok);
    const RescuePlan& plan = report.plan;
    for (const TreeLine& line : plan.lines) {
      if (line.number == 0) continue;
      const auto want = c.nodes.find(line.number);
      ASSERT_NE(want, c.nodes.end()) << line.number;
      EXPECT_EQ(line.fate, want->second.fate) << line.number;
      EXPECT_EQ(line.source, want->second.source) << line.number;
      if (line.source == SOURCE_COPY) {
        EXPECT_EQ(line.takenFrom, copyName);
      }
    }
    EXPECT_EQ(plan.startSource, c.start);
    EXPECT_EQ(plan.startTakenFrom, c.startFrom);
    EXPECT_EQ(report.merge.startFromBackup, c.start == SOURCE_BACKUP) << "the details say where the start comes from";
    const TreeCounts& n = plan.counts;
    EXPECT_EQ(n.maps, c.nodes.size());
    EXPECT_EQ(n.kept, c.kept);
    EXPECT_EQ(n.fromBackup, c.fromBackup);
    EXPECT_EQ(n.fromCopies, c.fromCopies);
    EXPECT_EQ(n.added, c.added);
    EXPECT_EQ(n.kept + n.fromBackup + n.fromCopies + n.salvaged + n.added, n.maps);
    // The check previews the very plan.
    EXPECT_EQ(check.preview.plan.lines.size(), plan.lines.size());
    EXPECT_EQ(check.preview.plan.startSource, plan.startSource);
    EXPECT_EQ(check.preview.plan.counts.maps, n.maps);
    EXPECT_EQ(check.preview.plan.counts.fromBackup, n.fromBackup);
    EXPECT_EQ(check.preview.plan.counts.fromCopies, n.fromCopies);
  }
}
