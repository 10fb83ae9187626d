#include "core/map_tree_reader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/map_tree_format.h"

namespace {

const std::string BANNER("\x0A" "LcfMapTree", 11);

constexpr int NUMBER_BYTE_LIMIT = 4;
constexpr int RESYNC_CHUNK_LIMIT = 64;

// The start block's chunk ids: party, boat, ship and airship, each map, x, y.
bool isStartChunkId(std::uint32_t id) { return id % 10 >= 1 && id % 10 <= 3 && id <= 33; }

class Reader {
 public:
  Reader(const std::string& bytes, bool refuseSwallowers)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        refuseSwallowers_(refuseSwallowers) {}

  TreeRecord read();

 private:
  // A compact number at `pos`; on success `pos` moves past it.
  bool readNumber(std::size_t& pos, TreeNumber& number) const {
    std::size_t p = pos;
    std::uint32_t value = 0;
    std::uint8_t padding = 0;
    bool leading = true;
    for (int k = 0; k < NUMBER_BYTE_LIMIT; ++k) {
      if (p >= size_) return false;
      const unsigned char byte = data_[p++];
      if (leading && byte == 0x80) {
        ++padding;
      } else {
        leading = false;
      }
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        number.value = value;
        number.padding = padding;
        pos = p;
        return true;
      }
    }
    return false;
  }

  bool scanNode(std::size_t pos, bool strict, std::size_t& end, bool* typical) const;
  bool nodeAt(std::size_t pos, std::size_t& end) const;
  TreeNode buildNode(std::size_t pos, std::size_t& end) const;
  bool parseTrailer(std::size_t pos, TreeRecord* record) const;
  bool trailerEndsFileAt(std::size_t pos, bool strict, std::size_t nodesRead);
  void buildTables();

  enum Found { FOUND_NOTHING, FOUND_NODE, FOUND_TRAILER };
  Found resync(std::size_t from, std::size_t nodesRead, std::size_t& at);

  const unsigned char* data_;
  std::size_t size_;
  bool refuseSwallowers_;

  // Built on the first resynchronisation only, so that a well-formed file
  // costs nothing for them.
  bool tablesBuilt_ = false;
  std::vector<std::uint32_t> terminators_;     // offsets of bytes below 0x80
  std::vector<std::uint32_t> rankAt_;          // terminators before each offset
  std::vector<std::uint32_t> longGapsUpTo_;    // gaps over 4 bytes among terminators 1..i
  // A start block here ends at the end of the file: of any chunks, or (strict)
  // of start chunks in rising id order that each hold one number.
  std::vector<std::uint8_t> startBlockEnds_;
  std::vector<std::uint8_t> strictStartBlockEnds_;
  std::vector<std::uint32_t> firstStartIdAt_;  // of the start block at each offset; 0 for its end byte
};

// Checks the node at `pos` without keeping anything; `end` is past its end
// byte. Strict, it also wants what a node found by looking must show (see
// the header), and gives up as soon as it cannot; otherwise `typical` tells
// whether the node would have passed that too.
bool Reader::scanNode(std::size_t pos, bool strict, std::size_t& end, bool* typical) const {
  std::size_t p = pos;
  TreeNumber number;
  if (!readNumber(p, number) || number.value > TREE_NODE_NUMBER_LIMIT) return false;
  bool named = false;
  bool usual = true;
  bool hasDepth = false;
  std::int64_t kind = NODE_FIELD_ABSENT;
  std::uint32_t previousId = 0;
  for (int count = 0;; ++count) {
    TreeNumber id;
    if (!readNumber(p, id)) return false;
    if (id.value == 0) break;
    if (count >= RESYNC_CHUNK_LIMIT || id.value <= previousId || (count == 0 && id.value != NODE_CHUNK_NAME)) {
      if (strict) return false;
      usual = false;
    }
    previousId = id.value;
    TreeNumber length;
    if (!readNumber(p, length) || length.value > size_ - p) return false;
    const std::size_t valueStart = p;
    p += length.value;
    if (id.value == NODE_CHUNK_NAME) named = true;
    if (id.value == NODE_CHUNK_DEPTH) hasDepth = true;
    if (id.value == NODE_CHUNK_PARENT || id.value == NODE_CHUNK_DEPTH || id.value == NODE_CHUNK_KIND) {
      std::size_t q = valueStart;
      TreeNumber value;
      if (!readNumber(q, value) || q != p) return false;
      if (id.value == NODE_CHUNK_KIND) {
        if (value.value > static_cast<std::uint32_t>(NODE_KIND_AREA)) return false;
        if (kind == NODE_FIELD_ABSENT) kind = value.value;
      }
    }
  }
  if (!named) return false;
  // A node must also say what it is: nested chunk lists (music, encounters)
  // look like nodes but have no kind and depth. The root has no depth.
  const bool kindFits = kind == NODE_KIND_ROOT ? number.value == 0 : kind != NODE_FIELD_ABSENT && hasDepth;
  if (strict && !kindFits) return false;
  if (typical != nullptr) *typical = usual && kindFits;
  end = p;
  return true;
}

