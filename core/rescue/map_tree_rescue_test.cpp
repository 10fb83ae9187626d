/*
 * Tests the map tree rescue by building tree files with the test builder, damaging them (cuts,
 * zeroed ranges, changed, inserted or deleted bytes, edited nodes), reading them with readMapTree
 * and rescuing them against a list of map numbers. Small helpers turn a rescued tree into
 * comparable numbers and (parent, depth) placements, and expectSoundTree requires that the written
 * tree reads back without damage, writes the same bytes again and leaves the check only remarks or
 * a missing start map. Table tests pair each damaged file with the TreeRescue fields it should
 * give. A sweep damages three built trees in many ways and counts how often untouched nodes and
 * start blocks survive. Every count must match the number of files or untouched parts.
 */
#include "core/rescue/map_tree_rescue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"
#include "testing/byte_digest.h"
#include "testing/hex_bytes.h"
#include "testing/strict_map_tree_reader.h"

namespace {

using Numbers = std::vector<std::int32_t>;
using Placement = std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>>;  // number: parent, depth

// The nested tree's map files: every node number but the root and 3, the area Plaza, which lies on
// map 1 and has no file of its own.
const Numbers NESTED_MAPS{1, 2, 4, 200};

// Narrows each order entry to int32 so the result compares directly with the Numbers literals of
// the tables.
Numbers numbersOf(const std::vector<TreeNumber>& entries) {
  Numbers numbers;
  for (const TreeNumber& entry : entries) numbers.push_back(static_cast<std::int32_t>(entry.value));
  return numbers;
}

// Keyed by number, so nodes compare whatever their position in the file. The root is left out. The
// parent is stored as read: the tables expect -1 for maps kept or added under the root and 0 where
// the rescue moved a node there, so the two cases stay apart.
Placement placementOf(const TreeRecord& tree) {
  Placement placement;
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value != 0) placement[node.number.value] = {node.parent, node.depth};
  }
  return placement;
}

// The node of the tree with `number`, nullptr when there is none.
const TreeNode* nodeNumbered(const TreeRecord& tree, std::uint32_t number) {
  // Linear scan that returns the first match; the pointer points into tree.nodes and is valid only
  // while that vector is unchanged.
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value == number) return &node;
  }
  return nullptr;
}

// The names and parents of the editor tree's nodes (editorTree).
const std::map<std::uint32_t, std::pair<std::string, std::int32_t>> EDITOR_NODES{
    {1, {"MAP0001", 0}}, {2, {"Map events", 0}}, {3, {"Town", 0}},  {4, {"Inn", 3}},       {5, {"Cave", 0}},
    {6, {"Forest", 0}},  {7, {"Castle", 6}},     {8, {"Tower", 7}}, {9, {"Area Test", 3}},
};
// Maps 1 to 8 only: node 9 is the area "Area Test" on map 3 and has no map file.
const Numbers EDITOR_MAPS{1, 2, 3, 4, 5, 6, 7, 8};

// Every node of the editor tree but `touched` is kept with its name and parent.
void expectEditorNodesKept(const TreeRescue& r, const Numbers& touched = {}) {
  for (const auto& [number, was] : EDITOR_NODES) {
    // A touched node is one the case expects to change, such as a node whose bytes were zeroed and
    // that is added back as a plain map.
    if (std::find(touched.begin(), touched.end(), static_cast<std::int32_t>(number)) != touched.end()) continue;
    SCOPED_TRACE("node " + std::to_string(number));
    const TreeNode* node = nodeNumbered(r.tree, number);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), was.first);
    // std::max folds a negative parent into 0, so a parent of -1 and one of 0 both count as under
    // the root.
    EXPECT_EQ(std::max(node->parent, 0), was.second);
  }
  // Every editor node has its map file or lies on one, so no rescue of it may drop a node.
  EXPECT_TRUE(r.dropped.empty());
}

// What every rescue must give: a tree that reads back whole and identical,
// with nothing for the check to find but remarks and a lost start map.
void expectSoundTree(const TreeRescue& rescue, const Numbers& maps) {
  // The round trip write, read, write must reach a fixed point: bytes that differ on the second
  // write would mean the rescued record holds something the writer cannot hold.
  const std::string bytes = writeMapTree(rescue.tree);
  const TreeRecord again = readMapTree(bytes);
  EXPECT_TRUE(again.damage.empty());
  EXPECT_BYTES(writeMapTree(again), bytes);
  for (const TreeFinding& f : checkMapTree(again, mapIdListOf(maps))) {
    // A missing start map is allowed because a rescue may rightly drop the map the party stands
    // on, as the area-gone case of RulesTable does.
    EXPECT_TRUE(findingLevel(f.kind) == FINDING_REMARK || f.kind == FINDING_START_MAP_MISSING)
        << "finding " << int(f.kind) << " about " << f.node;
  }
}

TEST(MapTreeRescue, HealthyTreeWithAllItsMapsComesOutByteForByte) {
  // Three healthy files: the nested builder's, a plain regeneration's, and a small hand-written
  // one.
  for (const std::string& file :
       {nestedTree().bytes(), plainTreeFile("Demo", {1, 2, 3, 4}),
        std::string("\x0A" "LcfMapTree", 11) + bytesOf("80 01 80 80 00 80 01 02 4F 4B 04 80 01 00 80 00"
                                                       "80 01 80 00 80 80 00 80 00")}) {
    const TreeRecord source = readMapTree(file);
    ASSERT_TRUE(source.damage.empty());
    Numbers maps;
    // The map list is built from the tree itself (non-root, non-area nodes), so the check finds no
    // map without a node and no node without a map.
    for (const TreeNode& node : source.nodes) {
      if (node.number.value != 0 && node.kind != NODE_KIND_AREA) maps.push_back(static_cast<std::int32_t>(node.number.value));
    }
    // The title differs from every root name here; a healthy tree keeps its root, so the title
    // must not leak into the output.
    const TreeRescue rescue = rescueMapTree(source, mapIdListOf(maps), "ignored");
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
  // 12 is the 11-byte signature plus a one-byte node count. Adding the sizes of the first four
  // nodes gives where the fifth node (index 4, the cave) begins.
  std::size_t caveAt = 12;
  for (std::size_t k = 0; k < 4; ++k) caveAt += builder.nodes[k].size();
  std::string damagedRoot = nested;
  // The root's number byte sits at 12, so its chunks start at 13. Overwriting three bytes there
  // makes the root unreadable, and the case expects rootMade.
  damagedRoot.replace(13, 3, "\xFF\xFF\xFF");
  TreeFileBuilder looped = nestedTree();
  // The town (1) is given parent 2 while house 2 lies under it, so 1 and 2 form a loop. The rescue
  // puts the town under the root at depth 1.
  looped.nodes[1] = number(1) + chunk(1, "Pueblo") + chunk(2, number(2)) + chunk(3, number(3)) +
                    chunk(4, number(1)) + std::string(1, '\0');
  TreeFileBuilder twice = nestedTree();
  // A second node numbered 2 appended after the others; the first copy stays and the second is
  // reported in dropped.
  twice.node(2, mapChunks("Otra casa", 0, 1));
  TreeFileBuilder orphan = nestedTree();
  // Parent 9 names no node, so the house goes under the root at depth 1 and its child 4 follows at
  // depth 2.
  orphan.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(9)) + chunk(3, number(2)) + chunk(4, number(1)) +
                    std::string(1, '\0');

  // The expected values of each rescue: reported lists, the rebuilt order and placement, and
  // whether the root was made and the start block kept.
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
       {{2, {0, 1}}, {4, {2, 2}}, {200, {-1, 1}}}, false, false},  // New Game's map 1 is gone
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
  // Every case uses the title "Demo", which is what the made roots and plain names are compared
  // against.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRescue rescue = rescueMapTree(readMapTree(c.file), mapIdListOf(c.maps), "Demo");
    EXPECT_EQ(rescue.kept, c.kept);
    EXPECT_EQ(rescue.dropped, c.dropped);
    EXPECT_EQ(rescue.added, c.added);
    EXPECT_EQ(rescue.moved, c.moved);
    EXPECT_EQ(numbersOf(rescue.tree.order), c.order);
    EXPECT_EQ(placementOf(rescue.tree), c.placement);
    EXPECT_EQ(rescue.rootMade, c.rootMade);
    EXPECT_EQ(rescue.startKept, c.startKept);
    // Whatever the damage, the rescued tree is never empty and its first node is the root, number
    // 0.
    ASSERT_FALSE(rescue.tree.nodes.empty());
    EXPECT_EQ(rescue.tree.nodes[0].number.value, 0u);
    expectSoundTree(rescue, c.maps);
  }
}

