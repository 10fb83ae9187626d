#include "core/map_tree_reader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/map_tree_format.h"
#include "core/map_tree_knowledge.h"

namespace {

constexpr int NUMBER_BYTE_LIMIT = 4;
constexpr int VALUE_NUMBER_BYTE_LIMIT = 5;  // a number inside a chunk: any 32-bit value
constexpr int RESYNC_CHUNK_LIMIT = 64;
constexpr std::size_t NO_OFFSET = static_cast<std::size_t>(-1);
// A start block whose chunks each hold one number lies within this many bytes of the end.
constexpr std::size_t START_BLOCK_REACH = 256;
// An order list names each node once, so it has at most this many entries.
constexpr std::uint32_t ORDER_ENTRY_LIMIT = TREE_NODE_NUMBER_LIMIT + 1;
// A trailer of any chunks tried after damage, when none was found from the end:
// at most this many entries and start chunks, and this many tries in a file.
constexpr std::uint32_t LOOSE_START_CHUNK_LIMIT = 64;
constexpr std::size_t LOOSE_TRAILER_TRIES = 4096;

// The start block's chunk ids: party, boat, ship and airship, each map, x, y.
bool isStartChunkId(std::uint32_t id) { return id % 10 >= 1 && id % 10 <= 3 && id <= 33; }

// A compact number of at most five bytes whose value fits 32 bits, at `p`
// before `end`; on success `p` moves past it.
[[gnu::noinline]] bool readLongValueNumber(const unsigned char* data, std::size_t end, std::size_t& p, std::uint32_t* value) {
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(data, end, p, VALUE_NUMBER_BYTE_LIMIT, result, padding) || result > 0xFFFFFFFFu) return false;
  if (value != nullptr) *value = static_cast<std::uint32_t>(result);
  return true;
}

inline bool readValueNumber(const unsigned char* data, std::size_t end, std::size_t& p, std::uint32_t* value) {
  if (p < end && data[p] < 0x80) {  // most numbers: one byte
    if (value != nullptr) *value = data[p];
    ++p;
    return true;
  }
  return readLongValueNumber(data, end, p, value);
}

// Exactly one compact number fills the bytes.
bool holdsOneNumber(const unsigned char* data, std::size_t size) {
  if (size == 1) return data[0] < 0x80;
  std::size_t p = 0;
  return readValueNumber(data, size, p, nullptr) && p == size;
}

// Chunks `id length bytes` from `p` up to a 0, within `end`; each id that
// `isNumber` names holds one number. On success `p` is past the 0.
template <typename IsNumber>
bool chunkListFits(const unsigned char* data, std::size_t end, std::size_t& p, IsNumber isNumber) {
  for (;;) {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    if (!readValueNumber(data, end, p, &id)) return false;
    if (id == 0) return true;
    if (!readValueNumber(data, end, p, &length) || length > end - p) return false;
    if (isNumber(id) && !holdsOneNumber(data + p, length)) return false;
    p += length;
  }
}

struct IsMusicNumber {
  bool operator()(std::uint32_t id) const { return id >= 2 && id <= 5; }  // fade-in, volume, tempo, balance
};
struct IsEncounterNumber {
  bool operator()(std::uint32_t id) const { return id == 1; }  // troop
};

bool isNodeNumberChunk(std::uint32_t id) {
  switch (id) {
    case 2: case 3: case 4: case 5: case 6: case 11: case 21: case 31: case 32: case 33: case 44: return true;
    default: return false;
  }
}

bool nodeChunkFitsAt(std::uint32_t id, const unsigned char* data, std::size_t size) {
  if (isNodeNumberChunk(id)) return holdsOneNumber(data, size);
  std::size_t p = 0;
  switch (id) {
    case NODE_CHUNK_EXPANDED:
      return size == 1 && data[0] <= 1;
    case NODE_CHUNK_MUSIC:
      return chunkListFits(data, size, p, IsMusicNumber()) && p == size;
    case NODE_CHUNK_ENCOUNTERS: {
      std::uint32_t count = 0;
      if (!readValueNumber(data, size, p, &count) || count > size) return false;  // an entry takes two bytes
      for (std::uint32_t k = 0; k < count; ++k) {
        if (!readValueNumber(data, size, p, nullptr) || !chunkListFits(data, size, p, IsEncounterNumber())) return false;
      }
      return p == size;
    }
    case NODE_CHUNK_AREA:
      return size == 16;
    default:
      return true;  // names and chunks of no known layout: any bytes
  }
}

