#include "core/tree/map_tree_writer.h"

#include <cstddef>
#include <cstring>

#include "core/tree/map_tree_format.h"

namespace {

char* putChunk(char* out, const TreeChunk& chunk) {
  out = putCompactNumber(out, chunk.id.value, chunk.id.padding);
  out = putCompactNumber(out, static_cast<std::uint32_t>(chunk.bytes.size()), chunk.lengthPadding);
  std::memcpy(out, chunk.bytes.data(), chunk.bytes.size());
  return out + chunk.bytes.size();
}

// An upper bound of the bytes of a chunk: a number takes at most five bytes and its padding.
std::size_t chunkSizeBound(const TreeChunk& chunk) { return 10 + chunk.id.padding + chunk.lengthPadding + chunk.bytes.size(); }

std::size_t fileSizeBound(const TreeRecord& record) {
  std::size_t size = TREE_BANNER_SIZE + 20 + record.nodeCount.padding + record.orderCount.padding;
  for (const TreeNode& node : record.nodes) {
    size += 10 + node.number.padding + node.endPadding + node.chunkBytes.size();
  }
  for (const TreeNumber& entry : record.order) size += 5 + entry.padding;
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
    std::memcpy(out, node.chunkBytes.data(), node.chunkBytes.size());
    out += node.chunkBytes.size();
    out = putCompactNumber(out, 0, node.endPadding);
  }
  out = putCompactNumber(out, static_cast<std::uint32_t>(record.order.size()), record.orderCount.padding);
  for (const TreeNumber& entry : record.order) out = putCompactNumber(out, entry.value, entry.padding);
  out = putCompactNumber(out, record.selected.value, record.selected.padding);
  for (const TreeChunk& chunk : record.startChunks) out = putChunk(out, chunk);
  out = putCompactNumber(out, 0, record.startEndPadding);
  file.resize(static_cast<std::size_t>(out - file.data()));
  return file;
}

std::string encodeTreeNumber(const TreeNumber& number) {
  std::string bytes;
  appendCompactNumber(bytes, number.value, number.padding);
  return bytes;
}

namespace {

// Keeps a decoded field in step with the first chunk of its id.
void decodeField(TreeNode& node, std::uint32_t id, std::string_view bytes) {
  if (id != NODE_CHUNK_PARENT && id != NODE_CHUNK_DEPTH && id != NODE_CHUNK_KIND) return;
  std::int32_t value = NODE_FIELD_ABSENT;
  if (!decodeChunkNumber(bytes, value)) value = NODE_FIELD_ABSENT;
  (id == NODE_CHUNK_PARENT ? node.parent : id == NODE_CHUNK_DEPTH ? node.depth : node.kind) = value;
}

}  // namespace

void setNodeChunk(TreeNode& node, std::uint32_t id, std::string_view bytes) {
  decodeField(node, id, bytes);
  const bool present = findNodeChunk(node, id).has_value();
  std::string chunks;
  chunks.reserve(node.chunkBytes.size() + bytes.size() + 4);
  bool placed = present;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (!placed && chunk.id.value > id) {
      appendChunkBytes(chunks, TreeNumber{id, 0}, 0, bytes);
      placed = true;
    }
    appendChunkBytes(chunks, chunk.id, chunk.lengthPadding, chunk.id.value == id ? bytes : chunk.bytes);
  }
  if (!placed) appendChunkBytes(chunks, TreeNumber{id, 0}, 0, bytes);
  node.chunkBytes = std::move(chunks);
}

void setNodeNumberChunk(TreeNode& node, std::uint32_t id, std::int32_t value) {
  setNodeChunk(node, id, encodeCompactNumber(static_cast<std::uint32_t>(value)));
}

void appendNodeChunk(TreeNode& node, std::uint32_t id, std::string_view bytes) {
  if (!findNodeChunk(node, id)) decodeField(node, id, bytes);
  std::string chunks(node.chunkBytes.view());
  appendChunkBytes(chunks, TreeNumber{id, 0}, 0, bytes);
  node.chunkBytes = chunks;
}
