#pragma once
// A map tree file RPG_RT.lmt held as a record: what the reader fills and the
// writer turns back into bytes. Every chunk is kept as its raw value bytes, so
// chunks this tool does not understand travel through unchanged.
//
// Compact numbers are normally written in their shortest form, but a writer
// may put redundant 0x80 groups in front ("80 05" for 5). Such a number keeps
// how many it had as `padding`, so a file read and written back is identical
// byte for byte; a number the tool makes itself has no padding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The banner that opens every map tree file.
constexpr char TREE_BANNER[] = "\x0A" "LcfMapTree";
constexpr std::size_t TREE_BANNER_SIZE = sizeof TREE_BANNER - 1;

// The highest node number, and so the highest map number, a map tree holds.
constexpr std::uint32_t TREE_NODE_NUMBER_LIMIT = 9999;

struct TreeNumber {
  std::uint32_t value = 0;
  std::uint8_t padding = 0;  // leading 0x80 bytes before the shortest form
};

// One chunk: id, length, value. The length written is always bytes.size(),
// so editing the value keeps the chunk well formed.
struct TreeChunk {
  TreeNumber id;
  std::uint8_t lengthPadding = 0;
  std::string bytes;
};

// One chunk of a node, seen in the node's chunk bytes: valid while the node
// is not changed.
struct TreeChunkView {
  TreeNumber id;
  std::uint8_t lengthPadding = 0;
  std::string_view bytes;
};

// Node chunk ids that the tool reads or changes; every other chunk is carried
// as it is.
constexpr std::uint32_t NODE_CHUNK_NAME = 1;
constexpr std::uint32_t NODE_CHUNK_PARENT = 2;
constexpr std::uint32_t NODE_CHUNK_DEPTH = 3;
constexpr std::uint32_t NODE_CHUNK_KIND = 4;
constexpr std::uint32_t NODE_CHUNK_EXPANDED = 7;     // one byte, 0 or 1
constexpr std::uint32_t NODE_CHUNK_MUSIC = 12;       // a record of its own, up to a 0
constexpr std::uint32_t NODE_CHUNK_ENCOUNTERS = 41;  // a count, then per entry an index and chunks up to a 0
constexpr std::uint32_t NODE_CHUNK_AREA = 51;        // left, top, right, bottom: 32-bit little-endian

constexpr std::int32_t NODE_KIND_ROOT = 0;
constexpr std::int32_t NODE_KIND_MAP = 1;
constexpr std::int32_t NODE_KIND_AREA = 2;

// Start block chunk id of the party's start map.
constexpr std::uint32_t START_CHUNK_PARTY_MAP = 1;

// What the decoded fields hold when their chunk is absent.
constexpr std::int32_t NODE_FIELD_ABSENT = -1;

// A node's chunk bytes. A node the reader makes looks into its record's copy
// of the file, so a tree costs one allocation rather than one per node; a
// node copied, moved or changed holds bytes of its own, so no node ever
// outlives the bytes it shows.
class NodeChunkBytes {
 public:
  NodeChunkBytes() = default;
  NodeChunkBytes(std::string_view bytes) { hold(bytes); }  // implicit: a node's bytes are made from a string
  NodeChunkBytes(const NodeChunkBytes& other) { hold(other.view()); }
  NodeChunkBytes(NodeChunkBytes&& other) { take(other); }
  NodeChunkBytes& operator=(const NodeChunkBytes& other) {
    if (this != &other) hold(other.view());
    return *this;
  }
  NodeChunkBytes& operator=(NodeChunkBytes&& other) {
    if (this != &other) take(other);
    return *this;
  }
  NodeChunkBytes& operator=(std::string_view bytes) {
    hold(bytes);
    return *this;
  }

  // Shows `size` bytes at `data`, which must outlive this node where it stands.
  void see(const char* data, std::size_t size) {
    own_.reset();
    data_ = data;
    size_ = static_cast<std::uint32_t>(size);
  }
  std::string_view view() const { return std::string_view(data_ == nullptr ? "" : data_, size_); }
  operator std::string_view() const { return view(); }  // read like a string
  const char* data() const { return view().data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const NodeChunkBytes& bytes, std::string_view other) { return bytes.view() == other; }