// What a look at a node finds: enough to build it without reading it again.
struct NodeShape {
  TreeNumber number;
  std::size_t chunksAt = 0;   // past its number
  std::size_t chunksEnd = 0;  // at its end byte
  std::size_t end = 0;        // past its end byte
  std::uint8_t endPadding = 0;
  std::int32_t parent = NODE_FIELD_ABSENT;  // the first parent, depth and kind chunks' values
  std::int32_t depth = NODE_FIELD_ABSENT;
  std::int32_t kind = NODE_FIELD_ABSENT;
  bool typical = false;       // it also shows what a node found by looking must
};

class Reader {
 public:
  // light: the nodes keep their number, offset and kind only (enough to
  // weigh one reading against another without holding two whole records).
  // plain: the bytes are the plain run's file (isPlainTreeFile), whose map
  // nodes differ only in their number and name: each after the first is
  // made from the first, which gives the very node a reading would.
  Reader(const std::string& bytes, bool refuseSwallowers, bool light = false, bool plain = false)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        refuseSwallowers_(refuseSwallowers),
        light_(light),
        plain_(plain) {}

  TreeRecord read();

 private:
  // A compact number at `pos`; on success `pos` moves past it.
  bool readNumber(std::size_t& pos, TreeNumber& number) const {
    if (pos < size_ && data_[pos] < 0x80) {  // most numbers: one byte
      number.value = data_[pos++];
      number.padding = 0;
      return true;
    }
    std::uint64_t value = 0;
    if (!readCompactNumber(data_, size_, pos, NUMBER_BYTE_LIMIT, value, number.padding)) return false;
    number.value = static_cast<std::uint32_t>(value);
    return true;
  }

  // Where the compact number whose last byte lies just before `end` begins;
  // NO_OFFSET when no number of at most four bytes ends there.
  std::size_t numberStartBefore(std::size_t end) const {
    if (end == 0 || (data_[end - 1] & 0x80) != 0) return NO_OFFSET;
    std::size_t begin = end - 1;
    while (begin > 0 && (data_[begin - 1] & 0x80) != 0) {
      --begin;
      if (end - begin > static_cast<std::size_t>(NUMBER_BYTE_LIMIT)) return NO_OFFSET;
    }
    return begin;
  }

  bool scanNode(std::size_t pos, bool strict, NodeShape& shape) const;
  bool nodeAt(std::size_t pos, NodeShape& shape) const;
  bool holdsNode(std::size_t pos, std::size_t end) const;
  void buildNode(std::size_t pos, const NodeShape& shape, TreeRecord& record) const;
  void salvageNode(std::size_t pos, TreeRecord& record, std::size_t limit = NO_OFFSET) const;
  void copyPlainMapNode(std::size_t pos, std::size_t& end, TreeRecord& record) const;
  bool parseStartBlock(std::size_t pos, TreeRecord* record, std::uint32_t chunkLimit) const;
  bool parseTrailer(std::size_t pos, TreeRecord* record, bool loose = false) const;
  void findTrailerFromEnd();
  std::size_t nodesEnd() const;
  void fillTrailerFromEnd(TreeRecord& record) const;
  void checkTrailerFromEnd(std::size_t trailerAt, TreeRecord& record);

  enum Found { FOUND_NOTHING, FOUND_NODE, FOUND_TRAILER };
  Found resync(std::size_t from, std::size_t& at) const;

  const unsigned char* data_;
  std::size_t size_;
  bool refuseSwallowers_;
  bool light_;
  bool plain_;

  // The trailer as found from the end of the file, looked for on the first
  // damage only, so that a well-formed file costs nothing for it.
  bool trailerSearched_ = false;
  std::size_t orderAt_ = NO_OFFSET;     // the order list's count
  std::size_t selectedAt_ = NO_OFFSET;  // the selected node
  std::size_t startAt_ = NO_OFFSET;     // the start block's first chunk (or its end byte)
  std::size_t looseTries_ = 0;
  std::size_t plainMapNodeSize_ = 0;       // in the plain run's file, the bytes of the first map node
  mutable std::size_t parsedStartAt_ = NO_OFFSET;  // where parseTrailer found the start block
};

