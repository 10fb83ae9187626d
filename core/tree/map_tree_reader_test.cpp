#include "core/tree/map_tree_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/map_tree_test_builder.h"
#include "testing/hex_bytes.h"

namespace {

std::vector<std::int32_t> mapsFromTo(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> maps;
  for (std::int32_t m = first; m <= last; ++m) maps.push_back(m);
  return maps;
}

std::string nodeBytes(const TreeNode& node) {
  TreeRecord one;
  one.nodes.push_back(node);
  const std::string file = writeMapTree(one);
  // Banner (11), the count 1, then the node up to the empty trailer (3 bytes).
  return file.substr(12, file.size() - 12 - 3);
}

TEST(MapTreeReader, PlainRegenerationFilesReadWholeAndWriteBackIdentically) {
  struct Case {
    std::string title;
    std::vector<std::int32_t> maps;
  } cases[] = {
      {"Demo", {1, 2}},
      {"Uno", {1}},
      {"Diez", mapsFromTo(1, 10)},
      {"Desordenado", {9999, 5, 128, 127, 200}},
      {std::string(200, 'T'), {3}},
      {"Grande", mapsFromTo(1, 2048)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.substr(0, 12) + " with " + std::to_string(c.maps.size()) + " maps");
    const std::string file = plainTreeFile(c.title, c.maps);
    const TreeRecord record = readMapTree(file);
    EXPECT_TRUE(record.damage.empty());
    ASSERT_EQ(record.nodes.size(), c.maps.size() + 1);
    EXPECT_EQ(record.nodes[0].number.value, 0u);
    EXPECT_EQ(record.nodes[0].name(), c.title);
    EXPECT_EQ(record.nodes[0].kind, NODE_KIND_ROOT);
    for (std::size_t k = 0; k < c.maps.size(); ++k) {
      EXPECT_EQ(record.nodes[k + 1].number.value, static_cast<std::uint32_t>(c.maps[k]));
      EXPECT_EQ(record.nodes[k + 1].kind, NODE_KIND_MAP);
      EXPECT_EQ(record.nodes[k + 1].depth, 1);
      EXPECT_EQ(record.nodes[k + 1].parent, NODE_FIELD_ABSENT);
    }
    EXPECT_EQ(record.order.size(), 5u);
    EXPECT_TRUE(record.startBlockRead);
    EXPECT_BYTES(writeMapTree(record), file);
  }
}

TEST(MapTreeReader, NestedTreeKeepsEveryChunkAndWritesBackIdentically) {
  const std::string file = nestedTree().bytes();
  const TreeRecord record = readMapTree(file);
  EXPECT_TRUE(record.damage.empty());
  ASSERT_EQ(record.nodes.size(), 6u);
  const TreeNode& town = record.nodes[1];
  EXPECT_EQ(town.name(), "Pueblo");
  EXPECT_EQ(chunkList(town).size(), 9u);
  EXPECT_EQ(chunkList(town).back().id.value, 77u);
  EXPECT_EQ(chunkList(town).back().bytes, "unknown");
  EXPECT_EQ(record.nodes[3].kind, NODE_KIND_AREA);
  EXPECT_EQ(record.nodes[3].parent, 1);
  EXPECT_EQ(record.nodes[4].parent, 2);
  EXPECT_EQ(record.nodes[4].depth, 3);
  EXPECT_EQ(record.nodes[5].number.value, 200u);
  EXPECT_EQ(findNodeChunk(record.nodes[5], 22)->bytes.size(), 130u);
  EXPECT_EQ(findNodeChunk(record.nodes[5], 300)->bytes, "two-byte id");
  EXPECT_EQ(record.selected.value, 2u);
  EXPECT_EQ(startPartyMap(record), 1);
  EXPECT_EQ(record.startChunks.size(), 6u);
  EXPECT_BYTES(writeMapTree(record), file);
}

// The nodes read show the record's copy of the file. Whatever way a node or
// the node list leaves the record, it takes the bytes it shows with it: under
// AddressSanitizer a node that outlived them would be a use after free.
TEST(MapTreeReader, NodesLeavingTheRecordTakeTheirBytesAlong) {
  const std::string file = nestedTree().bytes();
  const struct {
    const char* how;
    TreeNodeList (*take)(TreeRecord& record);
  } ways[] = {
      {"the list moved out", [](TreeRecord& record) { return TreeNodeList(std::move(record.nodes)); }},
      {"the list copied", [](TreeRecord& record) { return TreeNodeList(record.nodes); }},
      {"the list assigned by a move",
       [](TreeRecord& record) {
         TreeNodeList nodes;
         nodes = std::move(record.nodes);
         return nodes;
       }},
      {"each node moved into a new list",
       [](TreeRecord& record) {
         TreeNodeList nodes;
         for (TreeNode& node : record.nodes) nodes.push_back(std::move(node));
         return nodes;
       }},
      {"the record moved, then its list", [](TreeRecord& record) {
         TreeRecord other = std::move(record);
         return TreeNodeList(std::move(other.nodes));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    TreeRecord record = readMapTree(file);
    ASSERT_EQ(record.nodes.size(), 6u);
    TreeNodeList nodes = way.take(record);
    record = TreeRecord();
    record = readMapTree(std::string(file.size(), 'x'));  // what the freed bytes may hold next
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[1].name(), "Pueblo");
    EXPECT_EQ(findNodeChunk(nodes[5], 300)->bytes, "two-byte id");
  }
}

TEST(MapTreeReader, SaysANodesChunksSoundOnlyOfTheBytesItLookedAt) {
  // Node 2 has an area chunk of 3 bytes (an area takes 16): it breaks its
  // layout. Node 3 holds its depth chunk twice: its ids do not rise.
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  tree.node(1, mapChunks("Pueblo", 0, 1));
  std::vector<std::string> broken = mapChunks("Torre", 0, 1);
  broken.push_back(chunk(NODE_CHUNK_AREA, "abc"));
  tree.node(2, broken);
  std::vector<std::string> twice = mapChunks("Cueva", 0, 1);
  twice.push_back(chunk(NODE_CHUNK_DEPTH, number(1)));
  tree.node(3, twice);
  tree.order = {0, 1, 2, 3};
  const TreeRecord record = readMapTree(tree.bytes());
  ASSERT_EQ(record.nodes.size(), 4u);
  EXPECT_TRUE(record.nodes[1].chunkBytes.sound());
  EXPECT_TRUE(record.nodes[2].suspect);
  EXPECT_FALSE(record.nodes[2].chunkBytes.sound());
  EXPECT_EQ(record.nodes[3].name(), "Cueva");
  EXPECT_FALSE(record.nodes[3].chunkBytes.sound());
  const struct {
    const char* how;
    bool fits;
    TreeNode (*take)(const TreeNode& read);
  } ways[] = {
      {"copied", true, [](const TreeNode& read) { return read; }},
      {"copied, then moved", true, [](const TreeNode& read) {
         TreeNode copy = read;
         return TreeNode(std::move(copy));
       }},
      {"its name set", false, [](const TreeNode& read) {
         TreeNode copy = read;
         setNodeChunk(copy, NODE_CHUNK_NAME, "Otro");
         return copy;
       }},
      {"its bytes set anew", false, [](const TreeNode& read) {
         TreeNode copy = read;
         copy.chunkBytes = std::string(read.chunkBytes.view());
         return copy;
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    EXPECT_EQ(way.take(record.nodes[1]).chunkBytes.sound(), way.fits);
  }
}

// Most nodes of a tree share one layout, and a node is read quickly when its
// bytes past its name are those of the node before: a node that differs from
// the one before anywhere else, however little, is read from its own bytes.
TEST(MapTreeReader, NodesOfOneLayoutAreEachReadFromTheirOwnBytes) {
  const std::string area(16, '\0');
  const auto mapNode = [&](const std::string& name) {
    return std::vector<std::string>{chunk(1, name), chunk(3, number(1)), chunk(4, number(1)), chunk(11, number(1)),
                                    chunk(NODE_CHUNK_AREA, area)};
  };
  const struct {
    const char* what;
    std::vector<std::string> third;  // the chunks of the third map node
    std::string end;                 // its end byte
    std::int32_t kind;
    std::int32_t depth;
    std::string name;
    bool fault;  // a chunk of it breaks its layout
  } cases[] = {
      {"the same layout", mapNode("Map0003"), std::string(1, '\0'), 1, 1, "Map0003", false},
      {"a name of another length", mapNode("Cueva"), std::string(1, '\0'), 1, 1, "Cueva", false},
      {"its kind an area",
       {chunk(1, "Map0003"), chunk(3, number(1)), chunk(4, number(2)), chunk(11, number(1)), chunk(NODE_CHUNK_AREA, area)},
       std::string(1, '\0'), 2, 1, "Map0003", false},
      {"a depth of two bytes",
       {chunk(1, "Map0003"), chunk(3, number(300)), chunk(4, number(1)), chunk(11, number(1)), chunk(NODE_CHUNK_AREA, area)},
       std::string(1, '\0'), 1, 300, "Map0003", false},
      {"a number chunk of two numbers",
       {chunk(1, "Map0003"), chunk(3, number(1)), chunk(4, number(1)), chunk(11, "\x01\x01"), chunk(NODE_CHUNK_AREA, area)},
       std::string(1, '\0'), 1, 1, "Map0003", true},
      {"an area of other bytes",
       {chunk(1, "Map0003"), chunk(3, number(1)), chunk(4, number(1)), chunk(11, number(1)),
        chunk(NODE_CHUNK_AREA, std::string(15, '\0') + '\x01')},
       std::string(1, '\0'), 1, 1, "Map0003", false},
      {"a chunk more", [&] {
         std::vector<std::string> more = mapNode("Map0003");
         more.push_back(chunk(60, "x"));
         return more;
       }(),
       std::string(1, '\0'), 1, 1, "Map0003", false},
      {"a padded end byte", mapNode("Map0003"), std::string("\x80\x00", 2), 1, 1, "Map0003", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TreeFileBuilder tree;
    tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
    for (std::uint32_t m = 1; m <= 4; ++m) {
      if (m != 3) {
        tree.node(m, mapNode(mapName(m)));
        continue;
      }
      std::string node = number(3);
      for (const std::string& each : c.third) node += each;
      tree.nodes.push_back(node + c.end);
    }
    tree.order = {0, 1, 2, 3, 4};
    const std::string file = tree.bytes();
    const TreeRecord record = readMapTree(file);
    EXPECT_TRUE(record.damage.empty());
    ASSERT_EQ(record.nodes.size(), 5u);
    for (std::uint32_t m = 1; m <= 4; ++m) {
      SCOPED_TRACE("map node " + std::to_string(m));
      const TreeNode& node = record.nodes[m];
      const bool third = m == 3;
      EXPECT_EQ(node.number.value, m);
      EXPECT_EQ(node.name(), third ? c.name : mapName(m));
      EXPECT_EQ(node.kind, third ? c.kind : 1);
      EXPECT_EQ(node.depth, third ? c.depth : 1);
      EXPECT_EQ(node.endPadding, third ? c.end.size() - 1 : 0u);
      EXPECT_EQ(node.suspect, third && c.fault);
      EXPECT_EQ(node.chunkBytes.sound(), !(third && c.fault));
    }
    ASSERT_EQ(record.chunkFaults.size(), c.fault ? 1u : 0u);
    if (c.fault) {
      EXPECT_EQ(record.chunkFaults[0].node, 3);
    }
    EXPECT_BYTES(writeMapTree(record), file);
  }
}

TEST(MapTreeReader, RedundantLeadingGroupsAreKeptForAnExactRoundTrip) {
  // Node count, node number, a chunk id, a length, an end byte, the order
  // list's count and entries, the selected node and the start block's end,
  // each with leading 0x80 groups.
  const std::string file = std::string("\x0A" "LcfMapTree", 11) +
                           bytesOf("80 01  80 80 00  80 01 02 4F 4B  04 80 01 00  80 00"
                                   "80 02 00 80 00  80 80 00  01 01 05  80 00");
  const TreeRecord record = readMapTree(file);
  EXPECT_TRUE(record.damage.empty());
  ASSERT_EQ(record.nodes.size(), 1u);
  EXPECT_EQ(record.nodes[0].name(), "OK");
  EXPECT_EQ(record.nodes[0].kind, NODE_KIND_ROOT);
  EXPECT_EQ(record.nodes[0].number.padding, 2u);
  EXPECT_BYTES(writeMapTree(record), file);
}

TEST(MapTreeReader, TruncationAtEveryOffsetKeepsEveryWholeNodeBeforeTheCut) {
  const TreeFileBuilder tree = nestedTree();
  const std::string file = tree.bytes();
  std::vector<std::size_t> nodeEnds;
  std::size_t at = 12;  // banner and the one-byte count
  for (const std::string& node : tree.nodes) nodeEnds.push_back(at += node.size());

  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const TreeRecord record = readMapTree(file.substr(0, cut));
    EXPECT_FALSE(record.damage.empty());
    std::size_t whole = 0;
    while (whole < nodeEnds.size() && nodeEnds[whole] <= cut) ++whole;
    ASSERT_EQ(record.nodes.size(), whole);
    for (std::size_t k = 0; k < record.nodes.size(); ++k) EXPECT_BYTES(nodeBytes(record.nodes[k]), tree.nodes[k]);
  }
}

TEST(MapTreeReader, DamageInTheMiddleCostsOnlyTheNodesItTouches) {
  const TreeFileBuilder tree = nestedTree();
  const std::string file = tree.bytes();
  const std::size_t houseAt = 12 + tree.nodes[0].size() + tree.nodes[1].size();
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
  } cases[] = {
      {"garbage over the house's name", houseAt + 2, "\xFF\xFF\xFF\xFF"},
      {"the house's name running past the file", houseAt + 2, "\x7F"},
      {"the house's number out of range", houseAt, "\xFF\x7F"},
      {"a chunk id of five bytes", houseAt + 1, "\x81\x81\x81\x81\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = file;
    damaged.replace(c.offset, c.bytes.size(), c.bytes);
    const TreeRecord record = readMapTree(damaged);
    ASSERT_EQ(record.damage.size(), 1u);
    EXPECT_EQ(record.damage[0].offset, static_cast<std::int64_t>(houseAt));
    EXPECT_EQ(record.damage[0].expected, TREE_EXPECTED_NODE);
    EXPECT_EQ(record.damage[0].resumedAt, static_cast<std::int64_t>(houseAt + tree.nodes[2].size()));
    std::vector<std::uint32_t> numbers;
    for (const TreeNode& node : record.nodes) numbers.push_back(node.number.value);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1, 3, 4, 200}));
    EXPECT_TRUE(record.orderListRead);
    EXPECT_TRUE(record.startBlockRead);
    EXPECT_EQ(record.startChunks.size(), 6u);
  }
}

TEST(MapTreeReader, DamageAllOverABigTreeCostsOnlyTheTouchedNodes) {
  const std::vector<std::int32_t> maps = mapsFromTo(1, 2048);
  std::string file = plainTreeFile("Grande", maps);
  // Each map record is 63 bytes (64 from map 128 on) after a 75-byte header
  // block; break the name chunk's length of ten maps spread over the tree.
  const std::vector<std::int32_t> broken{5, 130, 400, 401, 777, 1024, 1500, 1900, 2000, 2048};
  const std::size_t header = buildHeaderBlock("Grande", 2048).size();
  for (std::int32_t m : broken) {
    const std::size_t at = header + 63 * static_cast<std::size_t>(m - 1) +
                           static_cast<std::size_t>(m > 128 ? m - 128 : 0) + (m >= 128 ? 4 : 3);
    ASSERT_EQ(file[at], '');
    file[at] = '';
  }
  const TreeRecord record = readMapTree(file);
  EXPECT_EQ(record.damage.size(), broken.size() - 1);  // 400 and 401 are one damaged stretch
  ASSERT_EQ(record.nodes.size(), 2049 - broken.size());
  std::vector<std::int32_t> expected{0};
  for (std::int32_t m : maps) {
    if (std::find(broken.begin(), broken.end(), m) == broken.end()) expected.push_back(m);
  }
  std::vector<std::int32_t> numbers;
  for (const TreeNode& node : record.nodes) numbers.push_back(static_cast<std::int32_t>(node.number.value));
  EXPECT_EQ(numbers, expected);
  EXPECT_TRUE(record.orderListRead);
  EXPECT_TRUE(record.startBlockRead);
}

// Damage that once cost intact nodes: each intact node is read whole, no
// node is made out of another's bytes, and the start block is found.
TEST(MapTreeReader, DamageNeverCostsAnIntactNode) {
  const TreeFileBuilder editor = editorTree();
  const std::string file = editor.bytes();
  std::string nodeStartZeroed = file;
  std::fill_n(nodeStartZeroed.begin() + static_cast<std::ptrdiff_t>(nodeOffset(editor, 3)), 8, '\0');
  std::string countLowered = file;
  countLowered[11] = 8;
  std::string rootLengthShort = file;
  rootLengthShort[nodeOffset(editor, 0) + editor.nodes[0].find("\x29\x01\x00") + 1] = 0;
  std::string orderCount = file;
  orderCount[nodeOffset(editor, 10)] = 13;
  std::string selected = file;
  selected[file.size() - 11] = '\xFF';
  using Numbers = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    std::string file;
    Numbers nodes;
    Numbers cut;
    std::uint32_t touched;  // the node of the editor tree the damage touched (10: none)
  } cases[] = {
      {"a map's parent chunk 02 01 00, then the file cut in the next map",
       bytesOf("0a4c63664d617054726565030001015402010003010004010000010107536576656e37370201000301010401010b0102"
               "0c130104536f6e670201000301640401640501320000020104426574610201010301"),
       {0, 1}, {2}, 10},
      {"the first 8 bytes of a map zeroed", nodeStartZeroed, {0, 1, 2, 4, 5, 6, 7, 8, 9}, {}, 3},
      {"a lowered node count", countLowered, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10},
      {"a root chunk's length one short: the rest of the root is no node", rootLengthShort,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {44}, 0},
      {"a damaged order count", orderCount, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10},
      {"a damaged selected node", selected, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord record = readMapTree(c.file);
    EXPECT_FALSE(record.damage.empty());
    Numbers numbers;
    for (const TreeNode& node : record.nodes) numbers.push_back(node.number.value);
    EXPECT_EQ(numbers, c.nodes);
    Numbers cut;
    for (const TreeNode& node : record.cutNodes) cut.push_back(node.number.value);
    EXPECT_EQ(cut, c.cut);
    for (const TreeNode& node : record.nodes) {
      // Every node read whole in the editor tree is the very node written.
      if (c.file.size() == file.size() && node.number.value <= 9 && node.number.value != c.touched) {
        EXPECT_BYTES(nodeBytes(node), editor.nodes[node.number.value]);
      }
    }
    if (c.file.size() == file.size()) {
      EXPECT_EQ(startPartyMap(record), 3);
      EXPECT_EQ(record.startChunks.size(), 3u);
    }
  }
}

// A number of two bytes or more is never shortened to its last byte unless
// the numbers on both sides prove it: after a damaged stretch, an intact node
// numbered 128 or more keeps its own number (and its name stays its own).
TEST(MapTreeReader, AnIntactNodeAfterDamageKeepsItsOwnNumber) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> numbers;  // the tree's map nodes, in file order
    std::vector<std::size_t> damaged;    // indices (from 1) whose bytes are overwritten
    std::vector<std::uint32_t> read;     // the map nodes read
  } cases[] = {
      {"two damaged nodes before 233, the last node", {1, 2, 231, 232, 233}, {3, 4}, {1, 2, 233}},
      {"two damaged nodes before 233, then 150 (listing order)", {1, 110, 231, 232, 233, 150}, {3, 4},
       {1, 110, 233, 150}},
      {"two damaged nodes before 144, then 20", {1, 17, 142, 143, 144, 20}, {3, 4}, {1, 17, 144, 20}},
      {"two damaged nodes before 128, then 5", {1, 3, 126, 127, 128, 5}, {3, 4}, {1, 3, 128, 5}},
      {"one damaged node before 300 and 301", {5, 298, 300, 301}, {2}, {5, 300, 301}},
      {"two damaged nodes before 9000", {1, 8998, 8999, 9000}, {2, 3}, {1, 9000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TreeFileBuilder tree;
    tree.node(0, {chunk(1, "Demo"), chunk(3, number(0)), chunk(4, number(0))});
    for (const std::uint32_t n : c.numbers) tree.node(n, mapChunks("R\xEDo " + std::to_string(n), 0, 1));
    tree.order = {0};
    for (const std::uint32_t n : c.numbers) tree.order.push_back(n);
    std::string file = tree.bytes();
    for (const std::size_t k : c.damaged) {
      // Keep the node's number, but break every byte of its chunks.
      const std::size_t at = nodeOffset(tree, k) + number(c.numbers[k - 1]).size();
      std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), tree.nodes[k].size() - number(c.numbers[k - 1]).size(),
                  '\xFF');
    }
    const TreeRecord record = readMapTree(file);
    EXPECT_FALSE(record.damage.empty());
    std::vector<std::uint32_t> read;
    for (const TreeNode& node : record.nodes) {
      if (node.number.value == 0) continue;
      read.push_back(node.number.value);
      EXPECT_EQ(node.name(), "R\xEDo " + std::to_string(node.number.value));
    }
    EXPECT_EQ(read, c.read);
  }
}

