#pragma once
// The bytes of the map tree file RPG_RT.lmt ("LcfMapTree"): compact numbers,
// chunks, and the plain run's file, a flat tree whose root carries the project
// title and whose every map hangs directly under it. That file is written as
// three kinds of block, each ending just before a node's end byte so that the
// next block opens with it:
//   header block | one map record per map | TREE_TRAILER

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

// The constant nine bytes after the last map record: the last node's end byte,
// the order list 0 to 4, the selected node 0 and an empty start block.
extern const std::string TREE_TRAILER;

// The compact number: groups of 7 bits, most significant first, with the
// high bit set on every byte but the last. One byte below 128, two bytes up
// to 16383. A writer may put redundant 0x80 bytes in front (its padding).
std::string encodeCompactNumber(std::uint32_t value);
// Appends `padding` bytes 0x80, then the shortest form of `value`.
void appendCompactNumber(std::string& out, std::uint32_t value, std::uint8_t padding = 0);
// The same written at `out`, which has room for padding + 5 bytes; returns
// the end of what was written.
inline char* putCompactNumber(char* out, std::uint32_t value, std::uint8_t padding = 0) {
  for (std::uint8_t k = 0; k < padding; ++k) *out++ = static_cast<char>(0x80);
  if (value < 0x80) {
    *out++ = static_cast<char>(value);
    return out;
  }
  int count = 1;
  while (count < 5 && (value >> (7 * count)) != 0) ++count;
  for (int i = count - 1; i > 0; --i) *out++ = static_cast<char>(0x80 | ((value >> (7 * i)) & 0x7F));
  *out++ = static_cast<char>(value & 0x7F);
  return out;
}

// Reads a compact number of at most `byteLimit` bytes at `pos`, before `end`.
// On success `pos` moves past it, `value` holds it (in 64 bits: five bytes may
// go beyond 32) and `padding` counts its leading 0x80 bytes; on failure
// nothing changes.
inline bool readCompactNumber(const unsigned char* data, std::size_t end, std::size_t& pos, int byteLimit,
                              std::uint64_t& value, std::uint8_t& padding) {
  if (pos < end && data[pos] < 0x80 && byteLimit > 0) {  // most numbers: one byte
    value = data[pos++];
    padding = 0;
    return true;
  }
  std::size_t p = pos;
  std::uint64_t result = 0;
  std::uint8_t leadingPadding = 0;
  bool leading = true;
  for (int k = 0; k < byteLimit; ++k) {
    if (p >= end) return false;
    const unsigned char byte = data[p++];
    if (leading && byte == 0x80) {
      ++leadingPadding;
    } else {
      leading = false;
    }
    result = (result << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) {
      value = result;
      padding = leadingPadding;
      pos = p;
      return true;
    }
  }
  return false;
}

// The chunks of a node, in file order: `for (const TreeChunkView& c : nodeChunks(node))`.
// The node's chunk bytes are well formed (the reader and the setters keep
// them so); should they not be, the walk stops where they stop making sense.
class TreeChunkRange {
 public:
  class Iterator {
   public:
    Iterator(const unsigned char* data, std::size_t size, std::size_t pos) : data_(data), size_(size), pos_(pos) {
      load();
    }
    const TreeChunkView& operator*() const { return view_; }
    const TreeChunkView* operator->() const { return &view_; }
    Iterator& operator++() {
      pos_ = next_;
      load();
      return *this;
    }
    bool operator==(const Iterator& other) const { return pos_ == other.pos_; }

   private:
    // Most chunks have a one-byte id and a one-byte length: read here, in
    // the caller's loop; the rest out of line.
    void load() {
      if (pos_ < size_ && size_ - pos_ >= 2 && (data_[pos_] | data_[pos_ + 1]) < 0x80 &&
          data_[pos_ + 1] <= size_ - pos_ - 2) {
        view_.id = TreeNumber{data_[pos_], 0};
        view_.lengthPadding = 0;
        view_.bytes = std::string_view(reinterpret_cast<const char*>(data_) + pos_ + 2, data_[pos_ + 1]);
        next_ = pos_ + 2 + data_[pos_ + 1];
        return;
      }
      loadAnyChunk();
    }