TEST(MapTreeRescue, KeptNodesKeepEveryChunkButParentAndDepth) {
  const TreeRecord source = readMapTree(nestedTree().bytes());
  // Map 2's file is gone, so house 2 is dropped and cave 4 moves up to map 1; its parent and depth
  // chunks are rewritten.
  const TreeRescue rescue = rescueMapTree(source, mapIdListOf({1, 4, 200}), "Demo");
  // Index 3 in the rescue: the source order 0, 1, 2, 3, 4 loses the house, so the cave moves from
  // index 4 to index 3.
  const TreeNode& cave = rescue.tree.nodes[3];
  ASSERT_EQ(cave.name(), "Cueva");
  const TreeNode& sourceCave = source.nodes[4];
  const std::vector<TreeChunk> chunks = chunkList(cave);
  const std::vector<TreeChunk> oldChunks = chunkList(sourceCave);
  // The move changes chunk values only: no chunk is added or removed, so the lists line up index
  // by index.
  ASSERT_EQ(chunks.size(), oldChunks.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const std::uint32_t id = chunks[i].id.value;
    // Parent and depth were rewritten by the move, so only the other chunks must match byte for
    // byte.
    if (id == NODE_CHUNK_PARENT || id == NODE_CHUNK_DEPTH) continue;
    EXPECT_BYTES(chunks[i].bytes, oldChunks[i].bytes);
  }
  // The town keeps music, encounters and its unknown chunk, untouched.
  EXPECT_EQ(chunkList(rescue.tree.nodes[1]).size(), chunkList(source.nodes[1]).size());
}

TEST(MapTreeRescue, AddedMapsAndAMadeRootAreThePlainRegenerationsBytes) {
  // An empty file reads as no tree at all, so both maps are added and the root is made from the
  // title.
  const TreeRescue rescue = rescueMapTree(readMapTree(""), mapIdListOf({2, 1}), "Demo");
  // Only the order list differs from the plain regeneration's file: it shows
  // each node once.
  std::string expected = plainTreeFile("Demo", {1, 2});
  // Six bytes become four, so the expected file is two bytes shorter than the plain
  // regeneration's.
  expected.replace(expected.size() - 8, 6, bytesOf("03 00 01 02"));
  EXPECT_BYTES(writeMapTree(rescue.tree), expected);
}

}  // namespace

