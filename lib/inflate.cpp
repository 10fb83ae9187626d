#include "lib/inflate.h"

#include <cstdint>

namespace {

constexpr int MAX_BITS = 15;            // the longest Huffman code
constexpr int LITERAL_LENGTH_CODES = 288;
constexpr int DISTANCE_CODES = 30;

struct BitReader {
  const unsigned char* bytes;
  std::size_t length;
  std::size_t at = 0;
  std::uint32_t bits = 0;  // bits read ahead, the next one lowest
  int count = 0;
  bool cut = false;        // the stream ended before a bit it needed
};

// The next `need` bits (at most 16), first bit lowest; zeros once the stream is cut.
unsigned takeBits(BitReader& reader, int need) {
  while (reader.count < need) {
    if (reader.at == reader.length) {
      reader.cut = true;
      return 0;
    }
    reader.bits |= static_cast<std::uint32_t>(reader.bytes[reader.at++]) << reader.count;
    reader.count += 8;
  }
  const unsigned value = reader.bits & ((1u << need) - 1);
  reader.bits >>= need;
  reader.count -= need;
  return value;
}

// A canonical Huffman code: how many codes of each length, and the symbols in
// code order; and for the codes of at most FAST_BITS bits, a table indexed by
// the next FAST_BITS bits of the stream that gives the symbol and its length at
// once (0: a longer code, or none), which decodes most symbols in one step.
constexpr int FAST_BITS = 9;
struct Huffman {
  std::uint16_t counts[MAX_BITS + 1];
  std::uint16_t symbols[LITERAL_LENGTH_CODES];
  std::uint16_t fast[1 << FAST_BITS];  // symbol << 4 | length
};

// Builds the code from each symbol's code length (0: unused). False when the
// lengths make more codes than fit (an incomplete code is allowed, as zlib
// allows one for a single distance).
bool buildHuffman(Huffman& code, const std::uint8_t* lengths, int symbolCount) {
  for (int bits = 0; bits <= MAX_BITS; ++bits) code.counts[bits] = 0;
  for (int symbol = 0; symbol < symbolCount; ++symbol) ++code.counts[lengths[symbol]];
  int left = 1;
  for (int bits = 1; bits <= MAX_BITS; ++bits) {
    left = left * 2 - code.counts[bits];
    if (left < 0) return false;
  }
  std::uint16_t offsets[MAX_BITS + 1];
  offsets[1] = 0;
  for (int bits = 1; bits < MAX_BITS; ++bits) offsets[bits + 1] = static_cast<std::uint16_t>(offsets[bits] + code.counts[bits]);
  for (int symbol = 0; symbol < symbolCount; ++symbol) {
    if (lengths[symbol] != 0) code.symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  }
  // Each short code's entries: its bits come first in the stream, lowest bit
  // first, so the table index holds the code reversed, whatever bits follow.
  for (std::uint16_t& entry : code.fast) entry = 0;
  int next = 0;  // the canonical code of the current symbol
  int at = 0;
  for (int bits = 1; bits <= FAST_BITS; ++bits) {
    for (int k = 0; k < code.counts[bits]; ++k, ++next, ++at) {
      int reversed = 0;
      for (int i = 0; i < bits; ++i) reversed |= ((next >> i) & 1) << (bits - 1 - i);
      for (int fill = reversed; fill < (1 << FAST_BITS); fill += 1 << bits) {
        code.fast[fill] = static_cast<std::uint16_t>(code.symbols[at] << 4 | bits);
      }
    }
    next <<= 1;
  }
  return true;
}

// The next symbol: through the table when its code is short and its bits are
// there, else one bit at a time (codes are read from their first bit); -1 when
// none matches.
int decodeSymbol(BitReader& reader, const Huffman& code) {
  while (reader.count < FAST_BITS && reader.at < reader.length) {
    reader.bits |= static_cast<std::uint32_t>(reader.bytes[reader.at++]) << reader.count;
    reader.count += 8;
  }
  const std::uint16_t entry = code.fast[reader.bits & ((1u << FAST_BITS) - 1)];
  const int length = entry & 0xF;
  if (entry != 0 && length <= reader.count) {
    reader.bits >>= length;
    reader.count -= length;
    return entry >> 4;
  }
  int value = 0;   // the bits read so far, as a code
  int first = 0;   // the first code of the current length
  int index = 0;   // where the current length's symbols begin
  for (int bits = 1; bits <= MAX_BITS; ++bits) {
    value |= static_cast<int>(takeBits(reader, 1));
    if (reader.cut) return -1;
    const int count = code.counts[bits];
    if (value - first < count) return code.symbols[index + (value - first)];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

struct Output {
  unsigned char* bytes;
  std::size_t size;
  std::size_t at = 0;
};

const std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const std::uint16_t DISTANCE_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const std::uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols, up to its end-of-block symbol.
bool inflateCodes(BitReader& reader, Output& output, const Huffman& literals, const Huffman& distances) {
  for (;;) {
    const int symbol = decodeSymbol(reader, literals);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (output.at == output.size) return false;
      output.bytes[output.at++] = static_cast<unsigned char>(symbol);
      continue;
    }
    if (symbol == 256) return true;
    const int lengthCode = symbol - 257;
    if (lengthCode >= 29) return false;
    const std::size_t length = LENGTH_BASE[lengthCode] + takeBits(reader, LENGTH_EXTRA[lengthCode]);
    const int distanceCode = decodeSymbol(reader, distances);
    if (distanceCode < 0 || distanceCode >= DISTANCE_CODES) return false;
    const std::size_t distance = DISTANCE_BASE[distanceCode] + takeBits(reader, DISTANCE_EXTRA[distanceCode]);
    if (reader.cut || distance > output.at || length > output.size - output.at) return false;
    for (std::size_t i = 0; i < length; ++i, ++output.at) output.bytes[output.at] = output.bytes[output.at - distance];
  }
}

bool inflateStored(BitReader& reader, Output& output) {
  reader.bits = 0;  // a stored block starts at a byte
  reader.count = 0;
  if (reader.length - reader.at < 4) return false;
  const unsigned length = reader.bytes[reader.at] | (reader.bytes[reader.at + 1] << 8);
  const unsigned complement = reader.bytes[reader.at + 2] | (reader.bytes[reader.at + 3] << 8);
  reader.at += 4;
  if (length != (~complement & 0xFFFFu) || length > reader.length - reader.at || length > output.size - output.at) {
    return false;
  }
  for (unsigned i = 0; i < length; ++i) output.bytes[output.at++] = reader.bytes[reader.at++];
  return true;
}

bool inflateFixed(BitReader& reader, Output& output) {
  static Huffman literals;
  static Huffman distances;
  static bool built = false;
  if (!built) {
    std::uint8_t lengths[LITERAL_LENGTH_CODES];
    for (int symbol = 0; symbol < LITERAL_LENGTH_CODES; ++symbol) {
      lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
    }
    buildHuffman(literals, lengths, LITERAL_LENGTH_CODES);
    for (int symbol = 0; symbol < DISTANCE_CODES; ++symbol) lengths[symbol] = 5;
    buildHuffman(distances, lengths, DISTANCE_CODES);
    built = true;
  }
  return inflateCodes(reader, output, literals, distances);
}

bool inflateDynamic(BitReader& reader, Output& output) {
  const int literalCount = static_cast<int>(takeBits(reader, 5)) + 257;
  const int distanceCount = static_cast<int>(takeBits(reader, 5)) + 1;
  const int lengthCodeCount = static_cast<int>(takeBits(reader, 4)) + 4;
  if (reader.cut || literalCount > 286 || distanceCount > DISTANCE_CODES) return false;
  static const std::uint8_t ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::uint8_t lengths[LITERAL_LENGTH_CODES + DISTANCE_CODES] = {};
  for (int i = 0; i < lengthCodeCount; ++i) lengths[ORDER[i]] = static_cast<std::uint8_t>(takeBits(reader, 3));
  Huffman lengthCode;
  if (reader.cut || !buildHuffman(lengthCode, lengths, 19)) return false;
  int at = 0;
  while (at < literalCount + distanceCount) {
    const int symbol = decodeSymbol(reader, lengthCode);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[at++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    int times = 0;
    if (symbol == 16) {
      if (at == 0) return false;
      repeated = lengths[at - 1];
      times = 3 + static_cast<int>(takeBits(reader, 2));
    } else if (symbol == 17) {
      times = 3 + static_cast<int>(takeBits(reader, 3));
    } else {
      times = 11 + static_cast<int>(takeBits(reader, 7));
    }
    if (reader.cut || at + times > literalCount + distanceCount) return false;
    while (times-- > 0) lengths[at++] = repeated;
  }
  if (lengths[256] == 0) return false;  // a block needs its end
  Huffman literals;
  Huffman distances;
  if (!buildHuffman(literals, lengths, literalCount) || !buildHuffman(distances, lengths + literalCount, distanceCount)) {
    return false;
  }
  return inflateCodes(reader, output, literals, distances);
}

}  // namespace

bool inflateBytes(const unsigned char* packed, std::size_t packedLength, unsigned char* output, std::size_t size) {
  BitReader reader{packed, packedLength};
  Output out{output, size};
  for (;;) {
    const unsigned last = takeBits(reader, 1);
    const unsigned type = takeBits(reader, 2);
    if (reader.cut) return false;
    bool whole = false;
    if (type == 0) {
      whole = inflateStored(reader, out);
    } else if (type == 1) {
      whole = inflateFixed(reader, out);
    } else if (type == 2) {
      whole = inflateDynamic(reader, out);
    }
    if (!whole) return false;
    if (last != 0) return out.at == size;
  }
}
