#include "core/map_tree_knowledge.h"

#include <cstring>

#include "core/map_tree_format.h"
#include "core/map_tree_reader.h"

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
  std::size_t pos = TREE_BANNER_SIZE;
  std::uint32_t nodeCount = 0;
  std::uint32_t nameLength = 0;
  if (!shortestNumberAt(bytes, pos, nodeCount) || nodeCount < 1 || nodeCount > TREE_NODE_NUMBER_LIMIT + 1) return false;
  if (!bytesAt(bytes, pos, std::string("\x00\x01", 2))) return false;
  pos += 2;
  if (!shortestNumberAt(bytes, pos, nameLength) || nameLength > bytes.size() - pos) return false;
  const std::string header = buildHeaderBlock(bytes.substr(pos, nameLength), static_cast<std::int32_t>(nodeCount) - 1);
  if (!bytesAt(bytes, 0, header)) return false;
  pos = header.size();
  for (std::uint32_t k = 1; k < nodeCount; ++k) {
    std::size_t at = pos + 1;
    std::uint32_t mapNumber = 0;
    if (pos >= bytes.size() || bytes[pos] != '\x00' || !shortestNumberAt(bytes, at, mapNumber) || mapNumber < 1 ||
        mapNumber > TREE_NODE_NUMBER_LIMIT) {
      return false;
    }
    std::size_t size = 0;
    if (!mapRecordAt(bytes, pos, static_cast<std::int32_t>(mapNumber), size)) return false;
    pos += size;
  }
  return pos + TREE_TRAILER.size() == bytes.size() && bytesAt(bytes, pos, TREE_TRAILER);
}

bool nodeIsPlain(const TreeNode& node) {
  if (node.number.padding != 0 || node.endPadding != 0) return false;
  const std::uint32_t number = node.number.value;
  std::string expected;
  if (number == 0) {
    expected = buildHeaderBlock(std::string(node.name()), 1).substr(ONE_MAP_HEADER_PREFIX);
  } else if (number <= TREE_NODE_NUMBER_LIMIT) {
    appendMapRecord(expected, static_cast<std::int32_t>(number));
    expected.erase(0, 1 + (number < 128 ? 1 : 2));  // the end byte before and the number
  } else {
    return false;
  }
  return node.chunkBytes == expected;
}

bool orderListIsPlain(const TreeRecord& record) {
  if (!record.orderListRead || record.order.size() != 5 || record.orderCount.padding != 0) return false;
  for (std::size_t i = 0; i < record.order.size(); ++i) {
    if (record.order[i].value != i || record.order[i].padding != 0) return false;
  }
  return true;
}

TreeKnowledge treeFileKnowledge(const std::string& bytes) {
  if (bytes.empty() || isPlainTreeFile(bytes)) return TREE_KNOWS_NOTHING;
  return treeFileKnowledge(bytes, readMapTree(bytes));
}

TreeKnowledge treeFileKnowledge(const std::string& bytes, const TreeRecord& record) {
  // The reader has told whether the bytes are the plain run's file.
  if (bytes.empty() || record.plainFileRead) return TREE_KNOWS_NOTHING;
  // A whole tree that is not the plain run's holds something of its own: a
  // name, a setting, an order, a start position.
  if (record.damage.empty()) return TREE_KNOWS_MORE;
  for (const TreeNode& node : record.nodes) {
    if (!nodeIsPlain(node)) return TREE_KNOWS_MORE;
  }
  return record.startChunks.empty() ? TREE_KNOWS_NOTHING : TREE_KNOWS_MORE;
}