TEST(MapTreeRescue, RepairsTable) {
  const TreeFileBuilder builder = nestedTree();
  const std::string nested = builder.bytes();
  // Offset of node k in the built file: the same 12 header bytes plus the sizes of the nodes
  // before it.
  auto nodeAt = [&](std::size_t k) {
    std::size_t at = 12;
    for (std::size_t i = 0; i < k; ++i) at += builder.nodes[i].size();
    return at;
  };
  std::string townLost = nested;
  // The town's bytes are zeroed while map 1's file stays, so the town is added back and its
  // children keep 1 as their parent.
  std::fill(townLost.begin() + static_cast<std::ptrdiff_t>(nodeAt(1)),
            townLost.begin() + static_cast<std::ptrdiff_t>(nodeAt(2)), '\0');
  // Cut inside the cave's depth chunk: its number, name and parent are whole.
  const std::string caveCut = nested.substr(0, nodeAt(4) + 1 + chunk(1, "Cueva").size() + chunk(2, number(2)).size() + 2);
  TreeFileBuilder brokenMusic = nestedTree();
  brokenMusic.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(1)) +
                         chunk(12, bytesOf("01 85 28 4F 46 46 29 00")) + chunk(77, "x") + std::string(1, '\0');
  TreeFileBuilder retyped = nestedTree();
  // The house is given kind 0, the root's kind; the case also gives area 3 a map file so that it
  // is turned into a map as well.
  retyped.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(0)) +
                     std::string(1, '\0');
  TreeFileBuilder strayOrder = nestedTree();
  // 55 names no node and appears twice, and 1 repeats: three entries to drop.
  strayOrder.order = {0, 1, 2, 4, 3, 200, 55, 55, 1};
  TreeFileBuilder wrongDepth = nestedTree();
  // Depth 7 where the cave's parents give 3 (house 2 at depth 2, plus one).
  wrongDepth.nodes[4] = number(4) + chunk(1, "Cueva") + chunk(2, number(2)) + chunk(3, number(7)) + chunk(4, number(1)) +
                        std::string(1, '\0');
  std::string middleZeroed = nested;  // every node but the root, up to the trailer
  std::fill(middleZeroed.begin() + static_cast<std::ptrdiff_t>(nodeAt(1)),
            middleZeroed.begin() + static_cast<std::ptrdiff_t>(nodeAt(6)), '\0');
  std::string countLost = nested;
  // Removing the node count byte makes the reader take the root's number byte as the count.
  countLost.erase(11, 1);
  // The town's end byte moved past the house: the house is the value of an
  // unknown chunk of the town, whose node looks usual; one node is missing.
  const std::string houseSwallowed = nested.substr(0, nodeAt(2) - 1) + number(90) +
                                     number(static_cast<std::uint32_t>(builder.nodes[2].size())) + builder.nodes[2] +
                                     std::string(1, '\0') + nested.substr(nodeAt(3));
  std::string twinNumbers = nested;  // the house's number read as the square's
  twinNumbers[nodeAt(2)] = 3;
  std::string strayBeforeCave = nested;  // the square's end byte became 0xC6: "C6 04" reads as 8964
  strayBeforeCave[nodeAt(4) - 1] = '\xC6';
  // A stray byte before the selected node (4): the start block read from the
  // selected node's byte on gives chunks that each fit ("04 01 01", "04 02 01 0A"...).
  TreeFileBuilder partyInCave = nestedTree();
  // The party is placed on the cave so the start block can be told apart after the shift.
  partyInCave.selected = 4;
  partyInCave.startChunks[0] = chunk(1, number(4));
  std::string strayBeforeSelected = partyInCave.bytes();
  std::size_t startSize = 1;
  for (const std::string& c : partyInCave.startChunks) startSize += c.size();
  // startSize counts the start chunks plus their end byte; one byte further back is the selected
  // node's byte, so the stray byte goes right before it.
  strayBeforeSelected.insert(strayBeforeSelected.size() - startSize - 1, 1, '\x59');
  TreeFileBuilder kindless = nestedTree();  // the house has no kind chunk, and a node is missing
  kindless.nodes[2] = number(2) + chunk(1, "Casa") + chunk(2, number(1)) + chunk(3, number(2)) + std::string(1, '\0');
  // Index 5 is the last node, map 200, so a node is missing as the comment says.
  kindless.nodes.erase(kindless.nodes.begin() + 5);
  // The town cut after a parent chunk naming the cave, which lies below it.
  const std::string townCutUnderCave = nested.substr(0, nodeAt(1)) + number(1) + chunk(1, "Pueblo") +
                                       chunk(2, number(4)) + bytesOf("03 02 FF FF 00") + nested.substr(nodeAt(2));

  // Node 1 holds its name, parent and kind twice: "One", a map under the
  // root, then "Zone", an area under 9, which is no node.
  const std::string chunkTwice = bytesOf("0a4c63664d6170547265650200010154020100030100040100000101034f6e6502010003010104010101045a6f6e6502"
                                         "0109040102331000000000000000000500000005000000000200010101010102010103010100");
  // Map 1 "Seven77" writes its parent as "02 01 00" (a node 2 with an empty
  // name, a depth and a kind, to the eye), and the file is cut inside map 2.
  const std::string parentZeroThenCut = bytesOf("0a4c63664d617054726565030001015402010003010004010000010107536576656e37370201000301010401010b0102"
                                                "0c130104536f6e670201000301640401640501320000020104426574610201010301");
  const TreeFileBuilder editor = editorTree();
  const std::string editorFile = editor.bytes();
  std::string editorNodeStartZeroed = editorFile;  // the first 8 bytes of map 3
  // nodeOffset gives where the editor tree's node 3 starts; eight zeroed bytes there hide its
  // number and name.
  std::fill_n(editorNodeStartZeroed.begin() + static_cast<std::ptrdiff_t>(nodeOffset(editor, 3)), 8, '\0');
  std::string editorCountLowered = editorFile;  // 10 nodes, counted as 8
  editorCountLowered[11] = 8;
  std::string editorRootLengthShort = editorFile;  // the root's encounters "29 01 00" read as "29 00", then its end
  // The byte right after the found id is the chunk's length; setting it to 0 shortens the
  // encounters chunk by one, as the trailing comment says.
  editorRootLengthShort[nodeOffset(editor, 0) + editor.nodes[0].find("\x29\x01\x00") + 1] = 0;
  std::string editorOrderCount = editorFile;  // 13 entries counted, 10 written: the start block read from its middle
  editorOrderCount[nodeOffset(editor, 10)] = 13;
  std::string editorSelected = editorFile;  // the selected node's byte 0xFF: the start block after it is whole
  // The editor tree's start block and its end byte fill the last ten bytes, so the byte before
  // them is the selected node's byte.
  editorSelected[editorFile.size() - 11] = '\xFF';

  // check is a plain function pointer, so each lambda in the table must capture nothing.
  struct Case {
    const char* what;
    std::string file;
    Numbers maps;
    void (*check)(const TreeRescue&);
  } cases[] = {
      {"a chunk id twice in a node: the last copy that fits is kept, and said", chunkTwice, {1},
       [](const TreeRescue& r) {
         // Name, parent and kind each had two copies, so three chunks are dropped.
         EXPECT_EQ(r.oneCopyKept, Numbers{1});
         EXPECT_EQ(r.chunksDropped, 3u);
         const TreeNode* one = nodeNumbered(r.tree, 1);
         ASSERT_NE(one, nullptr);
         // "Zone" has no control byte, so the last name fits. Parent 9 is no node and an area
         // under the root does not fit, so the earlier parent and kind copies are kept.
         EXPECT_EQ(one->name(), "Zone");
         EXPECT_EQ(one->parent, 0);  // 9 is no node
         EXPECT_EQ(one->kind, NODE_KIND_MAP);  // an area under the root does not fit
         Numbers ids;
         for (const TreeChunkView& c : nodeChunks(*one)) ids.push_back(static_cast<std::int32_t>(c.id.value));
         // One of each id, in order; the area's chunk 51 stays even though the node is now a map.
         EXPECT_EQ(ids, (Numbers{1, 2, 3, 4, 51}));
       }},
      {"a map's parent chunk 02 01 00 and damage later: the map is kept whole, no node is made of its bytes",
       parentZeroThenCut, {1, 2},
       [](const TreeRescue& r) {
         // Map 2 "Beta" lay in the cut, so only the root and map 1 are kept; Beta comes back
         // through salvaged, keeping name and parent.
         EXPECT_EQ(r.kept, (Numbers{0, 1}));
         EXPECT_TRUE(r.dropped.empty());
         EXPECT_EQ(r.salvaged, Numbers{2});
         const TreeNode* seven = nodeNumbered(r.tree, 1);
         ASSERT_NE(seven, nullptr);
         EXPECT_EQ(seven->name(), "Seven77");
         EXPECT_TRUE(findNodeChunk(*seven, NODE_CHUNK_MUSIC));
         const TreeNode* beta = nodeNumbered(r.tree, 2);
         ASSERT_NE(beta, nullptr);
         EXPECT_EQ(beta->name(), "Beta");
         EXPECT_EQ(beta->parent, 1);
       }},
      {"damage at the start of a node: the intact node before it keeps its name", editorNodeStartZeroed, EDITOR_MAPS,
       [](const TreeRescue& r) {
         expectEditorNodesKept(r, {3});
         // Map 3 lost its start, so it is added back as a map rather than kept.
         EXPECT_EQ(r.added, Numbers{3});
       }},
      {"a lowered node count: the nodes after the count are kept", editorCountLowered, EDITOR_MAPS,
       [](const TreeRescue& r) {
         expectEditorNodesKept(r);
         EXPECT_TRUE(r.added.empty());
       }},
      {"a root chunk's length one short: the next map keeps its name", editorRootLengthShort, EDITOR_MAPS,
       [](const TreeRescue& r) {
         expectEditorNodesKept(r);
         EXPECT_TRUE(r.added.empty());
       }},
      {"a damaged order count: the party's position is kept", editorOrderCount, EDITOR_MAPS,
       [](const TreeRescue& r) {
         expectEditorNodesKept(r);
         // startKept is a bool, compared with 1.
         EXPECT_EQ(r.startKept, 1);
         EXPECT_EQ(startPartyMap(r.tree), 3);
         EXPECT_EQ(r.tree.startChunks.size(), 3u);
       }},
      {"a damaged selected node: the party's position is kept", editorSelected, EDITOR_MAPS,
       [](const TreeRescue& r) {
         expectEditorNodesKept(r);
         EXPECT_EQ(r.startKept, 1);
         EXPECT_EQ(startPartyMap(r.tree), 3);
         EXPECT_EQ(r.tree.startChunks.size(), 3u);
       }},
      {"the town's node lost, its map file there: its children keep it as parent", townLost, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The town is added, not kept, yet its children keep parent 1, so nothing is reported as
         // moved.
         EXPECT_EQ(r.added, Numbers{1});
         EXPECT_TRUE(r.moved.empty());
         EXPECT_EQ(placementOf(r.tree),
                   (Placement{{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {200, {-1, 1}}}));
       }},
      {"a node cut after its parent: its name and parent are kept", caveCut, NESTED_MAPS,
       [](const TreeRescue& r) {
         EXPECT_EQ(r.salvaged, Numbers{4});
         // The salvaged cave sits where it did in the source: under 2 at depth 3.
         EXPECT_EQ(placementOf(r.tree)[4], (std::pair<std::int32_t, std::int32_t>{2, 3}));
         // An if rather than ASSERT, so a missing cave fails only the salvaged and placement
         // checks above.
         if (const TreeNode* cave = nodeNumbered(r.tree, 4)) {
           EXPECT_EQ(cave->name(), "Cueva");
         }
       }},
      {"a broken music chunk: the plain run's music instead, and an unknown chunk beside it goes", brokenMusic.bytes(),
       NESTED_MAPS,
       [](const TreeRescue& r) {
         // The broken music chunk and the unknown chunk 77 beside it.
         EXPECT_EQ(r.chunksDropped, 2u);
         const TreeNode& house = r.tree.nodes[2];
         ASSERT_TRUE(findNodeChunk(house, 12));
         // The value the plain regeneration writes for chunk 12.
         EXPECT_BYTES(std::string(findNodeChunk(house, 12)->bytes), bytesOf("01 05 28 4F 46 46 29 00"));
         EXPECT_FALSE(findNodeChunk(house, 77));
         // The town, untouched by damage, keeps its unknown chunk.
         EXPECT_TRUE(findNodeChunk(r.tree.nodes[1], 77));
       }},
      {"a map of the root's kind, an area beside a map file: both made maps", retyped.bytes(), {1, 2, 3, 4, 200},
       [](const TreeRescue& r) {
         // The house had the root's kind; Plaza is an area with a map file here. Both become maps.
         EXPECT_EQ(r.retyped, (Numbers{2, 3}));
         EXPECT_EQ(r.tree.nodes[2].kind, NODE_KIND_MAP);
         EXPECT_EQ(r.tree.nodes[3].kind, NODE_KIND_MAP);
       }},
      {"order entries naming no node, or one again: dropped and counted", strayOrder.bytes(), NESTED_MAPS,
       [](const TreeRescue& r) {
         // Two entries of 55 and the second 1.
         EXPECT_EQ(r.orderEntriesDropped, 3u);
         EXPECT_EQ(numbersOf(r.tree.order), (Numbers{0, 1, 2, 4, 3, 200}));
       }},
      {"a healthy tree with a depth the parents disagree with: mended, as the check promises", wrongDepth.bytes(),
       NESTED_MAPS,
       [](const TreeRescue& r) {
         // A depth misfit is a fault rescueRebuilds mends, so the tree is rebuilt rather than
         // kept.
         EXPECT_EQ(r.unchanged, 0);
         EXPECT_EQ(r.tree.nodes[4].depth, 3);
         EXPECT_TRUE(r.dropped.empty());
       }},
      {"every node but the root zeroed: the start block is found from the end", middleZeroed, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The nested tree's start block has six chunks and selects node 2; all of it is found by
         // reading back from the file's end.
         EXPECT_EQ(r.startKept, 1);
         EXPECT_EQ(r.tree.startChunks.size(), 6u);
         EXPECT_EQ(r.tree.selected.value, 2u);
       }},
      {"the node count lost: the root, read as the count's place, keeps its name", countLost, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The count's byte is gone, but the root is still read, so no root is made from the
         // title.
         EXPECT_EQ(r.rootMade, 0);
         EXPECT_EQ(r.tree.nodes[0].name(), "Demo");
         EXPECT_TRUE(r.added.empty());
       }},
      {"a node inside another's unknown chunk: read as a node, its parent kept", houseSwallowed, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The house, read out of the town's chunk, keeps parent 1 and depth 2; the cave keeps
         // parent 2 and depth 3.
         EXPECT_EQ(placementOf(r.tree)[2], (std::pair<std::int32_t, std::int32_t>{1, 2}));
         EXPECT_EQ(placementOf(r.tree)[4], (std::pair<std::int32_t, std::int32_t>{2, 3}));
         // The town is the map added back with the name the damage cut.
         EXPECT_EQ(r.salvaged, Numbers{1});
       }},
      {"two neighbours with one number beside a map with no node: the one in step is kept", twinNumbers,
       NESTED_MAPS,
       [](const TreeRescue& r) {
         // Two nodes read as 3: the square is the one in step with its neighbours, so the house
         // (2) is lost and added back.
         EXPECT_EQ(r.added, Numbers{2});
         EXPECT_EQ(placementOf(r.tree)[3], (std::pair<std::int32_t, std::int32_t>{1, 2}));
         if (const TreeNode* square = nodeNumbered(r.tree, 3)) {
           EXPECT_EQ(square->name(), "Plaza");
           EXPECT_EQ(square->kind, NODE_KIND_AREA);
         }
       }},
      {"a stray byte before a one-byte number: the node is read at its number", strayBeforeCave, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The cave is read at its own number, with its old parent and depth, so nothing has to be
         // added.
         EXPECT_EQ(placementOf(r.tree)[4], (std::pair<std::int32_t, std::int32_t>{2, 3}));
         EXPECT_TRUE(r.added.empty());
       }},
      {"a stray byte before the selected node: the start block is kept exactly", strayBeforeSelected, NESTED_MAPS,
       [](const TreeRescue& r) {
         EXPECT_EQ(r.startKept, 1);
         Numbers ids;
         for (const TreeChunk& c : r.tree.startChunks) ids.push_back(static_cast<std::int32_t>(c.id.value));
         // The six start chunks as the builder wrote them, in order.
         EXPECT_EQ(ids, (Numbers{1, 2, 3, 11, 12, 13}));
         EXPECT_EQ(startPartyMap(r.tree), 4);
         EXPECT_EQ(r.tree.selected.value, 4u);
       }},
      {"a kept node without a kind chunk: given the kind its number calls for", kindless.bytes(), NESTED_MAPS,
       [](const TreeRescue& r) {
         EXPECT_EQ(r.unchanged, 0);
         // A missing kind chunk is filled in without counting as a change of kind, so retyped
         // stays empty.
         EXPECT_TRUE(r.retyped.empty());
         EXPECT_EQ(r.tree.nodes[2].name(), "Casa");
         EXPECT_EQ(r.tree.nodes[2].kind, NODE_KIND_MAP);
       }},
      {"a cut node's parent makes a loop: the loop is broken at the cut node", townCutUnderCave, NESTED_MAPS,
       [](const TreeRescue& r) {
         // The town is salvaged with its name, but its parent 4 would close a loop, so it goes
         // under the root.
         EXPECT_EQ(r.salvaged, Numbers{1});
         // The result is the nested tree's own placement.
         EXPECT_EQ(placementOf(r.tree),
                   (Placement{{1, {-1, 1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {2, 3}}, {200, {-1, 1}}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord source = readMapTree(c.file);
    const TreeRescue rescue = rescueMapTree(source, mapIdListOf(c.maps), "Demo");
    c.check(rescue);
    // Every rescued tree, rebuilt or kept, must pass the strict reader of the tests.
    const StrictTree strict = strictReadMapTree(writeMapTree(rescue.tree));
    EXPECT_TRUE(strict.accepted) << strict.reason;
    // A tree kept unchanged is the source as it stood; the soundness round trip is required of
    // rebuilt trees.
    if (!rescue.unchanged) expectSoundTree(rescue, c.maps);
  }
}

// ---------------------------------------------------------------------------
// A damage sweep from a fixed random start over trees built here: every rescued tree must pass the
// strict reader of the tests; a healthy verdict must mean a file the strict
// reader accepts and the same bytes out of the rescue; every node the damage
// did not touch keeps its name, its parent and its kind (every map file is there); every
// start block it did not touch is kept; no rescued node holds a chunk id twice.

namespace {

// A tree of 20 maps three deep, with music, encounters, four areas and a start position.
TreeFileBuilder sweepTree() {
  // Four nodes past the twenty maps are areas. Names, music, encounters and other chunks vary with
  // the number, so damage meets many chunk layouts.
  TreeFileBuilder tree;
  const std::string offMusic = chunk(12, chunk(1, "(OFF)") + std::string(1, '\0'));
  // The root holds a name, a kind, an area chunk and nested music.
  tree.node(0, {chunk(1, "Mundo"), chunk(4, number(0)), chunk(7, number(1)), chunk(11, number(0)), offMusic,
                chunk(51, std::string(16, '\0'))});
  std::vector<std::uint32_t> order{0};
  std::map<std::uint32_t, std::vector<std::uint32_t>> below;
  std::map<std::uint32_t, std::uint32_t> depth{{0, 0}};
  for (std::uint32_t k = 1; k <= 24; ++k) {
    const bool area = k > 20;
    // Worked through: maps 1 to 3 lie under the root, 4 to 6 under 1, 7 to 9 under 2, and so on to
    // 19 and 20 under 6 at depth 3. Areas 21 to 24 lie on maps 2, 5, 8 and 11.
    const std::uint32_t parent = area ? (k - 20) * 3 - 1 : k <= 2 ? 0 : (k - 1) / 3;
    depth[k] = depth[parent] + 1;
    below[parent].push_back(k);
    std::vector<std::string> chunks =
        mapChunks((area ? "Zona " : "Mapa ") + std::to_string(k) + (k % 4 == 0 ? " del \xC3\xB1u" : ""), parent,
                  depth[k], area ? 2 : 1);
    if (area) {
      // Eight bytes, k, and seven more make the 16-byte chunk; k differs for each area, so each
      // area's value does too.
      chunks.push_back(chunk(51, std::string("\x02\0\0\0\x03\0\0\0", 8) + std::string(1, static_cast<char>(k)) +
                                     std::string("\0\0\0\x09\0\0\0", 7)));
    } else {
      // Chunks 5 and 11 are on every map; music is on even maps, and chunks 41 and 44 are on every
      // third map.
      chunks.push_back(chunk(5, number(k * 7)));
      chunks.push_back(chunk(11, number(k % 3)));
      if (k % 2 == 0) {
        chunks.push_back(chunk(12, chunk(1, "Tema" + std::to_string(k)) + chunk(2, number(0)) +
                                       chunk(3, number(80 + k)) + chunk(4, number(100)) + chunk(5, number(50)) +
                                       std::string(1, '\0')));
      }
      chunks.push_back(chunk(31, number(1)));
      if (k % 3 == 0) {
        chunks.push_back(chunk(41, number(2) + number(1) + chunk(1, number(k)) + std::string(1, '\0') + number(2) +
                                       chunk(1, number(200 + k)) + std::string(1, '\0')));
        chunks.push_back(chunk(44, number(25)));
      }
    }
    tree.node(k, chunks);
  }
  std::vector<std::uint32_t> stack{0};
  order.clear();
  // A depth-first walk: children are pushed in reverse, so they pop in rising number, and the
  // order list matches the parent-before-child rule.
  while (!stack.empty()) {
    const std::uint32_t at = stack.back();
    stack.pop_back();
    order.push_back(at);
    const std::vector<std::uint32_t>& children = below[at];
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  tree.order = order;
  tree.selected = 7;
  // Chunk 1 puts the party on map 5; the other chunks give the start block its varied lengths.
  tree.startChunks = {chunk(1, number(5)), chunk(2, number(10)), chunk(3, number(12)), chunk(11, number(1)),
                      chunk(12, number(3)), chunk(13, number(4)), chunk(21, number(2)), chunk(22, number(130)),
                      chunk(23, number(7))};
  return tree;
}

// Counters filled by sweepOne; the test requires each kept count to equal its untouched or total
// count.
struct SweepFigures {
  std::size_t files = 0;
  std::size_t rescuedAccepted = 0;
  std::size_t healthyVerdicts = 0;
  std::size_t healthyButRefused = 0;
  std::size_t healthySameBytes = 0;
  std::size_t untouchedNodes = 0;
  std::size_t untouchedNamesKept = 0;
  std::size_t untouchedParentsKept = 0;
  std::size_t untouchedKindsKept = 0;
  std::size_t untouchedStarts = 0;
  std::size_t untouchedStartsKept = 0;
  std::size_t startsToldKeptWithoutParty = 0;
  std::size_t nodesWithAChunkIdTwice = 0;  // in the rescued trees
  ByteDigest digest;                       // of every rescued tree and what the rescue tells of it
};

struct SweepSource {
  std::string file;
  // Spans are half open, taken from the builder's node sizes, so damage can be matched to the
  // nodes it hit.
  std::vector<std::pair<std::size_t, std::size_t>> nodeSpans;  // [begin, end) of each node
  std::size_t startBegin = 0;                                  // the start block's first byte
  Numbers maps;
  StrictTree strict;
};

SweepSource sweepSource(const TreeFileBuilder& builder) {
  SweepSource source;
  source.file = builder.bytes();
  // The 11-byte signature plus the node count's encoded size gives where node 0 begins.
  std::size_t at = 11 + number(static_cast<std::uint32_t>(builder.nodes.size())).size();
  for (const std::string& node : builder.nodes) {
    source.nodeSpans.push_back({at, at + node.size()});
    at += node.size();
  }
  std::size_t startSize = 1;
  for (const std::string& c : builder.startChunks) startSize += c.size();
  // The start block is last: its chunks plus an end byte.
  source.startBegin = source.file.size() - startSize;
  // The strict reading gives the reference names, parents and kinds of every node.
  source.strict = strictReadMapTree(source.file);
  for (const StrictTreeNode& node : source.strict.nodes) {
    if (node.number != 0 && node.kind != NODE_KIND_AREA) source.maps.push_back(static_cast<std::int32_t>(node.number));
  }
  return source;
}

// One damaged copy. touched(begin, end): whether the damage changed or split
// any of the bytes [begin, end) of the original.
void sweepOne(const SweepSource& source, const std::string& damaged,
              const std::function<bool(std::size_t, std::size_t)>& touched, SweepFigures& figures) {
  ++figures.files;
  const MapIdList maps = mapIdListOf(source.maps);
  const TreeRecord record = readMapTree(damaged);
  // The same verdict the rescue acts on: a tree with no fault rescueRebuilds mends counts as
  // healthy.
  const bool healthy = !rescueRebuilds(checkMapTree(record, maps));
  const TreeRescue rescue = rescueMapTree(record, maps, "Mundo");
  const std::string rescued = writeMapTree(rescue.tree);
  // The digest takes the written tree and every list and counter the rescue reports, so any change
  // in what a rescue makes or tells changes the printed value.
  figures.digest.add(rescued);
  for (const auto* told : {&rescue.kept, &rescue.moved, &rescue.dropped, &rescue.added, &rescue.salvaged,
                           &rescue.retyped, &rescue.namesCut, &rescue.oneCopyKept}) {
    figures.digest.add(*told);
  }
  figures.digest.add(rescue.namesAsRead);
  {
    // Each map added is told once: with the plain run's name, or with the name damage cut.
    Numbers told = rescue.plainAdded;
    told.insert(told.end(), rescue.salvaged.begin(), rescue.salvaged.end());
    Numbers added = rescue.added;
    std::sort(told.begin(), told.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(told, added);
  }
  figures.digest.addNumber(rescue.chunksDropped);
  figures.digest.addNumber(rescue.orderEntriesDropped);
  figures.digest.addNumber(rescue.startKept);
  const StrictTree out = strictReadMapTree(rescued);
  if (out.accepted) ++figures.rescuedAccepted;
  if (healthy) {
    ++figures.healthyVerdicts;
    // A healthy verdict on a file the strict reader refuses would let a bad file through
    // unchanged.
    if (!strictReadMapTree(damaged).accepted) ++figures.healthyButRefused;
    // A healthy tree must come out with exactly the damaged file's bytes.
    if (rescued == damaged) ++figures.healthySameBytes;
  }
  // Reporting the start block as kept requires that it still places the party.
  if (rescue.startKept && startPartyMap(rescue.tree) == NODE_FIELD_ABSENT) ++figures.startsToldKeptWithoutParty;
  for (const TreeNode& node : rescue.tree.nodes) {
    std::vector<std::uint32_t> ids;
    for (const TreeChunkView& c : nodeChunks(node)) ids.push_back(c.id.value);
    std::sort(ids.begin(), ids.end());
    // Sorting the ids and finding an adjacent pair detects a chunk id held twice.
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) ++figures.nodesWithAChunkIdTwice;
  }
  std::map<std::uint32_t, const StrictTreeNode*> outNodes;
  // emplace keeps the first node of a number, matching the rescue's rule for repeated numbers.
  for (const StrictTreeNode& node : out.nodes) outNodes.emplace(node.number, &node);
  for (std::size_t i = 0; i < source.nodeSpans.size(); ++i) {
    // Only nodes whose bytes the damage did not change or split are held to the keeping rules.
    if (touched(source.nodeSpans[i].first, source.nodeSpans[i].second)) continue;
    const StrictTreeNode& was = source.strict.nodes[i];
    ++figures.untouchedNodes;
    const auto now = outNodes.find(was.number);
    // An untouched node missing from the output still counts toward untouchedNodes, so the
    // equality checks in the test fail.
    if (now == outNodes.end()) continue;
    if (now->second->name == was.name) ++figures.untouchedNamesKept;
    // int64 with std::max makes a negative parent compare as 0, whatever its width.
    if (std::max<std::int64_t>(now->second->parent, 0) == std::max<std::int64_t>(was.parent, 0)) {
      ++figures.untouchedParentsKept;
    }
    if (now->second->kind == was.kind) ++figures.untouchedKindsKept;
  }
  // The start block counts as untouched only when no byte from its start to the end of the file
  // changed.
  if (!touched(source.startBegin, source.file.size())) {
    ++figures.untouchedStarts;
    if (out.accepted && out.startBlock == source.strict.startBlock) ++figures.untouchedStartsKept;
  }
}

void sweep(const SweepSource& source, std::mt19937& random, SweepFigures& figures) {
  const std::string& file = source.file;
  const std::size_t size = file.size();
  // Builds a touched() test for the damaged range [b, e): two half-open ranges meet when each
  // begins before the other ends.
  auto overlaps = [](std::size_t b, std::size_t e) {
    return [b, e](std::size_t begin, std::size_t end) { return b < end && begin < e; };
  };
  // Truncation at every offset.
  for (std::size_t cut = 0; cut < size; ++cut) sweepOne(source, file.substr(0, cut), overlaps(cut, size), figures);
  // Zero-filled blocks of 8, 32 and 128 bytes.
  for (const std::size_t length : {8u, 32u, 128u}) {
    // Offsets advance by five, so each block length starts at one in five offsets and spans node
    // boundaries in many ways.
    for (std::size_t at = 0; at < size; at += 5) {
      std::string damaged = file;
      const std::size_t end = std::min(size, at + length);
      std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at), damaged.begin() + static_cast<std::ptrdiff_t>(end), '\0');
      sweepOne(source, damaged, overlaps(at, end), figures);
    }
  }
  // Random regions.
  for (int k = 0; k < 150; ++k) {
    const std::size_t at = random() % size;
    // Each random region is 1 to 64 bytes, cut short at the end of the file.
    const std::size_t end = std::min(size, at + 1 + random() % 64);
    std::string damaged = file;
    for (std::size_t i = at; i < end; ++i) damaged[i] = static_cast<char>(random());
    sweepOne(source, damaged, overlaps(at, end), figures);
  }
  // A flipped bit in every byte.
  for (std::size_t at = 0; at < size; ++at) {
    std::string damaged = file;
    // One random bit of the byte is flipped.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
    sweepOne(source, damaged, overlaps(at, at + 1), figures);
  }
  // A byte inserted before, and a byte deleted at, every offset.
  for (std::size_t at = 0; at < size; ++at) {
    std::string inserted = file;
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(random()));
    // A byte in front of a node or a start block may be read as part of it (0x80 pads a number).
    sweepOne(source, inserted, [at](std::size_t begin, std::size_t end) { return begin <= at && at < end; }, figures);
    std::string deleted = file;
    deleted.erase(at, 1);
    sweepOne(source, deleted, overlaps(at, at + 1), figures);
  }
}

}  // namespace

TEST(MapTreeRescueSweep, DamagedCopiesOfBuiltTreesAllRescueSoundly) {
  // A fixed seed makes every run damage the same bytes, so the printed digest can be compared
  // between runs.
  std::mt19937 random(20261212);
  SweepFigures figures;
  TreeFileBuilder nested = nestedTree();
  for (const TreeFileBuilder& builder : {nested, sweepTree(), editorTree()}) {
    const SweepSource source = sweepSource(builder);
    // Each built tree must itself pass the strict reader, or its reference nodes would mean
    // nothing.
    ASSERT_TRUE(source.strict.accepted) << source.strict.reason;
    sweep(source, random, figures);
  }
  std::printf(
      "damage sweep: %zu damaged files; rescued trees the strict reader accepts: %zu; healthy verdicts: %zu, "
      "of which the strict reader refuses %zu and the rescue keeps byte for byte %zu; untouched nodes: %zu, "
      "keeping their name %zu, their parent %zu and their kind %zu; untouched start blocks: %zu, kept %zu; "
      "start blocks told kept without the party: %zu; rescued nodes with a chunk id twice: %zu; digest of what "
      "the rescues made: %016llx\n",
      figures.files, figures.rescuedAccepted, figures.healthyVerdicts, figures.healthyButRefused,
      figures.healthySameBytes, figures.untouchedNodes, figures.untouchedNamesKept, figures.untouchedParentsKept, figures.untouchedKindsKept,
      figures.untouchedStarts, figures.untouchedStartsKept, figures.startsToldKeptWithoutParty,
      figures.nodesWithAChunkIdTwice, figures.digest.value());
  // Each rescued tree must pass the strict reader, and each keep count must equal what it counts
  // among, with no exceptions allowed.
  EXPECT_EQ(figures.rescuedAccepted, figures.files);
  EXPECT_EQ(figures.healthyButRefused, 0u);
  EXPECT_EQ(figures.healthySameBytes, figures.healthyVerdicts);
  EXPECT_EQ(figures.untouchedNamesKept, figures.untouchedNodes);
  EXPECT_EQ(figures.untouchedParentsKept, figures.untouchedNodes);
  EXPECT_EQ(figures.untouchedKindsKept, figures.untouchedNodes);
  EXPECT_EQ(figures.untouchedStartsKept, figures.untouchedStarts);
  EXPECT_EQ(figures.startsToldKeptWithoutParty, 0u);
  EXPECT_EQ(figures.nodesWithAChunkIdTwice, 0u);
}

namespace {

// Root "Demo", map 1 named `name`, map 2 "Casa" under it.
std::string treeWithMapNamed(const std::string& name, const std::string& rootName = "Demo") {
  TreeFileBuilder tree;
  // The root holds only a name and a kind, so only the name under test varies between cases.
  tree.node(0, {chunk(1, rootName), chunk(4, number(0))});
  tree.node(1, mapChunks(name, 0, 1));
  tree.node(2, mapChunks("Casa", 1, 2));
  tree.order = {0, 1, 2};
  // The start block puts the party on map 2.
  tree.startChunks = {chunk(1, number(2))};
  return tree.bytes();
}

}  // namespace

TEST(MapTreeRescue, ANameWithAControlByteIsDamageKeptUpToIt) {
  struct Case {
    const char* what;
    std::string map1;
    std::string root;
    std::uint32_t node;
    std::string kept;
  };
  const Case cases[] = {
      {"zeroed tail", std::string("Change system (graphic\0\0\0", 25), "Demo", 1, "Change system (graphic"},
      {"one zero byte inside", std::string("Pue\0blo", 7), "Demo", 1, "Pue"},
      {"a control byte", "Bosque\x07", "Demo", 1, "Bosque"},
      {"a delete byte", "Cas\x7F" "a", "Demo", 1, "Cas"},
      {"nothing readable: the plain run's name", std::string("\0\0\0", 3), "Demo", 1, "Map0001"},
      {"the root: the title when nothing is readable", "Pueblo", std::string("\x01\x02", 2), 0, "Demo"},
      {"the root: its text up to the damage", "Pueblo", std::string("De\0mo", 5), 0, "De"},
  };
  const Numbers maps{1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord source = readMapTree(treeWithMapNamed(c.map1, c.root));
    // The reader takes control bytes in a name as they are, so the source shows no damage and only
    // the check finds the name damaged.
    ASSERT_TRUE(source.damage.empty());
    const std::vector<TreeFinding> findings = checkMapTree(source, mapIdListOf(maps));
    // A damaged name is serious, so the rescue rebuilds the tree instead of keeping it.
    ASSERT_TRUE(hasSeriousFinding(findings));
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const TreeFinding& f) {
      return f.kind == FINDING_NAME_DAMAGED && f.node == c.node;
    }));
    const TreeRescue rescue = rescueMapTree(source, mapIdListOf(maps), "Demo");
    EXPECT_EQ(rescue.unchanged, 0);
    const TreeNode* node = nodeNumbered(rescue.tree, c.node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), c.kept);
    // Only the named node is cut; the other names have no control byte.
    EXPECT_EQ(rescue.namesCut, Numbers{static_cast<std::int32_t>(c.node)});
    expectSoundTree(rescue, maps);
    // The rescued tree is sound to the check: no name left with a control byte.
    const TreeRecord again = readMapTree(writeMapTree(rescue.tree));
    // The cut name must not leave anything the check still calls serious.
    EXPECT_FALSE(hasSeriousFinding(checkMapTree(again, mapIdListOf(maps))));
  }
}

