#include "core/tree/map_tree_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_numbers.h"
#include "core/tree/map_tree_reader.h"

namespace {

// A node that needs a map file: every node but the root and the areas.
bool isMapNode(const TreeNode& node) { return node.number.value != 0 && node.kind != NODE_KIND_AREA; }

std::int64_t parentOf(const TreeNode& node) { return node.parent == NODE_FIELD_ABSENT ? 0 : node.parent; }

// Whether some byte of `word` is a control byte (below 0x20, or 0x7F); exact
// for the word as a whole (it does not tell which byte).
bool holdsControlByte(std::uint64_t word) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t HIGHS = ONES * 0x80;
  const std::uint64_t del = word ^ (ONES * 0x7F);  // 0 where a byte is 0x7F
  return ((((word - ONES * 0x20) & ~word) | ((del - ONES) & ~del)) & HIGHS) != 0;
}

// Whether no byte of `name` is a control byte: most names, told eight bytes
// at a time (the last eight overlapping), a short one in two overlapping
// halves, before nameDamageAt says where a name stops being text.
bool isAllText(std::string_view name) {
  const char* const bytes = name.data();
  const std::size_t size = name.size();
  std::uint64_t word = 0;
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&word, bytes + at, 8);
      if (holdsControlByte(word)) return false;
    }
    std::memcpy(&word, bytes + size - 8, 8);
    return !holdsControlByte(word);
  }
  if (size >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + size - 4, 4);
    return !holdsControlByte(low | std::uint64_t{high} << 32);
  }
  return nameDamageAt(name) == size;
}

// What every phase of the check reads, and the findings it adds to.
class TreeCheck {
 public:
  TreeCheck(const TreeRecord& record, const MapIdList& mapIds)
      : record_(record),
        denseSize_(denseSizeFor(record, mapIds)),
        byNumber_(nullptr, denseSize_) {
    files_.insertAll(mapIds.begin(), mapIds.end());
  }

