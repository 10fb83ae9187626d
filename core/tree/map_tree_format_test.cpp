/*
 * Checks the map tree writers byte for byte against hand-written hex. It covers a two-map project
 * titled Demo as a whole file, then each block alone, compact numbers, node counts, title lengths,
 * map records and the size sum. bytesOf turns the hex into bytes and EXPECT_BYTES compares them.
 * ROOT_TAIL_HEX and MAP_TAIL_HEX are spliced in after the part of a header or record that varies,
 * so each case spells out only what changes. The size tests pin the arithmetic that
 * mapTreeFileSize and the reserve in composeMapTree depend on.
 */
#include "core/tree/map_tree_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testing/hex_bytes.h"

namespace {

// The map tree file of the project titled Demo with maps 1 and 2.
const char* const DEMO_FILE_HEX =
    "0A 4C 63 66 4D 61 70 54 72 65 65 03 00 01 04 44"
    "65 6D 6F 04 01 00 07 01 01 0B 01 00 0C 08 01 05"
    "28 4F 46 46 29 00 15 01 00 1F 01 00 20 01 00 21"
    "01 00 29 01 00 2C 01 00 33 10 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 01 01 07 4D 61"
    "70 30 30 30 31 03 01 01 04 01 01 0B 01 01 0C 08"
    "01 05 28 4F 46 46 29 00 15 01 01 1F 01 01 20 01"
    "01 21 01 01 29 01 00 33 10 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 02 01 07 4D 61 70"
    "30 30 30 32 03 01 01 04 01 01 0B 01 01 0C 08 01"
    "05 28 4F 46 46 29 00 15 01 01 1F 01 01 20 01 01"
    "21 01 01 29 01 00 33 10 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 05 00 01 02 03 04 00"
    "00";

// Must equal ROOT_TAIL, all 55 bytes, since the header tests append it right after the title.
const std::string ROOT_TAIL_HEX =
    "04 01 00 07 01 01 0B 01 00 0C 08 01 05 28 4F 46 46 29 00 15 01 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C "
    "01 00 33 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Must equal MAP_TAIL, the 52 bytes that close every plain map record after its name.
const std::string MAP_TAIL_HEX =
    "03 01 01 04 01 01 0B 01 01 0C 08 01 05 28 4F 46 46 29 00 15 01 01 1F 01 01 20 01 01 21 01 01 29 01 00 33 "
    "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(MapTreeFormat, DemoProjectGivesTheWorkedExampleByteForByte) {
  const std::string file = buildHeaderBlock("Demo", 2) + buildMapRecord(1) + buildMapRecord(2) + TREE_TRAILER;
  const std::string expected = bytesOf(DEMO_FILE_HEX);
  // 209 is 74 for the header (70 plus the four title bytes), 63 for each of the two records and 9
  // for the trailer.
  ASSERT_EQ(expected.size(), 209u);
  EXPECT_BYTES(file, expected);
}

TEST(MapTreeFormat, BlocksOfTheWorkedExampleSitAtTheirOffsets) {
  const std::string expected = bytesOf(DEMO_FILE_HEX);
  // Each block starts where the one before ends: 74 is 0x4A, 0x4A + 63 is 0x89, 0x89 + 63 is 0xC8,
  // and 0xC8 + 9 is 209, the end of the file.
  EXPECT_BYTES(buildHeaderBlock("Demo", 2), expected.substr(0x00, 74));
  EXPECT_BYTES(buildMapRecord(1), expected.substr(0x4A, 63));
  EXPECT_BYTES(buildMapRecord(2), expected.substr(0x89, 63));
  EXPECT_BYTES(TREE_TRAILER, expected.substr(0xC8, 9));
}