// A node that holds a chunk id twice is read as it is (the first copy
// decodes), and each later copy is recorded with where both begin.
TEST(MapTreeReader, AChunkIdTwiceInANodeIsRecorded) {
  const std::string file = bytesOf("0a4c63664d6170547265650200010154020100030100040100000101034f6e6502010003010104010101045a6f6e6502"
                                   "0109040102331000000000000000000500000005000000000200010101010102010103010100");
  const TreeRecord record = readMapTree(file);
  EXPECT_TRUE(record.damage.empty());
  ASSERT_EQ(record.nodes.size(), 2u);
  EXPECT_EQ(record.nodes[1].name(), "One");
  ASSERT_EQ(record.chunkRepeats.size(), 3u);
  const std::int64_t firsts[] = {27, 32, 38};
  const std::int64_t laters[] = {41, 47, 50};
  const std::uint32_t ids[] = {NODE_CHUNK_NAME, NODE_CHUNK_PARENT, NODE_CHUNK_KIND};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(record.chunkRepeats[k].node, 1);
    EXPECT_EQ(record.chunkRepeats[k].id, ids[k]);
    EXPECT_EQ(record.chunkRepeats[k].firstOffset, firsts[k]);
    EXPECT_EQ(record.chunkRepeats[k].offset, laters[k]);
  }
  EXPECT_BYTES(writeMapTree(record), file);
}