    [[gnu::noinline]] void loadAnyChunk() {
      if (pos_ >= size_) {
        pos_ = size_;
        return;
      }
      std::size_t p = pos_;
      std::uint64_t id = 0;
      std::uint64_t length = 0;
      std::uint8_t lengthPadding = 0;
      if (!readCompactNumber(data_, size_, p, 5, id, view_.id.padding) ||
          !readCompactNumber(data_, size_, p, 5, length, lengthPadding) || length > size_ - p) {
        pos_ = size_;
        return;
      }
      view_.id.value = static_cast<std::uint32_t>(id);
      view_.lengthPadding = lengthPadding;
      view_.bytes = std::string_view(reinterpret_cast<const char*>(data_) + p, static_cast<std::size_t>(length));
      next_ = p + static_cast<std::size_t>(length);
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_;
    std::size_t next_ = 0;
    TreeChunkView view_;
  };

  explicit TreeChunkRange(std::string_view bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}
  Iterator begin() const { return Iterator(data_, size_, 0); }
  Iterator end() const { return Iterator(data_, size_, size_); }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

inline TreeChunkRange nodeChunks(const TreeNode& node) { return TreeChunkRange(node.chunkBytes); }

// The first chunk with `id`, none when the node has none.
std::optional<TreeChunkView> findNodeChunk(const TreeNode& node, std::uint32_t id);

// A node number, chunk id or field value: at most four bytes.
constexpr int TREE_NUMBER_BYTE_LIMIT = 4;

// The value of a chunk that holds exactly one compact number.
bool decodeChunkNumber(std::string_view bytes, std::int32_t& value);

// Appends one chunk `id length value` to chunk bytes.
void appendChunkBytes(std::string& out, const TreeNumber& id, std::uint8_t lengthPadding, std::string_view value);

// Banner, node count (mapCount + 1) and the root node without its end byte.
// The title's bytes are written as they are; its length is a compact number,
// so titles of 128 bytes and more are read back correctly.
std::string buildHeaderBlock(const std::string& title, std::int32_t mapCount);

// The previous node's end byte, then the node of map `mapNumber` (1 to 9999)
// without its own end byte, named "Map" and the number in four digits.
std::string buildMapRecord(std::int32_t mapNumber);
// The same record appended to `out`.
void appendMapRecord(std::string& out, std::int32_t mapNumber);
// Whether that record lies at `pos` in `bytes`; `size` is then its size.
bool mapRecordAt(const std::string& bytes, std::size_t pos, std::int32_t mapNumber, std::size_t& size);

// The bytes of the plain run's record of a map (its end byte before included),
// and of the map's number in it (1 or 2 for the numbers a map tree holds).
std::size_t mapRecordSize(std::int32_t mapNumber);
std::size_t mapNumberSize(std::int32_t mapNumber);

// The size of the whole file that these blocks make for `title` and the maps.
std::int64_t mapTreeFileSize(const std::string& title, const MapIdList& mapIds);

// A whole map tree file and where each of the blocks it is written in ends.
struct MapTreeBlocks {
  std::string bytes;
  std::vector<std::size_t> blockEnds;
};

// The plain run's file for `title` and the maps: the header block, one record
// per map in the list's order, the trailer.
MapTreeBlocks composeMapTree(const std::string& title, const MapIdList& mapIds);

// "Map0007": "Map" and the number in at least four digits; the name of a map's
// node in the map tree file and, with ".lmu", of its map file.
std::string mapName(std::int64_t mapNumber);

// Where a node's name stops being text: the first control byte (below 0x20,
// or 0x7F), which no name typed in the editor holds and which damage leaves
// (a zeroed block, another chunk's bytes); the name's size when it holds none.
std::size_t nameDamageAt(std::string_view name);
