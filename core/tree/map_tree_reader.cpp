#include "core/tree/map_tree_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_numbers.h"
#include "core/tree/plain_tree.h"

namespace {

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
// Unusual nodes that damage follows are looked into back to this many, within
// this many bytes of the damage.
constexpr std::size_t UNUSUAL_RUN_LIMIT = 8;
constexpr std::size_t UNUSUAL_RUN_REACH = 4096;

// The start block's chunk ids: party, boat, ship and airship, each map, x, y.
bool isStartChunkId(std::uint32_t id) { return id % 10 >= 1 && id % 10 <= 3 && id <= 33; }

// A compact number of at most five bytes whose value fits 32 bits, at `p`
// before `end`; on success `p` moves past it.
[[gnu::noinline]] bool readLongValueNumber(const unsigned char*& p, const unsigned char* end, std::uint32_t& value) {
  std::size_t at = 0;
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(p, static_cast<std::size_t>(end - p), at, VALUE_NUMBER_BYTE_LIMIT, result, padding) ||
      result > 0xFFFFFFFFu) {
    return false;
  }
  value = static_cast<std::uint32_t>(result);
  p += at;
  return true;
}

inline bool readValueNumber(const unsigned char*& p, const unsigned char* end, std::uint32_t& value) {
  if (p < end && *p < 0x80) {  // most numbers: one byte
    value = *p++;
    return true;
  }
  return readLongValueNumber(p, end, value);
}

// Exactly one compact number fills the bytes.
inline bool holdsOneNumber(const unsigned char* data, std::size_t size) {
  if (size == 1) return data[0] < 0x80;
  const unsigned char* p = data;
  std::uint32_t value = 0;
  return readLongValueNumber(p, data + size, value) && p == data + size;
}

// A chunk's id and length at `p` before `end` (any compact numbers): `next`
// is past them, nullptr when they do not read.
struct ChunkHead {
  const unsigned char* next;
  std::uint32_t id;
  std::uint32_t length;
};
[[gnu::noinline]] ChunkHead readChunkHead(const unsigned char* p, const unsigned char* end) {
  ChunkHead head{nullptr, 0, 0};
  if (!readValueNumber(p, end, head.id)) return head;
  if (head.id != 0 && !readValueNumber(p, end, head.length)) return head;
  head.next = p;
  return head;
}

// Chunks `id length bytes` from `at` up to a 0, within `end`; each id that
// `isNumber` names holds one number. On success `at` is past the 0.
template <typename IsNumber>
bool chunkListFits(const unsigned char*& at, const unsigned char* end, IsNumber isNumber) {
  const unsigned char* p = at;
  for (;;) {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    if (p < end && *p == 0) {  // the end byte, often the last of the chunk
      at = p + 1;
      return true;
    }
    if (end - p >= 2 && (p[0] | p[1]) < 0x80) {  // most ids and lengths: one byte each
      id = p[0];
      length = p[1];
      p += 2;
    } else {
      const ChunkHead head = readChunkHead(p, end);
      if (head.next == nullptr) return false;
      id = head.id;
      length = head.length;
      p = head.next;
    }
    if (id == 0) {
      at = p;
      return true;
    }
    if (length > static_cast<std::size_t>(end - p)) return false;
    if (isNumber(id) && !holdsOneNumber(p, length)) return false;
    p += length;
  }
}

struct IsMusicNumber {
  bool operator()(std::uint32_t id) const { return id - 2 <= 3; }  // fade-in, volume, tempo, balance
};
struct IsEncounterNumber {
  bool operator()(std::uint32_t id) const { return id == 1; }  // troop
};

// How a node's chunk of each id is looked at.
enum ChunkClass : std::uint8_t {
  CHUNK_ANY,         // names and chunks of no known layout: any bytes
  CHUNK_FIELD,       // parent, depth, kind: one number the reader keeps
  CHUNK_NUMBER,      // one compact number
  CHUNK_EXPANDED,    // one byte, 0 or 1
  CHUNK_MUSIC,       // chunks up to a 0
  CHUNK_ENCOUNTERS,  // a count, then per entry an index and chunks up to a 0
  CHUNK_AREA,        // 16 bytes
};
constexpr std::uint32_t CHUNK_CLASS_IDS = 64;
constexpr std::array<std::uint8_t, CHUNK_CLASS_IDS> CHUNK_CLASSES = [] {
  std::array<std::uint8_t, CHUNK_CLASS_IDS> classes{};
  for (std::uint32_t id : {2, 3, 4}) classes[id] = CHUNK_FIELD;
  for (std::uint32_t id : {5, 6, 11, 21, 31, 32, 33, 44}) classes[id] = CHUNK_NUMBER;
  classes[NODE_CHUNK_EXPANDED] = CHUNK_EXPANDED;
  classes[NODE_CHUNK_MUSIC] = CHUNK_MUSIC;
  classes[NODE_CHUNK_ENCOUNTERS] = CHUNK_ENCOUNTERS;
  classes[NODE_CHUNK_AREA] = CHUNK_AREA;
  return classes;
}();

inline ChunkClass chunkClass(std::uint32_t id) {
  return id < CHUNK_CLASS_IDS ? static_cast<ChunkClass>(CHUNK_CLASSES[id]) : CHUNK_ANY;
}

bool isNodeNumberChunk(std::uint32_t id) { return chunkClass(id) == CHUNK_FIELD || chunkClass(id) == CHUNK_NUMBER; }

bool encountersFit(const unsigned char* data, std::size_t size) {
  const unsigned char* p = data;
  const unsigned char* const end = data + size;
  std::uint32_t count = 0;
  if (!readValueNumber(p, end, count) || count > size) return false;  // an entry takes two bytes
  for (std::uint32_t k = 0; k < count; ++k) {
    std::uint32_t index = 0;
    if (!readValueNumber(p, end, index) || !chunkListFits(p, end, IsEncounterNumber())) return false;
  }
  return p == end;
}

