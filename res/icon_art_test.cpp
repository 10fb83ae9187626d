/*
 * Checks the icon generator three ways: byte for byte against the icon file named by
 * QUORVEL_COMMITTED_ICON, by decoding the .ico directory and each bitmap header and checking
 * sizes, depths and offsets, and by reading the transparency mask and alpha channel at the corners
 * and the centre. The le16 and le32 helpers read through at(), so a file that is too short throws
 * std::out_of_range, which gtest reports as a failure instead of reading past the end. hexAround
 * builds the failure message around the first differing byte.
 */
#include "res/icon_art.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Hex dump of up to 16 bytes either side of `at`, clamped to both ends of the string; for example,
// at = 5 shows bytes 0 through 20.
std::string hexAround(const std::string& bytes, std::size_t at) {
  std::string out;
  // Room for two hex digits, a space and the null that snprintf always writes.
  char buffer[4];
  const std::size_t from = at < 16 ? 0 : at - 16;
  for (std::size_t i = from; i < bytes.size() && i < at + 16; ++i) {
    // The cast to unsigned char makes bytes of 0x80 and above print as two digits rather than as a
    // sign-extended value.
    std::snprintf(buffer, sizeof buffer, "%02X ", static_cast<unsigned char>(bytes[i]));
    out += buffer;
  }
  return out;
}

unsigned le16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  // The low half comes first, as in every little-endian field of the format.
  return le16(bytes, at) | static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}

TEST(IconArt, CommittedIconIsTheGeneratorsOutput) {
  std::ifstream file(QUORVEL_COMMITTED_ICON, std::ios::binary);
  ASSERT_TRUE(file) << "cannot open " << QUORVEL_COMMITTED_ICON;
  const std::string committed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string generated = iconArtFile();
  // `differ` stops at the first index where the two disagree, or at the shorter length when one is
  // a prefix of the other.
  std::size_t differ = 0;
  while (differ < committed.size() && differ < generated.size() && committed[differ] == generated[differ]) ++differ;
  EXPECT_TRUE(committed == generated)
      << "sizes " << committed.size() << " and " << generated.size() << ", first difference at " << differ
      << "\ncommitted: " << hexAround(committed, differ) << "\ngenerated: " << hexAround(generated, differ)
      << "\nregenerate it with make_icon res/quorvel.ico";
}

TEST(IconArt, DirectoryListsNineImagesBySizeWithinDepth) {
  const std::string ico = iconArtFile();
  // The 6-byte header and all nine 16-byte entries must exist before any entry is read.
  ASSERT_GE(ico.size(), 6u + 9 * 16);
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u);
  // ASSERT rather than EXPECT, so a wrong count stops the test before it reads entries that may
  // not exist.
  ASSERT_EQ(le16(ico, 4), 9u);
  std::uint32_t expectedOffset = 6 + 9 * 16;
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    // Generator order: index mod 3 picks the size (48, 32, 16) and index / 3 picks the depth (4,
    // 8, 32); for example, image 4 is 32 pixels at 8 bits.
    const unsigned size = i % 3 == 0 ? 48 : (i % 3 == 1 ? 32 : 16);
    const unsigned depth = i / 3 == 0 ? 4 : (i / 3 == 1 ? 8 : 32);
    EXPECT_EQ(static_cast<unsigned char>(ico[entry]), size);
    EXPECT_EQ(static_cast<unsigned char>(ico[entry + 1]), size);
    EXPECT_EQ(static_cast<unsigned char>(ico[entry + 2]), depth == 4 ? 16u : 0u);
    EXPECT_EQ(le16(ico, entry + 4), 1u);
    EXPECT_EQ(le16(ico, entry + 6), depth);
    const std::uint32_t bytes = le32(ico, entry + 8);
    const std::uint32_t offset = le32(ico, entry + 12);
    // Images follow the directory back to back, so each offset is the previous offset plus the
    // previous image's size.
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset = offset + bytes;

    // Header, palette, colour rows and the 1-bit mask, rows padded to 4 bytes.
    const std::uint32_t palette = depth == 32 ? 0 : 4u << depth;
    // Rows are rounded up to whole 32-bit words. For 16 pixels at 4 bits that is 64 bits, or 8
    // bytes. The 16-pixel mask row of 16 bits pads to 4 bytes.
    const std::uint32_t colourRow = (size * depth + 31) / 32 * 4;
    const std::uint32_t maskRow = (size + 31) / 32 * 4;
    // For example, 16 pixels at 4 bits give 40 + 64 + (8 + 4) * 16 = 296 bytes.
    EXPECT_EQ(bytes, 40 + palette + (colourRow + maskRow) * size);
    EXPECT_EQ(le32(ico, offset), 40u);
    EXPECT_EQ(le32(ico, offset + 4), size);
    // The stored height is doubled because it counts both the colour rows and the mask rows.
    EXPECT_EQ(le32(ico, offset + 8), 2 * size);
    EXPECT_EQ(le16(ico, offset + 14), depth);
  }
  // The last image must end exactly at the end of the file.
  EXPECT_EQ(expectedOffset, ico.size());
}

TEST(IconArt, CornersAreTransparentAndTheCentreIsOpaque) {
  const std::string ico = iconArtFile();
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const std::uint32_t offset = le32(ico, 6 + 16 * static_cast<std::size_t>(i) + 12);
    const std::uint32_t size = le32(ico, offset + 4);
    const unsigned depth = le16(ico, offset + 14);
    const std::uint32_t palette = depth == 32 ? 0 : 4u << depth;
    const std::uint32_t colourRow = (size * depth + 31) / 32 * 4;
    const std::uint32_t maskRow = (size + 31) / 32 * 4;
    // The mask starts after the header, the palette and every colour row.
    const std::uint32_t mask = offset + 40 + palette + colourRow * size;
    // Rows are stored bottom-up; bit 7 of a mask byte is the leftmost pixel.
    const auto masked = [&](std::uint32_t x, std::uint32_t y) {
      const auto byte = static_cast<unsigned char>(ico.at(mask + (size - 1 - y) * maskRow + x / 8));
      return (byte & (0x80 >> (x % 8))) != 0;
    };
    // The top corners lie outside the drawn sheet, so their mask bits must be set. The centre lies
    // on the sheet.
    EXPECT_TRUE(masked(0, 0));
    EXPECT_TRUE(masked(size - 1, 0));
    EXPECT_FALSE(masked(size / 2, size / 2));
    if (depth == 32) {
      const auto alpha = [&](std::uint32_t x, std::uint32_t y) {
        // Alpha is the fourth byte of each BGRA pixel. A 32-bit row is exactly 4 * size bytes, so
        // it has no padding.
        return static_cast<unsigned char>(ico.at(offset + 40 + (size - 1 - y) * colourRow + 4 * x + 3));
      };
      EXPECT_EQ(alpha(0, 0), 0);
      // At the centre all 16 samples are covered, so alpha is 16 * 255 / 16 = 255.
      EXPECT_EQ(alpha(size / 2, size / 2), 255);
    }
  }
}

}  // namespace