// Root, maps 1 to 8 nested, area 9 on map 8: ten nodes, every name long
// enough to hold a node.
TreeFileBuilder tenNodeTree() {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Proyecto de prueba"), chunk(4, number(0))});
  // Indexed by map number, slot 0 unused: e.g. map 8 lies under 7 at depth 4, so area 9 under 8 is
  // at depth 5.
  const std::uint32_t parents[] = {0, 0, 1, 1, 0, 4, 4, 6, 7};
  const std::uint32_t depths[] = {0, 1, 2, 2, 1, 2, 2, 3, 4};
  for (std::uint32_t m = 1; m <= 8; ++m) tree.node(m, mapChunks("Mapa largo " + std::to_string(m), parents[m], depths[m]));
  std::vector<std::string> area = mapChunks("Zona del mapa 8", 8, 5, 2);
  // Area chunk 51: sixteen bytes of 0x01.
  area.push_back(chunk(51, std::string(16, '\x01')));
  tree.node(9, area);
  tree.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  tree.selected = 3;
  tree.startChunks = {chunk(1, number(2)), chunk(2, number(5)), chunk(3, number(6))};
  return tree;
}

TEST(MapTreeRescue, EveryIntactNodeIsKeptWhenTheCountIsLoweredOrANodeRepeated) {
  const TreeFileBuilder builder = tenNodeTree();
  const std::string whole = builder.bytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Byte 11 is the one-byte node count; every value from 1 to 9 understates the ten nodes.
  for (std::uint32_t count = 1; count < 10; ++count) {
    std::string lowered = whole;
    lowered[11] = static_cast<char>(count);
    cases.push_back({"count lowered", lowered});
  }
  for (std::size_t k = 0; k < builder.nodes.size(); ++k) {
    TreeFileBuilder repeated = builder;
    // Node k is written twice in a row, so eleven nodes follow the header.
    repeated.nodes.insert(repeated.nodes.begin() + static_cast<std::ptrdiff_t>(k) + 1, builder.nodes[k]);
    std::string bytes = repeated.bytes();
    // Kept at ten, so the extra copy lies beyond the count; the next case counts all eleven.
    bytes[11] = 10;  // the count as it was
    cases.push_back({"a node repeated", bytes});
    cases.push_back({"a node repeated, counted", repeated.bytes()});
  }
  const Numbers maps{1, 2, 3, 4, 5, 6, 7, 8};
  const TreeRecord original = readMapTree(whole);
  for (const Case& c : cases) {
    // The trace shows the header and count bytes so a failing case can be told apart.
    SCOPED_TRACE(std::string(c.what) + " " + hexBytes(c.bytes.substr(0, 12)));
    const TreeRecord source = readMapTree(c.bytes);
    const TreeRescue rescue = rescueMapTree(source, mapIdListOf(maps), "Proyecto de prueba");
    // Every node of the whole tree must come back with its name and parent, however the count or
    // the copy misleads the reader.
    for (const TreeNode& node : original.nodes) {
      SCOPED_TRACE("node " + std::to_string(node.number.value));
      const TreeNode* kept = nodeNumbered(rescue.tree, node.number.value);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->name(), node.name());
      EXPECT_EQ(std::max(kept->parent, 0), std::max(node.parent, 0));
    }
    expectSoundTree(rescue, maps);
    // A second rescue changes nothing.
    const TreeRecord again = readMapTree(writeMapTree(rescue.tree));
    // Rescuing the rescued tree must give the same bytes: a second run finds nothing left to mend.
    EXPECT_BYTES(writeMapTree(rescueMapTree(again, mapIdListOf(maps), "Proyecto de prueba").tree), writeMapTree(rescue.tree));
  }
}