// Whether a chunk of the class fits its layout.
inline bool chunkFits(ChunkClass chunkClass, const unsigned char* data, std::size_t size) {
  // Tested one after the other rather than switched on: a jump table costs
  // the programs a relocation per entry.
  const unsigned char* p = data;
  if (chunkClass == CHUNK_FIELD || chunkClass == CHUNK_NUMBER) return holdsOneNumber(data, size);
  if (chunkClass == CHUNK_EXPANDED) return size == 1 && data[0] <= 1;
  if (chunkClass == CHUNK_MUSIC) return chunkListFits(p, data + size, IsMusicNumber()) && p == data + size;
  if (chunkClass == CHUNK_ENCOUNTERS) return encountersFit(data, size);
  if (chunkClass == CHUNK_AREA) return size == 16;
  return true;  // CHUNK_ANY
}

bool nodeChunkFitsAt(std::uint32_t id, const unsigned char* data, std::size_t size) {
  return chunkFits(chunkClass(id), data, size);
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
  bool saysWhatItIs = false;  // it has a kind, and a depth unless it is the root
  bool opaque = false;        // a chunk of any bytes is long enough to hold a node
};

// Whether a node has a kind or a depth: one with neither is most often the
// tail of another node read as one.
bool placed(std::int32_t kind, std::int32_t depth) { return kind != NODE_FIELD_ABSENT || depth != NODE_FIELD_ABSENT; }

// The fewest bytes of a node: its number, a name chunk, a kind chunk, the end byte.
constexpr std::uint32_t NODE_BYTES_LEAST = 7;

// Whether, in a node of the usual shape, a chunk may hold a swallowed node:
// one of any bytes (a name, an id of no known layout) long enough for one
// (most chunks are too short: their length is looked at first). It is
// looked through from its length on, as a damaged length may be the
// swallowed node's number.
inline bool mayHoldNode(std::uint32_t id, std::uint32_t length) {
  return length >= NODE_BYTES_LEAST && (id == NODE_CHUNK_NAME || chunkClass(id) == CHUNK_ANY);
}

// Which nodes a reading takes where the file's structure puts one.
enum class NodeRule : std::uint8_t {
  TAKE_WHAT_PARSES,   // every node that parses whole
  REFUSE_SWALLOWERS,  // not one of an unusual shape that holds a node of the usual shape (see nodeAt)
  PLAIN_FILE,         // the plain run's file (isPlainTreeFile): each map node after the first is made from the first
};

// What a reading keeps of each node.
enum class NodeDetail : std::uint8_t {
  WHOLE,        // everything: the record is the reading's result
  FOR_WEIGHING, // its number, offset, kind and depth: enough to weigh one reading against another
};

class Reader {
 public:
  Reader(const std::string& bytes, NodeRule rule, NodeDetail detail = NodeDetail::WHOLE)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        refuseSwallowers_(rule == NodeRule::REFUSE_SWALLOWERS),
        light_(detail == NodeDetail::FOR_WEIGHING),
        plain_(rule == NodeRule::PLAIN_FILE) {}

  TreeRecord read();

  // After a trusting reading (TAKE_WHAT_PARSES) of `record`: whether
  // refusing swallowers would have refused any node it took, and so read the
  // file otherwise.
  bool refusingSwallowersWouldDiffer(const TreeRecord& record) const;

 private:
  // A compact number at `pos`; on success `pos` moves past it.
  bool readNumber(std::size_t& pos, TreeNumber& number) const {
    std::uint64_t value = 0;
    if (!readCompactNumber(data_, size_, pos, TREE_NUMBER_BYTE_LIMIT, value, number.padding)) return false;
    number.value = static_cast<std::uint32_t>(value);
    return true;
  }

  // Walks the chunks of the node of `shape` (found whole by scanNode) in file
  // order, calling found(chunkAt, id, valueAt, length) on each until one call
  // returns true; returns whether one did.
  template <typename Found>
  bool anyChunk(const NodeShape& shape, Found found) const {
    const unsigned char* const data = data_;
    const std::size_t size = size_;
    const std::size_t chunksEnd = shape.chunksEnd;
    for (std::size_t p = shape.chunksAt; p < chunksEnd;) {
      const std::size_t chunkAt = p;
      TreeNumber id;
      TreeNumber length;
      if (size - p >= 2 && (data[p] | data[p + 1]) < 0x80) {
        id.value = data[p];  // most chunks: a one-byte id and a one-byte length
        length.value = data[p + 1];
        p += 2;
      } else {
        readNumber(p, id);
        readNumber(p, length);
      }
      if (found(chunkAt, id.value, p, length.value)) return true;
      p += length.value;
    }
    return false;
  }

  // Where the compact number whose last byte lies just before `end` begins;
  // NO_OFFSET when no number of at most four bytes ends there.
  std::size_t numberStartBefore(std::size_t end) const {
    if (end == 0 || (data_[end - 1] & 0x80) != 0) return NO_OFFSET;
    std::size_t begin = end - 1;
    while (begin > 0 && (data_[begin - 1] & 0x80) != 0) {
      --begin;
      if (end - begin > static_cast<std::size_t>(TREE_NUMBER_BYTE_LIMIT)) return NO_OFFSET;
    }
    return begin;
  }