// Whether a whole node lies at `pos`, where the file's structure puts one. A
// node of the usual shape is taken at its word; when swallowers are refused,
// an unusual one is not taken when a node of the usual shape lies inside it:
// a damaged length made it swallow the nodes after it (chunk lists fall back
// into step by themselves, so what follows it looks fine).
bool Reader::nodeAt(std::size_t pos, std::size_t& end) const {
  bool typical = false;
  if (!scanNode(pos, false, end, &typical)) return false;
  if (typical || !refuseSwallowers_) return true;
  std::size_t innerEnd = 0;
  for (std::size_t q = pos + 1; q < end; ++q) {
    if (scanNode(q, true, innerEnd, nullptr) && innerEnd <= end) return false;
  }
  return true;
}

// Builds the node at `pos`, which scanNode has accepted.
TreeNode Reader::buildNode(std::size_t pos, std::size_t& end) const {
  TreeNode node;
  node.offset = static_cast<std::int64_t>(pos);
  std::size_t p = pos;
  readNumber(p, node.number);
  for (;;) {
    TreeNumber id;
    readNumber(p, id);
    if (id.value == 0) {
      node.endPadding = id.padding;
      break;
    }
    TreeNumber length;
    readNumber(p, length);
    TreeChunk chunk;
    chunk.id = id;
    chunk.lengthPadding = length.padding;
    chunk.bytes.assign(reinterpret_cast<const char*>(data_ + p), length.value);
    p += length.value;
    node.chunks.push_back(std::move(chunk));
  }
  end = p;
  // The first chunk of an id is the one that counts (setNodeNumberChunk keeps
  // any repeated ones equal to it).
  if (const TreeChunk* name = findNodeChunk(node, NODE_CHUNK_NAME)) node.name = name->bytes;
  if (const TreeChunk* parent = findNodeChunk(node, NODE_CHUNK_PARENT)) decodeChunkNumber(parent->bytes, node.parent);
  if (const TreeChunk* depth = findNodeChunk(node, NODE_CHUNK_DEPTH)) decodeChunkNumber(depth->bytes, node.depth);
  if (const TreeChunk* kind = findNodeChunk(node, NODE_CHUNK_KIND)) decodeChunkNumber(kind->bytes, node.kind);
  return node;
}

// Reads the order list, the selected node and the start block from `pos`.
// With a record, fills it and records where the reading stopped; returns
// whether the three parsed whole and ended exactly at the end of the file.
bool Reader::parseTrailer(std::size_t pos, TreeRecord* record) const {
  auto damaged = [&](std::size_t offset, TreeExpectation expected) {
    if (record != nullptr) record->damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
    return false;
  };
  std::size_t p = pos;
  TreeNumber count;
  if (!readNumber(p, count) || count.value > size_ - p) return damaged(pos, TREE_EXPECTED_ORDER_LIST);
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
  for (;;) {
    const std::size_t chunkAt = p;
    TreeNumber id;
    if (!readNumber(p, id)) return damaged(chunkAt, TREE_EXPECTED_START_BLOCK);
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
      record->startChunks.push_back(std::move(chunk));
    }
    p += length.value;
  }
  if (p != size_) return damaged(p, TREE_EXPECTED_END_OF_FILE);
  return true;
}