// Checks the node at `pos` and tells its shape. Strict, it also wants what
// a node found by looking must show (see the header), and gives up as soon as
// it cannot; otherwise `shape.typical` tells whether the node would have
// passed that too.
bool Reader::scanNode(std::size_t pos, bool strict, NodeShape& shape) const {
  std::size_t p = pos;
  if (!readNumber(p, shape.number) || shape.number.value > TREE_NODE_NUMBER_LIMIT) return false;
  shape.chunksAt = p;
  shape.parent = shape.depth = shape.kind = NODE_FIELD_ABSENT;
  bool named = false;
  bool usual = true;
  std::uint32_t previousId = 0;
  int count = 0;
  for (;; ++count) {
    const std::size_t chunkAt = p;
    TreeNumber id;
    if (!readNumber(p, id)) return false;
    if (id.value == 0) {
      shape.chunksEnd = chunkAt;
      shape.endPadding = id.padding;
      break;
    }
    if (count >= RESYNC_CHUNK_LIMIT || id.value <= previousId || (count == 0 && id.value != NODE_CHUNK_NAME)) {
      if (strict) return false;
      usual = false;
    }
    previousId = id.value;
    TreeNumber length;
    if (!readNumber(p, length) || length.value > size_ - p) return false;
    const std::size_t valueStart = p;
    p += length.value;
    switch (id.value) {
      case NODE_CHUNK_NAME:
        named = true;
        break;
      case NODE_CHUNK_PARENT:
      case NODE_CHUNK_DEPTH:
      case NODE_CHUNK_KIND: {
        std::size_t q = valueStart;
        TreeNumber value;
        if (!readNumber(q, value) || q != p) return false;
        if (id.value == NODE_CHUNK_KIND && value.value > static_cast<std::uint32_t>(NODE_KIND_AREA)) return false;
        std::int32_t& field = id.value == NODE_CHUNK_PARENT ? shape.parent
                              : id.value == NODE_CHUNK_DEPTH ? shape.depth
                                                             : shape.kind;
        if (field == NODE_FIELD_ABSENT) field = static_cast<std::int32_t>(value.value);
        break;
      }
      default:
        // Most chunks hold one small number: those fit without a closer look.
        if (length.value == 1 && data_[valueStart] < 0x80 && isNodeNumberChunk(id.value)) break;
        if (!nodeChunkFitsAt(id.value, data_ + valueStart, length.value)) {
          // A chunk that breaks its layout: never in a node found by looking,
          // and a sign of a length that swallowed what follows.
          if (strict) return false;
          usual = false;
        }
        break;
    }
  }
  if (!named) return false;
  // A node must also say what it is: nested chunk lists (music, encounters)
  // look like nodes but have no kind and depth. The root has no depth.
  const bool kindFits = shape.kind == NODE_KIND_ROOT ? shape.number.value == 0
                                                     : shape.kind != NODE_FIELD_ABSENT && shape.depth != NODE_FIELD_ABSENT;
  if (strict && !kindFits) return false;
  shape.typical = usual && kindFits;
  shape.end = p;
  return true;
}

// Whether a whole node lies at `pos`, where the file's structure puts one. A
// node of the usual shape is taken at its word; when swallowers are refused,
// an unusual one is not taken when a node of the usual shape lies inside it:
// a damaged length made it swallow the nodes after it (chunk lists fall back
// into step by themselves, so what follows it looks fine).
bool Reader::nodeAt(std::size_t pos, NodeShape& shape) const {
  if (!scanNode(pos, false, shape)) return false;
  return shape.typical || !refuseSwallowers_ || !holdsNode(pos, shape.end);
}

// Whether a node of the usual shape lies inside the chunks of the node at
// [pos, end) (not merely inside its number: a number's last bytes read as a
// number too).
bool Reader::holdsNode(std::size_t pos, std::size_t end) const {
  std::size_t chunksAt = pos;
  TreeNumber number;
  readNumber(chunksAt, number);
  NodeShape inner;
  for (std::size_t q = chunksAt; q < end; ++q) {
    if (scanNode(q, true, inner) && inner.end <= end) return true;
  }
  return false;
}

// Adds the node at `pos` of the shape nodeAt has just found, and records
// the chunks that break their layout (a node of the usual shape has none:
// each of its chunks was found to fit).
void Reader::buildNode(std::size_t pos, const NodeShape& shape, TreeRecord& record) const {
  TreeNode& node = record.nodes.emplace_back();
  node.offset = static_cast<std::int64_t>(pos);
  node.number = shape.number;
  node.endPadding = shape.endPadding;
  node.kind = shape.kind;
  if (!shape.typical) {
    for (std::size_t p = shape.chunksAt; p < shape.chunksEnd;) {
      const std::size_t chunkAt = p;
      TreeNumber id;
      TreeNumber length;
      readNumber(p, id);
      readNumber(p, length);
      if (!nodeChunkFitsAt(id.value, data_ + p, length.value)) {
        record.chunkFaults.push_back({node.number.value, id.value, static_cast<std::int64_t>(chunkAt)});
        node.suspect = 1;
      }
      p += length.value;
    }
  }
  if (light_) return;
  node.chunkBytes.assign(reinterpret_cast<const char*>(data_) + shape.chunksAt, shape.chunksEnd - shape.chunksAt);
  node.parent = shape.parent;
  node.depth = shape.depth;
}