  // Looking at nodes.
  // Whether a node found by looking may begin at `pos`: it has its name chunk
  // first, so after a one-byte number comes the name's id 1 (or a padded id).
  // Most bytes fail this at once, so looking costs little where none begins.
  bool mayBeginNode(std::size_t pos) const {
    return data_[pos] >= 0x80 || pos + 1 >= size_ || data_[pos + 1] == NODE_CHUNK_NAME || data_[pos + 1] >= 0x80;
  }
  // Whether no node may begin anywhere from `from` up to `to` (mayBeginNode
  // false at each): so when no byte from `from` to `to`, both included, is
  // the name's id 1 or has its high bit. Looked at eight bytes at a time, the
  // last eight overlapping; false (look at each place) for a short stretch
  // or one that reaches the end of the file.
  bool noNodeMayBeginIn(std::size_t from, std::size_t to) const {
    if (to >= size_ || to - from < 8) return false;
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGH = 0x8080808080808080ULL;
    const auto mayBeginAround = [this](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, data_ + at, 8);
      const std::uint64_t ones = word ^ ONES;  // a byte 1 is 0 here
      return ((word | ((ones - ONES) & ~ones)) & HIGH) != 0;
    };
    for (std::size_t at = from; at + 8 <= to; at += 8) {
      if (mayBeginAround(at)) return false;
    }
    return !mayBeginAround(to - 7);
  }
  bool scanNode(std::size_t pos, bool strict, NodeShape& shape) const;
  bool sameShapeAsLastScanned(std::size_t at, NodeShape& shape) const;
  bool nodeAt(std::size_t pos, NodeShape& shape) const;
  template <typename OnNode>
  bool usualNodeIn(std::size_t from, std::size_t to, OnNode found) const;
  template <typename OnNode>
  bool usualNodeInside(const NodeShape& shape, OnNode found) const;
  bool holdsNode(const NodeShape& shape) const;
  void buildNode(std::size_t pos, const NodeShape& shape, TreeRecord& record) const;
  void findChunkRepeats(const NodeShape& shape, TreeRecord& record) const;
  void salvageNode(std::size_t pos, TreeRecord& record, std::size_t limit = NO_OFFSET) const;
  void copyPlainMapNode(std::size_t pos, std::size_t& end, TreeRecord& record) const;

  // The trailer.
  bool parseStartBlock(std::size_t pos, TreeRecord* record, std::uint32_t chunkLimit) const;
  bool parseTrailer(std::size_t pos, TreeRecord* record, bool loose = false) const;
  void findTrailerFromEnd();
  std::size_t nodesEnd() const;
  void fillTrailerFromEnd(TreeRecord& record) const;
  enum TrailerCheck { TRAILER_AS_READ, TRAILER_FROM_END_AFTER_NODES };
  TrailerCheck checkTrailerFromEnd(std::size_t trailerAt, TreeRecord& record);

  // The reading, step by step, on the record being read (record_).
  bool readHead();
  void takeNode(const NodeShape& shape);
  enum Step { READ_ON, READ_DONE };
  Step readTrailerAfterCountedNodes();
  Step readNodeAfterDamage();

  // Recovery: each records the damage at hand and finds where reading goes on.
  bool recover(std::size_t offset, TreeExpectation expected, std::size_t from);
  bool takeUsualNodeRunningPastDamage(std::size_t offset);
  enum Found { FOUND_NOTHING, FOUND_NODE, FOUND_TRAILER };
  Found resync(std::size_t from, std::size_t& at) const;
  std::size_t likelierNumberStart(std::size_t pos, const NodeShape& shape) const;

  const unsigned char* data_;
  std::size_t size_;
  bool refuseSwallowers_;
  bool light_;
  bool plain_;

  // A trusting reading took a node of an unusual shape that refusing
  // swallowers would refuse: looked at as it is taken, while its shape is at
  // hand (see refusingSwallowersWouldDiffer).
  bool refusableTaken_ = false;

  // The trailer as found from the end of the file, looked for on the first
  // damage only, so that a well-formed file costs nothing for it.
  bool trailerSearched_ = false;
  std::size_t orderAt_ = NO_OFFSET;     // the order list's count
  std::size_t selectedAt_ = NO_OFFSET;  // the selected node
  std::size_t startAt_ = NO_OFFSET;     // the start block's first chunk (or its end byte)
  std::size_t looseTries_ = 0;
  std::size_t plainMapNodeSize_ = 0;       // in the plain run's file, the bytes of the first map node
  mutable std::size_t parsedStartAt_ = NO_OFFSET;  // where parseTrailer found the start block

  // The last node a scan not strict walked through, whose shape a node of the
  // same bytes past its name shares (see sameShapeAsLastScanned).
  mutable NodeShape lastScanned_;

  // The reading under way.
  TreeRecord record_;
  std::size_t pos_ = 0;                   // where the next node or the trailer is read
  std::uint32_t remaining_ = 0;           // nodes the count still announces
  bool damaged_ = false;                  // the count no longer tells where the nodes end
  std::size_t resumedAt_ = NO_OFFSET;     // where reading last went on after damage
  std::size_t lastNodeEnd_ = NO_OFFSET;   // past the last node taken
  std::size_t countEnd_ = NO_OFFSET;      // past the node count
  // The nodes from this one on were read after the last node of the usual
  // shape without a long chunk of any bytes and the last damage: any of them
  // may have swallowed what came after it.
  std::size_t unusualFrom_ = 0;
  bool nodesTakenApart_ = false;  // recovery dropped nodes once taken
};