TEST(MapTreeReader, TrailerAfterLostNodesIsFoundAtTheEnd) {
  // The count promises 9 nodes but only 2 are there.
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  tree.node(1, mapChunks("Uno", 0, 1));
  tree.order = {0, 1};
  std::string file = tree.bytes();
  file[11] = 9;
  const TreeRecord record = readMapTree(file);
  ASSERT_EQ(record.damage.size(), 1u);
  EXPECT_EQ(record.nodes.size(), 2u);
  EXPECT_TRUE(record.orderListRead);
  EXPECT_TRUE(record.startBlockRead);
}

TEST(MapTreeReader, NodesBeyondTheCountAreReadAfterDamage) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  tree.node(1, mapChunks("Uno", 0, 1));
  tree.order = {0, 1};
  std::string file = tree.bytes();
  file[11] = 1;
  const TreeRecord record = readMapTree(file);
  ASSERT_EQ(record.damage.size(), 1u);
  EXPECT_EQ(record.damage[0].expected, TREE_EXPECTED_ORDER_LIST);
  EXPECT_EQ(record.damage[0].resumedAt, static_cast<std::int64_t>(12 + tree.nodes[0].size()));
  EXPECT_EQ(record.nodes.size(), 2u);
  EXPECT_TRUE(record.startBlockRead);
}

