/*
 * Runs checkMapTree on records that readMapTree makes from built tree files (plainTreeFile, or
 * nestedTree edited through TreeFileBuilder), and in one test on a record built by hand. Each test
 * reduces the findings to kind and node pairs and compares them with an expected list, in order,
 * so the list also checks that findings are sorted by kind and then by number. findingLevel and
 * hasSeriousFinding are checked alongside, so that each fault's weight is tested together with its
 * kind.
 */
#include "core/tree/map_tree_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"
#include "testing/hex_bytes.h"

namespace {

using Found = std::vector<std::pair<TreeFindingKind, std::int64_t>>;

// Keeps only the kind and the node of each finding, in their order. Offsets, counts and the other
// fields are left out; tests that need one read it from the findings directly.
Found kindsAndNumbers(const std::vector<TreeFinding>& findings) {
  Found found;
  for (const TreeFinding& f : findings) found.push_back({f.kind, f.node});
  return found;
}

// The map files in the folder for nestedTree. The healthy test below shows that nodes 0 and 3,
// which are not listed, need no map file.
const std::vector<std::int32_t> NESTED_MAPS{1, 2, 4, 200};

// The plain order list is always 0 to 4. Only the four maps 1 to 4 make the nodes exactly 0 to 4,
// so only that case has no FINDING_PLAIN_ORDER_LIST. Every case's start block places no party. The
// remarks are listed in enum order, because run sorts by kind.
TEST(MapTreeCheck, PlainRegenerationTreesAreNeverCalledBroken) {
  struct Case {
    std::vector<std::int32_t> maps;
    Found remarks;
  } cases[] = {
      {{1}, {{FINDING_PLAIN_ORDER_LIST, FINDING_NONE}, {FINDING_NO_START_POSITION, FINDING_NONE}}},
      {{1, 2}, {{FINDING_PLAIN_ORDER_LIST, FINDING_NONE}, {FINDING_NO_START_POSITION, FINDING_NONE}}},
      {{1, 2, 3, 4}, {{FINDING_NO_START_POSITION, FINDING_NONE}}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {{FINDING_PLAIN_ORDER_LIST, FINDING_NONE}, {FINDING_NO_START_POSITION, FINDING_NONE}}},
      {{300, 7, 2048}, {{FINDING_PLAIN_ORDER_LIST, FINDING_NONE}, {FINDING_NO_START_POSITION, FINDING_NONE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maps.size()) + " maps");
    // Each case uses the file's own maps as the folder's map files, so no map-file finding can
    // arise.
    const std::vector<TreeFinding> findings =
        checkMapTree(readMapTree(plainTreeFile("Demo", c.maps)), mapIdListOf(c.maps));
    EXPECT_EQ(kindsAndNumbers(findings), c.remarks);
    EXPECT_FALSE(hasSeriousFinding(findings));
    for (const TreeFinding& f : findings) EXPECT_EQ(findingLevel(f.kind), FINDING_REMARK);
  }
}

// Every node of the nested tree has its map file, its order entry and a depth that fits, so an
// empty list is expected.
TEST(MapTreeCheck, HealthyNestedTreeHasNoFinding) {
  EXPECT_EQ(kindsAndNumbers(checkMapTree(readMapTree(nestedTree().bytes()), mapIdListOf(NESTED_MAPS))), Found{});
}

// The plain run's file read as such has maps named MapNNNN: the check takes
// that for known and tells exactly what it tells of the same nodes read otherwise.
TEST(MapTreeCheck, ThePlainRunsFileReadAsSuchIsToldAsAnyOther) {
  struct Case {
    std::string title;
    std::vector<std::int32_t> maps;   // in the file
    std::vector<std::int32_t> files;  // in the folder
  } cases[] = {
      {"Demo", {1, 2, 3}, {1, 2, 3}},
      {std::string("De\x01mo"), {1, 2}, {1, 2}},  // a title with a control byte: the root's name is damaged
      {"Lejos", {9999, 5, 5}, {5, 77}},
  };
  // Clearing plainFileRead on a copy makes the name check run on every node. The two results must
  // agree in kind, number and damage position. The root's name is checked either way, so the title
  // with a control byte is reported by both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const TreeRecord plain = readMapTree(plainTreeFile(c.title, c.maps));
    ASSERT_TRUE(plain.plainFileRead);
    TreeRecord other = plain;
    other.plainFileRead = false;
    const std::vector<TreeFinding> told = checkMapTree(plain, mapIdListOf(c.files));
    const std::vector<TreeFinding> expected = checkMapTree(other, mapIdListOf(c.files));
    EXPECT_EQ(kindsAndNumbers(told), kindsAndNumbers(expected));
    // Stops at the shorter list; a length mismatch is already reported by the comparison above.
    for (std::size_t i = 0; i < told.size() && i < expected.size(); ++i) {
      EXPECT_EQ(told[i].nameDamageAt, expected[i].nameDamageAt);
    }
  }
}

// An empty title skips the name comparison, and "Demo" matches the root's name, so only the third
// check finds something.
TEST(MapTreeCheck, ARootNamedOtherThanTheTitleIsAWarning) {
  const TreeRecord record = readMapTree(nestedTree().bytes());
  EXPECT_EQ(kindsAndNumbers(checkMapTree(record, mapIdListOf(NESTED_MAPS), "Demo")), Found{});
  EXPECT_EQ(kindsAndNumbers(checkMapTree(record, mapIdListOf(NESTED_MAPS), "")), Found{});
  const std::vector<TreeFinding> findings = checkMapTree(record, mapIdListOf(NESTED_MAPS), "Otro juego");
  EXPECT_EQ(kindsAndNumbers(findings), (Found{{FINDING_ROOT_NAME_DIFFERS, FINDING_NONE}}));
  EXPECT_EQ(findingLevel(FINDING_ROOT_NAME_DIFFERS), FINDING_WARNING);
}

// Each case edits a fresh nestedTree and its map list. It gives the findings expected in sorted
// order and whether any of them is serious.
TEST(MapTreeCheck, EachFaultIsToldWithItsWeight) {
  struct Case {
    const char* what;
    void (*change)(TreeFileBuilder&, std::vector<std::int32_t>&);
    Found expected;
    bool serious;
  } cases[] = {
      {"a map file without a node", [](TreeFileBuilder&, std::vector<std::int32_t>& maps) { maps.push_back(5); },
       {{FINDING_MAP_WITHOUT_NODE, 5}}, false},
      {"a map node without its file",
       [](TreeFileBuilder&, std::vector<std::int32_t>& maps) { maps.erase(maps.begin() + 2); },
       {{FINDING_NODE_WITHOUT_MAP, 4}}, true},
      {"a repeated node number",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) { t.node(2, mapChunks("Otra casa", 1, 2)); },
       {{FINDING_REPEATED_NUMBER, 2}}, true},
      {"a parent that is no node",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) { t.nodes[4] = number(4) + chunk(1, "Cueva") +
                                                            chunk(2, number(9)) + chunk(3, number(3)) +
                                                            chunk(4, number(1)) + std::string(1, '\0'); },
       {{FINDING_MISSING_PARENT, 4}}, true},
      {"parents in a loop",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // Node 1 is given parent 4, and the walk from any of 1 to 4 returns to a node already on
         // it. All four become IN_LOOP and none is given a depth finding, because that distance is
         // negative. The order list still shows 1 before its new parent 4.
         t.nodes[1] = number(1) + chunk(1, "Pueblo") + chunk(2, number(4)) + chunk(3, number(4)) +
                      chunk(4, number(1)) + std::string(1, '\0');
       },
       {{FINDING_PARENT_LOOP, 1}, {FINDING_PARENT_LOOP, 2}, {FINDING_PARENT_LOOP, 3}, {FINDING_PARENT_LOOP, 4},
        {FINDING_ORDER_CHILD_FIRST, 1}},
       true},
      {"a depth that does not fit",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) { t.nodes[2] = number(2) + chunk(1, "Casa") +
                                                            chunk(2, number(1)) + chunk(3, number(1)) +
                                                            chunk(4, number(1)) + std::string(1, '\0'); },
       {{FINDING_DEPTH_MISFIT, 2}}, false},
      {"an order list that misses, repeats and misplaces nodes",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) { t.order = {0, 2, 1, 1, 4, 3}; },
       {{FINDING_ORDER_MISSING, 200}, {FINDING_ORDER_REPEATED, 1}, {FINDING_ORDER_CHILD_FIRST, 2}}, false},
      {"an order list naming a node that does not exist",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) { t.order = {0, 1, 2, 4, 3, 200, 55}; },
       {{FINDING_ORDER_UNKNOWN, 55}}, true},
      {"a music chunk whose inner length runs past it",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         t.nodes[0] = number(0) + chunk(1, "Demo") + chunk(4, number(0)) + chunk(12, bytesOf("01 85 28 4F 46 46 29 00")) +
                      std::string(1, '\0');
       },
       {{FINDING_BROKEN_CHUNK, 0}}, true},
      {"chunks of every known layout broken",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // nodes[5] is node 200. Its five broken chunks keep the reader's order, because the sort
         // is stable. The broken start block chunk has node -1, since the start block belongs to
         // no node, and that block then places no party.
         t.nodes[5] = number(200) + chunk(1, "Lejos") + chunk(3, number(1)) + chunk(4, number(1)) +
                      chunk(5, bytesOf("8F FF FF FF FF 7F")) + chunk(7, "") + chunk(11, bytesOf("01 01")) +
                      chunk(41, bytesOf("02 01 01 01 07 00")) + chunk(51, std::string(15, '\0')) +
                      std::string(1, '\0');
         t.startChunks = {chunk(1, bytesOf("81 81 81 81 81 01"))};
       },
       {{FINDING_BROKEN_CHUNK, 200}, {FINDING_BROKEN_CHUNK, 200}, {FINDING_BROKEN_CHUNK, 200},
        {FINDING_BROKEN_CHUNK, 200}, {FINDING_BROKEN_CHUNK, 200}, {FINDING_BROKEN_CHUNK, -1},
        {FINDING_NO_START_POSITION, FINDING_NONE}},
       true},
      {"a map that holds its name and its kind twice, each told with both offsets",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // The name and the kind both appear twice, giving one FINDING_REPEATED_CHUNK each. The
         // node number is the same, so their order comes from the record.
         t.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(1)) +
                      chunk(1, "Otra") + chunk(4, number(1)) + std::string(1, '\0');
       },
       {{FINDING_REPEATED_CHUNK, 2}, {FINDING_REPEATED_CHUNK, 2}}, true},
      {"a map whose kind says root, and a root whose kind says map",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // The root's kind is set to map and map 2's to root: the rule that kind 0 belongs to
         // number 0 alone fails both ways.
         t.nodes[0] = number(0) + chunk(1, "Demo") + chunk(4, number(1)) + std::string(1, '\0');
         t.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(0)) +
                      std::string(1, '\0');
       },
       {{FINDING_KIND_MISFIT, 0}, {FINDING_KIND_MISFIT, 2}}, true},
      {"a map retyped as an area beside its map file, an area on the root",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // Map 2 keeps its map file but becomes an area, giving FINDING_AREA_WITH_MAP_FILE. Area 3
         // has no parent chunk, so its parent is 0, the root, which is no map node; that gives
         // FINDING_AREA_PARENT, which sorts first.
         t.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(2)) +
                      std::string(1, '\0');
         t.nodes[3] = number(3) + chunk(1, "Plaza") + chunk(3, number(1)) + chunk(4, number(2)) + std::string(1, '\0');
       },
       {{FINDING_AREA_PARENT, 3}, {FINDING_AREA_WITH_MAP_FILE, 2}}, true},
      {"a tree of no node at all, read without damage",
       [](TreeFileBuilder& t, std::vector<std::int32_t>& maps) {
         // With no node and no damage, the missing root is still reported. The selected node is
         // not checked when there are no nodes. The start map, 1, now has no file.
         t.nodes.clear();
         t.order.clear();
         maps.clear();
       },
       {{FINDING_NO_ROOT, 0}, {FINDING_START_MAP_MISSING, 1}}, true},
      {"a selected node and a start map that do not exist",
       [](TreeFileBuilder& t, std::vector<std::int32_t>&) {
         // The selected node 77 and the start map 50 match no node and no map file; both are only
         // warnings.
         t.selected = 77;
         t.startChunks = {chunk(1, number(50))};
       },
       {{FINDING_SELECTED_MISSING, 77}, {FINDING_START_MAP_MISSING, 50}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TreeFileBuilder tree = nestedTree();
    std::vector<std::int32_t> maps = NESTED_MAPS;
    c.change(tree, maps);
    const std::vector<TreeFinding> findings = checkMapTree(readMapTree(tree.bytes()), mapIdListOf(maps));
    Found found = kindsAndNumbers(findings);
    // Order findings are told by kind, then number.
    EXPECT_EQ(found, c.expected);
    // hasSeriousFinding must agree with the worst level among the expected kinds.
    EXPECT_EQ(hasSeriousFinding(findings), c.serious);
  }
}