  std::vector<TreeFinding> run(const std::string& title) {
    findDamage();
    indexNodes();
    findMapsWithoutNodes();
    for (const TreeChunkFault& fault : record_.chunkFaults) {
      findings_.push_back({.kind = FINDING_BROKEN_CHUNK, .node = fault.node, .offset = fault.offset, .chunkId = fault.id});
    }
    for (const TreeChunkRepeat& repeat : record_.chunkRepeats) {
      findings_.push_back({.kind = FINDING_REPEATED_CHUNK, .node = repeat.node, .chunkId = repeat.id,
                           .firstOffset = repeat.firstOffset, .laterOffset = repeat.offset});
    }
    findNodeFaults();
    if (record_.orderListRead) findOrderListFaults();
    findTrailerFaults();
    const TreeNode* root = byNumber_.get(0);
    if (!title.empty() && root != nullptr && root->name() != title) add(FINDING_ROOT_NAME_DIFFERS);
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const TreeFinding& x, const TreeFinding& y) { return x.kind < y.kind; });
    return std::move(findings_);
  }

 private:
  // Past the highest node and map number: the tables hold every usual key in their vectors.
  static std::size_t denseSizeFor(const TreeRecord& record, const MapIdList& mapIds) {
    std::int64_t highest = 0;
    for (const TreeNode& node : record.nodes) highest = std::max<std::int64_t>(highest, node.number.value);
    for (const std::int32_t m : mapIds) highest = std::max<std::int64_t>(highest, m);
    return static_cast<std::size_t>(highest) + 1;
  }

  // A finding about the whole file, or about one node (or number) alone.
  void add(TreeFindingKind kind, std::int64_t node = FINDING_NONE) { findings_.push_back({.kind = kind, .node = node}); }
  // A finding about a node and its parent.
  void addWithParent(TreeFindingKind kind, std::int64_t node, std::int64_t parent) {
    findings_.push_back({.kind = kind, .node = node, .parent = parent});
  }

  // The stretches the reader could not read, and the nodes the count announced in vain.
  void findDamage() {
    for (const TreeDamage& damage : record_.damage) {
      findings_.push_back(
          {.kind = FINDING_DAMAGE, .offset = damage.offset, .expectation = damage.expected, .resumedAt = damage.resumedAt});
    }
    if (record_.nodeCountRead && record_.nodeCount.value > record_.nodes.size()) {
      findings_.push_back(
          {.kind = FINDING_NODES_LOST, .count = static_cast<std::int64_t>(record_.nodeCount.value - record_.nodes.size())});
    }
  }

  // The first node of each number stands for it; numbers that more than one node has.
  void indexNodes() {
    NodeNumberSet repeated;
    for (const TreeNode& node : record_.nodes) {
      if (!byNumber_.setFirst(node.number.value, &node)) repeated.insert(node.number.value);
    }
    firsts_.reserve(record_.nodes.size());
    byNumber_.forEach([&](std::int64_t number, const TreeNode* node) { firsts_.push_back({number, node}); });
    // A file read whole that holds no node at all lacks its root too; one whose
    // damage came before any node is told by that damage.
    if (!byNumber_.has(0) && (!record_.nodes.empty() || record_.damage.empty())) add(FINDING_NO_ROOT, 0);
    repeatedNumbers_ = std::move(repeated);
  }

  // Map files without a node, and repeated numbers.
  void findMapsWithoutNodes() {
    files_.forEach([&](std::int64_t m) {
      if (!byNumber_.has(m)) add(FINDING_MAP_WITHOUT_NODE, m);
    });
    repeatedNumbers_.forEach([&](std::int64_t number) { add(FINDING_REPEATED_NUMBER, number); });
  }

  // What each number's first node shows alone, in one pass by rising number
  // (run sorts the findings by kind, keeping each kind's by number):
  // - a map node without a map file;
  // - kinds: 0 is the root's alone; an area lies on a map, and its number is no map file's;
  // - a name that holds a control byte is damage, however whole its chunk reads;
  // - a parent that no node is; and each node's distance from the root, found
  //   once: walking up stops at a node already known, so a long chain or a
  //   loop costs its length only once. Then loops and depths, from those distances.
  void findNodeFaults() {
    constexpr std::int64_t UNKNOWN = -3;
    constexpr std::int64_t NO_ROOT = -1;  // a missing parent above
    constexpr std::int64_t IN_LOOP = -2;  // in a loop, or below one
    NumberTable<std::int64_t> rootDistance(UNKNOWN, denseSize_);
    rootDistance.set(0, 0);
    NumberTable<std::uint32_t> onWalk(0, denseSize_);  // the walk that last passed each node (walks count from 1)
    std::uint32_t walk = 0;
    std::vector<std::int64_t> chain;
    for (const auto& [number, node] : firsts_) {
      if (isMapNode(*node) && !files_.contains(number)) add(FINDING_NODE_WITHOUT_MAP, number);
      if (node->kind != NODE_FIELD_ABSENT) {
        if ((number == 0) != (node->kind == NODE_KIND_ROOT)) {
          findings_.push_back({.kind = FINDING_KIND_MISFIT, .node = number, .nodeKind = node->kind});
        }
        if (number != 0 && node->kind == NODE_KIND_AREA) {
          const std::int64_t parent = parentOf(*node);
          const TreeNode* parentNode = byNumber_.get(parent);
          if (parentNode != nullptr && !isMapNode(*parentNode)) addWithParent(FINDING_AREA_PARENT, number, parent);
          if (files_.contains(number)) add(FINDING_AREA_WITH_MAP_FILE, number);
        }
      }
      // A map of the plain run's file read as such is named MapNNNN: text throughout.
      if (number == 0 || !record_.plainFileRead) {
        const std::string_view name = node->name();
        const std::size_t damageAt = isAllText(name) ? name.size() : nameDamageAt(name);
        if (damageAt < name.size()) {
          findings_.push_back({.kind = FINDING_NAME_DAMAGED, .node = number, .nameDamageAt = damageAt});
        }
      }
      if (number == 0) continue;
      const std::int64_t parent = parentOf(*node);
      if (!byNumber_.has(parent)) addWithParent(FINDING_MISSING_PARENT, number, parent);
      if (rootDistance.get(number) != UNKNOWN) continue;  // found on an earlier walk
      const std::int64_t above = rootDistance.get(parent);
      if (above >= 0 && parent != number) {
        rootDistance.set(number, above + 1);  // most nodes: the parent's distance is known
        continue;
      }
      ++walk;
      chain.clear();
      std::int64_t at = number;
      std::int64_t distance = NO_ROOT;
      for (;;) {
        const std::int64_t known = rootDistance.get(at);
        if (known != UNKNOWN) {
          distance = known;
          break;
        }
        const TreeNode* up = byNumber_.get(at);
        if (up == nullptr) break;  // a missing parent
        if (onWalk.get(at) == walk) {
          distance = IN_LOOP;  // neither the loop nor what hangs below it reaches the root
          break;
        }
        onWalk.set(at, walk);
        chain.push_back(at);
        at = parentOf(*up);
      }
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (distance >= 0) ++distance;
        rootDistance.set(*it, distance);
      }
    }
    for (const auto& [number, node] : firsts_) {
      if (number == 0) continue;
      const std::int64_t distance = rootDistance.get(number);
      if (distance == IN_LOOP) add(FINDING_PARENT_LOOP, number);
      if (distance > 0 && node->depth != distance) {
        findings_.push_back(
            {.kind = FINDING_DEPTH_MISFIT, .node = number, .depth = node->depth, .expectedDepth = distance});
      }
    }
  }

  // Whether the nodes are exactly 0 to 4, the nodes the plain order list names.
  bool nodesAreThePlainListsOwn() const {
    if (firsts_.size() != 5) return false;
    for (std::size_t i = 0; i < firsts_.size(); ++i) {
      if (firsts_[i].first != static_cast<std::int64_t>(i)) return false;
    }
    return true;
  }

  void findOrderListFaults() {
    const std::vector<TreeNumber>& order = record_.order;
    bool plain = order.size() == 5;
    for (std::size_t i = 0; plain && i < order.size(); ++i) plain = order[i].value == i;
    if (plain && !nodesAreThePlainListsOwn()) {
      add(FINDING_PLAIN_ORDER_LIST);
      return;
    }
    NumberTable<std::int64_t> firstAt(-1, denseSize_);
    NodeNumberSet told;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::int64_t entry = order[i].value;
      if (!firstAt.setFirst(entry, static_cast<std::int64_t>(i)) && told.insert(entry)) {
        add(FINDING_ORDER_REPEATED, entry);
      }
    }
    firstAt.forEach([&](std::int64_t number, std::int64_t) {
      if (!byNumber_.has(number)) add(FINDING_ORDER_UNKNOWN, number);
    });
    for (const auto& [number, node] : firsts_) {
      if (!firstAt.has(number)) add(FINDING_ORDER_MISSING, number);
    }
    firstAt.forEach([&](std::int64_t number, std::int64_t at) {
      const TreeNode* node = byNumber_.get(number);
      if (number == 0 || node == nullptr) return;
      const std::int64_t parent = parentOf(*node);
      const std::int64_t parentAt = firstAt.get(parent);
      if (parentAt != -1 && parentAt > at) addWithParent(FINDING_ORDER_CHILD_FIRST, number, parent);
    });
  }

  // The selected node and the party's start map.
  void findTrailerFaults() {
    if (record_.selectedRead && !record_.nodes.empty() && !byNumber_.has(record_.selected.value)) {
      add(FINDING_SELECTED_MISSING, record_.selected.value);
    }
    if (record_.startBlockRead) {
      const std::int32_t party = startPartyMap(record_);
      if (party == NODE_FIELD_ABSENT) {
        add(FINDING_NO_START_POSITION);
      } else if (!files_.contains(party)) {
        add(FINDING_START_MAP_MISSING, party);
      }
    }
  }

  const TreeRecord& record_;
  std::size_t denseSize_;
  NodeNumberSet files_;
  NumberTable<const TreeNode*> byNumber_;
  NodeNumberSet repeatedNumbers_;
  std::vector<std::pair<std::int64_t, const TreeNode*>> firsts_;  // by rising number
  std::vector<TreeFinding> findings_;
};

}  // namespace

