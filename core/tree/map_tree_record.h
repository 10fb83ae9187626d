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
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
  NodeChunkBytes(const NodeChunkBytes& other) {
    hold(other.view());
    sound_ = other.sound_;
  }
  NodeChunkBytes(NodeChunkBytes&& other) { take(other); }
  ~NodeChunkBytes() { release(); }
  NodeChunkBytes& operator=(const NodeChunkBytes& other) {
    if (this != &other) {
      hold(other.view());
      sound_ = other.sound_;
    }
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

  std::string_view view() const { return std::string_view(data_ == nullptr ? "" : data_, size_); }
  operator std::string_view() const { return view(); }  // read like a string
  const char* data() const { return view().data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const NodeChunkBytes& bytes, std::string_view other) { return bytes.view() == other; }

  // Whether the reader found the chunk ids of these bytes rising and every
  // chunk fitting its layout (nodeChunkFits); copies and moves keep it,
  // bytes set anew lose it.
  bool sound() const { return sound_; }
  void saySound() { sound_ = true; }  // the reader's, on the bytes it has looked at

 private:
  friend class TreeNodeList;  // alone lets a node show the list's copy of the file

  // Shows `size` bytes at `data`, which must outlive this node where it stands.
  void see(const char* data, std::size_t size) {
    release();
    data_ = data;
    size_ = static_cast<std::uint32_t>(size);
  }
  void hold(std::string_view bytes) {
    char* own = nullptr;
    if (!bytes.empty()) {
      own = new char[bytes.size()];
      std::copy(bytes.begin(), bytes.end(), own);
    }
    release();  // after the copy: `bytes` may be this node's own
    data_ = own;
    size_ = static_cast<std::uint32_t>(bytes.size());
    owned_ = own != nullptr;
  }
  // Takes the bytes the other holds, or a copy of those it shows.
  void take(NodeChunkBytes& other) {
    if (!other.owned_) {
      hold(other.view());
      sound_ = other.sound_;
      return;
    }
    release();
    data_ = other.data_;
    size_ = other.size_;
    owned_ = true;
    sound_ = other.sound_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.owned_ = false;
    other.sound_ = false;
  }
  void release() {
    if (owned_) delete[] data_;
    data_ = nullptr;
    size_ = 0;
    owned_ = false;
    sound_ = false;
  }

  // Its own bytes (owned_), or the record's copy of the file: one pointer, so
  // that a node of the smallest file costs as little as it can.
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool owned_ = false;
  bool sound_ = false;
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
  // name() where the name chunk is not the first with a one-byte id and length.
  std::string_view nameAmongChunks() const;

  // Decoded from the chunks by the reader (and kept in step by setNodeChunk).
  std::int32_t parent = NODE_FIELD_ABSENT;  // absent: under the root
  std::int32_t depth = NODE_FIELD_ABSENT;
  std::int32_t kind = NODE_FIELD_ABSENT;

  std::uint8_t endPadding = 0;    // of the node's end byte (chunk id 0)
  // The node lies in a damaged stretch: it was found by looking after damage,
  // damage follows it, or one of its chunks breaks its layout. The rescue
  // keeps only the chunks it knows from such a node.
  bool suspect = false;
};

// Most nodes hold their name first, with a one-byte id and length: seen here
// without a call.
inline std::string_view TreeNode::name() const {
  const std::string_view bytes = chunkBytes;
  if (bytes.size() >= 2 && bytes[0] == NODE_CHUNK_NAME && static_cast<unsigned char>(bytes[1]) < 0x80 &&
      static_cast<unsigned char>(bytes[1]) <= bytes.size() - 2) {
    return bytes.substr(2, static_cast<unsigned char>(bytes[1]));
  }
  return nameAmongChunks();
}

// The nodes of a tree and the copy of the file that the nodes read look
// into, which go together: moving the list moves the bytes with the nodes,
// copying it gives every copied node bytes of its own, and a node leaving the
// list (copied or moved out) takes a copy of its bytes. So no node ever
// outlives the bytes it shows, whatever is done with the list.
class TreeNodeList {
 public:
  using value_type = TreeNode;
  using iterator = std::vector<TreeNode>::iterator;
  using const_iterator = std::vector<TreeNode>::const_iterator;
  using size_type = std::size_t;