// In the plain run's file, the map node at `pos`, made from the first map
// node read (record.nodes[1]): the same chunks, but its number and its name,
// "Map" and four digits.
void Reader::copyPlainMapNode(std::size_t pos, std::size_t& end, TreeRecord& record) const {
  const TreeNode& first = record.nodes[1];
  std::size_t p = pos;
  TreeNode node = first;
  readNumber(p, node.number);
  const std::size_t firstNumberSize = first.number.value < 128 ? 1 : 2;
  node.offset = static_cast<std::int64_t>(pos);
  // The name chunk comes first: its id, its length (7), then the name.
  std::copy_n(data_ + p + 2, first.name().size(), node.chunkBytes.begin() + 2);
  end = p + (plainMapNodeSize_ - firstNumberSize);
  record.nodes.push_back(std::move(node));
}

// Where the structure puts a node and none lies whole: keeps its number and
// the whole chunks before the cut (rising ids, each fitting its layout, the
// name first) when they include the name. Only the name and the parent are
// kept: they are what a rescue takes from a cut node.
void Reader::salvageNode(std::size_t pos, TreeRecord& record, std::size_t limit) const {
  limit = std::min({limit, nodesEnd(), size_});
  std::size_t p = pos;
  TreeNode node;
  if (!readNumber(p, node.number) || node.number.value > TREE_NODE_NUMBER_LIMIT) return;
  node.offset = static_cast<std::int64_t>(pos);
  node.suspect = 1;
  std::uint32_t previousId = 0;
  for (int count = 0; count < RESYNC_CHUNK_LIMIT; ++count) {
    TreeNumber id;
    TreeNumber length;
    if (!readNumber(p, id) || id.value == 0 || id.value <= previousId) break;
    if (count == 0 && id.value != NODE_CHUNK_NAME) return;
    if (!readNumber(p, length) || p > limit || length.value > limit - p) break;
    if (!nodeChunkFitsAt(id.value, data_ + p, length.value)) break;
    if (id.value == NODE_CHUNK_NAME || id.value == NODE_CHUNK_PARENT) {
      appendNodeChunk(node, id.value, std::string_view(reinterpret_cast<const char*>(data_ + p), length.value));
    }
    previousId = id.value;
    p += length.value;
  }
  if (node.chunkBytes.empty()) return;
  record.cutNodes.push_back(std::move(node));
}

// Reads the start block from `pos` up to its end byte, which must end the
// file; with a record, fills it (and records chunks that break their layout).
bool Reader::parseStartBlock(std::size_t pos, TreeRecord* record, std::uint32_t chunkLimit) const {
  auto damaged = [&](std::size_t offset, TreeExpectation expected) {
    if (record != nullptr) record->damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
    return false;
  };
  std::size_t p = pos;
  for (std::uint32_t count = 0;; ++count) {
    const std::size_t chunkAt = p;
    TreeNumber id;
    if (count > chunkLimit || !readNumber(p, id)) return damaged(chunkAt, TREE_EXPECTED_START_BLOCK);
    if (id.value == 0) {
      if (record != nullptr) {
        record->startBlockRead = 1;
        record->startEndPadding = id.padding;
      }
      break;
    }
    TreeNumber length;
    if (!readNumber(p, length) || length.value > size_ - p) return damaged(chunkAt, TREE_EXPECTED_START_BLOCK);
    if (record != nullptr) {
      TreeChunk chunk;
      chunk.id = id;
      chunk.lengthPadding = length.padding;
      chunk.bytes.assign(reinterpret_cast<const char*>(data_ + p), length.value);
      if (!startChunkFits(id.value, chunk.bytes)) {
        record->chunkFaults.push_back({-1, id.value, static_cast<std::int64_t>(chunkAt)});
      }
      record->startChunks.push_back(std::move(chunk));
    }
    p += length.value;
  }
  if (p != size_) return damaged(p, TREE_EXPECTED_END_OF_FILE);
  return true;
}

