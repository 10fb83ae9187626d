#include "core/map_tree_knowledge.h"

#include <cstring>

#include "core/map_tree_format.h"
#include "core/map_tree_reader.h"

namespace {

const char BANNER[] = "\x0A" "LcfMapTree";
constexpr std::size_t BANNER_SIZE = 11;
// Banner, a one-byte node count and the root's number: what precedes the
// root's chunks in a header block of one map.
constexpr std::size_t ONE_MAP_HEADER_PREFIX = BANNER_SIZE + 2;

// A compact number in its shortest form at `pos` (at most 5 bytes); false
// when there is none there.
bool shortestNumberAt(const std::string& bytes, std::size_t& pos, std::uint32_t& value) {
  value = 0;
  for (std::size_t i = 0; i < 5 && pos + i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[pos + i]);
    if (i == 0 && byte == 0x80) return false;  // padded: not the plain run's
    value = (value << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) {
      pos += i + 1;
      return true;
    }
  }
  return false;
}

bool bytesAt(const std::string& bytes, std::size_t pos, const std::string& expected) {
  return pos + expected.size() <= bytes.size() && std::memcmp(bytes.data() + pos, expected.data(), expected.size()) == 0;
}

void appendChunk(std::string& out, const TreeChunk& chunk) {
  out += encodeTreeNumber(chunk.id);
  out += encodeTreeNumber({static_cast<std::uint32_t>(chunk.bytes.size()), chunk.lengthPadding});
  out += chunk.bytes;
}

}  // namespace

bool isPlainTreeFile(const std::string& bytes) {
  if (bytes.size() < BANNER_SIZE || std::memcmp(bytes.data(), BANNER, BANNER_SIZE) != 0) return false;
  std::size_t pos = BANNER_SIZE;
  std::uint32_t nodeCount = 0;
  std::uint32_t nameLength = 0;
  if (!shortestNumberAt(bytes, pos, nodeCount) || nodeCount < 1 || nodeCount > 10000) return false;
  if (!bytesAt(bytes, pos, std::string("\x00\x01", 2))) return false;
  pos += 2;
  if (!shortestNumberAt(bytes, pos, nameLength) || nameLength > bytes.size() - pos) return false;
  const std::string header = buildHeaderBlock(bytes.substr(pos, nameLength), static_cast<std::int32_t>(nodeCount) - 1);
  if (!bytesAt(bytes, 0, header)) return false;
  pos = header.size();
  for (std::uint32_t k = 1; k < nodeCount; ++k) {
    std::size_t at = pos + 1;
    std::uint32_t mapNumber = 0;
    if (!bytesAt(bytes, pos, std::string(1, '\x00')) || !shortestNumberAt(bytes, at, mapNumber) ||
        mapNumber < 1 || mapNumber > 9999) {
      return false;
    }
    const std::string record = buildMapRecord(static_cast<std::int32_t>(mapNumber));
    if (!bytesAt(bytes, pos, record)) return false;
    pos += record.size();
  }
  return pos + TREE_TRAILER.size() == bytes.size() && bytesAt(bytes, pos, TREE_TRAILER);
}

bool nodeIsPlain(const TreeNode& node) {
  if (node.number.padding != 0 || node.endPadding != 0) return false;
  const std::uint32_t number = node.number.value;
  std::string expected;
  if (number == 0) {
    expected = buildHeaderBlock(node.name, 1).substr(ONE_MAP_HEADER_PREFIX);
  } else if (number <= 9999) {
    const std::string record = buildMapRecord(static_cast<std::int32_t>(number));
    expected = record.substr(1 + encodeCompactNumber(number).size());
  } else {
    return false;
  }
  std::string chunks;
  chunks.reserve(expected.size());
  for (const TreeChunk& chunk : node.chunks) {
    appendChunk(chunks, chunk);
    if (chunks.size() > expected.size()) return false;
  }
  return chunks == expected;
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
  if (bytes.empty() || isPlainTreeFile(bytes)) return TREE_KNOWS_NOTHING;
  // A whole tree that is not the plain run's holds something of its own: a
  // name, a setting, an order, a start position.
  if (record.damage.empty()) return TREE_KNOWS_MORE;
  for (const TreeNode& node : record.nodes) {
    if (!nodeIsPlain(node)) return TREE_KNOWS_MORE;
  }
  return record.startChunks.empty() ? TREE_KNOWS_NOTHING : TREE_KNOWS_MORE;
}
