/*
 * Turns a TreeRecord back into file bytes, and edits the chunk bytes of a single node.
 * writeMapTree reserves an upper size bound first. It then streams the banner, each node (number,
 * chunk bytes, zero end number), the order list, the selected number and the start chunks through
 * a TreeOut buffer that appends to the string. The node editors rebuild a node's chunk string and
 * keep its parent, depth and kind fields in step with the chunk bytes of those ids.
 */
#include "core/tree/map_tree_writer.h"

#include <cstddef>
#include <cstring>

#include "core/tree/map_tree_format.h"

namespace {

// Upper bound for reserve, not an exact size. Every compact number is counted at its longest, 5
// bytes, plus its padding. So a node costs 10 for its number and end number besides its chunk
// bytes, and a start chunk costs 10 for its id and length.
std::size_t fileSizeBound(const TreeRecord& record) {
  std::size_t size = TREE_BANNER_SIZE + 20 + record.nodeCount.padding + record.orderCount.padding;
  for (const TreeNode& node : record.nodes) {
    size += 10 + node.number.padding + node.endPadding + node.chunkBytes.size();
  }
  for (const TreeNumber& entry : record.order) size += 5 + entry.padding;
  size += 10 + record.selected.padding + record.startEndPadding;
  for (const TreeChunk& chunk : record.startChunks) size += 10 + chunk.id.padding + chunk.lengthPadding + chunk.bytes.size();
  return size;
}

// The file as it is written: bytes composed in a small buffer and added to
// the file a stretch at a time, so the file is never filled with zeros first.
class TreeOut {
 public:
  explicit TreeOut(std::string& file) : file_(file) {}
  ~TreeOut() { flush(); }

  // Room for 5 + padding is made first. With a uint8_t padding that is at most 260 bytes, which
  // always fits the 1024-byte buffer after a flush.
  void number(std::uint32_t value, std::uint8_t padding = 0) {
    room(5 + std::size_t{padding});
    at_ = putCompactNumber(at_, value, padding);
  }
  void bytes(const char* data, std::size_t size) {
    if (size > sizeof buffer_ / 2) {  // a long stretch goes in at once
      // Flushing before appending keeps the bytes already buffered ahead of the long stretch, in
      // file order.
      flush();
      file_.append(data, size);
      return;
    }
    room(size);
    std::memcpy(at_, data, size);
    at_ += size;
  }

 private:
  // Flushes when the free tail of the buffer is smaller than size; the buffer never grows. Only
  // numbers (at most 260) and stretches of at most 512 bytes come through here.
  void room(std::size_t size) {
    if (size > static_cast<std::size_t>(buffer_ + sizeof buffer_ - at_)) flush();
  }
  // Also run by the destructor, so whatever is still buffered reaches the file when the TreeOut
  // goes out of scope.
  void flush() {
    file_.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
  }

  std::string& file_;
  char buffer_[1024];  // room for any number and its padding (5 + 255 bytes)
  char* at_ = buffer_;
};

}  // namespace

std::string writeMapTree(const TreeRecord& record) {
  std::string file;
  file.reserve(fileSizeBound(record));
  {
    TreeOut out(file);
    out.bytes(TREE_BANNER, TREE_BANNER_SIZE);
    // The count is taken from the vector's size, not from record.nodeCount.value; only its padding
    // comes from the record.
    out.number(static_cast<std::uint32_t>(record.nodes.size()), record.nodeCount.padding);
    for (const TreeNode& node : record.nodes) {
      out.number(node.number.value, node.number.padding);
      out.bytes(node.chunkBytes.data(), node.chunkBytes.size());
      // Each node is closed by a zero number carrying that node's own end padding.
      out.number(0, node.endPadding);
    }
    out.number(static_cast<std::uint32_t>(record.order.size()), record.orderCount.padding);
    for (const TreeNumber& entry : record.order) out.number(entry.value, entry.padding);
    out.number(record.selected.value, record.selected.padding);
    for (const TreeChunk& chunk : record.startChunks) {
      out.number(chunk.id.value, chunk.id.padding);
      out.number(static_cast<std::uint32_t>(chunk.bytes.size()), chunk.lengthPadding);
      out.bytes(chunk.bytes.data(), chunk.bytes.size());
    }
    // The start block is closed the same way, by a zero number with the record's start end
    // padding.
    out.number(0, record.startEndPadding);
  }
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
  // Only these three ids have decoded fields; any other id leaves the node untouched. Bytes that
  // do not decode as a number set the field to NODE_FIELD_ABSENT.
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
  // placed starts true when the id exists, so nothing is inserted and every chunk of that id is
  // replaced in place, keeping its id and length paddings. With chunks of ids 1, 3, 5 and a
  // missing id 4, the new chunk goes just before 5. A missing id 9 is appended after the loop,
  // with no padding.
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
  // The value is cast to unsigned first, so a negative value such as -1 is encoded as 4294967295.
  setNodeChunk(node, id, encodeCompactNumber(static_cast<std::uint32_t>(value)));
}

void appendNodeChunk(TreeNode& node, std::uint32_t id, std::string_view bytes) {
  // Decoding only when no chunk of this id exists yet keeps the field tied to the first chunk; an
  // appended repeat leaves it as it was.
  if (!findNodeChunk(node, id)) decodeField(node, id, bytes);
  std::string chunks(node.chunkBytes.view());
  appendChunkBytes(chunks, TreeNumber{id, 0}, 0, bytes);
  node.chunkBytes = chunks;
}