TEST(MapTreeReader, LengthsAndCountsBeyondTheFileAreDamageNotAllocations) {
  struct Case {
    const char* what;
    std::string tail;  // after the banner
    TreeExpectation expected;
  } cases[] = {
      {"a node count of 2^28 - 1", bytesOf("FF FF FF 7F 00 01 01 41 00 01 00 00 00"), TREE_EXPECTED_NODE},
      {"a chunk longer than the file", bytesOf("01 00 01 FF FF FF 7F 41"), TREE_EXPECTED_NODE},
      {"an order list longer than the file", bytesOf("01 00 01 01 41 00 FF FF 7F 00 00"), TREE_EXPECTED_ORDER_LIST},
      {"a start chunk longer than the file", bytesOf("01 00 01 01 41 00 00 00 01 7F 00"), TREE_EXPECTED_START_BLOCK},
      {"a node count of five bytes", bytesOf("81 81 81 81 01"), TREE_EXPECTED_NODE_COUNT},
      {"no node count", "", TREE_EXPECTED_NODE_COUNT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord record = readMapTree(std::string("\x0A" "LcfMapTree", 11) + c.tail);
    ASSERT_FALSE(record.damage.empty());
    EXPECT_EQ(record.damage[0].expected, c.expected);
  }
}

TEST(MapTreeReader, BytesAfterTheStartBlockAndAWrongBannerAreDamage) {
  const std::string file = nestedTree().bytes();
  TreeRecord record = readMapTree(file + "xy");
  ASSERT_EQ(record.damage.size(), 1u);
  EXPECT_EQ(record.damage[0].expected, TREE_EXPECTED_END_OF_FILE);
  EXPECT_EQ(record.damage[0].offset, static_cast<std::int64_t>(file.size()));

  std::string renamed = file;
  renamed[1] = 'X';
  record = readMapTree(renamed);
  ASSERT_EQ(record.damage.size(), 1u);
  EXPECT_EQ(record.damage[0].expected, TREE_EXPECTED_BANNER);
  EXPECT_EQ(record.nodes.size(), 6u);
  EXPECT_TRUE(record.startBlockRead);
}

TEST(MapTreeReader, EmptyAndForeignFilesGiveNoNodes) {
  for (const std::string& file : {std::string(), std::string("broken"), std::string(4000, '\0')}) {
    const TreeRecord record = readMapTree(file);
    EXPECT_TRUE(record.nodes.empty());
    EXPECT_FALSE(record.damage.empty());
  }
}

TEST(MapTreeReader, NumberChunksAreSetInPlaceOrAddedInIdOrder) {
  TreeNode node = readMapTree(nestedTree().bytes()).nodes[1];  // name, depth, kind, ...
  setNodeNumberChunk(node, NODE_CHUNK_PARENT, 200);
  ASSERT_EQ(chunkList(node)[1].id.value, NODE_CHUNK_PARENT);
  EXPECT_BYTES(chunkList(node)[1].bytes, bytesOf("81 48"));
  EXPECT_EQ(node.parent, 200);
  setNodeNumberChunk(node, NODE_CHUNK_DEPTH, 2);
  EXPECT_BYTES(chunkList(node)[2].bytes, bytesOf("02"));
  EXPECT_EQ(node.depth, 2);
  EXPECT_EQ(chunkList(node).size(), 10u);
}

}  // namespace
