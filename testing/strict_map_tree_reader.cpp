/*
 * Checks map tree bytes against a strict reading of their layout, returning the nodes read or the
 * first reason for refusal with the offset where it arose. strictReadMapTree walks the banner, the
 * node count, each node's chunks up to a 0 id, the order list, the selected node and a start block
 * that must end the file, with strictChunkFits checking each chunk's value on the way. Checks
 * across the nodes follow, and their refusals carry the offset -1.
 */
#include "testing/strict_map_tree_reader.h"

#include <map>
#include <set>

namespace {

// A cursor over bytes that reads compact numbers of at most five bytes (a
// 32-bit value) and remembers the first failure.
class Cursor {
 public:
  Cursor(const std::string& bytes, std::size_t begin, std::size_t end) : bytes_(bytes), at_(begin), end_(end) {}

  // Groups come high first, so 0x81 0x00 reads 128; five bytes all with the high bit set, a value
  // past 32 bits, or the end of the range fails, leaving the cursor past what it consumed.
  bool number(std::uint32_t& value) {
    std::uint64_t result = 0;
    for (int used = 1; used <= 5; ++used) {
      if (at_ >= end_) return false;
      const auto byte = static_cast<unsigned char>(bytes_[at_++]);
      result = result * 128 + (byte & 0x7Fu);
      if (byte < 0x80) {
        if (result > 0xFFFFFFFFull) return false;
        value = static_cast<std::uint32_t>(result);
        return true;
      }
    }
    return false;
  }

  // The range is checked before any copy, so a length running past `end_` takes nothing and leaves
  // the cursor where it was.
  bool take(std::uint32_t count, std::string& out) {
    if (count > end_ - at_) return false;
    out = bytes_.substr(at_, count);
    at_ += count;
    return true;
  }

  bool atEnd() const { return at_ == end_; }
  std::size_t at() const { return at_; }

 private:
  const std::string& bytes_;
  std::size_t at_;
  std::size_t end_;
};

// True only when the whole value is one compact number with nothing after it; an empty value
// fails.
bool oneNumber(const std::string& value) {
  Cursor c(value, 0, value.size());
  std::uint32_t n = 0;
  return c.number(n) && c.atEnd();
}

// Chunks up to a 0 inside `c`; `numbers` holds the ids that carry one number.
bool innerChunks(Cursor& c, const std::set<std::uint32_t>& numbers) {
  for (;;) {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::string value;
    if (!c.number(id)) return false;
    // Returns at the 0 id without looking further, so callers check atEnd themselves where the
    // chunks must fill the value.
    if (id == 0) return true;
    if (!c.number(length) || !c.take(length, value)) return false;
    if (numbers.count(id) != 0 && !oneNumber(value)) return false;
  }
}

}  // namespace

// Start chunks under startNumbers must hold one number; node chunks under nodeNumbers must too, a
// few node ids have a fixed inner layout, and any other id passes whatever it holds.
bool strictChunkFits(bool start, std::uint32_t id, const std::string& value) {
  static const std::set<std::uint32_t> startNumbers{1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33};
  static const std::set<std::uint32_t> nodeNumbers{2, 3, 4, 5, 6, 11, 21, 31, 32, 33, 44};
  if (start) return startNumbers.count(id) == 0 || oneNumber(value);
  if (nodeNumbers.count(id) != 0) return oneNumber(value);
  Cursor c(value, 0, value.size());
  switch (id) {
    case 7:
      return value == std::string(1, '\0') || value == std::string(1, '\1');
    case 12:
      return innerChunks(c, {2, 3, 4, 5}) && c.atEnd();
    // A count, then that many entries, each an index number and chunks up to a 0 where id 1 holds
    // a number; the entries must fill the value exactly.
    case 41: {
      std::uint32_t count = 0;
      if (!c.number(count)) return false;
      for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t index = 0;
        if (!c.number(index) || !innerChunks(c, {1})) return false;
      }
      return c.atEnd();
    }
    case 51:
      return value.size() == 16;
    default:
      return true;
  }
}

