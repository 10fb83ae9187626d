/*
 * Checks that readTreeFilePlainFirst returns exactly what readTreeFile returns. It covers
 * plain-run files of many shapes, files a byte away from one, and file system failures. Each case
 * installs an in-memory file system, reads the same path both ways, and compares every field of
 * the two results through expectSameTreeFile, which descends into the record, its nodes, chunks
 * and fault lists. Further tests check that nodes keep showing their bytes after the record is
 * copied or moved, and that each read is counted once.
 */
#include "core/tree/plain_tree_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/tree/map_tree_reader.h"
#include "core/tree/plain_tree.h"
#include "core/tree/tree_file.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/map_tree_test_builder.h"
#include "testing/memory_file_system.h"

namespace {

const std::string FOLDER = "/p";
const std::string TREE = "/p/RPG_RT.lmt";

// Both value and padding are compared, since a padded number is a different byte form of the same
// value.
void expectSameNumber(const TreeNumber& expected, const TreeNumber& actual, const char* what) {
  EXPECT_EQ(expected.value, actual.value) << what;
  EXPECT_EQ(expected.padding, actual.padding) << what;
}

void expectSameNode(const TreeNode& expected, const TreeNode& actual) {
  expectSameNumber(expected.number, actual.number, "number");
  EXPECT_TRUE(sameBytes(std::string(expected.chunkBytes.view()), std::string(actual.chunkBytes.view())));
  // The sound flag is compared too: the one-pass reader marks only the root and the first map node
  // sound, and this must match what readMapTree marks.
  EXPECT_EQ(expected.chunkBytes.sound(), actual.chunkBytes.sound());
  EXPECT_EQ(expected.offset, actual.offset);
  EXPECT_EQ(expected.parent, actual.parent);
  EXPECT_EQ(expected.depth, actual.depth);
  EXPECT_EQ(expected.kind, actual.kind);
  EXPECT_EQ(expected.endPadding, actual.endPadding);
  EXPECT_EQ(expected.suspect, actual.suspect);
}

// Every field of the two records, every node's and chunk's, in order.
void expectSameRecord(const TreeRecord& expected, const TreeRecord& actual) {
  // Every read flag and list is compared, so a record that merely decodes to the same tree but
  // differs in bookkeeping still fails.
  EXPECT_EQ(expected.bannerRead, actual.bannerRead);
  EXPECT_EQ(expected.nodeCountRead, actual.nodeCountRead);
  expectSameNumber(expected.nodeCount, actual.nodeCount, "node count");
  ASSERT_EQ(expected.nodes.size(), actual.nodes.size());
  for (std::size_t k = 0; k < expected.nodes.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "node " << k);
    expectSameNode(expected.nodes[k], actual.nodes[k]);
  }
  EXPECT_EQ(expected.orderListRead, actual.orderListRead);
  expectSameNumber(expected.orderCount, actual.orderCount, "order count");
  ASSERT_EQ(expected.order.size(), actual.order.size());
  for (std::size_t k = 0; k < expected.order.size(); ++k) expectSameNumber(expected.order[k], actual.order[k], "order");
  EXPECT_EQ(expected.selectedRead, actual.selectedRead);
  expectSameNumber(expected.selected, actual.selected, "selected");
  EXPECT_EQ(expected.startBlockRead, actual.startBlockRead);
  ASSERT_EQ(expected.startChunks.size(), actual.startChunks.size());
  for (std::size_t k = 0; k < expected.startChunks.size(); ++k) {
    expectSameNumber(expected.startChunks[k].id, actual.startChunks[k].id, "start chunk id");
    EXPECT_EQ(expected.startChunks[k].lengthPadding, actual.startChunks[k].lengthPadding);
    EXPECT_TRUE(sameBytes(expected.startChunks[k].bytes, actual.startChunks[k].bytes));
  }
  EXPECT_EQ(expected.startEndPadding, actual.startEndPadding);
  ASSERT_EQ(expected.damage.size(), actual.damage.size());
  for (std::size_t k = 0; k < expected.damage.size(); ++k) {
    EXPECT_EQ(expected.damage[k].offset, actual.damage[k].offset);
    EXPECT_EQ(expected.damage[k].expected, actual.damage[k].expected);
    EXPECT_EQ(expected.damage[k].resumedAt, actual.damage[k].resumedAt);
  }
  ASSERT_EQ(expected.chunkFaults.size(), actual.chunkFaults.size());
  for (std::size_t k = 0; k < expected.chunkFaults.size(); ++k) {
    EXPECT_EQ(expected.chunkFaults[k].node, actual.chunkFaults[k].node);
    EXPECT_EQ(expected.chunkFaults[k].id, actual.chunkFaults[k].id);
    EXPECT_EQ(expected.chunkFaults[k].offset, actual.chunkFaults[k].offset);
  }
  ASSERT_EQ(expected.chunkRepeats.size(), actual.chunkRepeats.size());
  for (std::size_t k = 0; k < expected.chunkRepeats.size(); ++k) {
    EXPECT_EQ(expected.chunkRepeats[k].node, actual.chunkRepeats[k].node);
    EXPECT_EQ(expected.chunkRepeats[k].id, actual.chunkRepeats[k].id);
    EXPECT_EQ(expected.chunkRepeats[k].firstOffset, actual.chunkRepeats[k].firstOffset);
    EXPECT_EQ(expected.chunkRepeats[k].offset, actual.chunkRepeats[k].offset);
  }
  ASSERT_EQ(expected.cutNodes.size(), actual.cutNodes.size());
  for (std::size_t k = 0; k < expected.cutNodes.size(); ++k) expectSameNode(expected.cutNodes[k], actual.cutNodes[k]);
  EXPECT_EQ(expected.plainFileRead, actual.plainFileRead);
}

