#include "core/tree/plain_tree_reading.h"

#include <algorithm>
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

// The id and length of a map's name chunk, then "Map": the first five bytes
// of the chunks of every map node of the plain run's file.
constexpr unsigned char NAME_CHUNK_START[] = {0x01, 0x07, 'M', 'a', 'p'};
constexpr std::size_t NAME_CHUNK_SIZE = 9;  // and four digits

// Whether the four bytes at `p` are the digits of `number` (below 10000).
bool digitsOf(const unsigned char* p, std::uint32_t number) {
  const std::uint32_t d0 = p[0] - static_cast<std::uint32_t>('0');
  const std::uint32_t d1 = p[1] - static_cast<std::uint32_t>('0');
  const std::uint32_t d2 = p[2] - static_cast<std::uint32_t>('0');
  const std::uint32_t d3 = p[3] - static_cast<std::uint32_t>('0');
  return d0 <= 9 && d1 <= 9 && d2 <= 9 && d3 <= 9 &&
         ((d0 * 10 + d1) * 10 + d2) * 10 + d3 == number;
}

}  // namespace

// The same file isPlainTreeFile accepts (each rule below is one of its own),
// read into the record readMapTree makes of it: the root and the first map
// node read whole and found sound, each map node after them made from the
// first's fields, every node looking into the bytes held; the trailer's
// fixed values.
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
  // Every map node's chunks but its name's digits are those of map 1's; each
  // record, its end byte and number first, takes at least this many bytes.
  const TreeNode model = plainNode(1);
  const std::string_view tail = model.chunkBytes.view().substr(NAME_CHUNK_SIZE);
  const std::size_t leastRecord = 1 + 1 + NAME_CHUNK_SIZE + tail.size();
  if ((nodesEnd - pos) / leastRecord < nodeCount - 1) return false;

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
  const std::size_t chunksSize = NAME_CHUNK_SIZE + tail.size();
  for (std::uint32_t k = 1; k < nodeCount; ++k) {
    // The end byte before, the number in its shortest form (a map number
    // takes at most two bytes), the name chunk of that number, the tail.
    std::size_t at = pos + 2;
    if (nodesEnd - pos < 2 + chunksSize || data[pos] != 0x00) return false;
    std::uint32_t number = data[pos + 1];
    if (number >= 0x80) {
      const std::uint32_t low = data[pos + 2];
      if (number == 0x80 || low >= 0x80 || nodesEnd - pos < 3 + chunksSize) return false;
      number = ((number & 0x7F) << 7) | low;
      ++at;
    }
    const unsigned char* const p = data + at;
    if (number < 1 || number > TREE_NODE_NUMBER_LIMIT || std::memcmp(p, NAME_CHUNK_START, sizeof NAME_CHUNK_START) != 0 ||
        !digitsOf(p + sizeof NAME_CHUNK_START, number) ||
        std::memcmp(p + NAME_CHUNK_SIZE, tail.data(), tail.size()) != 0) {
      return false;
    }
    TreeNode& node = nodes.emplace_back();
    node.number.value = number;
    node.offset = static_cast<std::int64_t>(pos + 1);
    nodes.showFileBytes(node, at, chunksSize);
    if (k == 1) node.chunkBytes.saySound();  // the first map node alone is read whole, as readMapTree reads it
    node.parent = model.parent;
    node.depth = model.depth;
    node.kind = model.kind;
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
  // readWholeFile's calls, read into memory that is not filled first and
  // that the record can take.
  TreeFile file;
  FileSystem& fs = fileSystem();
  FileFailure failure = FileFailure::Unknown;
  std::string said;
  auto failedCall = [&](const char* operation) {
    failure = fs.lastFailure();
    said = failedCallText(operation, path);
  };
  auto unreadable = [&] {
    file.state = WHOLE_FILE_UNREADABLE;
    file.failure = failure;
    file.systemSays = std::move(said);
  };
  ReadHandle handle;
  if (!fs.openToRead(path, handle)) {
    failedCall("open");
    if (fileIsAt(path)) {
      unreadable();
    } else {
      file.state = WHOLE_FILE_MISSING;
    }
    return file;
  }
  const std::int64_t fileSize = fs.sizeOf(handle);
  if (fileSize < 0) {
    failedCall("fstat");
    fs.closeToRead(handle);
    unreadable();
    return file;
  }
  const std::size_t size =
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(fileSize), MAP_TREE_READ_LIMIT));
  auto bytes = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
  const bool whole = size == 0 || fs.readAt(handle, 0, bytes.get(), size) == static_cast<std::int64_t>(size);
  if (!whole) failedCall("read");
  fs.closeToRead(handle);
  if (!whole) {
    unreadable();
    return file;
  }
  file.state = WHOLE_FILE_READ;
  file.bytes.assign(bytes.get(), size);
  if (readPlainTreeFile(std::move(bytes), size, file.record)) {
    countMapTreeRead();
  } else {
    file.record = readMapTree(file.bytes);
  }
  file.knowledge = treeFileKnowledge(file.bytes, file.record);
  return file;
}