StrictTree strictReadMapTree(const std::string& bytes) {
  StrictTree tree;
  // Each refusal returns a copy of the tree with the nodes read so far, marked not accepted, with
  // reason and offset set.
  auto refuse = [&](const std::string& reason, std::int64_t offset) {
    tree.accepted = false;
    tree.reason = reason;
    tree.offset = offset;
    return tree;
  };
  // The banner is a length byte of 10 and the ten letters; shorter input fails the compare.
  const std::string banner("\x0A" "LcfMapTree", 11);
  if (bytes.compare(0, banner.size(), banner) != 0) return refuse("no banner", 0);
  Cursor c(bytes, banner.size(), bytes.size());
  std::uint32_t count = 0;
  if (!c.number(count)) return refuse("no node count", static_cast<std::int64_t>(c.at()));
  for (std::uint32_t k = 0; k < count; ++k) {
    const auto nodeAt = static_cast<std::int64_t>(c.at());
    StrictTreeNode node;
    if (!c.number(node.number)) return refuse("no node number", nodeAt);
    bool named = false;
    std::set<std::uint32_t> ids;
    for (;;) {
      const auto chunkAt = static_cast<std::int64_t>(c.at());
      std::uint32_t id = 0;
      std::uint32_t length = 0;
      std::string value;
      if (!c.number(id)) return refuse("no chunk id", chunkAt);
      if (id == 0) break;
      // Because an id may appear once per node, each node has at most one name, parent and kind
      // chunk.
      if (!ids.insert(id).second) return refuse("chunk " + std::to_string(id) + " twice in a node", chunkAt);
      if (!c.number(length) || !c.take(length, value)) return refuse("a chunk longer than the file", chunkAt);
      if (!strictChunkFits(false, id, value)) return refuse("chunk " + std::to_string(id) + " breaks its layout", chunkAt);
      Cursor v(value, 0, value.size());
      std::uint32_t n = 0;
      if (id == 1 && !named) {
        // A name is text: a control byte in it is damage.
        for (const char ch : value) {
          const auto byte = static_cast<unsigned char>(ch);
          if (byte < 0x20 || byte == 0x7F) return refuse("a name with a control byte", chunkAt);
        }
        node.name = value;
        named = true;
      } else if (id == 2 && node.parent < 0 && v.number(n)) {
        node.parent = n;
      } else if (id == 4 && node.kind < 0 && v.number(n)) {
        node.kind = n;
      }
    }
    if (!named) return refuse("a node without a name", nodeAt);
    tree.nodes.push_back(node);
  }
  const auto orderAt = static_cast<std::int64_t>(c.at());
  std::uint32_t orderCount = 0;
  // Each entry takes at least one byte, so a count above the file's size can never be met and is
  // refused before the loop.
  if (!c.number(orderCount) || orderCount > bytes.size()) return refuse("no order list", orderAt);
  for (std::uint32_t k = 0; k < orderCount; ++k) {
    std::uint32_t entry = 0;
    if (!c.number(entry)) return refuse("an order list cut short", orderAt);
    tree.order.push_back(entry);
  }
  if (!c.number(tree.selected)) return refuse("no selected node", static_cast<std::int64_t>(c.at()));
  const std::size_t startAt = c.at();
  for (;;) {
    const auto chunkAt = static_cast<std::int64_t>(c.at());
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::string value;
    if (!c.number(id)) return refuse("a start block cut short", chunkAt);
    if (id == 0) break;
    if (!c.number(length) || !c.take(length, value)) return refuse("a start chunk longer than the file", chunkAt);
    if (!strictChunkFits(true, id, value)) return refuse("start chunk " + std::to_string(id) + " breaks its layout", chunkAt);
  }
  // The kept block leaves out the last byte read, the 0 id when written as one byte.
  tree.startBlock = bytes.substr(startAt, c.at() - 1 - startAt);
  if (!c.atEnd()) return refuse("bytes after the start block", static_cast<std::int64_t>(c.at()));

  // Across the nodes.
  std::map<std::uint32_t, const StrictTreeNode*> byNumber;
  for (const StrictTreeNode& node : tree.nodes) {
    if (!byNumber.emplace(node.number, &node).second) return refuse("node " + std::to_string(node.number) + " twice", -1);
  }
  if (byNumber.count(0) == 0) return refuse("no root", -1);
  for (const StrictTreeNode& node : tree.nodes) {
    const std::string what = "node " + std::to_string(node.number);
    // A node with no id 4 chunk keeps its negative kind and passes every kind check here; only the
    // root may be of kind 0.
    if (node.kind > 2) return refuse(what + " of kind " + std::to_string(node.kind), -1);
    if (node.number == 0) {
      if (node.kind > 0) return refuse("a root of kind " + std::to_string(node.kind), -1);
      continue;
    }
    if (node.kind == 0) return refuse(what + " of the root's kind", -1);
    // A node with no id 2 chunk counts as under the root.
    const std::uint32_t parent = node.parent < 0 ? 0 : static_cast<std::uint32_t>(node.parent);
    const auto up = byNumber.find(parent);
    if (up == byNumber.end()) return refuse(what + " under no node", -1);
    // An area (kind 2) must hang from a node other than the root that is not itself an area.
    if (node.kind == 2 && (parent == 0 || up->second->kind == 2)) return refuse("area " + what + " off a map", -1);
    // The parents lead to the root within as many steps as there are nodes.
    std::uint32_t at = node.number;
    // Each step lands on a known node, so byNumber[at] adds no entry; with nodes 0, 1 and 2 where
    // 1 and 2 name each other, the walk from 1 alternates until steps reaches 4 and is refused.
    for (std::size_t steps = 0; at != 0; ++steps) {
      if (steps > tree.nodes.size()) return refuse(what + " in a parent loop", -1);
      const StrictTreeNode* n = byNumber[at];
      at = n->parent < 0 ? 0 : static_cast<std::uint32_t>(n->parent);
      if (byNumber.count(at) == 0) return refuse(what + " under no node", -1);
    }
  }
  // An order list of exactly 0 to 4 skips this check even when some of those nodes are missing;
  // any other list may name only existing nodes.
  const std::vector<std::uint32_t> plainOrder{0, 1, 2, 3, 4};
  if (tree.order != plainOrder) {
    for (std::uint32_t entry : tree.order) {
      if (byNumber.count(entry) == 0) return refuse("order list entry " + std::to_string(entry) + " names no node", orderAt);
    }
  }
  tree.accepted = true;
  return tree;
}