// Reads the order list, the selected node and the start block from `pos`.
// With a record, fills it and records where the reading stopped; returns
// whether the three parsed whole and ended exactly at the end of the file.
// Loose (a trailer tried after damage), the order list and the start block
// are bounded.
bool Reader::parseTrailer(std::size_t pos, TreeRecord* record, bool loose) const {
  auto damaged = [&](std::size_t offset, TreeExpectation expected) {
    if (record != nullptr) record->damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
    return false;
  };
  std::size_t p = pos;
  TreeNumber count;
  if (!readNumber(p, count) || count.value > size_ - p || (loose && count.value > ORDER_ENTRY_LIMIT)) {
    return damaged(pos, TREE_EXPECTED_ORDER_LIST);
  }
  std::vector<TreeNumber> order;
  if (record != nullptr) order.reserve(count.value);
  for (std::uint32_t k = 0; k < count.value; ++k) {
    TreeNumber entry;
    if (!readNumber(p, entry)) return damaged(pos, TREE_EXPECTED_ORDER_LIST);
    if (record != nullptr) order.push_back(entry);
  }
  if (record != nullptr) {
    record->orderListRead = 1;
    record->orderCount = count;
    record->order = std::move(order);
  }
  TreeNumber selected;
  const std::size_t selectedAt = p;
  if (!readNumber(p, selected)) return damaged(selectedAt, TREE_EXPECTED_SELECTED_NODE);
  if (record != nullptr) {
    record->selectedRead = 1;
    record->selected = selected;
  }
  parsedStartAt_ = p;
  return parseStartBlock(p, record, loose ? LOOSE_START_CHUNK_LIMIT : static_cast<std::uint32_t>(-1));
}

// The trailer ends the file, so it is looked for from the end: a start block
// of start chunks in rising id order, each holding one number, up to its end
// byte, the last byte of the file; before it the selected node; before that
// an order list that names each node once, the root first, after its count.
// Compact numbers read backwards as well as forwards (only their last byte is
// below 0x80), so each start block found gives one selected node and one
// reading of the order list. The longest start block whose order list is
// found is taken; without any order list, the longest start block that has
// a chunk.
void Reader::findTrailerFromEnd() {
  if (trailerSearched_) return;
  trailerSearched_ = true;
  if (size_ == 0) return;
  const std::size_t base = size_ > START_BLOCK_REACH ? size_ - START_BLOCK_REACH : 0;
  const std::size_t span = size_ - base + 1;
  std::vector<std::uint8_t> endsFile(span, 0);       // a start block here ends the file
  std::vector<std::uint32_t> firstId(span, 0);       // the id of its first chunk
  for (std::size_t i = size_; i-- > base;) {
    std::size_t p = i;
    TreeNumber id;
    TreeNumber length;
    if (!readNumber(p, id)) continue;
    firstId[i - base] = id.value;
    if (id.value == 0) {
      endsFile[i - base] = p == size_ ? 1 : 0;
      continue;
    }
    if (!isStartChunkId(id.value) || !readNumber(p, length) || length.value >= size_ - p) continue;
    const std::size_t next = p + length.value;
    const std::uint32_t nextId = firstId[next - base];
    endsFile[i - base] = endsFile[next - base] && (nextId == 0 || nextId > id.value) &&
                         holdsOneNumber(data_ + p, length.value);
  }
  std::vector<std::uint8_t> listed(ORDER_ENTRY_LIMIT, 0);
  std::vector<std::uint32_t> entries;
  for (std::size_t s = base; s < size_; ++s) {
    if (!endsFile[s - base]) continue;
    // The selected node: a number of any value (a damaged one is not kept).
    const std::size_t selected = numberStartBefore(s);
    TreeNumber value;
    std::size_t q = selected;
    if (selected == NO_OFFSET || !readNumber(q, value)) continue;
    // Without an order list, only a start block of some chunks: a lone end
    // byte is met by chance too often.
    if (startAt_ == NO_OFFSET && s + 1 < size_) {
      startAt_ = s;
      selectedAt_ = selected;
    }
    // Back through the order list: each number is an entry, until one is
    // the count of the entries passed, the earliest of which is the root.
    for (std::uint32_t entry : entries) listed[entry] = 0;
    entries.clear();
    for (std::size_t end = selected; entries.size() < ORDER_ENTRY_LIMIT;) {
      const std::size_t begin = numberStartBefore(end);
      if (begin == NO_OFFSET || begin < TREE_BANNER_SIZE) break;
      std::size_t r = begin;
      if (!readNumber(r, value)) break;
      if (!entries.empty() && entries.back() == 0 && value.value == entries.size()) {
        orderAt_ = begin;
        startAt_ = s;
        selectedAt_ = selected;
        return;
      }
      if (value.value > TREE_NODE_NUMBER_LIMIT || listed[value.value]) break;
      listed[value.value] = 1;
      entries.push_back(value.value);
      end = begin;
    }
  }
}