TEST(MapTreeCheck, AChunkIdTwiceIsToldWithWhereBothCopiesBegin) {
  TreeFileBuilder tree = nestedTree();
  tree.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(1)) +
                  chunk(1, "Otra") + std::string(1, '\0');
  // The 12 stands for the bytes before node 0 in the built file. Adding nodes 0 and 1 gives where
  // node 2's bytes begin.
  const std::size_t houseAt = 12 + tree.nodes[0].size() + tree.nodes[1].size();
  const std::vector<TreeFinding> findings = checkMapTree(readMapTree(tree.bytes()), mapIdListOf(NESTED_MAPS));
  const auto repeat = std::find_if(findings.begin(), findings.end(),
                                   [](const TreeFinding& f) { return f.kind == FINDING_REPEATED_CHUNK; });
  ASSERT_NE(repeat, findings.end());
  EXPECT_EQ(repeat->node, 2);
  EXPECT_EQ(repeat->chunkId, NODE_CHUNK_NAME);
  // One byte past houseAt, after number(2). The later copy lies 6 bytes further for chunk(1,
  // "Casa"), then 3 bytes for each of the three number chunks.
  EXPECT_EQ(repeat->firstOffset, static_cast<std::int64_t>(houseAt + 1));
  EXPECT_EQ(repeat->laterOffset, static_cast<std::int64_t>(houseAt + 1 + 6 + 3 + 3 + 3));
}