void Reader::buildTables() {
  tablesBuilt_ = true;
  rankAt_.resize(size_ + 1);
  for (std::size_t i = 0; i < size_; ++i) {
    rankAt_[i] = static_cast<std::uint32_t>(terminators_.size());
    if ((data_[i] & 0x80) == 0) terminators_.push_back(static_cast<std::uint32_t>(i));
  }
  rankAt_[size_] = static_cast<std::uint32_t>(terminators_.size());
  longGapsUpTo_.resize(terminators_.size());
  for (std::size_t i = 0; i < terminators_.size(); ++i) {
    const bool longGap = i > 0 && terminators_[i] - terminators_[i - 1] > NUMBER_BYTE_LIMIT;
    longGapsUpTo_[i] = (i > 0 ? longGapsUpTo_[i - 1] : 0) + (longGap ? 1 : 0);
  }
  // From the end backwards: a start block at p ends the file when its first
  // chunk leads to a start block that does, or when p holds its end byte last.
  startBlockEnds_.assign(size_ + 1, 0);
  strictStartBlockEnds_.assign(size_ + 1, 0);
  firstStartIdAt_.assign(size_ + 1, 0);
  for (std::size_t i = size_; i-- > 0;) {
    std::size_t p = i;
    TreeNumber id;
    TreeNumber length;
    if (!readNumber(p, id)) continue;
    firstStartIdAt_[i] = id.value;
    if (id.value == 0) {
      startBlockEnds_[i] = strictStartBlockEnds_[i] = p == size_ ? 1 : 0;
      continue;
    }
    if (!readNumber(p, length) || length.value >= size_ - p) continue;
    const std::size_t next = p + length.value;
    startBlockEnds_[i] = startBlockEnds_[next];
    const std::uint32_t nextId = firstStartIdAt_[next];
    std::size_t q = p;
    TreeNumber value;
    strictStartBlockEnds_[i] = strictStartBlockEnds_[next] && isStartChunkId(id.value) &&
                               (nextId == 0 || nextId > id.value) && readNumber(q, value) && q == next;
  }
}

// parseTrailer(pos, nullptr) in a fixed number of steps, from the tables.
// Strict, it also wants an order list that starts with the root and has an
// entry for each node read so far, a selected node in range and a start block
// of known chunks: what is looked for after damage must be hard to meet by
// chance inside other bytes (a run of zero bytes is a tiny trailer).
bool Reader::trailerEndsFileAt(std::size_t pos, bool strict, std::size_t nodesRead) {
  if (!tablesBuilt_) buildTables();
  // The plain regeneration's own trailer names five nodes whatever their
  // number; it is known byte for byte.
  if (size_ - pos == TREE_TRAILER.size() - 1 && std::equal(TREE_TRAILER.begin() + 1, TREE_TRAILER.end(), data_ + pos)) {
    return true;
  }
  std::size_t p = pos;
  TreeNumber count;
  if (!readNumber(p, count) || count.value > size_ - p) return false;
  if (strict) {
    std::size_t q = p;
    TreeNumber first;
    if (count.value == 0 || count.value < nodesRead || !readNumber(q, first) || first.value != 0) return false;
  }
  if (count.value > 0) {
    const std::size_t first = rankAt_[p];
    const std::size_t last = first + count.value - 1;
    if (last >= terminators_.size()) return false;
    if (terminators_[first] - p + 1 > NUMBER_BYTE_LIMIT) return false;
    if (longGapsUpTo_[last] != longGapsUpTo_[first]) return false;
    p = terminators_[last] + 1;
  }
  TreeNumber selected;
  if (!readNumber(p, selected) || p >= size_) return false;
  if (strict) return selected.value <= TREE_NODE_NUMBER_LIMIT && strictStartBlockEnds_[p] != 0;
  return startBlockEnds_[p] != 0;
}

Reader::Found Reader::resync(std::size_t from, std::size_t nodesRead, std::size_t& at) {
  std::size_t end = 0;
  for (std::size_t q = from; q < size_; ++q) {
    if (trailerEndsFileAt(q, true, nodesRead)) {
      at = q;
      return FOUND_TRAILER;
    }
    if (scanNode(q, true, end, nullptr)) {
      at = q;
      return FOUND_NODE;
    }
  }
  return FOUND_NOTHING;
}