// What the check says the rescue mends, the rescue mends: a tree whose only
// faults are of those kinds is rebuilt, and the tree it writes has none left.
TEST(MapTreeRescue, EveryFaultTheCheckSaysTheRescueMendsIsMended) {
  struct Case {
    const char* what;
    std::function<void(TreeFileBuilder&)> change;
    Numbers maps;
    TreeFindingKind kind;
  };
  const Case cases[] = {
      {"an order list that misses a node", [](TreeFileBuilder& t) { t.order = {0, 1, 2, 3, 200}; }, NESTED_MAPS,
       FINDING_ORDER_MISSING},
      {"an order list that shows a node twice", [](TreeFileBuilder& t) { t.order = {0, 1, 2, 4, 3, 200, 4}; },
       NESTED_MAPS, FINDING_ORDER_REPEATED},
      {"an order list that shows a child first", [](TreeFileBuilder& t) { t.order = {0, 2, 1, 4, 3, 200}; },
       NESTED_MAPS, FINDING_ORDER_CHILD_FIRST},
      {"a depth the parents disagree with",
       [](TreeFileBuilder& t) {
         t.nodes[4] = number(4) + chunk(1, "Cueva") + chunk(2, number(2)) + chunk(3, number(7)) + chunk(4, number(1)) +
                      std::string(1, '\0');
       },
       NESTED_MAPS, FINDING_DEPTH_MISFIT},
      {"a selected node that is no node", [](TreeFileBuilder& t) { t.selected = 77; }, NESTED_MAPS,
       FINDING_SELECTED_MISSING},
      {"a map file without a node", [](TreeFileBuilder&) {}, Numbers{1, 2, 4, 5, 200}, FINDING_MAP_WITHOUT_NODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TreeFileBuilder builder = nestedTree();
    c.change(builder);
    const TreeRecord source = readMapTree(builder.bytes());
    const std::vector<TreeFinding> findings = checkMapTree(source, mapIdListOf(c.maps));
    // Each case is a fault below serious that still calls for a rebuild.
    ASSERT_FALSE(hasSeriousFinding(findings));
    ASSERT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const TreeFinding& f) { return f.kind == c.kind; }));
    EXPECT_TRUE(rescueRebuilds(findings));
    const TreeRescue rescue = rescueMapTree(source, mapIdListOf(c.maps), "Demo");
    EXPECT_EQ(rescue.unchanged, 0);
    EXPECT_TRUE(rescue.dropped.empty());
    const TreeRecord again = readMapTree(writeMapTree(rescue.tree));
    // After the rebuild, the check finds nothing the rescue would mend again.
    EXPECT_FALSE(rescueRebuilds(checkMapTree(again, mapIdListOf(c.maps))));
    // Mending must not rename any node.
    for (const TreeNode& node : source.nodes) {
      const TreeNode* kept = nodeNumbered(again, node.number.value);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->name(), node.name());
    }
  }
  // A root named otherwise than the title is no fault the rescue mends: never promised.
  const TreeRecord otherRoot = readMapTree(nestedTree().bytes());
  // Checked with a title unlike the root's name: the check reports something, yet no rebuild
  // follows.
  const std::vector<TreeFinding> findings = checkMapTree(otherRoot, mapIdListOf(NESTED_MAPS), "Otro título");
  EXPECT_FALSE(findings.empty());
  EXPECT_FALSE(rescueRebuilds(findings));
}

