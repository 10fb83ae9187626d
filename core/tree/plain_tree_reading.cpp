#include "core/tree/plain_tree_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/plain_tree.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

namespace {

// A compact number in its shortest form at `pos` (at most 5 bytes), as
// isPlainTreeFile takes it; false when there is none there.
bool shortestNumberAt(const unsigned char* data, std::size_t size, std::size_t& pos, std::uint32_t& value) {
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(data, size, pos, 5, result, padding) || padding != 0) return false;
  value = static_cast<std::uint32_t>(result);
  return true;
}

// The digits "00" to "99", two by two: a map's name ends in two of them.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The name chunk of a map: its id and length, "Map", then four digits.
constexpr std::size_t NAME_CHUNK_SIZE = 9;
constexpr std::size_t NAME_DIGITS_AT = 5;

std::uint32_t load4(const void* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

std::uint16_t load2(const void* at) {
  std::uint16_t word;
  std::memcpy(&word, at, 2);
  return word;
}

// The four digits of `number` (at most 9999) as the four bytes at their place
// read by load4.
std::uint32_t digitsWord(std::uint32_t number) {
  const std::uint32_t high = number / 100;
  const std::uint32_t first = load2(DIGIT_PAIRS.data() + 2 * high);
  const std::uint32_t last = load2(DIGIT_PAIRS.data() + 2 * (number - high * 100));
  return std::endian::native == std::endian::little ? first | last << 16 : first << 16 | last;
}

}  // namespace

