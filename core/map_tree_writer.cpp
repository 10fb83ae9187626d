/*
 * Turns a tree record back into file bytes. It writes the banner, then the node count and, for
 * each node, its number, its chunks and a zero end marker. Then it writes the order count and
 * entries, the selected number, the start chunks and a zero end marker. Each number is written
 * with the padding the record holds, so a record read from a file writes back byte for byte.
 * setNodeNumberChunk keeps a node's parent, depth and kind fields in step with their chunks.
 */
#include "core/map_tree_writer.h"

#include <cstddef>
#include <cstring>

#include "core/map_tree_format.h"

namespace {

// The length written is the current size of the bytes, so chunks edited after reading stay
// consistent; only its padding comes from the record.
char* putChunk(char* out, const TreeChunk& chunk) {
  out = putCompactNumber(out, chunk.id.value, chunk.id.padding);
  out = putCompactNumber(out, static_cast<std::uint32_t>(chunk.bytes.size()), chunk.lengthPadding);
  std::memcpy(out, chunk.bytes.data(), chunk.bytes.size());
  return out + chunk.bytes.size();
}

// An upper bound of the bytes of a chunk: a number takes at most five bytes and its padding.
std::size_t chunkSizeBound(const TreeChunk& chunk) { return 10 + chunk.id.padding + chunk.lengthPadding + chunk.bytes.size(); }

// Counts five bytes for every compact number, plus its padding, so the buffer can never be
// overrun.
std::size_t fileSizeBound(const TreeRecord& record) {
  std::size_t size = TREE_BANNER_SIZE + 20 + record.nodeCount.padding + record.orderCount.padding;
  for (const TreeNode& node : record.nodes) {
    // The node's number and its zero end marker.
    size += 10 + node.number.padding + node.endPadding;
    for (const TreeChunk& chunk : node.chunks) size += chunkSizeBound(chunk);
  }
  for (const TreeNumber& entry : record.order) size += 5 + entry.padding;
  // The selected number and the start part's zero end marker.
  size += 10 + record.selected.padding + record.startEndPadding;
  for (const TreeChunk& chunk : record.startChunks) size += chunkSizeBound(chunk);
  return size;
}

}  // namespace

std::string writeMapTree(const TreeRecord& record) {
  // Written into room for the largest file the record can make, then cut to size.
  std::string file(fileSizeBound(record), '\0');
  char* out = file.data();
  std::memcpy(out, TREE_BANNER, TREE_BANNER_SIZE);
  out += TREE_BANNER_SIZE;
  out = putCompactNumber(out, static_cast<std::uint32_t>(record.nodes.size()), record.nodeCount.padding);
  for (const TreeNode& node : record.nodes) {
    out = putCompactNumber(out, node.number.value, node.number.padding);
    for (const TreeChunk& chunk : node.chunks) out = putChunk(out, chunk);
    out = putCompactNumber(out, 0, node.endPadding);
  }
  out = putCompactNumber(out, static_cast<std::uint32_t>(record.order.size()), record.orderCount.padding);
  for (const TreeNumber& entry : record.order) out = putCompactNumber(out, entry.value, entry.padding);
  out = putCompactNumber(out, record.selected.value, record.selected.padding);
  for (const TreeChunk& chunk : record.startChunks) out = putChunk(out, chunk);
  out = putCompactNumber(out, 0, record.startEndPadding);
  // Shrinks the buffer to the bytes actually written.
  file.resize(static_cast<std::size_t>(out - file.data()));
  return file;
}

std::string encodeTreeNumber(const TreeNumber& number) {
  std::string bytes;
  appendCompactNumber(bytes, number.value, number.padding);
  return bytes;
}

// Stores value in the matching field and in the chunk with that id. Every chunk with the id gets
// the new bytes, keeping its own paddings. When there is none, a new chunk with default paddings
// goes before the first chunk with a higher id. For example, with chunks 1, 3, 4, setting 2
// inserts at index 1, giving 1, 2, 3, 4.
void setNodeNumberChunk(TreeNode& node, std::uint32_t id, std::int32_t value) {
  // Negative values are written as their unsigned 32-bit form, with no padding.
  const std::string bytes = encodeCompactNumber(static_cast<std::uint32_t>(value));
  if (id == NODE_CHUNK_PARENT) node.parent = value;
  if (id == NODE_CHUNK_DEPTH) node.depth = value;
  if (id == NODE_CHUNK_KIND) node.kind = value;
  std::size_t insertAt = node.chunks.size();
  bool found = false;
  for (std::size_t i = 0; i < node.chunks.size(); ++i) {
    if (node.chunks[i].id.value == id) {
      node.chunks[i].bytes = bytes;
      found = true;
    }
    if (node.chunks[i].id.value > id && insertAt == node.chunks.size()) insertAt = i;
  }
  if (found) return;
  TreeChunk chunk;
  chunk.id.value = id;
  chunk.bytes = bytes;
  node.chunks.insert(node.chunks.begin() + static_cast<std::ptrdiff_t>(insertAt), chunk);
}