// Found by the fuzzer: a map salvaged from a cut node and an area read in a
// damaged stretch stand on one parent loop (the map under the area, the area
// under the map). The loop is broken at the map, never at the area, which
// under the root would stand off a map: the strict reader accepts the rescue.
TEST(MapTreeRescue, AParentLoopThroughAnAreaIsBrokenAtItsMap) {
  const std::string damaged = bytesOf(
      "0A 4C 63 66 4D 61 70 54 72 65 65 0A 00 01 09 44 65 6D 6F 20 47 61 6D 65 02 01 00 03 01 00 04 01 "
      "00 07 01 01 0B 01 00 0C 14 01 05 28 4F 46 46 29 02 01 00 03 01 64 04 01 64 05 01 31 00 15 01 00 "
      "16 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C 01 19 00 01 01 07 4D 41 50 30 30 30 31 02 01 00 03 "
      "01 01 04 01 01 05 01 01 01 01 06 01 00 07 07 01 01 0B 01 00 0C 08 01 05 28 4F 46 46 29 00 00 01 "
      "01 06 50 75 65 62 6C 6F 03 01 01 04 01 01 05 01 03 0B 01 02 0C 0D 01 04 54 6F 77 6E 02 01 00 03 "
      "01 64 00 29 0B 02 01 01 01 07 00 02 01 01 09 00 2C 01 19 4D 07 75 6E 6B 6E 6F 77 6E 00 02 01 04 "
      "43 61 73 61 02 01 01 03 01 02 04 01 01 00 03 01 05 50 6C 61 7A 61 02 01 01 03 01 02 04 01 02 33 "
      "10 01 00 00 00 02 00 00 00 05 00 00 00 06 00 00 00 00 04 01 05 43 02 76 65 75 01 61 02 03 01 03 "
      "04 01 01 00 81 72 65 65 02 00 01 01 54 02 01 00 03 01 00 04 01 00 00 01 01 03 4F 6E 65 02 01 00 "
      "03 01 01 04 01 01 01 04 5A 6F 6E 65 02 01 09 04 01 02 33 10 00 00 00 00 00 00 00 00 05 00 00 00 "
      "05 00 75 00 00 02 00 01 01 01 01 01 02 01 01 03 01 01 00 02 01 00 03 01 64 04 01 64 05 01 32 00 "
      "15 01 00 16 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C 01 19 00 07 01 06 43 61 73 74 6C 65 00 FF "
      "F9 FC FE FD FB FE 01 05 01 01 06 01 00 07 01 00 0B 01 00 0C 14 01 05 28 4F 46 46 29 02 01 00 03 "
      "01 64 04 01 64 05 01 32 00 15 01 00 16 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C 01 19 00 08 01 "
      "05 54 6F 77 65 72 02 01 07 03 01 03 04 01 01 05 01 01 06 01 00 07 01 00 0B 01 00 0C 14 01 05 28 "
      "4F 46 46 29 02 01 00 03 01 64 04 01 64 05 01 32 00 15 01 00 16 00 1E 01 00 20 01 00 21 01 00 29 "
      "01 00 2C 01 19 00 09 01 09 41 72 65 61 20 54 65 73 74 02 01 03 03 01 02 04 01 02 05 01 00 06 01 "
      "00 07 01 00 33 10 02 00 01 00 03 00 00 00 06 00 00 00 07 00 00 00 00 0A 00 01 02 03 04 09 05 06 "
      "07 08 03 01 01 03 02 01 09 03 01 07 00");
  const TreeRecord record = readMapTree(damaged);
  MapIdList maps;
  // The map files present: 1, 2 and 590.
  for (const std::int32_t m : {1, 2, 590}) mapIdListAppend(maps, m);
  const TreeRescue rescue = rescueMapTree(record, maps, "Fuzz");
  const StrictTree strict = strictReadMapTree(writeMapTree(rescue.tree));
  EXPECT_TRUE(strict.accepted) << strict.reason;
  const TreeNode* area = nodeNumbered(rescue.tree, 3);
  ASSERT_NE(area, nullptr);
  // The area survives as an area on map 1; the loop was broken by moving the map, not the area.
  EXPECT_EQ(area->kind, NODE_KIND_AREA);
  EXPECT_EQ(area->parent, 1);
}
