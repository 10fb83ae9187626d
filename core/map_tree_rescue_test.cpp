/*
 * Tests rescueMapTree, which takes a tree record as read, the map numbers found on disk and a
 * title, and returns the new tree together with the numbers it kept, dropped, added and moved, and
 * whether it made a root and kept the start map. A healthy tree whose maps all exist must come
 * back unchanged. A table of damaged files then checks each rescue rule. Further tests check that
 * kept nodes keep their other chunks untouched, and that added maps match the bytes of a plain
 * regeneration. Every rescued tree must also write, read back and write again to the same bytes.
 */
#include "core/map_tree_rescue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/map_tree_check.h"
#include "core/map_tree_reader.h"
#include "core/map_tree_test_builder.h"
#include "testing/hex_bytes.h"

namespace {

using Numbers = std::vector<std::int32_t>;
using Placement = std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>>;  // number: parent, depth

// The map files of nestedTree; node 3 stays in the table below without a file of its own, so it is
// not listed.
const Numbers NESTED_MAPS{1, 2, 4, 200};

// Drops each entry's padding so that order lists compare as plain numbers.
Numbers numbersOf(const std::vector<TreeNumber>& entries) {
  Numbers numbers;
  for (const TreeNumber& entry : entries) numbers.push_back(static_cast<std::int32_t>(entry.value));
  return numbers;
}

// Skips number 0, the root, and keys by node number, so placements compare regardless of node
// order.
Placement placementOf(const TreeRecord& tree) {
  Placement placement;
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value != 0) placement[node.number.value] = {node.parent, node.depth};
  }
  return placement;
}

// What every rescue must give: a tree that reads back whole and identical,
// with nothing for the check to find but remarks and a lost start map.
void expectSoundTree(const TreeRescue& rescue, const Numbers& maps) {
  // Writing, reading and writing again must give the same bytes: the rescued record is a fixed
  // point of the reader and writer.
  const std::string bytes = writeMapTree(rescue.tree);
  const TreeRecord again = readMapTree(bytes);
  EXPECT_TRUE(again.damage.empty());
  EXPECT_BYTES(writeMapTree(again), bytes);
  // The map list given to the check is the one given to the rescue, so the check sees no map
  // missing from the tree.
  for (const TreeFinding& f : checkMapTree(again, mapIdListOf(maps))) {
    EXPECT_TRUE(findingLevel(f.kind) == FINDING_REMARK || f.kind == FINDING_START_MAP_MISSING)
        << "finding " << int(f.kind) << " about " << f.a;
  }
}

TEST(MapTreeRescue, HealthyTreeWithAllItsMapsComesOutByteForByte) {
  // The third file is spelled out byte by byte after its banner, so it does not depend on the
  // builders.
  for (const std::string& file :
       {nestedTree().bytes(), plainTreeFile("Demo", {1, 2, 3, 4}),
        std::string("\x0A" "LcfMapTree", 11) + bytesOf("80 01 80 80 00 80 01 02 4F 4B 04 80 01 00 80 00"
                                                       "80 01 80 00 80 80 00 80 00")}) {
    const TreeRecord old = readMapTree(file);
    // A precondition: only undamaged files can be expected to come out unchanged.
    ASSERT_TRUE(old.damage.empty());
    Numbers maps;
    // The map list is exactly the tree's non-area nodes, so nothing should be dropped or added.
    for (const TreeNode& node : old.nodes) {
      if (node.number.value != 0 && node.kind != NODE_KIND_AREA) maps.push_back(static_cast<std::int32_t>(node.number.value));
    }
    // The title is only used when a root is made, and none is made here.
    const TreeRescue rescue = rescueMapTree(old, mapIdListOf(maps), "ignored");
    EXPECT_BYTES(writeMapTree(rescue.tree), file);
    EXPECT_TRUE(rescue.dropped.empty());
    EXPECT_TRUE(rescue.added.empty());
    EXPECT_TRUE(rescue.moved.empty());
    EXPECT_EQ(rescue.rootMade, 0);
  }
}