// Checks the node at `pos` and tells its shape. Strict, it also wants what
// a node found by looking must show (see the header), and gives up as soon as
// it cannot; otherwise `shape.typical` tells whether the node would have
// passed that too.
bool Reader::scanNode(std::size_t pos, bool strict, NodeShape& shape) const {
  std::size_t at = pos;
  if (!readNumber(at, shape.number) || shape.number.value > TREE_NODE_NUMBER_LIMIT) return false;
  if (!strict && sameShapeAsLastScanned(at, shape)) return true;
  shape.chunksAt = at;
  // parent, depth and kind, by chunk id less 2
  std::int32_t fields[3] = {NODE_FIELD_ABSENT, NODE_FIELD_ABSENT, NODE_FIELD_ABSENT};
  bool named = false;
  bool usual = true;
  bool opaque = false;
  std::uint32_t previousId = 0;
  const unsigned char* const end = data_ + size_;
  const unsigned char* p = data_ + at;
  // Strict, give up at once on a first id that cannot be the name's (a
  // padded id begins with 0x80).
  if (strict && (p == end || (*p != NODE_CHUNK_NAME && *p < 0x80))) return false;
  for (int count = 0;; ++count) {
    const unsigned char* const chunkAt = p;
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    // Ids rise, the name first: with rising ids, a node that has a name
    // (which it must) has it first, as 1 is the lowest id.
    if (end - p >= 2 && (p[0] | p[1]) < 0x80 && p[0] > previousId && count < RESYNC_CHUNK_LIMIT) {
      id = p[0];  // most chunks: a rising one-byte id and a one-byte length
      length = p[1];
      p += 2;
    } else {
      TreeNumber number;
      at = static_cast<std::size_t>(p - data_);
      if (!readNumber(at, number)) return false;
      id = number.value;
      if (id == 0) {
        shape.endPadding = number.padding;
        shape.chunksEnd = static_cast<std::size_t>(chunkAt - data_);
        p = data_ + at;
        break;
      }
      if (id <= previousId || count >= RESYNC_CHUNK_LIMIT) {
        if (strict) return false;
        usual = false;
      }
      if (!readNumber(at, number)) return false;
      length = number.value;
      p = data_ + at;
    }
    previousId = id;
    if (length > static_cast<std::size_t>(end - p)) return false;
    const unsigned char* const value = p;
    p += length;
    if (id == NODE_CHUNK_NAME) {
      named = true;
      opaque = opaque || length >= NODE_BYTES_LEAST;
      continue;
    }
    switch (chunkClass(id)) {
      case CHUNK_ANY:
        opaque = opaque || length >= NODE_BYTES_LEAST;
        break;
      case CHUNK_FIELD: {
        std::uint32_t number = 0;
        if (length == 1 && *value < 0x80) {
          number = *value;
        } else {
          TreeNumber read;
          std::size_t q = static_cast<std::size_t>(value - data_);
          if (!readNumber(q, read) || data_ + q != p) return false;
          number = read.value;
        }
        if (id == NODE_CHUNK_KIND && number > static_cast<std::uint32_t>(NODE_KIND_AREA)) return false;
        std::int32_t& field = fields[id - NODE_CHUNK_PARENT];
        if (field == NODE_FIELD_ABSENT) field = static_cast<std::int32_t>(number);
        break;
      }
      default:
        if (chunkFits(chunkClass(id), value, length)) break;
        // A chunk that breaks its layout: never in a node found by looking,
        // and a sign of a length that swallowed what follows.
        if (strict) return false;
        usual = false;
        break;
    }
  }
  if (!named) return false;
  shape.parent = fields[0];
  shape.depth = fields[1];
  shape.kind = fields[2];
  // A node must also say what it is: nested chunk lists (music, encounters)
  // look like nodes but have no kind and depth. The root has no depth, and
  // only the root has the number 0.
  const bool kindFits = shape.kind == NODE_KIND_ROOT ? shape.number.value == 0
                                                     : shape.kind != NODE_FIELD_ABSENT && shape.depth != NODE_FIELD_ABSENT &&
                                                           shape.number.value != 0;
  if (strict && !kindFits) return false;
  shape.typical = usual && kindFits;
  shape.saysWhatItIs = kindFits;
  shape.opaque = opaque;
  shape.end = static_cast<std::size_t>(p - data_);
  if (!strict) lastScanned_ = shape;
  return true;
}

// Most nodes of a tree share one layout (every map node of the plain run's
// file): the same chunks, but for their number and the value of their name.
// A node whose name chunk, a one-byte id and length, has the length of the
// last node scanned (not strictly), and whose bytes past the name up to its
// end are that node's, reads the same way: the scan looks at a name's length
// only, and at its number only for its limit and whether it is 0. So the node
// whose number `shape` holds, its chunks at `at`, has that node's shape at its
// own place, found without walking its chunks.
bool Reader::sameShapeAsLastScanned(std::size_t at, NodeShape& shape) const {
  const NodeShape& last = lastScanned_;
  const std::size_t size = last.end - last.chunksAt;  // the chunks, the end byte; 0 before any scan
  const unsigned char* const was = data_ + last.chunksAt;
  const unsigned char* const now = data_ + at;
  // A name first, of a one-byte id and length, lies whole within the node scanned.
  if (size == 0 || (shape.number.value == 0) != (last.number.value == 0) || size_ - at < size ||
      was[0] != NODE_CHUNK_NAME || was[1] >= 0x80 || now[0] != was[0] || now[1] != was[1]) {
    return false;
  }
  const std::size_t nameEnd = 2 + static_cast<std::size_t>(was[1]);
  if (std::memcmp(was + nameEnd, now + nameEnd, size - nameEnd) != 0) return false;
  const TreeNumber number = shape.number;
  shape = last;
  shape.number = number;
  shape.chunksAt = at;
  shape.chunksEnd = at + (last.chunksEnd - last.chunksAt);
  shape.end = at + size;
  return true;
}

// Whether a whole node lies at `pos`, where the file's structure puts one. A
// node of the usual shape is taken at its word; when swallowers are refused,
// an unusual one, or one with a chunk of any bytes long enough, is not taken
// when a node of the usual shape lies inside it: a damaged length made it
// swallow the nodes after it (chunk lists fall back into step by themselves,
// so what follows it looks fine; a name or an unknown chunk can swallow whole
// nodes and still leave the node looking usual).
bool Reader::nodeAt(std::size_t pos, NodeShape& shape) const {
  if (!scanNode(pos, false, shape)) return false;
  if (!refuseSwallowers_ || (shape.typical && !shape.opaque)) return true;
  // A map or an area with neither a kind nor a depth is the tail of a node
  // whose damaged length ran past its end: damage, which looks back into the
  // nodes before it for the node swallowed.
  if (!placed(shape.kind, shape.depth) && shape.number.value != 0) return false;
  return !holdsNode(shape);
}

// Calls found(q, inner) for each node of the usual shape that begins inside
// the node of `shape` at `pos`, until it returns true; returns whether it
// did. Only where a swallowed node can begin: in a node of an unusual shape
// anywhere in its chunks (not inside its number: a number's last bytes read
// as a number too, nor at its end byte); in one of the usual shape only
// within a chunk of any bytes long enough to hold a node, past its first
// byte, as its other chunks each fit their layout and so swallowed nothing (a
// parent chunk "02 01 00" followed by depth and kind reads as a node of its
// own, but it is the node's own chunks).
template <typename OnNode>
bool Reader::usualNodeInside(const NodeShape& shape, OnNode found) const {
  if (!shape.typical) return usualNodeIn(shape.chunksAt, shape.chunksEnd, found);
  return anyChunk(shape, [&](std::size_t chunkAt, std::uint32_t id, std::size_t valueAt, std::uint32_t length) {
    return mayHoldNode(id, length) && usualNodeIn(chunkAt + 1, valueAt + length, found);
  });
}

// Calls found(q, inner) for each node of the usual shape that begins from
// `from` up to `to`, until it returns true; returns whether it did.
template <typename OnNode>
bool Reader::usualNodeIn(std::size_t from, std::size_t to, OnNode found) const {
  if (noNodeMayBeginIn(from, to)) return false;
  NodeShape inner;
  for (std::size_t q = from; q < to; ++q) {
    if (mayBeginNode(q) && scanNode(q, true, inner) && found(q, inner)) return true;
  }
  return false;
}