TreeFindingLevel findingLevel(TreeFindingKind kind) {
  switch (kind) {
    case FINDING_NO_FILE:
    case FINDING_DAMAGE:
    case FINDING_NODES_LOST:
    case FINDING_NO_ROOT:
    case FINDING_NODE_WITHOUT_MAP:
    case FINDING_REPEATED_NUMBER:
    case FINDING_MISSING_PARENT:
    case FINDING_PARENT_LOOP:
    case FINDING_BROKEN_CHUNK:
    case FINDING_REPEATED_CHUNK:
    case FINDING_KIND_MISFIT:
    case FINDING_AREA_PARENT:
    case FINDING_AREA_WITH_MAP_FILE:
    case FINDING_NAME_DAMAGED:
    case FINDING_ORDER_UNKNOWN:
      return FINDING_SERIOUS;
    case FINDING_MAP_WITHOUT_NODE:
    case FINDING_DEPTH_MISFIT:
    case FINDING_ORDER_MISSING:
    case FINDING_ORDER_REPEATED:
    case FINDING_ORDER_CHILD_FIRST:
    case FINDING_SELECTED_MISSING:
    case FINDING_START_MAP_MISSING:
    case FINDING_ROOT_NAME_DIFFERS:
      return FINDING_WARNING;
    case FINDING_PLAIN_ORDER_LIST:
    case FINDING_NO_START_POSITION:
      return FINDING_REMARK;
  }
  return FINDING_SERIOUS;  // not reached: every kind has its case above
}

bool hasSeriousFinding(const std::vector<TreeFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const TreeFinding& f) { return findingLevel(f.kind) == FINDING_SERIOUS; });
}

bool rescueMends(TreeFindingKind kind) {
  switch (kind) {
    case FINDING_MAP_WITHOUT_NODE:
    case FINDING_DEPTH_MISFIT:
    case FINDING_ORDER_MISSING:
    case FINDING_ORDER_REPEATED:
    case FINDING_ORDER_CHILD_FIRST:
    case FINDING_SELECTED_MISSING:
      return true;
    default:
      return findingLevel(kind) == FINDING_SERIOUS;
  }
}

bool rescueRebuilds(const std::vector<TreeFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const TreeFinding& f) { return rescueMends(f.kind); });
}

std::vector<TreeFinding> checkMapTree(const TreeRecord& record, const MapIdList& mapIds,
                                      const std::string& title) {
  return TreeCheck(record, mapIds).run(title);
}