TEST(MapTreeRescue, RulesTable) {
  const TreeFileBuilder builder = nestedTree();
  const std::string nested = builder.bytes();
  // 12 bytes of banner and one-byte node count, plus the first four nodes (root, 1, 2, 3), give
  // the offset where node 4 starts.
  std::size_t caveAt = 12;
  for (std::size_t k = 0; k < 4; ++k) caveAt += builder.nodes[k].size();
  std::string damagedRoot = nested;
  // Three bytes just after the root's number are overwritten, so the root node cannot be read.
  damagedRoot.replace(13, 3, "\xFF\xFF\xFF");
  TreeFileBuilder looped = nestedTree();
  // Node 1 gets 2 as its parent while node 2 lies under 1, so the parents form a loop.
  looped.nodes[1] = number(1) + chunk(1, "Pueblo") + chunk(2, number(2)) + chunk(3, number(3)) +
                    chunk(4, number(1)) + std::string(1, '\0');
  TreeFileBuilder twice = nestedTree();
  // A second node numbered 2 follows the first; the rescue lists it under dropped.
  twice.node(2, mapChunks("Otra casa", 0, 1));
  TreeFileBuilder orphan = nestedTree();
  // Node 2 gets parent 9, which no node has.
  orphan.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(9)) + chunk(3, number(2)) + chunk(4, number(1)) +
                    std::string(1, '\0');

  // Worked case: with map 2 gone, its child 4 takes parent 1 and depth 2, and the order puts 4
  // where 2 stood, giving 0, 1, 4, 3, 200.
  struct Case {
    const char* what;
    std::string file;
    Numbers maps;
    Numbers kept, dropped, added, moved;
    Numbers order;
    Placement placement;
    bool rootMade, startKept;
  } cases[] = {
      {"a map file gone: its child moves up to its parent", nested, {1, 4, 200},
       {0, 1, 3, 4, 200}, {2}, {}, {4}, {0, 1, 4, 3, 200},
       {{1, {-1, 1}}, {3, {1, 2}}, {4, {1, 2}}, {200, {-1, 1}}}, false, true},
      {"the map an area lies on gone: the area goes too", nested, {2, 4, 200},
       {0, 2, 4, 200}, {1, 3}, {}, {2}, {0, 2, 4, 200},
       {{2, {0, 1}}, {4, {2, 2}}, {200, {-1, 1}}}, false, true},
      {"new map files: added under the root, by number, after the old nodes", nested, {300, 1, 2, 4, 200, 7},
       {0, 1, 2, 3, 4, 200}, {}, {7, 300}, {}, {0, 1, 2, 4, 3, 200, 7, 300},
       {{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {7, {-1, 1}}, {200, {-1, 1}}, {300, {-1, 1}}},
       false, true},
      {"cut inside map 4: the rest added back as plain maps", nested.substr(0, caveAt + 3), NESTED_MAPS,
       {0, 1, 2, 3}, {}, {4, 200}, {}, {0, 1, 2, 3, 4, 200},
       {{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {-1, 1}}, {200, {-1, 1}}}, false, false},
      {"the root damaged: a root made from the title", damagedRoot, NESTED_MAPS,
       {1, 2, 3, 4, 200}, {}, {}, {}, {0, 1, 2, 4, 3, 200},
       {{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {200, {-1, 1}}}, true, true},
      {"no readable tree: the plain layout through the same rules", "broken", {3, 1, 2},
       {}, {}, {1, 2, 3}, {}, {0, 1, 2, 3}, {{1, {-1, 1}}, {2, {-1, 1}}, {3, {-1, 1}}}, true, false},
      {"parents in a loop: the first node goes under the root", looped.bytes(), NESTED_MAPS,
       {0, 1, 2, 3, 4, 200}, {}, {}, {1}, {0, 1, 2, 4, 3, 200},
       {{1, {0, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {200, {-1, 1}}}, false, true},
      {"a repeated number: the first node is kept", twice.bytes(), NESTED_MAPS,
       {0, 1, 2, 3, 4, 200}, {2}, {}, {}, {0, 1, 2, 4, 3, 200},
       {{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {200, {-1, 1}}}, false, true},
      {"a parent that is no node: under the root", orphan.bytes(), NESTED_MAPS,
       {0, 1, 2, 3, 4, 200}, {}, {}, {2}, {0, 1, 3, 2, 4, 200},
       {{1, {-1, 1}}, {2, {0, 1}}, {3, {1, 2}}, {4, {2, 2}}, {200, {-1, 1}}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The title "Demo" names the root whenever one is made.
    const TreeRescue rescue = rescueMapTree(readMapTree(c.file), mapIdListOf(c.maps), "Demo");
    EXPECT_EQ(rescue.kept, c.kept);
    EXPECT_EQ(rescue.dropped, c.dropped);
    EXPECT_EQ(rescue.added, c.added);
    EXPECT_EQ(rescue.moved, c.moved);
    EXPECT_EQ(numbersOf(rescue.tree.order), c.order);
    EXPECT_EQ(placementOf(rescue.tree), c.placement);
    EXPECT_EQ(rescue.rootMade, c.rootMade);
    EXPECT_EQ(rescue.startKept, c.startKept);
    ASSERT_FALSE(rescue.tree.nodes.empty());
    // Whatever the damage, the rescued tree starts with the root, number 0.
    EXPECT_EQ(rescue.tree.nodes[0].number.value, 0u);
    expectSoundTree(rescue, c.maps);
  }
}

TEST(MapTreeRescue, KeptNodesKeepEveryChunkButParentAndDepth) {
  const TreeRecord old = readMapTree(nestedTree().bytes());
  const TreeRescue rescue = rescueMapTree(old, mapIdListOf({1, 4, 200}), "Demo");
  // Map 2 is dropped, so the cave moves from index 4 to index 3.
  const TreeNode& cave = rescue.tree.nodes[3];
  ASSERT_EQ(cave.name, "Cueva");
  const TreeNode& oldCave = old.nodes[4];
  ASSERT_EQ(cave.chunks.size(), oldCave.chunks.size());
  for (std::size_t i = 0; i < cave.chunks.size(); ++i) {
    const std::uint32_t id = cave.chunks[i].id.value;
    // Only parent and depth may change; every other chunk keeps its bytes and its place.
    if (id == NODE_CHUNK_PARENT || id == NODE_CHUNK_DEPTH) continue;
    EXPECT_BYTES(cave.chunks[i].bytes, oldCave.chunks[i].bytes);
  }
  // The town keeps music, encounters and its unknown chunk, untouched.
  EXPECT_EQ(rescue.tree.nodes[1].chunks.size(), old.nodes[1].chunks.size());
}

TEST(MapTreeRescue, AddedMapsAndAMadeRootAreThePlainRegenerationsBytes) {
  // An empty file has no readable tree, so the root is made and both maps are added, sorted by
  // number although given as 2, 1.
  const TreeRescue rescue = rescueMapTree(readMapTree(""), mapIdListOf({2, 1}), "Demo");
  // Only the order list differs from the plain regeneration's file: it shows
  // each node once.
  std::string expected = plainTreeFile("Demo", {1, 2});
  // The plain file's order entries sit just before its last two bytes.
  expected.replace(expected.size() - 8, 6, bytesOf("03 00 01 02"));
  EXPECT_BYTES(writeMapTree(rescue.tree), expected);
}

}  // namespace
