#include "core/tree/plain_tree.h"

#include <cstring>
#include <string_view>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_writer.h"

namespace {

// Banner, a one-byte node count and the root's number: what precedes the
// root's chunks in a header block of one map.
constexpr std::size_t ONE_MAP_HEADER_PREFIX = TREE_BANNER_SIZE + 2;

// A compact number in its shortest form at `pos` (at most 5 bytes); false
// when there is none there.
bool shortestNumberAt(const std::string& bytes, std::size_t& pos, std::uint32_t& value) {
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pos, 5, result, padding) ||
      padding != 0) {
    return false;  // none, or padded: not the plain run's
  }
  value = static_cast<std::uint32_t>(result);
  return true;
}

bool bytesAt(const std::string& bytes, std::size_t pos, const std::string& expected) {
  return pos + expected.size() <= bytes.size() && std::memcmp(bytes.data() + pos, expected.data(), expected.size()) == 0;
}

}  // namespace

bool isPlainTreeFile(const std::string& bytes) {
  if (bytes.size() < TREE_BANNER_SIZE || std::memcmp(bytes.data(), TREE_BANNER, TREE_BANNER_SIZE) != 0) return false;
  // The trailer ends the file: a file that does not end with it is not walked.
  if (bytes.size() < TREE_TRAILER.size() || !bytesAt(bytes, bytes.size() - TREE_TRAILER.size(), TREE_TRAILER)) return false;
  std::size_t pos = TREE_BANNER_SIZE;
  std::uint32_t nodeCount = 0;
  std::uint32_t nameLength = 0;
  if (!shortestNumberAt(bytes, pos, nodeCount) || nodeCount < 1 || nodeCount > TREE_NODE_NUMBER_LIMIT + 1) return false;
  if (bytes.size() - pos < 2 || bytes[pos] != '\x00' || bytes[pos + 1] != '\x01') return false;  // the root's number and name id
  pos += 2;
  if (!shortestNumberAt(bytes, pos, nameLength) || nameLength > bytes.size() - pos) return false;
  const std::string header = buildHeaderBlock(bytes.substr(pos, nameLength), static_cast<std::int32_t>(nodeCount) - 1);
  if (!bytesAt(bytes, 0, header)) return false;
  pos = header.size();
  // Each map's record: the end byte, its number in the shortest form, the
  // name chunk "MapNNNN" of that number and the chunks every map's record
  // shares, taken once from the record of map 1.
  const std::string firstRecord = buildMapRecord(1);
  constexpr std::size_t NAME_CHUNK_SIZE = 9;  // id, length, "MapNNNN"
  const std::string_view tail = std::string_view(firstRecord).substr(1 + 1 + NAME_CHUNK_SIZE);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::uint32_t k = 1; k < nodeCount; ++k) {
    std::size_t at = pos + 1;
    std::uint32_t mapNumber = 0;
    if (pos >= bytes.size() || bytes[pos] != '\x00' || !shortestNumberAt(bytes, at, mapNumber) || mapNumber < 1 ||
        mapNumber > TREE_NODE_NUMBER_LIMIT || bytes.size() - at < NAME_CHUNK_SIZE + tail.size()) {
      return false;
    }
    const unsigned char* p = data + at;
    const auto digit = [p](std::size_t i) { return static_cast<std::uint32_t>(p[i]) - '0'; };
    if (p[0] != 0x01 || p[1] != 0x07 || p[2] != 'M' || p[3] != 'a' || p[4] != 'p' || digit(5) > 9 || digit(6) > 9 ||
        digit(7) > 9 || digit(8) > 9 || ((digit(5) * 10 + digit(6)) * 10 + digit(7)) * 10 + digit(8) != mapNumber ||
        std::memcmp(p + NAME_CHUNK_SIZE, tail.data(), tail.size()) != 0) {
      return false;
    }
    pos = at + NAME_CHUNK_SIZE + tail.size();
  }
  return pos + TREE_TRAILER.size() == bytes.size();  // the trailer, as the file's end holds it
}

namespace {

// The chunks of the plain run's node of `number`, its root named `rootName`.
std::string plainChunks(std::uint32_t number, std::string_view rootName) {
  std::string chunks;
  if (number == 0) {
    chunks = buildHeaderBlock(std::string(rootName), 1).substr(ONE_MAP_HEADER_PREFIX);
  } else {
    appendMapRecord(chunks, static_cast<std::int32_t>(number));
    chunks.erase(0, 1 + mapNumberSize(static_cast<std::int32_t>(number)));  // the end byte before and the number
  }
  return chunks;
}

}  // namespace

TreeNode plainNode(std::uint32_t number, std::string_view rootName) {
  TreeNode node;
  node.number.value = number;
  node.chunkBytes = plainChunks(number, rootName);
  // The decoded fields, as a reading of these chunks gives them.
  auto field = [&](std::uint32_t id) {
    std::int32_t value = NODE_FIELD_ABSENT;
    if (const auto found = findNodeChunk(node, id)) decodeChunkNumber(found->bytes, value);
    return value;
  };
  node.parent = field(NODE_CHUNK_PARENT);
  node.depth = field(NODE_CHUNK_DEPTH);
  node.kind = field(NODE_CHUNK_KIND);
  return node;
}

bool nodeIsPlain(const TreeNode& node) {
  if (node.number.padding != 0 || node.endPadding != 0) return false;
  const std::uint32_t number = node.number.value;
  if (number > TREE_NODE_NUMBER_LIMIT) return false;
  // Only the bytes are compared: the fields they decode to follow from them.
  return node.chunkBytes == std::string_view(plainChunks(number, node.name()));
}

bool orderListIsPlain(const TreeRecord& record) {
  if (!record.orderListRead || record.order.size() != 5 || record.orderCount.padding != 0) return false;
  for (std::size_t i = 0; i < record.order.size(); ++i) {
    if (record.order[i].value != i || record.order[i].padding != 0) return false;
  }
  return true;
}

bool nodeIsRenamedPlain(const TreeNode& node) {
  if (node.number.value == 0 || node.number.value > TREE_NODE_NUMBER_LIMIT) return false;
  TreeNode plain = plainNode(node.number.value);
  setNodeChunk(plain, NODE_CHUNK_NAME, node.name());
  return plain.chunkBytes == node.chunkBytes.view();
}