// State, failure reason and system words are compared as well as bytes, knowledge and record, so
// failed reads must match too.
void expectSameTreeFile(const TreeFile& expected, const TreeFile& actual) {
  EXPECT_EQ(expected.state, actual.state);
  EXPECT_EQ(expected.failure, actual.failure);
  EXPECT_EQ(expected.systemSays, actual.systemSays);
  EXPECT_TRUE(sameBytes(expected.bytes, actual.bytes));
  EXPECT_EQ(expected.knowledge, actual.knowledge);
  expectSameRecord(expected.record, actual.record);
}

// Consecutive map numbers, for example mapsFromTo(1, 12) gives 1 to 12; mapsFromTo(1, 0) gives an
// empty vector.
std::vector<std::int32_t> mapsFromTo(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> maps(static_cast<std::size_t>(last - first + 1));
  std::iota(maps.begin(), maps.end(), first);
  return maps;
}

// withByte and inserted copy their argument, so each case derives its own variant from the shared
// demo file.
std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

std::string inserted(std::string bytes, std::size_t at, const std::string& what) {
  bytes.insert(at, what);
  return bytes;
}

struct Case {
  const char* what;
  std::string bytes;
};

// The plain run's files of many shapes, and files that miss being one by a
// byte: each read as readTreeFile reads it.
std::vector<Case> treeFiles() {
  // Twelve maps plus the root give a one-byte node count of 13 (0x0D), which the node count cases
  // below change to 0x0C and 0x0E.
  const std::string demo = plainTreeFile("Demo", mapsFromTo(1, 12));
  const std::size_t map5 = demo.find("Map0005");
  const std::size_t map5Number = map5 - 3;  // the number before the name chunk's id and length
  // Map 300 is above 127, so its number takes two bytes; the cases that pad or lengthen it start
  // from this file.
  const std::string twoBytes = plainTreeFile("Demo", {1, 300, 2});
  const std::string longTitle(200, 'x');  // a name length of two bytes
  const std::string manyNodes = [] {
    // Built from the format helpers directly: a header naming 9999 maps, every map record from 1
    // to 9999, then the trailer.
    std::string file = buildHeaderBlock("Todos", 9999);
    for (std::int32_t m = 1; m <= 9999; ++m) appendMapRecord(file, m);
    return file + TREE_TRAILER;
  }();
  return {
      {"plain, twelve maps", demo},
      {"plain, no map", plainTreeFile("Demo", {})},
      {"plain, no title", plainTreeFile("", mapsFromTo(1, 3))},
      {"plain, a long title", plainTreeFile(longTitle, mapsFromTo(1, 3))},
      {"plain, a title of other bytes", plainTreeFile(std::string("Aventura \xF1\x80\x00\x01 fin", 16), {2})},
      {"plain, map 1 alone", plainTreeFile("Demo", {1})},
      {"plain, map 9999 alone", plainTreeFile("Demo", {9999})},
      {"plain, numbers of one to four digits", plainTreeFile("Demo", {7, 42, 127, 128, 999, 1000, 9999})},
      {"plain, numbers not rising", plainTreeFile("Demo", {30, 4, 200, 1, 17})},
      {"plain, a number twice", plainTreeFile("Demo", {3, 5, 3, 3})},
      {"plain, 2048 maps", plainTreeFile("Demo", mapsFromTo(1, 2048))},
      {"plain, 9999 maps", manyNodes},
      {"a name of another number", withByte(demo, map5 + 6, '6')},
      {"a name not a map's", withByte(demo, map5 + 1, 'o')},
      {"a name's digit not a digit", withByte(demo, map5 + 6, ':')},
      {"a name's length changed", withByte(demo, map5 - 1, '\x06')},
      {"a number changed", withByte(demo, map5Number, '\x06')},
      {"a number padded", inserted(demo, map5Number, "\x80")},
      {"a number of map 0", plainTreeFile("Demo", {1, 0, 2})},
      {"a number of two bytes padded", inserted(twoBytes, twoBytes.find("Map0300") - 4, "\x80")},
      {"a number of three bytes", inserted(twoBytes, twoBytes.find("Map0300") - 4, "\x82")},
      {"a number above 9999", plainTreeFile("Demo", {1, 10000})},
      {"the node count padded", inserted(demo, TREE_BANNER_SIZE, "\x80")},
      {"the node count one lower", withByte(demo, TREE_BANNER_SIZE, '\x0C')},
      {"the node count one higher", withByte(demo, TREE_BANNER_SIZE, '\x0E')},
      {"a byte of the root changed", withByte(demo, demo.find("(OFF)"), 'o')},
      {"a byte of a map's chunks changed", withByte(demo, map5 + 12, '\x02')},
      {"the last map's chunks changed", withByte(demo, demo.size() - TREE_TRAILER.size() - 1, '\x01')},
      {"the trailer changed", withByte(demo, demo.size() - 3, '\x05')},
      {"the selected node changed", withByte(demo, demo.size() - 2, '\x03')},
      {"a byte after the trailer", demo + std::string(1, '\0')},
      {"a byte before the trailer", inserted(demo, demo.size() - TREE_TRAILER.size(), std::string(1, '\0'))},
      {"cut before the trailer", demo.substr(0, demo.size() - TREE_TRAILER.size())},
      {"cut in a map", demo.substr(0, map5 + 20)},
      {"cut by a byte", demo.substr(0, demo.size() - 1)},
      {"the banner only", demo.substr(0, TREE_BANNER_SIZE)},
      {"the banner changed", withByte(demo, 3, 'c')},
      {"empty", std::string()},
      {"a named tree", nestedTree().bytes()},
  };
}

}  // namespace