  TreeNodeList() = default;
  TreeNodeList(std::initializer_list<TreeNode> nodes) : nodes_(nodes) {}
  // Nodes made or copied elsewhere hold their own bytes.
  TreeNodeList(std::vector<TreeNode>&& nodes) : nodes_(std::move(nodes)) {}  // implicit, as a vector's
  TreeNodeList(const TreeNodeList& other) : nodes_(other.nodes_) {}  // each node copies its bytes
  TreeNodeList(TreeNodeList&&) noexcept = default;
  TreeNodeList& operator=(const TreeNodeList& other) {
    if (this != &other) *this = TreeNodeList(other);
    return *this;
  }
  TreeNodeList& operator=(TreeNodeList&& other) noexcept {
    nodes_ = std::move(other.nodes_);  // the nodes first: they may show the bytes replaced
    file_ = std::move(other.file_);
    return *this;
  }

  iterator begin() { return nodes_.begin(); }
  iterator end() { return nodes_.end(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  TreeNode& operator[](std::size_t index) { return nodes_[index]; }
  const TreeNode& operator[](std::size_t index) const { return nodes_[index]; }
  TreeNode& front() { return nodes_.front(); }
  const TreeNode& front() const { return nodes_.front(); }
  TreeNode& back() { return nodes_.back(); }
  const TreeNode& back() const { return nodes_.back(); }
  void reserve(std::size_t count) { nodes_.reserve(count); }
  void push_back(const TreeNode& node) { nodes_.push_back(node); }
  void push_back(TreeNode&& node) { nodes_.push_back(std::move(node)); }
  template <typename... Args>
  TreeNode& emplace_back(Args&&... args) {
    return nodes_.emplace_back(std::forward<Args>(args)...);
  }
  iterator erase(const_iterator at) { return nodes_.erase(at); }
  iterator erase(const_iterator first, const_iterator last) { return nodes_.erase(first, last); }
  void resize(std::size_t count) { nodes_.resize(count); }
  void clear() {
    nodes_.clear();
    file_.reset();
  }

  // Keeps a copy of the file read, which the nodes added may then show.
  void holdFile(std::string_view bytes) {
    nodes_.clear();
    file_ = std::make_unique_for_overwrite<char[]>(bytes.empty() ? 1 : bytes.size());
    std::copy(bytes.begin(), bytes.end(), file_.get());
    fileSize_ = bytes.size();
  }
  // The same for bytes made for the list, which it takes rather than copies.
  void takeFile(std::unique_ptr<char[]> bytes, std::size_t size) {
    nodes_.clear();
    file_ = std::move(bytes);
    fileSize_ = size;
  }
  // Lets `node`, one of this list's, show `size` bytes of the file held from
  // `offset` (any other node gets a copy of them).
  void showFileBytes(TreeNode& node, std::size_t offset, std::size_t size);

 private:
  std::vector<TreeNode> nodes_;
  std::unique_ptr<char[]> file_;  // what the nodes read look into
  std::size_t fileSize_ = 0;
};

inline void TreeNodeList::showFileBytes(TreeNode& node, std::size_t offset, std::size_t size) {
  if (offset > fileSize_ || size > fileSize_ - offset) std::abort();  // never beyond the file held
  if (&node < nodes_.data() || &node >= nodes_.data() + nodes_.size()) {
    node.chunkBytes = std::string_view(file_.get() + offset, size);  // a node of no list: its own copy
    return;
  }
  node.chunkBytes.see(file_.get() + offset, size);
}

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

// A chunk id that a node holds more than once: the copy at `offset` repeats
// the one at `firstOffset` (offsets where the chunks began in the file read).
struct TreeChunkRepeat {
  std::int64_t node = -1;  // its node's number
  std::uint32_t id = 0;
  std::int64_t firstOffset = 0;
  std::int64_t offset = 0;
};

struct TreeRecord {
  bool bannerRead = false;     // the banner was "\x0A" "LcfMapTree"
  bool nodeCountRead = false;
  TreeNumber nodeCount;            // as read; the writer writes nodes.size()
  TreeNodeList nodes;              // every node that parsed whole, in file order

  bool orderListRead = false;
  TreeNumber orderCount;           // padding kept; the writer writes order.size()
  std::vector<TreeNumber> order;

  bool selectedRead = false;
  TreeNumber selected;

  bool startBlockRead = false;  // the start block was read up to its end byte
  std::vector<TreeChunk> startChunks;  // the chunks read whole
  std::uint8_t startEndPadding = 0;

  std::vector<TreeDamage> damage;   // empty for a well-formed file
  std::vector<TreeChunkFault> chunkFaults;  // chunks read whole whose value breaks its layout
  std::vector<TreeChunkRepeat> chunkRepeats;  // chunk ids a node holds again, in file order

  // Nodes that damage cut: their number and the chunks before the cut that
  // were whole, their name first (only where the structure put a node).
  std::vector<TreeNode> cutNodes;

  // The bytes read were exactly the plain run's file (isPlainTreeFile).
  bool plainFileRead = false;
};
