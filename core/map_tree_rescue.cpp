#include "core/map_tree_rescue.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/map_tree_format.h"
#include "core/map_tree_reader.h"

namespace {

// The root and a map node exactly as the plain regeneration writes them, read
// back from its own bytes.
TreeRecord plainTree(const std::string& title, std::int32_t mapNumber) {
  return readMapTree(buildHeaderBlock(title, 1) + buildMapRecord(mapNumber) + TREE_TRAILER);
}

std::int64_t parentOf(const TreeNode& node) { return node.parent == NODE_FIELD_ABSENT ? 0 : node.parent; }

}  // namespace

bool rescueNeedsTitle(const TreeRecord& old) {
  return std::none_of(old.nodes.begin(), old.nodes.end(), [](const TreeNode& n) { return n.number.value == 0; });
}

TreeRescue rescueMapTree(const TreeRecord& old, const MapIdList& mapNumbers,
                         const std::string& title) {
  TreeRescue rescue;
  const std::set<std::int64_t> files(mapNumbers.begin(), mapNumbers.end());

  // The first node of each number; later ones are dropped.
  std::map<std::int64_t, std::size_t> indexOf;
  std::vector<std::uint8_t> first(old.nodes.size(), 0);
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    first[i] = indexOf.emplace(old.nodes[i].number.value, i).second ? 1 : 0;
  }

  // Maps and the root first; areas depend on the node they lie on.
  std::vector<std::uint8_t> keep(old.nodes.size(), 0);
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    const TreeNode& node = old.nodes[i];
    if (!first[i]) continue;
    if (node.number.value == 0) {
      keep[i] = 1;
    } else if (node.kind != NODE_KIND_AREA) {
      keep[i] = files.count(node.number.value) != 0;
    }
  }
  auto kept = [&](std::int64_t number) {
    const auto it = indexOf.find(number);
    return it != indexOf.end() && keep[it->second];
  };
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    const TreeNode& node = old.nodes[i];
    if (first[i] && node.kind == NODE_KIND_AREA && node.number.value != 0) keep[i] = kept(parentOf(node));
  }

  // The new parent: the nearest kept node up the old chain, else the root.
  // What a dropped node leads to is found once, so long chains of dropped
  // nodes cost their length only once.
  std::map<std::int64_t, std::int64_t> keptAbove;  // of dropped nodes
  std::map<std::int64_t, std::int64_t> newParent;
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    const TreeNode& node = old.nodes[i];
    if (!keep[i] || node.number.value == 0) continue;
    std::int64_t at = parentOf(node);
    std::vector<std::int64_t> passed;
    std::set<std::int64_t> seen;
    while (at != 0 && !kept(at)) {
      const auto known = keptAbove.find(at);
      if (known != keptAbove.end()) {
        at = known->second;
        break;
      }
      const auto index = indexOf.find(at);
      if (index == indexOf.end() || !seen.insert(at).second) {
        at = 0;  // a missing parent, or dropped nodes in a loop
        break;
      }
      passed.push_back(at);
      at = parentOf(old.nodes[index->second]);
    }
    for (std::int64_t dropped : passed) keptAbove[dropped] = at;
    newParent[node.number.value] = at;
  }

  // The nodes of the new tree: the root, the kept nodes in file order, the added maps.
  std::vector<TreeNode> nodes;
  if (rescueNeedsTitle(old)) {
    nodes.push_back(plainTree(title, 1).nodes[0]);
    rescue.rootMade = 1;
  }
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    (keep[i] ? rescue.kept : rescue.dropped).push_back(static_cast<std::int32_t>(old.nodes[i].number.value));
    if (keep[i]) nodes.push_back(old.nodes[i]);
  }
  std::set<std::int64_t> numbers;
  for (const TreeNode& node : nodes) numbers.insert(node.number.value);
  for (std::int64_t m : files) {
    if (numbers.count(m) != 0 || m <= 0) continue;
    nodes.push_back(plainTree(std::string(), static_cast<std::int32_t>(m)).nodes[1]);
    newParent[m] = 0;
    rescue.added.push_back(static_cast<std::int32_t>(m));
  }
  // The root goes first even when an old file had it further down.
  std::stable_partition(nodes.begin(), nodes.end(), [](const TreeNode& n) { return n.number.value == 0; });

  // Break parent loops: a node the root cannot reach goes under the root.
  std::map<std::int64_t, std::vector<std::int64_t>> children;
  for (const auto& [number, parent] : newParent) children[parent].push_back(number);
  std::set<std::int64_t> reached;
  auto reach = [&](std::int64_t from) {
    std::vector<std::int64_t> stack{from};
    while (!stack.empty()) {
      const std::int64_t at = stack.back();
      stack.pop_back();
      if (!reached.insert(at).second) continue;
      for (std::int64_t child : children[at]) stack.push_back(child);
    }
  };
  reach(0);
  for (const TreeNode& node : nodes) {
    if (reached.count(node.number.value) != 0) continue;
    newParent[node.number.value] = 0;
    reach(node.number.value);
  }

  // Children in the old order list's order, then the rest of the old nodes in
  // file order, then the added maps by number.
  std::map<std::int64_t, std::int64_t> rank;
  std::map<std::int64_t, TreeNumber> oldEntry;
  for (std::size_t i = 0; i < old.order.size(); ++i) {
    rank.emplace(old.order[i].value, static_cast<std::int64_t>(i));
    oldEntry.emplace(old.order[i].value, old.order[i]);
  }
  const std::int64_t afterList = static_cast<std::int64_t>(old.order.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) rank.emplace(nodes[i].number.value, afterList + static_cast<std::int64_t>(i));
  children.clear();
  for (const auto& [number, parent] : newParent) children[parent].push_back(number);
  for (auto& entry : children) {
    std::sort(entry.second.begin(), entry.second.end(),
              [&](std::int64_t x, std::int64_t y) { return rank[x] < rank[y]; });
  }

  // Depth first from the root: the order list and every node's depth.
  TreeRecord& tree = rescue.tree;
  std::map<std::int64_t, std::int32_t> depth;
  std::vector<std::pair<std::int64_t, std::int32_t>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [at, d] = stack.back();
    stack.pop_back();
    depth[at] = d;
    const auto entry = oldEntry.find(at);
    tree.order.push_back(entry != oldEntry.end() ? entry->second : TreeNumber{static_cast<std::uint32_t>(at), 0});
    const std::vector<std::int64_t>& below = children[at];
    for (auto it = below.rbegin(); it != below.rend(); ++it) stack.push_back({*it, d + 1});
  }

  for (TreeNode& node : nodes) {
    const std::int64_t number = node.number.value;
    if (number == 0) continue;
    const std::int64_t parent = newParent[number];
    const bool hadParent = node.parent != NODE_FIELD_ABSENT;
    if (parent != parentOf(node)) rescue.moved.push_back(static_cast<std::int32_t>(number));
    if (hadParent ? node.parent != parent : parent != 0) {
      setNodeNumberChunk(node, NODE_CHUNK_PARENT, static_cast<std::int32_t>(parent));
    }
    if (node.depth != depth[number]) setNodeNumberChunk(node, NODE_CHUNK_DEPTH, depth[number]);
  }

  tree.bannerRead = 1;
  tree.nodeCountRead = 1;
  tree.nodeCount = {static_cast<std::uint32_t>(nodes.size()), old.nodeCount.padding};
  tree.nodes = std::move(nodes);
  tree.orderListRead = 1;
  tree.orderCount = {static_cast<std::uint32_t>(tree.order.size()), old.orderCount.padding};
  tree.selectedRead = 1;
  if (old.selectedRead && depth.count(old.selected.value) != 0) tree.selected = old.selected;
  tree.startBlockRead = 1;
  if (old.startBlockRead) {
    tree.startChunks = old.startChunks;
    tree.startEndPadding = old.startEndPadding;
    rescue.startKept = 1;
  }
  return rescue;
}