// The one-pass reading gives what readTreeFile gives, field for field: the
// plain run's files of every shape, and files a byte away from one.
TEST(PlainTreeReading, GivesReadTreeFilesResultForEveryFile) {
  // Each case gets a fresh memory file system, so no file or state carries over between cases.
  for (const Case& c : treeFiles()) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.addFile(TREE, c.bytes);
    ScopedFileSystem installed(disk);
    const TreeFile expected = readTreeFile(TREE);
    const TreeFile actual = readTreeFilePlainFirst(TREE);
    // Asserted so that every case here exercises the decoding paths rather than a read failure.
    ASSERT_EQ(expected.state, WHOLE_FILE_READ);
    expectSameTreeFile(expected, actual);
    // And the pure reading tells the plain run's file as isPlainTreeFile does.
    auto copy = std::make_unique<char[]>(c.bytes.size() + 1);
    std::memcpy(copy.get(), c.bytes.data(), c.bytes.size());
    TreeRecord record;
    // The pure reader's verdict must agree with isPlainTreeFile for every case, plain or not.
    EXPECT_EQ(readPlainTreeFile(std::move(copy), c.bytes.size(), record), isPlainTreeFile(c.bytes));
  }
}

// The record keeps its bytes: nodes copied or moved out of it, and the record
// moved, show what they showed.
TEST(PlainTreeReading, NodesShowTheBytesTheRecordHolds) {
  const std::string bytes = plainTreeFile("Demo", {1, 2, 300});
  MemoryFileSystem disk;
  disk.addFile(TREE, bytes);
  ScopedFileSystem installed(disk);
  TreeFile file = readTreeFilePlainFirst(TREE);
  // Node 3 is map 300, after the root, map 1 and map 2. The copy is taken before the record is
  // moved.
  const TreeNode copied = file.record.nodes[3];
  TreeRecord moved = std::move(file.record);
  // Resetting the TreeFile drops its own copy of the bytes, so the names below can only come from
  // the bytes the moved record holds.
  file = TreeFile();
  EXPECT_EQ(moved.nodes[3].name(), "Map0300");
  EXPECT_EQ(copied.name(), "Map0300");
  // The root is checked against the plain run's root for its own name, read from the held bytes.
  EXPECT_TRUE(nodeIsPlain(moved.nodes[0]));
  EXPECT_TRUE(nodeIsPlain(copied));
}