// Whether a node of the usual shape lies inside the node of `shape`; or, the
// node not saying what it is (no kind, or no depth), begins inside it: such
// a node that ends inside a node of the usual shape is bytes of other nodes
// read as one.
bool Reader::holdsNode(const NodeShape& shape) const {
  return usualNodeInside(shape, [&](std::size_t, const NodeShape& inner) {
    return inner.end <= shape.end || !shape.saysWhatItIs;
  });
}

// Adds the node at `pos` of the shape nodeAt has just found, and records
// the chunks that break their layout (a node of the usual shape has none:
// each of its chunks was found to fit, their ids rising).
void Reader::buildNode(std::size_t pos, const NodeShape& shape, TreeRecord& record) const {
  TreeNode& node = record.nodes.emplace_back();
  node.offset = static_cast<std::int64_t>(pos);
  node.number = shape.number;
  node.endPadding = shape.endPadding;
  node.kind = shape.kind;
  bool rising = true;  // a node of the usual shape has rising ids
  if (!shape.typical) {
    std::uint32_t previousId = 0;
    anyChunk(shape, [&](std::size_t chunkAt, std::uint32_t id, std::size_t valueAt, std::uint32_t length) {
      if (!nodeChunkFitsAt(id, data_ + valueAt, length)) {
        record.chunkFaults.push_back({node.number.value, id, static_cast<std::int64_t>(chunkAt)});
        node.suspect = true;
      }
      rising = rising && id > previousId;
      previousId = id;
      return false;
    });
    if (!rising) findChunkRepeats(shape, record);
  }
  node.depth = shape.depth;
  if (light_) return;
  record.nodes.showFileBytes(node, shape.chunksAt, shape.chunksEnd - shape.chunksAt);
  if (!node.suspect && rising) node.chunkBytes.saySound();  // no chunk broke its layout, none repeats
  node.parent = shape.parent;
}

// Records each chunk id that the node of `shape` holds again (its ids do not
// rise, so they may repeat).
void Reader::findChunkRepeats(const NodeShape& shape, TreeRecord& record) const {
  // A node has a few chunks: each is looked for among those before it, in
  // file order, walking the node again up to it.
  anyChunk(shape, [&](std::size_t chunkAt, std::uint32_t id, std::size_t, std::uint32_t) {
    std::size_t firstAt = chunkAt;
    anyChunk(shape, [&](std::size_t earlierAt, std::uint32_t earlierId, std::size_t, std::uint32_t) {
      if (earlierAt == chunkAt) return true;
      if (earlierId != id) return false;
      firstAt = earlierAt;
      return true;
    });
    if (firstAt != chunkAt) {
      record.chunkRepeats.push_back(
          {shape.number.value, id, static_cast<std::int64_t>(firstAt), static_cast<std::int64_t>(chunkAt)});
    }
    return false;
  });
}

// In the plain run's file, the map node at `pos`, made from the first map
// node read (record.nodes[1]): the same chunks, but its number and its name,
// "Map" and four digits, which its bytes in the file hold.
void Reader::copyPlainMapNode(std::size_t pos, std::size_t& end, TreeRecord& record) const {
  const TreeNode& first = record.nodes[1];
  const std::size_t firstNumberSize = mapNumberSize(static_cast<std::int32_t>(first.number.value));
  const std::uint8_t endPadding = first.endPadding;
  const std::int32_t parent = first.parent;
  const std::int32_t depth = first.depth;
  const std::int32_t kind = first.kind;
  TreeNode& node = record.nodes.emplace_back();
  std::size_t p = pos;
  readNumber(p, node.number);
  node.offset = static_cast<std::int64_t>(pos);
  node.endPadding = endPadding;
  node.parent = parent;
  node.depth = depth;
  node.kind = kind;
  end = p + (plainMapNodeSize_ - firstNumberSize);
  record.nodes.showFileBytes(node, p, end - 1 - p);  // before the end byte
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
  node.suspect = true;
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
        record->startBlockRead = true;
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
    record->orderListRead = true;
    record->orderCount = count;
    record->order = std::move(order);
  }
  TreeNumber selected;
  const std::size_t selectedAt = p;
  if (!readNumber(p, selected)) return damaged(selectedAt, TREE_EXPECTED_SELECTED_NODE);
  if (record != nullptr) {
    record->selectedRead = true;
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
  NodeNumberSet listed;
  std::vector<std::uint32_t> entries;
  for (std::size_t s = base; s < size_; ++s) {
    if (!endsFile[s - base]) continue;
    // The selected node: a number of any value (a damaged one is not kept).
    const std::size_t selected = numberStartBefore(s);
    TreeNumber value;
    std::size_t q = selected;
    if (selected == NO_OFFSET || !readNumber(q, value)) {
      // A damaged selected node (a byte of 0x80 or more before the start
      // block) leaves the start block whole.
      if (startAt_ == NO_OFFSET && s + 1 < size_ && s > TREE_BANNER_SIZE) {
        startAt_ = s;
        selectedAt_ = s - 1;
      }
      continue;
    }
    // Without an order list, only a start block of some chunks: a lone end
    // byte is met by chance too often.
    if (startAt_ == NO_OFFSET && s + 1 < size_) {
      startAt_ = s;
      selectedAt_ = selected;
    }
    // Back through the order list: each number is an entry, until one is
    // the count of the entries passed, the earliest of which is the root.
    for (std::uint32_t entry : entries) listed.erase(entry);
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
      if (value.value > TREE_NODE_NUMBER_LIMIT || !listed.insert(value.value)) break;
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
    record.selectedRead = true;
  } else {
    record.selected = TreeNumber();
  }
  parseStartBlock(startAt_, &record, static_cast<std::uint32_t>(-1));
}