// Where the nodes must end: at the trailer found from the end, or the end of the file.
std::size_t Reader::nodesEnd() const {
  if (orderAt_ != NO_OFFSET) return orderAt_;
  if (selectedAt_ != NO_OFFSET) return selectedAt_;
  return size_;
}

// The selected node and the start block found from the end, without an order list.
void Reader::fillTrailerFromEnd(TreeRecord& record) const {
  if (selectedAt_ == NO_OFFSET) return;
  std::size_t p = selectedAt_;
  if (readNumber(p, record.selected) && record.selected.value <= TREE_NODE_NUMBER_LIMIT) {
    record.selectedRead = 1;
  } else {
    record.selected = TreeNumber();
  }
  parseStartBlock(startAt_, &record, static_cast<std::uint32_t>(-1));
}

// A trailer read in its place can still be misread: a damaged order list count
// shifts the selected node and the start block. When what was read does not
// hold together (an order list entry that is no node, or one twice; or a start
// chunk that breaks its layout) and the trailer found from the end has its
// start block elsewhere, the one from the end is taken and the other is damage:
// the whole trailer when its order list was found after the nodes; else the
// selected node and the start block, when a start chunk read breaks or (the
// order list not holding) the start block read is of another shape.
void Reader::checkTrailerFromEnd(std::size_t trailerAt, TreeRecord& record) {
  std::vector<std::uint8_t> isNode(ORDER_ENTRY_LIMIT, 0);
  for (const TreeNode& node : record.nodes) isNode[node.number.value] = 1;
  std::vector<std::uint8_t> listed(ORDER_ENTRY_LIMIT, 0);
  bool holds = true;
  for (const TreeNumber& entry : record.order) {
    if (entry.value >= ORDER_ENTRY_LIMIT || !isNode[entry.value] || listed[entry.value]) {
      holds = false;
      break;
    }
    listed[entry.value] = 1;
  }
  const bool startBroken = std::any_of(record.chunkFaults.begin(), record.chunkFaults.end(),
                                      [](const TreeChunkFault& fault) { return fault.node < 0; });
  if (holds && !startBroken) return;
  const std::size_t startRead = parsedStartAt_;
  findTrailerFromEnd();
  if (startAt_ == NO_OFFSET || startAt_ == startRead) return;
  const bool wholeFromEnd = orderAt_ != NO_OFFSET && orderAt_ >= trailerAt;
  // Without a whole trailer from the end, the start block from the end is
  // taken only over one read that breaks, or, after an order list that does
  // not hold, over one of another shape than start chunks in rising order
  // (the order list read ended off its place, so the start block did too).
  bool startOdd = false;
  std::uint32_t previousId = 0;
  for (const TreeChunk& chunk : record.startChunks) {
    startOdd = startOdd || !isStartChunkId(chunk.id.value) || chunk.id.value <= previousId;
    previousId = chunk.id.value;
  }
  if (!wholeFromEnd && !startBroken && (holds || !startOdd)) return;
  record.chunkFaults.erase(std::remove_if(record.chunkFaults.begin(), record.chunkFaults.end(),
                                          [](const TreeChunkFault& fault) { return fault.node < 0; }),
                           record.chunkFaults.end());
  record.startChunks.clear();
  record.startBlockRead = 0;
  record.startEndPadding = 0;
  if (wholeFromEnd) {
    record.order.clear();
    record.orderCount = TreeNumber();
    record.orderListRead = record.selectedRead = 0;
    record.selected = TreeNumber();
    record.damage.push_back({static_cast<std::int64_t>(trailerAt), TREE_EXPECTED_ORDER_LIST,
                             static_cast<std::int64_t>(orderAt_)});
    parseTrailer(orderAt_, &record);
  } else {
    // No whole trailer lies at the end: the selected node and the start
    // block from the end take the place of those read.
    record.damage.push_back({static_cast<std::int64_t>(startRead), TREE_EXPECTED_START_BLOCK,
                             static_cast<std::int64_t>(startAt_)});
    fillTrailerFromEnd(record);
  }
}