// A map tree file decoded in one pass counts as one decoded, as readMapTree's do.
TEST(PlainTreeReading, CountsEachFileDecodedOnce) {
  // One plain file, taken by the one-pass reader, and one named tree, which falls back to
  // readMapTree: each must add exactly one to the count.
  for (const std::string& bytes : {plainTreeFile("Demo", {1, 2}), nestedTree().bytes()}) {
    MemoryFileSystem disk;
    disk.addFile(TREE, bytes);
    ScopedFileSystem installed(disk);
    const std::uint64_t before = mapTreeReadCount();
    readTreeFilePlainFirst(TREE);
    EXPECT_EQ(mapTreeReadCount() - before, 1u);
  }
}

// A file missing or failing to open, tell its size or read gives what
// readTreeFile gives: its state, the system's reason and words.
TEST(PlainTreeReading, FailsAsReadTreeFileFails) {
  const std::string bytes = plainTreeFile("Demo", {1, 2});
  struct Failure {
    const char* what;
    bool present;
    FileSystemCall call;
  };
  // "missing" has no file on disk, so the read fails before any other call and the expected state
  // is WHOLE_FILE_MISSING.
  const Failure failures[] = {
      {"missing", false, FileSystemCall::Write},
      {"open fails", true, FileSystemCall::Open},
      {"its size unknown", true, FileSystemCall::Tell},
      {"read fails", true, FileSystemCall::Read},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    TreeFile results[2];
    // Each way gets its own disk and faulting wrapper, so the first call of the chosen kind fails
    // for both readers alike.
    for (int way = 0; way < 2; ++way) {
      MemoryFileSystem disk;
      // The folder exists even when the file does not, so "missing" means the file alone is
      // absent.
      disk.addFolder(FOLDER);
      if (f.present) disk.addFile(TREE, bytes);
      FaultingFileSystem faulty(disk);
      faulty.failNthCall(f.call, 1);
      ScopedFileSystem installed(faulty);
      results[way] = way == 0 ? readTreeFile(TREE) : readTreeFilePlainFirst(TREE);
    }
    // Checks the expected state directly as well, so the two readers cannot agree on a wrong
    // result.
    EXPECT_EQ(results[0].state, f.present ? WHOLE_FILE_UNREADABLE : WHOLE_FILE_MISSING);
    expectSameTreeFile(results[0], results[1]);
  }
}