// A trailer read in its place can still be misread: a damaged order list count
// shifts the selected node and the start block. When what was read does not
// hold together (an order list entry that is no node, or one twice; or a start
// chunk that breaks its layout, or start chunk ids that do not rise) and the
// trailer found from the end has its
// start block elsewhere, the one from the end is taken and the other is damage:
// the whole trailer when its order list was found after the nodes; else the
// selected node and the start block, when a start chunk read breaks or (the
// order list not holding) the start block read is of another shape.
Reader::TrailerCheck Reader::checkTrailerFromEnd(std::size_t trailerAt, TreeRecord& record) {
  // Each entry takes its node off the list of nodes not yet listed.
  NodeNumberSet unlisted;
  for (const TreeNode& node : record.nodes) unlisted.insert(node.number.value);
  bool holds = true;
  for (const TreeNumber& entry : record.order) {
    if (!unlisted.erase(entry.value)) {
      holds = false;
      break;
    }
  }
  const bool startBroken = std::any_of(record.chunkFaults.begin(), record.chunkFaults.end(),
                                      [](const TreeChunkFault& fault) { return fault.node < 0; });
  // Chunk ids always rise: a start block read whose ids do not was read from
  // the wrong byte (a stray byte before the selected node shifts it).
  bool startOutOfOrder = false;
  for (std::size_t k = 1; k < record.startChunks.size(); ++k) {
    startOutOfOrder = startOutOfOrder || record.startChunks[k].id.value <= record.startChunks[k - 1].id.value;
  }
  if (holds && !startBroken && !startOutOfOrder) return TRAILER_AS_READ;
  const std::size_t startRead = parsedStartAt_;
  findTrailerFromEnd();
  if (startAt_ == NO_OFFSET || startAt_ == startRead) return TRAILER_AS_READ;
  const bool wholeFromEnd = orderAt_ != NO_OFFSET && orderAt_ >= trailerAt;
  // Whole nodes lie between the trailer read and the one from the end: the
  // count was lowered (or a node written again), and they are read on.
  NodeShape shape;
  if (wholeFromEnd && orderAt_ > trailerAt && scanNode(trailerAt, true, shape) && shape.end <= orderAt_) {
    return TRAILER_FROM_END_AFTER_NODES;
  }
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
  // A longer start block from the end, after an order list that does not
  // hold, is one whose first chunks a damaged order count took as entries.
  const bool startLonger = !holds && startAt_ < startRead;
  if (!wholeFromEnd && !startBroken && !startOutOfOrder && !startLonger && (holds || !startOdd)) return TRAILER_AS_READ;
  record.chunkFaults.erase(std::remove_if(record.chunkFaults.begin(), record.chunkFaults.end(),
                                          [](const TreeChunkFault& fault) { return fault.node < 0; }),
                           record.chunkFaults.end());
  record.startChunks.clear();
  record.startBlockRead = false;
  record.startEndPadding = 0;
  if (wholeFromEnd) {
    record.order.clear();
    record.orderCount = TreeNumber();
    record.orderListRead = record.selectedRead = false;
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
  return TRAILER_AS_READ;
}

// A node found by looking at `pos` whose number takes several bytes may be a
// node whose number is only the last of them, damage having left a byte of
// 0x80 or more just before it: both read to the same end. Nodes are written
// by rising number, so the later start is taken only where the bytes on both
// sides prove it: its number lies between the last node read and the node
// after it, and the longer one does not. Otherwise the number stands as the
// bytes hold it; an intact node numbered 128 or more after a damaged stretch
// (its high byte what the later start would drop) keeps its own number.
std::size_t Reader::likelierNumberStart(std::size_t pos, const NodeShape& shape) const {
  // Before the first node read, only the node after it bounds the number.
  const std::int64_t before = record_.nodes.empty() ? -1 : record_.nodes.back().number.value;
  std::size_t next = shape.end;
  TreeNumber nextNumber;
  if (!readNumber(next, nextNumber) || nextNumber.value >= shape.number.value) return pos;
  NodeShape later;
  for (std::size_t q = pos + 1; q < shape.chunksAt; ++q) {
    if (scanNode(q, true, later) && later.end == shape.end && static_cast<std::int64_t>(later.number.value) > before &&
        later.number.value < nextNumber.value) {
      return q;
    }
  }
  return pos;
}

// Answers bytes that make no sense where a node should be: from `from` on, the
// nearest offset where a whole node of the usual shape parses (one that
// swallowed none), or where the trailer found from the end begins.
Reader::Found Reader::resync(std::size_t from, std::size_t& at) const {
  const std::size_t limit = nodesEnd();
  NodeShape shape;
  for (std::size_t q = from; q < limit; ++q) {
    if (q == orderAt_) {
      at = q;
      return FOUND_TRAILER;
    }
    if (mayBeginNode(q) && scanNode(q, true, shape) && shape.end <= limit && !holdsNode(shape)) {
      at = likelierNumberStart(q, shape);
      return FOUND_NODE;
    }
  }
  if (startAt_ == NO_OFFSET) return FOUND_NOTHING;
  // The damage runs up to the trailer found from the end.
  at = std::max(limit, from);
  return FOUND_TRAILER;
}

// Records damage at `offset`, where `expected` was not found, and moves pos_
// to where reading goes on, looking from `from`; false when nothing further
// can be read.
bool Reader::recover(std::size_t offset, TreeExpectation expected, std::size_t from) {
  record_.damage.push_back({static_cast<std::int64_t>(offset), expected, -1});
  // A node that damage follows may have been cut where it seems to end.
  if (lastNodeEnd_ == offset && !record_.nodes.empty()) record_.nodes.back().suspect = true;
  damaged_ = true;
  findTrailerFromEnd();
  if (lastNodeEnd_ == offset && takeUsualNodeRunningPastDamage(offset)) return true;
  unusualFrom_ = record_.nodes.size();
  // Damage right after the node count, before any node: the count may be
  // what was lost, and the root's number read as it.
  if (record_.nodes.empty() && record_.nodeCountRead && from == countEnd_) {
    from = TREE_BANNER_SIZE;
    record_.damage.back().offset = static_cast<std::int64_t>(from);
  }
  std::size_t at = 0;
  if (resync(from, at) == FOUND_NOTHING) return false;
  record_.damage.back().resumedAt = static_cast<std::int64_t>(at);
  pos_ = resumedAt_ = at;
  return true;
}

// Each node the trusting reading took is looked at as refusing swallowers
// would (after damage only, so a healthy file costs nothing for it). One of
// an unusual shape was looked at as it was taken; one of the usual shape says
// what it is and its chunks fit their layout, so only its long chunks of any
// bytes are looked through, found from the record's bytes of the node (a node
// of an unusual shape looked at so finds nothing its own look did not).
bool Reader::refusingSwallowersWouldDiffer(const TreeRecord& record) const {
  if (nodesTakenApart_ || refusableTaken_) return true;
  NodeShape shape;
  shape.typical = shape.saysWhatItIs = true;
  for (const TreeNode& node : record.nodes) {
    std::size_t at = static_cast<std::size_t>(node.offset) + node.number.padding + 1;  // past its number
    for (std::uint32_t rest = node.number.value >> 7; rest != 0; rest >>= 7) ++at;
    shape.chunksAt = at;
    shape.chunksEnd = at + node.chunkBytes.size();
    shape.end = shape.chunksEnd + node.endPadding + 1;
    if (holdsNode(shape)) return true;
  }
  return false;
}

// Answers a damaged length in one of the last nodes before the damage (of an
// unusual shape, or with a long chunk of any bytes, read one after the
// other): it ran into the node after it. A node of the usual shape that
// begins inside one of them (see usualNodeInside) and runs past the damage is
// taken; the node it begins in is kept as a cut node, and those after it,
// which lay inside the node taken, are dropped. False when there is none.
bool Reader::takeUsualNodeRunningPastDamage(std::size_t offset) {
  TreeNodeList& nodes = record_.nodes;
  std::size_t first = nodes.size();
  while (first > unusualFrom_ && first > 0 && nodes.size() - first < UNUSUAL_RUN_LIMIT &&
         offset - static_cast<std::size_t>(nodes[first - 1].offset) <= UNUSUAL_RUN_REACH) {
    --first;
  }
  for (std::size_t k = first; k < nodes.size(); ++k) {
    const auto begin = static_cast<std::size_t>(nodes[k].offset);
    NodeShape shape;
    if (!scanNode(begin, false, shape)) continue;
    std::size_t innerAt = NO_OFFSET;
    const bool found = usualNodeInside(shape, [&](std::size_t q, const NodeShape& inner) {
      if (inner.end <= offset || inner.end > nodesEnd()) return false;
      if (holdsNode(inner)) return false;
      innerAt = q;
      return true;
    });
    if (!found) continue;
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(k), nodes.end());
    nodesTakenApart_ = true;
    const auto from = static_cast<std::int64_t>(begin);
    std::erase_if(record_.chunkFaults, [&](const TreeChunkFault& fault) { return fault.node >= 0 && fault.offset >= from; });
    std::erase_if(record_.chunkRepeats, [&](const TreeChunkRepeat& repeat) { return repeat.offset >= from; });
    salvageNode(begin, record_, innerAt);
    record_.damage.back().offset = from;
    record_.damage.back().resumedAt = static_cast<std::int64_t>(innerAt);
    pos_ = resumedAt_ = innerAt;
    lastNodeEnd_ = NO_OFFSET;
    unusualFrom_ = nodes.size();
    return true;
  }
  return false;
}