Reader::Found Reader::resync(std::size_t from, std::size_t& at) const {
  const std::size_t limit = nodesEnd();
  NodeShape shape;
  for (std::size_t q = from; q < limit; ++q) {
    if (q == orderAt_) {
      at = q;
      return FOUND_TRAILER;
    }
    if (scanNode(q, true, shape) && shape.end <= limit && !holdsNode(q, shape.end)) {
      at = q;
      return FOUND_NODE;
    }
  }
  if (startAt_ == NO_OFFSET) return FOUND_NOTHING;
  // The damage runs up to the trailer found from the end.
  at = std::max(limit, from);
  return FOUND_TRAILER;
}

TreeRecord Reader::read() {
  TreeRecord record;
  std::size_t pos = 0;
  std::size_t end = 0;
  std::uint32_t remaining = 0;
  // Damaged: the node count no longer tells where the nodes end.
  bool damaged = false;
  std::size_t resumedAt = NO_OFFSET;
  std::size_t lastNodeEnd = NO_OFFSET;
  bool lastNodeTypical = true;

  // Records damage at `offset` and moves `pos` to where reading goes on;
  // returns false when nothing further can be read.
  auto recover = [&](std::size_t offset, TreeExpectation expected, std::size_t from) -> bool {
    record.damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
    // A node that damage follows may have been cut where it seems to end.
    if (lastNodeEnd == offset && !record.nodes.empty()) record.nodes.back().suspect = 1;
    damaged = true;
    findTrailerFromEnd();
    std::size_t at = 0;
    // A node of an unusual shape that the damage follows may have run into
    // the node after it: a node of the usual shape that begins inside it is
    // taken, and what came before is kept as a cut node.
    if (lastNodeEnd == offset && !lastNodeTypical && !record.nodes.empty()) {
      const auto begin = static_cast<std::size_t>(record.nodes.back().offset);
      std::size_t chunksAt = begin;
      TreeNumber number;
      readNumber(chunksAt, number);  // not inside its number: its last bytes read as a number too
      NodeShape inner;
      for (std::size_t q = chunksAt; q < offset; ++q) {
        if (!scanNode(q, true, inner) || inner.end <= offset || inner.end > nodesEnd() || holdsNode(q, inner.end)) {
          continue;
        }
        record.nodes.pop_back();
        record.chunkFaults.erase(std::remove_if(record.chunkFaults.begin(), record.chunkFaults.end(),
                                                [&](const TreeChunkFault& fault) {
                                                  return fault.node == number.value &&
                                                         fault.offset >= static_cast<std::int64_t>(begin);
                                                }),
                                 record.chunkFaults.end());
        salvageNode(begin, record, q);
        record.damage.back().offset = static_cast<std::int64_t>(begin);
        record.damage.back().resumedAt = static_cast<std::int64_t>(q);
        pos = resumedAt = q;
        lastNodeEnd = NO_OFFSET;
        return true;
      }
    }
    const Found found = resync(from, at);
    if (found == FOUND_NOTHING) return false;
    record.damage.back().resumedAt = static_cast<std::int64_t>(at);
    pos = at;
    resumedAt = at;
    return true;
  };
  // Takes the node of the shape that nodeAt found at `pos`.
  NodeShape shape;
  auto takeNode = [&]() {
    lastNodeTypical = shape.typical;
    buildNode(pos, shape, record);
    end = shape.end;
    if (record.nodes.size() == 2) plainMapNodeSize_ = end - pos;
    if (pos == resumedAt) record.nodes.back().suspect = 1;
    pos = lastNodeEnd = end;
  };

  if (size_ >= TREE_BANNER_SIZE && std::equal(TREE_BANNER, TREE_BANNER + TREE_BANNER_SIZE, data_)) {
    record.bannerRead = 1;
    pos = TREE_BANNER_SIZE;
    TreeNumber count;
    std::size_t p = pos;
    if (readNumber(p, count)) {
      record.nodeCountRead = 1;
      record.nodeCount = count;
      remaining = count.value;
      pos = p;
      // A node takes at least four bytes; never reserve more than the file holds.
      record.nodes.reserve(std::min<std::size_t>(count.value, (size_ - pos) / 4));
    } else if (!recover(pos, TREE_EXPECTED_NODE_COUNT, pos)) {
      return record;
    }
  } else if (!recover(0, TREE_EXPECTED_BANNER, 0)) {
    return record;
  }

  for (;;) {
    if (plain_ && remaining > 0 && record.nodes.size() >= 2) {
      copyPlainMapNode(pos, end, record);
      pos = lastNodeEnd = end;
      --remaining;
      continue;
    }
    if (!damaged && remaining > 0) {
      if (nodeAt(pos, shape)) {
        takeNode();
        --remaining;
        continue;
      }
      salvageNode(pos, record);
      if (!recover(pos, TREE_EXPECTED_NODE, pos)) return record;
      continue;
    }
    if (!damaged) {
      // Every counted node is read: the trailer must follow.
      if (parseTrailer(pos, nullptr)) break;
      const std::size_t trailerAt = pos;
      if (recover(pos, TREE_EXPECTED_ORDER_LIST, pos)) continue;
      // Nothing further parses whole: keep what the trailer still gives,
      // in place of the damage just recorded.
      record.damage.pop_back();
      parseTrailer(trailerAt, &record);
      return record;
    }
    if (pos == orderAt_) break;
    if (pos >= nodesEnd()) {
      fillTrailerFromEnd(record);
      return record;
    }
    if (nodeAt(pos, shape) && shape.end <= nodesEnd()) {
      takeNode();
      continue;
    }
    salvageNode(pos, record);
    // Without a trailer found from the end, right after a whole node a
    // trailer of any well-formed chunks will do.
    if (startAt_ == NO_OFFSET && pos == lastNodeEnd && looseTries_ < LOOSE_TRAILER_TRIES) {
      ++looseTries_;
      if (parseTrailer(pos, nullptr, true)) break;
    }
    if (!recover(pos, TREE_EXPECTED_NODE, pos + 1)) return record;
  }
  parseTrailer(pos, &record);
  if (record.damage.empty()) checkTrailerFromEnd(pos, record);
  return record;
}

}  // namespace