// The files isPlainTreeFile accepts, read into the record readMapTree makes
// of them: the root and the first map node read whole and found sound, each
// map node after them made from the first's fields, every node looking into
// the bytes held; the trailer's fixed values.
bool readPlainTreeFile(std::unique_ptr<char[]> owned, std::size_t size, TreeRecord& record) {
  const auto* const data = reinterpret_cast<const unsigned char*>(owned.get());
  const std::size_t trailerSize = TREE_TRAILER.size();
  if (size < TREE_BANNER_SIZE + trailerSize || std::memcmp(data, TREE_BANNER, TREE_BANNER_SIZE) != 0 ||
      std::memcmp(data + size - trailerSize, TREE_TRAILER.data(), trailerSize) != 0) {
    return false;
  }
  const std::size_t nodesEnd = size - trailerSize;  // the last node's end byte opens the trailer
  std::size_t pos = TREE_BANNER_SIZE;
  std::uint32_t nodeCount = 0;
  std::uint32_t nameLength = 0;
  if (!shortestNumberAt(data, size, pos, nodeCount) || nodeCount < 1 || nodeCount > TREE_NODE_NUMBER_LIMIT + 1) {
    return false;
  }
  const std::size_t rootAt = pos;
  if (size - pos < 2 || data[pos] != 0x00 || data[pos + 1] != NODE_CHUNK_NAME) return false;
  pos += 2;
  if (!shortestNumberAt(data, size, pos, nameLength) || nameLength > size - pos) return false;
  // The root's chunks are those of the plain run's root of its name.
  const TreeNode root = plainNode(0, std::string_view(owned.get() + pos, nameLength));
  const std::size_t rootChunks = root.chunkBytes.size();
  if (rootAt >= nodesEnd || nodesEnd - rootAt - 1 < rootChunks || std::memcmp(data + rootAt + 1, root.chunkBytes.data(), rootChunks) != 0) {
    return false;
  }
  pos = rootAt + 1 + rootChunks;  // the root's end byte
  // Every map node's chunks but its name's digits are those of map 1's.
  const TreeNode model = plainNode(1);
  const std::size_t chunksSize = model.chunkBytes.size();
  // A record: the end byte before the node, its number, the name chunk's id,
  // its length and "Map", four digits, the tail.
  const std::string_view tail = model.chunkBytes.view().substr(NAME_CHUNK_SIZE);
  const std::uint32_t namePrefix = load4("\x07Map");
  const std::size_t leastRecord = 1 + 1 + chunksSize;
  if ((nodesEnd - pos) / leastRecord < nodeCount - 1) return false;
  const std::int32_t parent = model.parent;
  const std::int32_t depth = model.depth;
  const std::int32_t kind = model.kind;

  TreeNodeList& nodes = record.nodes;
  nodes.takeFile(std::move(owned), size);
  nodes.reserve(nodeCount);  // no node moves once it looks into the bytes
  TreeNode& first = nodes.emplace_back();
  first.offset = static_cast<std::int64_t>(rootAt);
  nodes.showFileBytes(first, rootAt + 1, rootChunks);
  first.chunkBytes.saySound();
  first.parent = root.parent;
  first.depth = root.depth;
  first.kind = root.kind;
  for (std::uint32_t k = 1; k < nodeCount; ++k) {
    // The end byte before, the number in its shortest form (a map number
    // takes one or two bytes), the name chunk of that number, map 1's other
    // chunks: the record the plain run writes for the number read.
    if (nodesEnd - pos < leastRecord || data[pos] != 0x00) return false;
    std::uint32_t number = data[pos + 1];
    std::size_t at = pos + 2;  // the name chunk
    if (number >= 0x80) {
      // A number of more bytes has its second byte above 0x7F; a padded one its first 0x80.
      const std::uint32_t low = data[pos + 2];
      if (number == 0x80 || low >= 0x80 || nodesEnd - pos < leastRecord + 1) return false;
      number = ((number & 0x7F) << 7) | low;
      ++at;
    }
    const unsigned char* const p = data + at;
    if (number < 1 || number > TREE_NODE_NUMBER_LIMIT || p[0] != NODE_CHUNK_NAME || load4(p + 1) != namePrefix ||
        load4(p + NAME_DIGITS_AT) != digitsWord(number) ||
        std::memcmp(p + NAME_CHUNK_SIZE, tail.data(), tail.size()) != 0) {
      return false;
    }
    TreeNode& node = nodes.emplace_back();
    node.number.value = number;
    node.offset = static_cast<std::int64_t>(pos + 1);
    nodes.showFileBytes(node, at, chunksSize);
    if (k == 1) node.chunkBytes.saySound();  // the first map node alone is read whole, as readMapTree reads it
    node.parent = parent;
    node.depth = depth;
    node.kind = kind;
    pos = at + chunksSize;
  }
  if (pos != nodesEnd) return false;
  record.bannerRead = true;
  record.nodeCountRead = true;
  record.nodeCount.value = nodeCount;
  // The trailer after the last node's end byte: the order list, the selected
  // node and an empty start block, each number of one byte.
  const unsigned char* const trailer = data + nodesEnd + 1;
  const std::uint32_t orderCount = trailer[0];
  record.orderListRead = true;
  record.orderCount.value = orderCount;
  record.order.resize(orderCount);
  for (std::uint32_t k = 0; k < orderCount; ++k) record.order[k].value = trailer[1 + k];
  record.selectedRead = true;
  record.selected.value = trailer[1 + orderCount];
  record.startBlockRead = true;
  record.plainFileRead = true;
  return true;
}

TreeFile readTreeFilePlainFirst(const std::string& path) {
  TreeFile file;
  // Read into memory that is not filled first and that the record can take.
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  file.state = readWholeFileInto(
      path, MAP_TREE_READ_LIMIT,
      [&](std::size_t wanted) {
        size = wanted;
        bytes = std::make_unique_for_overwrite<char[]>(wanted == 0 ? 1 : wanted);
        return bytes.get();
      },
      &file.failure, &file.systemSays);
  if (file.state != WHOLE_FILE_READ) return file;
  file.bytes.assign(bytes.get(), size);
  if (readPlainTreeFile(std::move(bytes), size, file.record)) {
    countMapTreeRead();
  } else {
    file.record = readMapTree(file.bytes);
  }
  file.knowledge = treeFileKnowledge(file.bytes, file.record);
  return file;
}