// Takes the node of `shape` that nodeAt found at pos_.
void Reader::takeNode(const NodeShape& shape) {
  if (shape.typical && !shape.opaque) unusualFrom_ = record_.nodes.size() + 1;
  if (!refuseSwallowers_ && !shape.typical && ((!placed(shape.kind, shape.depth) && shape.number.value != 0) || holdsNode(shape))) {
    refusableTaken_ = true;
  }
  buildNode(pos_, shape, record_);
  if (record_.nodes.size() == 2) plainMapNodeSize_ = shape.end - pos_;
  if (pos_ == resumedAt_) record_.nodes.back().suspect = true;
  pos_ = lastNodeEnd_ = shape.end;
}

// The banner and the node count; false when nothing further can be read.
bool Reader::readHead() {
  if (size_ < TREE_BANNER_SIZE || !std::equal(TREE_BANNER, TREE_BANNER + TREE_BANNER_SIZE, data_)) {
    return recover(0, TREE_EXPECTED_BANNER, 0);
  }
  record_.bannerRead = true;
  pos_ = TREE_BANNER_SIZE;
  TreeNumber count;
  std::size_t p = pos_;
  if (!readNumber(p, count)) return recover(pos_, TREE_EXPECTED_NODE_COUNT, pos_);
  record_.nodeCountRead = true;
  record_.nodeCount = count;
  remaining_ = count.value;
  pos_ = countEnd_ = p;
  // A node takes at least four bytes; never reserve more than the file holds.
  record_.nodes.reserve(std::min<std::size_t>(count.value, (size_ - pos_) / 4));
  return true;
}

// Every counted node is read: the trailer must follow, read into the record
// at once (undone when it does not parse whole, and reading goes on after
// the damage).
Reader::Step Reader::readTrailerAfterCountedNodes() {
  const std::size_t damageBefore = record_.damage.size();
  const std::size_t faultsBefore = record_.chunkFaults.size();
  const bool parsed = parseTrailer(pos_, &record_);
  if (parsed && (!record_.damage.empty() || checkTrailerFromEnd(pos_, record_) == TRAILER_AS_READ)) return READ_DONE;
  record_.damage.resize(damageBefore);
  record_.chunkFaults.resize(faultsBefore);
  record_.orderListRead = record_.selectedRead = record_.startBlockRead = false;
  record_.orderCount = record_.selected = TreeNumber();
  record_.order.clear();
  record_.startChunks.clear();
  record_.startEndPadding = 0;
  const std::size_t trailerAt = pos_;
  if (parsed) {
    // What read as a trailer is whole nodes the count did not announce: read
    // on after the damage (the count) up to the trailer found from the end.
    const auto at = static_cast<std::int64_t>(pos_);
    record_.damage.push_back({at, TREE_EXPECTED_ORDER_LIST, at});
    damaged_ = true;
    return READ_ON;
  }
  if (recover(pos_, TREE_EXPECTED_ORDER_LIST, pos_)) return READ_ON;
  // Nothing further parses whole: keep what the trailer still gives, in
  // place of the damage just recorded.
  record_.damage.pop_back();
  parseTrailer(trailerAt, &record_);
  return READ_DONE;
}