TreeRecord readMapTree(const std::string& bytes) {
  if (isPlainTreeFile(bytes)) {
    TreeRecord plain = Reader(bytes, false, false, true).read();
    plain.plainFileRead = 1;
    return plain;
  }
  // A file that reads whole is taken as it is. Only where damage or a broken
  // chunk was met is it worth suspecting unusual nodes of having swallowed
  // others: then the reading that keeps more sound nodes wins.
  TreeRecord trusting = Reader(bytes, false).read();
  if (trusting.damage.empty() && trusting.chunkFaults.empty()) return trusting;
  // Weighed first without the chunks, so two whole records never coexist.
  const TreeRecord suspicious = Reader(bytes, true, true).read();
  // Nodes that say what they are count, less the chunks that break their
  // layout: a broken chunk is what a swallower shows, and a node without a
  // kind is often a stretch of other bytes read as a node.
  auto sound = [](const TreeRecord& r) {
    std::int64_t count = -static_cast<std::int64_t>(r.chunkFaults.size());
    for (const TreeNode& node : r.nodes) {
      if (node.kind != NODE_FIELD_ABSENT && (node.kind == NODE_KIND_ROOT) == (node.number.value == 0)) ++count;
    }
    return count;
  };
  auto kept = [](const TreeRecord& r) { return r.nodes.size() + r.cutNodes.size(); };
  const bool better = sound(suspicious) != sound(trusting) ? sound(suspicious) > sound(trusting)
                                                           : kept(suspicious) > kept(trusting);
  if (!better) return trusting;
  trusting = TreeRecord();
  return Reader(bytes, true).read();
}

bool nodeChunkFits(std::uint32_t id, std::string_view bytes) {
  return nodeChunkFitsAt(id, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool startChunkFits(std::uint32_t id, std::string_view bytes) {
  return !isStartChunkId(id) || holdsOneNumber(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool isKnownNodeChunk(std::uint32_t id) {
  return id == NODE_CHUNK_NAME || id == NODE_CHUNK_EXPANDED || id == NODE_CHUNK_MUSIC || id == 22 ||
         id == NODE_CHUNK_ENCOUNTERS || id == NODE_CHUNK_AREA || isNodeNumberChunk(id);
}

std::optional<TreeChunkView> findNodeChunk(const TreeNode& node, std::uint32_t id) {
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (chunk.id.value == id) return chunk;
  }
  return std::nullopt;
}

bool decodeChunkNumber(std::string_view bytes, std::int32_t& value) {
  std::size_t p = 0;
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p, NUMBER_BYTE_LIMIT,
                         result, padding) ||
      p != bytes.size()) {
    return false;
  }
  value = static_cast<std::int32_t>(result);
  return true;
}

std::int32_t startPartyMap(const TreeRecord& record) {
  for (const TreeChunk& chunk : record.startChunks) {
    std::int32_t value = 0;
    if (chunk.id.value == START_CHUNK_PARTY_MAP && decodeChunkNumber(chunk.bytes, value)) return value;
  }
  return NODE_FIELD_ABSENT;
}