TreeRecord Reader::read() {
  TreeRecord record;
  std::size_t pos = 0;
  std::size_t end = 0;
  std::uint32_t remaining = 0;
  // Damaged: the node count no longer tells where the nodes end.
  bool damaged = false;

  // Records damage at `offset` and moves `pos` to where reading goes on;
  // returns false when nothing further can be read.
  auto recover = [&](std::size_t offset, TreeExpectation expected, std::size_t from) -> bool {
    record.damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
    damaged = true;
    std::size_t at = 0;
    const Found found = resync(from, record.nodes.size(), at);
    if (found == FOUND_NOTHING) return false;
    record.damage.back().resumedAt = static_cast<std::int64_t>(at);
    pos = at;
    return true;
  };

  if (size_ >= BANNER.size() && std::equal(BANNER.begin(), BANNER.end(), data_)) {
    record.bannerRead = 1;
    pos = BANNER.size();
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
    if (!damaged && remaining > 0) {
      if (nodeAt(pos, end)) {
        record.nodes.push_back(buildNode(pos, end));
        pos = end;
        --remaining;
        continue;
      }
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
    if (trailerEndsFileAt(pos, true, record.nodes.size())) break;
    if (nodeAt(pos, end)) {
      record.nodes.push_back(buildNode(pos, end));
      pos = end;
      continue;
    }
    // Right after a whole node, a trailer of any well-formed chunks will do.
    if (trailerEndsFileAt(pos, false, 0)) break;
    if (!recover(pos, TREE_EXPECTED_NODE, pos + 1)) return record;
  }
  parseTrailer(pos, &record);
  return record;
}

}  // namespace

TreeRecord readMapTree(const std::string& bytes) {
  // A file that reads whole is taken as it is. Only where damage was met is it
  // worth suspecting unusual nodes of having swallowed others: then the
  // reading that keeps more nodes wins.
  TreeRecord trusting = Reader(bytes, false).read();
  if (trusting.damage.empty()) return trusting;
  TreeRecord suspicious = Reader(bytes, true).read();
  return suspicious.nodes.size() > trusting.nodes.size() ? suspicious : trusting;
}

std::string encodeTreeNumber(const TreeNumber& number) {
  std::string bytes(number.padding, '\x80');
  char groups[5];
  int count = 0;
  std::uint32_t value = number.value;
  do {
    groups[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<char>(groups[i] | (i > 0 ? 0x80 : 0x00)));
  return bytes;
}

namespace {

void appendChunk(std::string& out, const TreeChunk& chunk) {
  out += encodeTreeNumber(chunk.id);
  out += encodeTreeNumber({static_cast<std::uint32_t>(chunk.bytes.size()), chunk.lengthPadding});
  out += chunk.bytes;
}

}  // namespace

std::string writeMapTree(const TreeRecord& record) {
  std::string out = BANNER;
  out += encodeTreeNumber({static_cast<std::uint32_t>(record.nodes.size()), record.nodeCount.padding});
  for (const TreeNode& node : record.nodes) {
    out += encodeTreeNumber(node.number);
    for (const TreeChunk& chunk : node.chunks) appendChunk(out, chunk);
    out += encodeTreeNumber({0, node.endPadding});
  }
  out += encodeTreeNumber({static_cast<std::uint32_t>(record.order.size()), record.orderCount.padding});
  for (const TreeNumber& entry : record.order) out += encodeTreeNumber(entry);
  out += encodeTreeNumber(record.selected);
  for (const TreeChunk& chunk : record.startChunks) appendChunk(out, chunk);
  out += encodeTreeNumber({0, record.startEndPadding});
  return out;
}

const TreeChunk* findNodeChunk(const TreeNode& node, std::uint32_t id) {
  for (const TreeChunk& chunk : node.chunks) {
    if (chunk.id.value == id) return &chunk;
  }
  return nullptr;
}

bool decodeChunkNumber(const std::string& bytes, std::int32_t& value) {
  std::uint32_t result = 0;
  for (std::size_t i = 0; i < bytes.size() && i < NUMBER_BYTE_LIMIT; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    result = (result << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      if (i + 1 != bytes.size()) return false;
      value = static_cast<std::int32_t>(result);
      return true;
    }
  }
  return false;
}

void setNodeNumberChunk(TreeNode& node, std::uint32_t id, std::int32_t value) {
  const std::string bytes = encodeTreeNumber({static_cast<std::uint32_t>(value), 0});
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

std::int32_t startPartyMap(const TreeRecord& record) {
  for (const TreeChunk& chunk : record.startChunks) {
    std::int32_t value = 0;
    if (chunk.id.value == START_CHUNK_PARTY_MAP && decodeChunkNumber(chunk.bytes, value)) return value;
  }
  return NODE_FIELD_ABSENT;
}