TEST(MapTreeCheck, ANameIsDamagedFromItsFirstControlByteWhateverItsLengthAndPlace) {
  // Map 1 named `name`, under a root named "Demo".
  auto findingsOf = [](const std::string& name) {
    // A hand-built record with no order list and no start block read, so only node findings and
    // map-file findings can arise. Map 1's file, kind and depth all fit, which leaves the name as
    // the only fault.
    TreeRecord record;
    TreeNode root;
    root.number.value = 0;
    root.chunkBytes = chunk(1, "Demo") + chunk(4, number(0));
    root.kind = NODE_KIND_ROOT;
    TreeNode map;
    map.number.value = 1;
    map.chunkBytes = chunk(1, name) + chunk(3, number(1)) + chunk(4, number(1));
    map.depth = 1;
    map.kind = NODE_KIND_MAP;
    record.nodes.push_back(root);
    record.nodes.push_back(map);
    std::vector<std::size_t> damagedAt;
    for (const TreeFinding& f : checkMapTree(record, mapIdListOf({1}))) {
      if (f.kind == FINDING_NAME_DAMAGED && f.node == 1) damagedAt.push_back(f.nameDamageAt);
    }
    return damagedAt;
  };
  // Lengths 1 to 19 cover both short paths of isAllText (under 4, and 4 to 7 in overlapping
  // halves) and its eight-byte words, including the overlapping last word.
  for (std::size_t length = 1; length < 20; ++length) {
    // Text at its edges (a space, a tilde, bytes with the high bit) is no damage.
    for (const char text : {'\x20', '\x7E', '\x80', '\xFF', 'M'}) {
      SCOPED_TRACE("length " + std::to_string(length) + ", text " + std::to_string(static_cast<unsigned char>(text)));
      EXPECT_EQ(findingsOf(std::string(length, text)), std::vector<std::size_t>{});
    }
    // Each control byte at each position of an otherwise plain name must be reported at exactly
    // that position.
    for (std::size_t at = 0; at < length; ++at) {
      for (const char control : {'\x00', '\x01', '\x1F', '\x7F'}) {
        SCOPED_TRACE("length " + std::to_string(length) + ", byte " +
                     std::to_string(static_cast<unsigned char>(control)) + " at " + std::to_string(at));
        std::string name(length, 'a');
        name[at] = control;
        EXPECT_EQ(findingsOf(name), std::vector<std::size_t>{at});
        // A later control byte changes nothing: the name stops at the first.
        if (at + 1 < length) {
          // A second control byte at the end, after the first.
          name[length - 1] = '\x02';
          EXPECT_EQ(findingsOf(name), std::vector<std::size_t>{at});
        }
      }
    }
  }
}

TEST(MapTreeCheck, DamageAndLostNodesAreSerious) {
  const std::string file = nestedTree().bytes();
  // Cutting the file at 150 bytes leaves reading damaged and three announced nodes unread.
  // FINDING_DAMAGE sorts before FINDING_NODES_LOST.
  const std::vector<TreeFinding> findings = checkMapTree(readMapTree(file.substr(0, 150)), mapIdListOf(NESTED_MAPS));
  ASSERT_GE(findings.size(), 3u);
  EXPECT_EQ(findings[0].kind, FINDING_DAMAGE);
  EXPECT_EQ(findings[1].kind, FINDING_NODES_LOST);
  EXPECT_EQ(findings[1].count, 3);  // the area, the cave and map 200
  EXPECT_TRUE(hasSeriousFinding(findings));
}

}  // namespace