 private:
  void hold(std::string_view bytes) {
    std::unique_ptr<char[]> own;
    if (!bytes.empty()) {
      own = std::make_unique_for_overwrite<char[]>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), own.get());
    }
    own_ = std::move(own);
    data_ = own_.get();
    size_ = static_cast<std::uint32_t>(bytes.size());
  }
  // Takes the bytes the other holds, or a copy of those it shows.
  void take(NodeChunkBytes& other) {
    if (other.own_ == nullptr) {
      hold(other.view());
      return;
    }
    own_ = std::move(other.own_);
    data_ = own_.get();
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }

  const char* data_ = nullptr;  // into own_, or into the record's copy of the file
  std::uint32_t size_ = 0;
  std::unique_ptr<char[]> own_;
};

// The reader's copy of the file that its nodes look into. It moves with its
// record; a copied record's nodes hold their own bytes, so a copy is empty.
class TreeByteStore {
 public:
  TreeByteStore() = default;
  TreeByteStore(const TreeByteStore&) {}
  TreeByteStore(TreeByteStore&&) = default;
  TreeByteStore& operator=(const TreeByteStore&) { return *this; }
  TreeByteStore& operator=(TreeByteStore&&) = default;

  const char* hold(const char* data, std::size_t size) {
    bytes_ = std::make_unique_for_overwrite<char[]>(size == 0 ? 1 : size);
    std::copy_n(data, size, bytes_.get());
    return bytes_.get();
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

struct TreeNode {
  TreeNumber number;
  // Every chunk `id length value` in file order, unknown ids included, as the
  // file holds them (without the end byte), written back with one copy.
  // Always well formed; read it with nodeChunks and change it with the
  // writer's setters.
  NodeChunkBytes chunkBytes;
  std::int64_t offset = -1;       // where the node began in the file read; -1 when made

  // The value of the first name chunk (empty when none), seen in chunkBytes.
  std::string_view name() const;

  // Decoded from the chunks by the reader (and kept in step by setNodeChunk).
  std::int32_t parent = NODE_FIELD_ABSENT;  // absent: under the root
  std::int32_t depth = NODE_FIELD_ABSENT;
  std::int32_t kind = NODE_FIELD_ABSENT;

  std::uint8_t endPadding = 0;    // of the node's end byte (chunk id 0)
  // The node lies in a damaged stretch: it was found by looking after damage,
  // damage follows it, or one of its chunks breaks its layout. The rescue
  // keeps only the chunks it knows from such a node.
  std::uint8_t suspect = 0;
};

// What the reader expected where the bytes stopped making sense.
enum TreeExpectation : std::uint8_t {
  TREE_EXPECTED_BANNER,
  TREE_EXPECTED_NODE_COUNT,
  TREE_EXPECTED_NODE,
  TREE_EXPECTED_ORDER_LIST,
  TREE_EXPECTED_SELECTED_NODE,
  TREE_EXPECTED_START_BLOCK,
  TREE_EXPECTED_END_OF_FILE,
};

// One damaged stretch: from `offset` the reader found no `expected`; it read
// on from `resumedAt` (-1 when nothing further could be read).
struct TreeDamage {
  std::int64_t offset = 0;
  TreeExpectation expected = TREE_EXPECTED_NODE;
  std::int64_t resumedAt = -1;
};

// A chunk whose value breaks the layout its id has (see nodeChunkFits).
struct TreeChunkFault {
  std::int64_t node = -1;   // its node's number; -1 for the start block
  std::uint32_t id = 0;
  std::int64_t offset = 0;  // where the chunk began in the file read
};

struct TreeRecord {
  std::uint8_t bannerRead = 0;     // the banner was "\x0A" "LcfMapTree"
  std::uint8_t nodeCountRead = 0;
  TreeNumber nodeCount;            // as read; the writer writes nodes.size()
  std::vector<TreeNode> nodes;     // every node that parsed whole, in file order
  TreeByteStore fileBytes;         // what the nodes read look into

  std::uint8_t orderListRead = 0;
  TreeNumber orderCount;           // padding kept; the writer writes order.size()
  std::vector<TreeNumber> order;

  std::uint8_t selectedRead = 0;
  TreeNumber selected;

  std::uint8_t startBlockRead = 0;  // the start block was read up to its end byte
  std::vector<TreeChunk> startChunks;  // the chunks read whole
  std::uint8_t startEndPadding = 0;

  std::vector<TreeDamage> damage;   // empty for a well-formed file
  std::vector<TreeChunkFault> chunkFaults;  // chunks read whole whose value breaks its layout

  // Nodes that damage cut: their number and the chunks before the cut that
  // were whole, their name first (only where the structure put a node).
  std::vector<TreeNode> cutNodes;

  // The bytes read were exactly the plain run's file (isPlainTreeFile).
  std::uint8_t plainFileRead = 0;
};