TEST(MapTreeFormat, CompactNumbersUseOneByteBelow128AndTwoUpTo16383) {
  struct Case {
    std::uint32_t value;
    const char* hex;
  };
  // Traced through putCompactNumber: for 200, 200 >> 7 is 1, written with the high bit as 0x81,
  // then 200 & 0x7F is 72, or 0x48. 16384 needs three groups, 1, 0 and 0, so it becomes 81 80 00.
  const Case cases[] = {
      {0, "00"},        {1, "01"},        {127, "7F"},       {128, "81 00"},     {200, "81 48"},
      {2049, "90 01"},  {9999, "CE 0F"},  {4096, "A0 00"},   {16383, "FF 7F"},   {16384, "81 80 00"},
      {0xFFFFFFFFu, "8F FF FF FF 7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_BYTES(encodeCompactNumber(c.value), bytesOf(c.hex));
  }
}

TEST(MapTreeFormat, NodeCountIsMapCountPlusOneInCompactForm) {
  struct Case {
    std::int32_t mapCount;
    const char* countHex;
  };
  // The count written is mapCount + 1, so 127 maps already give 128 and take two bytes. 2048 maps
  // give 2049, which is 16 * 128 + 1, hence 90 01.
  const Case cases[] = {{1, "02"}, {126, "7F"}, {127, "81 00"}, {2048, "90 01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapCount);
    const std::string expected =
        bytesOf(std::string("0A 4C 63 66 4D 61 70 54 72 65 65") + c.countHex + "00 01 01 54" + ROOT_TAIL_HEX);
    EXPECT_BYTES(buildHeaderBlock("T", c.mapCount), expected);
  }
}

TEST(MapTreeFormat, HeaderBlockIs70BytesPlusTitleAndOneMoreFromNodeCount128) {
  EXPECT_EQ(buildHeaderBlock("Demo", 1).size(), 74u);
  EXPECT_EQ(buildHeaderBlock("Demo", 126).size(), 74u);
  EXPECT_EQ(buildHeaderBlock("Demo", 127).size(), 75u);
  // 70 is the 11-byte banner, then one byte each for the count, root number, name chunk id and
  // length, then the 55-byte root tail. An empty title adds nothing to that.
  EXPECT_EQ(buildHeaderBlock("", 1).size(), 70u);
}

TEST(MapTreeFormat, MapRecordNamesTheMapWithFourDigitsAndCompactNodeNumber) {
  struct Case {
    std::int32_t map;
    const char* numberAndName;
  };
  const Case cases[] = {
      {1, "01 01 07 4D 61 70 30 30 30 31"},       // Map0001
      {127, "7F 01 07 4D 61 70 30 31 32 37"},     // Map0127
      {128, "81 00 01 07 4D 61 70 30 31 32 38"},  // Map0128
      {200, "81 48 01 07 4D 61 70 30 32 30 30"},  // Map0200
      {9999, "CE 0F 01 07 4D 61 70 39 39 39 39"}, // Map9999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_BYTES(buildMapRecord(c.map), bytesOf(std::string("00") + c.numberAndName + MAP_TAIL_HEX));
  }
}

TEST(MapTreeFormat, MapRecordIs63BytesAnd64From128) {
  EXPECT_EQ(buildMapRecord(1).size(), 63u);
  EXPECT_EQ(buildMapRecord(127).size(), 63u);
  EXPECT_EQ(buildMapRecord(128).size(), 64u);
  EXPECT_EQ(buildMapRecord(9999).size(), 64u);
}

TEST(MapTreeFormat, TrailerIsTheFixedNineBytes) {
  EXPECT_BYTES(TREE_TRAILER, bytesOf("00 05 00 01 02 03 04 00 00"));
}

TEST(MapTreeFormat, TitleBytesAreWrittenUnchangedZeroBytesIncluded) {
  const std::string title("a\x00\xE9Z ", 5);
  const std::string block = buildHeaderBlock(title, 1);
  // Offset 12 lies just past the 11-byte banner and the one-byte node count. The root number, the
  // name chunk id and the length 5 come next.
  EXPECT_BYTES(block.substr(12, 3 + title.size()), std::string("\x00\x01\x05", 3) + title);
}

TEST(MapTreeFormat, TitleUpTo127BytesKeepsTheOneByteLength) {
  const std::string title(127, 'x');
  const std::string block = buildHeaderBlock(title, 1);
  ASSERT_EQ(block.size(), 70u + 127u);
  EXPECT_BYTES(block.substr(12, 3), bytesOf("00 01 7F"));
  EXPECT_EQ(block.substr(15, 127), title);
  EXPECT_BYTES(block.substr(15 + 127), bytesOf(ROOT_TAIL_HEX));
}

// A length byte of 0x80 or more would be read as the first byte of a two-byte
// number, so longer titles carry their length in compact form.
TEST(MapTreeFormat, LongTitleCarriesItsLengthAsACompactNumber) {
  struct Case {
    std::size_t length;
    const char* lengthHex;
  };
  // From 128 on, the length takes two bytes, hence 71 rather than 70 plus the title. 4086 is 31 *
  // 128 + 118, so it is written as 9F 76.
  const Case cases[] = {{128, "81 00"}, {255, "81 7F"}, {256, "82 00"}, {4086, "9F 76"}, {4096, "A0 00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string title(c.length, 'T');
    const std::string block = buildHeaderBlock(title, 1);
    const std::string expected =
        bytesOf(std::string("0A 4C 63 66 4D 61 70 54 72 65 65 02 00 01") + c.lengthHex) + title +
        bytesOf(ROOT_TAIL_HEX);
    EXPECT_BYTES(block, expected);
    EXPECT_EQ(block.size(), 71u + c.length);
  }
}

TEST(MapTreeFormat, OrderListStaysFiveEntriesWhateverTheMaps) {
  // One map or ten: the file ends with the same trailer.
  for (std::int32_t maps : {1, 10}) {
    std::string file = buildHeaderBlock("Demo", maps);
    for (std::int32_t m = 1; m <= maps; ++m) file += buildMapRecord(m);
    file += TREE_TRAILER;
    EXPECT_BYTES(file.substr(file.size() - 9), bytesOf("00 05 00 01 02 03 04 00 00"));
  }
}

TEST(MapTreeFormat, FileSizeCountsEveryBlock) {
  MapIdList demo;
  for (const std::int32_t number : {1, 2}) mapIdListAppend(demo, number);
  EXPECT_EQ(mapTreeFileSize("Demo", demo), 209);
  MapIdList big;
  // Maps 128 and 9999 need two-byte node numbers and so 64-byte records, while map 1 needs a
  // 63-byte one. The order of the list does not change the sum.
  for (const std::int32_t number : {128, 1, 9999}) mapIdListAppend(big, number);
  // 70 + 4 (title) + 63 + 64 + 63 + 64 + 9; node count 4 takes one byte.
  EXPECT_EQ(mapTreeFileSize("Demo", big), 70 + 4 + 64 + 63 + 64 + 9);
}

}  // namespace
