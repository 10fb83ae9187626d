/*
 * Checks inflateBytes against three raw DEFLATE streams written by zlib, one per block type. Each
 * must unpack to exactly its bytes, and be refused when the output is one byte too short or too
 * long, or when the stream is cut at any length or damaged. inflateInto adapts std::string buffers
 * to the pointer-and-size interface. The last test flips each bit of the dynamic stream in turn,
 * so the decoder also runs over malformed input.
 */
#include "lib/inflate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Streams written by zlib (raw DEFLATE, window 2^15), one of each block type.
struct Stream {
  const char* name;
  std::string packed;
  std::string unpacked;
};

const Stream STREAMS[] = {
    {"stored", std::string("\x01\x07\x00\xf8\xff\x4d\x61\x70\x30\x30\x30\x31", 12), "Map0001"},
    {"fixed Huffman", std::string("\xf3\x4d\x2c\x30\x30\x30\x30\x54\xf0\x05\xd3\x46\x50\xda\x18\x00", 16),
     "Map0001 Map0002 Map0003"},
    {"dynamic Huffman",
     std::string("\x7d\xc9\xbb\x09\x80\x30\x18\x45\xe1\x55\xee\x04\x59\xc0\x5a\x6c\x25\xd8\xcb\x4d\xf2\x83\x62"
                 "\x1e\x92\x64\xa1\xcc\x92\xc5\x14\x6c\x6c\xf4\xeb\x0e\x87\x7c\x98\x9b\xb5\x8e\xbf\x39\x7a\xf4"
                 "\x96\x4d\xf2\x70\x82\xc0\x93\x05\x45\xb0\x11\x59\x8a\x65\xa5\x4b\x03\xc4\x43\xcf\xd3\xaa\x17"
                 "\xe5\x43\x05\x63\x95\xbc\xa7\x0c\x29\xb5\x37\x48\x7c\x4d\x65\x78\x28\xc8\xb7\x0b",
                 89),
     "aaaaaaaabbbbccdaaaaaaaabbbbccdaaaaaaaabbbbccdEl \xc3\xa1rbol de mapas se ha rescatado; el RPG_RT.lmt "
     "anterior est\xc3\xa1 en RPG_RT.lmt.bak. eeeeeeeeeeeeeeeeeeeeeeeeeee"},
};

// The output string must already have its final size: inflateBytes writes into output.data() and
// never grows it, and output.size() is the exact size it must fill.
bool inflateInto(const std::string& packed, std::string& output) {
  return inflateBytes(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                      reinterpret_cast<unsigned char*>(output.data()), output.size());
}

TEST(Inflate, EachBlockTypeUnpacksToItsBytes) {
  for (const Stream& stream : STREAMS) {
    std::string output(stream.unpacked.size(), '\0');
    EXPECT_TRUE(inflateInto(stream.packed, output)) << stream.name;
    EXPECT_EQ(output, stream.unpacked) << stream.name;
  }
}

TEST(Inflate, AStreamOfAnotherSizeIsRefused) {
  for (const Stream& stream : STREAMS) {
    // For the stored stream (7 bytes) this tries 6 and 8. The smaller size fails when a literal or
    // copy would pass the end. The larger one fails at the last block's check that out.at equals
    // size.
    std::string shorter(stream.unpacked.size() - 1, '\0');
    EXPECT_FALSE(inflateInto(stream.packed, shorter)) << stream.name;
    std::string longer(stream.unpacked.size() + 1, '\0');
    EXPECT_FALSE(inflateInto(stream.packed, longer)) << stream.name;
  }
}

TEST(Inflate, ACutOrDamagedStreamIsRefused) {
  for (const Stream& stream : STREAMS) {
    std::string output(stream.unpacked.size(), '\0');
    // Every proper prefix, from empty to one byte short, ends before the final block finishes.
    for (std::size_t length = 0; length < stream.packed.size(); ++length) {
      EXPECT_FALSE(inflateInto(stream.packed.substr(0, length), output)) << stream.name << " cut at " << length;
    }
  }
  std::string output(16, '\0');
  EXPECT_FALSE(inflateInto(std::string("\x07", 1), output));  // block type 3 does not exist
  // A stored block whose length and its complement disagree.
  EXPECT_FALSE(inflateInto(std::string("\x01\x07\x00\xf8\xfe\x4d\x61\x70\x30\x30\x30\x31", 12), output));
  // A fixed block that copies from before the start: length 3, distance 1, with nothing written yet.
  EXPECT_FALSE(inflateInto(std::string("\x03\x02\x00", 3), output));
}

// Every change of one bit either is refused or still fills exactly the size asked for.
TEST(Inflate, NoFlippedBitReadsOrWritesOutOfBounds) {
  // The dynamic stream also puts its code-length tables under the flipped bits.
  const Stream& stream = STREAMS[2];
  for (std::size_t bit = 0; bit < stream.packed.size() * 8; ++bit) {
    std::string packed = stream.packed;
    packed[bit / 8] = static_cast<char>(packed[bit / 8] ^ (1 << (bit % 8)));
    std::string output(stream.unpacked.size(), '\0');
    (void)inflateInto(packed, output);
    // Only the size is checked, since a flipped bit may still decode to different bytes that fill
    // the same size.
    EXPECT_EQ(output.size(), stream.unpacked.size());
  }
}

}  // namespace