// After damage, the count no longer tells where the nodes end: nodes are read
// up to the trailer found from the end.
Reader::Step Reader::readNodeAfterDamage() {
  if (pos_ == orderAt_) {
    parseTrailer(pos_, &record_);
    return READ_DONE;
  }
  if (pos_ >= nodesEnd()) {
    fillTrailerFromEnd(record_);
    return READ_DONE;
  }
  NodeShape shape;
  if (nodeAt(pos_, shape) && shape.end <= nodesEnd()) {
    takeNode(shape);
    return READ_ON;
  }
  salvageNode(pos_, record_);
  // Without a trailer found from the end, right after a whole node a
  // trailer of any well-formed chunks will do.
  if (startAt_ == NO_OFFSET && pos_ == lastNodeEnd_ && looseTries_ < LOOSE_TRAILER_TRIES) {
    ++looseTries_;
    if (parseTrailer(pos_, nullptr, true)) {
      parseTrailer(pos_, &record_);
      return READ_DONE;
    }
  }
  return recover(pos_, TREE_EXPECTED_NODE, pos_ + 1) ? READ_ON : READ_DONE;
}

TreeRecord Reader::read() {
  if (!light_) record_.nodes.holdFile(std::string_view(reinterpret_cast<const char*>(data_), size_));
  if (!readHead()) return std::move(record_);
  NodeShape shape;
  for (;;) {
    if (damaged_) {
      if (readNodeAfterDamage() == READ_DONE) return std::move(record_);
      continue;
    }
    if (remaining_ == 0) {
      if (readTrailerAfterCountedNodes() == READ_DONE) return std::move(record_);
      continue;
    }
    if (plain_ && record_.nodes.size() >= 2) {
      std::size_t end = 0;
      copyPlainMapNode(pos_, end, record_);
      pos_ = lastNodeEnd_ = end;
    } else if (nodeAt(pos_, shape)) {
      takeNode(shape);
    } else {
      salvageNode(pos_, record_);
      if (!recover(pos_, TREE_EXPECTED_NODE, pos_)) return std::move(record_);
      continue;
    }
    --remaining_;
  }
}

}  // namespace

namespace {
std::uint64_t readCount = 0;
}  // namespace

std::uint64_t mapTreeReadCount() { return readCount; }

void countMapTreeRead() { ++readCount; }

TreeRecord readMapTree(const std::string& bytes) {
  ++readCount;
  if (isPlainTreeFile(bytes)) {
    TreeRecord plain = Reader(bytes, NodeRule::PLAIN_FILE).read();
    plain.plainFileRead = true;
    return plain;
  }
  // A file that reads whole, every node saying what it is, is taken as it
  // is. Only where damage or a broken chunk was met, or a node does not say
  // what it is (a length that swallowed whole nodes can leave a file that
  // reads to its end), is it worth suspecting unusual nodes of having
  // swallowed others: then the reading that keeps more sound nodes wins.
  TreeRecord trusting;
  bool suspicionDiffers = false;
  {
    Reader trustingReader(bytes, NodeRule::TAKE_WHAT_PARSES);
    trusting = trustingReader.read();
    if (trusting.damage.empty() && trusting.chunkFaults.empty() &&
        std::all_of(trusting.nodes.begin(), trusting.nodes.end(), nodeSaysWhatItIs)) {
      return trusting;
    }
    suspicionDiffers = trustingReader.refusingSwallowersWouldDiffer(trusting);
  }
  // Refusing swallowers reads the file the same way unless it refuses a node
  // the trusting reading took: then there is nothing to weigh.
  if (!suspicionDiffers) return trusting;
  // Nodes that say what they are count, less the chunks that break their
  // layout: a broken chunk is what a swallower shows, and a node without a
  // kind is often a stretch of other bytes read as a node. Then the numbers
  // the order list names that a node with a kind or a depth has (bytes read
  // as a node seldom carry a listed number), then the fewer nodes with
  // neither, then the nodes kept.
  struct Score {
    std::int64_t sound = 0;
    std::size_t listed = 0;
    std::size_t unsound = 0;
    std::size_t kept = 0;
  };
  auto score = [](const TreeRecord& r) {
    Score s{-static_cast<std::int64_t>(r.chunkFaults.size()), 0, 0, r.nodes.size() + r.cutNodes.size()};
    NodeNumberSet inOrder;
    for (const TreeNumber& entry : r.order) inOrder.insert(entry.value);
    for (const TreeNode& node : r.nodes) {
      if (nodeSaysWhatItIs(node)) ++s.sound;
      if (!placed(node.kind, node.depth)) {
        ++s.unsound;
        continue;
      }
      if (inOrder.erase(node.number.value)) ++s.listed;  // each listed number once
    }
    return s;
  };
  // Weighed one at a time, the suspicious reading without the chunks, so no
  // two records ever coexist: the winner is read again whole.
  const Score trustingScore = score(trusting);
  trusting = TreeRecord();
  const Score suspiciousScore = score(Reader(bytes, NodeRule::REFUSE_SWALLOWERS, NodeDetail::FOR_WEIGHING).read());
  const bool better = suspiciousScore.sound != trustingScore.sound       ? suspiciousScore.sound > trustingScore.sound
                     : suspiciousScore.listed != trustingScore.listed   ? suspiciousScore.listed > trustingScore.listed
                     : suspiciousScore.unsound != trustingScore.unsound ? suspiciousScore.unsound < trustingScore.unsound
                                                                        : suspiciousScore.kept > trustingScore.kept;
  return Reader(bytes, better ? NodeRule::REFUSE_SWALLOWERS : NodeRule::TAKE_WHAT_PARSES).read();
}

bool nodeSaysWhatItIs(const TreeNode& node) {
  return node.kind != NODE_FIELD_ABSENT && (node.kind == NODE_KIND_ROOT) == (node.number.value == 0);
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


std::int32_t startPartyMap(const TreeRecord& record) {
  for (const TreeChunk& chunk : record.startChunks) {
    std::int32_t value = 0;
    if (chunk.id.value == START_CHUNK_PARTY_MAP && decodeChunkNumber(chunk.bytes, value)) return value;
  }
  return NODE_FIELD_ABSENT;
}
