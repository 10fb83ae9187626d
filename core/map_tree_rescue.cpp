#include "core/map_tree_rescue.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/map_tree_check.h"
#include "core/map_tree_format.h"
#include "core/map_tree_reader.h"

namespace {

// The root and a map node exactly as the plain regeneration writes them, read
// back from its own bytes.
TreeRecord plainTree(const std::string& title, std::int32_t mapNumber) {
  return readMapTree(buildHeaderBlock(title, 1) + buildMapRecord(mapNumber) + TREE_TRAILER);
}

std::int64_t parentOf(const TreeNode& node) { return node.parent == NODE_FIELD_ABSENT ? 0 : node.parent; }

// The node that stands for the root: node 0, or without one the first node
// whose kind says root (its number damaged); old.nodes.size() when none.
std::size_t rootIndex(const TreeRecord& old) {
  std::size_t byKind = old.nodes.size();
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    if (old.nodes[i].number.value == 0) return i;
    if (old.nodes[i].kind == NODE_KIND_ROOT && byKind == old.nodes.size()) byKind = i;
  }
  return byKind;
}

}  // namespace

bool rescueNeedsTitle(const TreeRecord& old) { return rootIndex(old) == old.nodes.size(); }

namespace {

// What the new tree `tree` keeps of the start block and of the root's name.
void tellStart(TreeRescue& rescue, const TreeRecord& tree) {
  const bool party = startPartyMap(tree) != NODE_FIELD_ABSENT;
  rescue.startKept = party ? 1 : 0;
  rescue.startPartial = !party && !tree.startChunks.empty() ? 1 : 0;
}

void tellRootName(TreeRescue& rescue, const TreeRecord& tree, const std::string& title) {
  if (rescue.rootMade || title.empty() || tree.nodes.empty()) return;
  const TreeNode& root = tree.nodes[0];
  rescue.rootNameDiffers = root.number.value == 0 && root.name != title ? 1 : 0;
}

// Drops the chunks of `node` that break their layout, and in a node of a
// damaged stretch those of no known meaning; where `plain` (the plain
// regeneration's node of its kind) has a chunk of the dropped id, its value
// takes the place. Returns how many were dropped.
std::uint32_t cleanChunks(TreeNode& node, const TreeNode& plain) {
  std::uint32_t dropped = 0;
  std::vector<TreeChunk> chunks;
  chunks.reserve(node.chunks.size());
  for (TreeChunk& chunk : node.chunks) {
    const std::uint32_t id = chunk.id.value;
    if (nodeChunkFits(id, chunk.bytes) && (!node.suspect || isKnownNodeChunk(id))) {
      chunks.push_back(std::move(chunk));
      continue;
    }
    ++dropped;
    if (const TreeChunk* stand = findNodeChunk(plain, id)) chunks.push_back(*stand);
  }
  node.chunks = std::move(chunks);
  return dropped;
}

// A tree with nothing serious to fix is kept as it is (told from `tree`,
// which the caller puts in rescue.tree or not).
TreeRescue tellHealthyTreeKept(const TreeRecord& tree, const std::string& title) {
  TreeRescue rescue;
  rescue.kept.reserve(tree.nodes.size());
  for (const TreeNode& node : tree.nodes) rescue.kept.push_back(static_cast<std::int32_t>(node.number.value));
  rescue.unchanged = 1;
  tellStart(rescue, tree);
  tellRootName(rescue, tree, title);
  return rescue;
}

TreeRescue keepHealthyTree(TreeRecord tree, const std::string& title) {
  TreeRescue rescue = tellHealthyTreeKept(tree, title);
  rescue.tree = std::move(tree);
  return rescue;
}

bool isHealthy(const TreeRecord& old, const std::vector<TreeFinding>& findings) {
  return !old.nodes.empty() && !hasSeriousFinding(findings);
}

bool isHealthy(const TreeRecord& old, const MapIdList& mapNumbers) {
  return !old.nodes.empty() && !hasSeriousFinding(checkMapTree(old, mapNumbers));
}

TreeRescue rebuildTree(const TreeRecord& old, const MapIdList& mapNumbers, const std::string& title) {
  TreeRescue rescue;
  const std::set<std::int64_t> files(mapNumbers.begin(), mapNumbers.end());

  // Each node's number: its own, but 0 for the node that stands for the root.
  const std::size_t root = rootIndex(old);
  auto numberAt = [&](std::size_t i) -> std::int64_t { return i == root ? 0 : old.nodes[i].number.value; };
  // Of several nodes with one number, one is kept: the first whose kind fits
  // the number (0 for the root alone) and whose number lies between its
  // neighbours' in the file (nodes are written by rising number, so a number
  // out of step is a damaged one), else the first whose kind fits, else the
  // first. The others are dropped.
  const std::size_t count = old.nodes.size();
  auto fitness = [&](std::size_t i) {
    const std::int32_t kind = old.nodes[i].kind;
    const bool kindFits = kind == NODE_FIELD_ABSENT || (kind == NODE_KIND_ROOT) == (numberAt(i) == 0);
    const bool inStep = (i == 0 || numberAt(i - 1) < numberAt(i)) && (i + 1 == count || numberAt(i) < numberAt(i + 1));
    return (kindFits ? 2 : 0) + (inStep ? 1 : 0);
  };
  std::map<std::int64_t, std::size_t> indexOf;
  std::vector<std::uint8_t> first(count, 0);
  for (int wanted = 3; wanted >= 0; --wanted) {
    for (std::size_t i = 0; i < count; ++i) {
      if (fitness(i) == wanted && indexOf.emplace(numberAt(i), i).second) first[i] = 1;
    }
  }

  // Maps and the root first: a node whose map file exists is a map, whatever
  // its kind says. Areas depend on the map they lie on.
  std::vector<std::uint8_t> keep(old.nodes.size(), 0);
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    if (first[i] && (numberAt(i) == 0 || files.count(numberAt(i)) != 0)) keep[i] = 1;
  }
  std::set<std::int64_t> keptAreas;
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    const TreeNode& node = old.nodes[i];
    if (!first[i] || keep[i] || node.kind != NODE_KIND_AREA || numberAt(i) == 0) continue;
    const std::int64_t parent = parentOf(node);
    if (parent != 0 && files.count(parent) != 0) {
      keep[i] = 1;
      keptAreas.insert(numberAt(i));
    }
  }
  // What stands in the new tree: the root, every map file's node (kept or
  // added) and the kept areas.
  auto stands = [&](std::int64_t number) {
    return number == 0 || files.count(number) != 0 || keptAreas.count(number) != 0;
  };

  // The new parent: the nearest node up the old chain that stands, else the
  // root. What a dropped node leads to is found once, so long chains of
  // dropped nodes cost their length only once.
  std::map<std::int64_t, std::int64_t> keptAbove;  // of dropped nodes
  auto standingParent = [&](std::int64_t at) {
    std::vector<std::int64_t> passed;
    std::set<std::int64_t> seen;
    while (!stands(at)) {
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
    return at;
  };
  std::map<std::int64_t, std::int64_t> newParent;
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    if (keep[i] && numberAt(i) != 0) newParent[numberAt(i)] = standingParent(parentOf(old.nodes[i]));
  }

  // The nodes of the new tree: the root, the kept nodes in file order, the added maps.
  const TreeRecord plain = plainTree(title, 1);
  std::vector<TreeNode> nodes;
  if (rescueNeedsTitle(old)) {
    nodes.push_back(plain.nodes[0]);
    rescue.rootMade = 1;
  }
  for (std::size_t i = 0; i < old.nodes.size(); ++i) {
    (keep[i] ? rescue.kept : rescue.dropped).push_back(static_cast<std::int32_t>(numberAt(i)));
    if (!keep[i]) continue;
    nodes.push_back(old.nodes[i]);
    TreeNode& node = nodes.back();
    const bool isRoot = numberAt(i) == 0;
    if (isRoot && node.number.value != 0) {
      node.number = TreeNumber();  // a root whose number was damaged
      rescue.retyped.push_back(0);
    }
    rescue.chunksDropped += cleanChunks(node, plain.nodes[isRoot ? 0 : 1]);
    // The kind the number calls for: the root's 0, a map file's 1.
    const std::int32_t kind = isRoot ? NODE_KIND_ROOT : keptAreas.count(node.number.value) ? NODE_KIND_AREA : NODE_KIND_MAP;
    if (node.kind != NODE_FIELD_ABSENT && node.kind != kind) {
      setNodeNumberChunk(node, NODE_CHUNK_KIND, kind);
      rescue.retyped.push_back(static_cast<std::int32_t>(node.number.value));
    }
  }
  std::set<std::int64_t> numbers;
  for (const TreeNode& node : nodes) numbers.insert(node.number.value);
  std::map<std::int64_t, const TreeNode*> cut;  // the first cut node of each number
  for (const TreeNode& node : old.cutNodes) cut.emplace(node.number.value, &node);
  for (std::int64_t m : files) {
    if (numbers.count(m) != 0 || m <= 0) continue;
    nodes.push_back(plainTree(std::string(), static_cast<std::int32_t>(m)).nodes[1]);
    newParent[m] = 0;
    numbers.insert(m);
    rescue.added.push_back(static_cast<std::int32_t>(m));
    const auto salvage = cut.find(m);
    if (salvage == cut.end()) continue;
    // What damage left whole of its old node: the name, and the parent.
    const TreeNode& cutNode = *salvage->second;
    for (TreeChunk& chunk : nodes.back().chunks) {
      if (chunk.id.value == NODE_CHUNK_NAME) chunk.bytes = cutNode.name;
    }
    nodes.back().name = cutNode.name;
    newParent[m] = standingParent(parentOf(cutNode));
    rescue.salvaged.push_back(static_cast<std::int32_t>(m));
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
  // Maps first: an area is reached through its map once the map is.
  for (const bool areas : {false, true}) {
    for (const TreeNode& node : nodes) {
      if (reached.count(node.number.value) != 0 || (keptAreas.count(node.number.value) != 0) != areas) continue;
      newParent[node.number.value] = 0;
      reach(node.number.value);
    }
  }

  // Children in the old order list's order, then the rest of the old nodes in
  // file order, then the added maps by number.
  std::map<std::int64_t, std::int64_t> rank;
  std::map<std::int64_t, TreeNumber> oldEntry;
  for (std::size_t i = 0; i < old.order.size(); ++i) {
    const std::int64_t entry = old.order[i].value;
    const bool again = !rank.emplace(entry, static_cast<std::int64_t>(i)).second;
    oldEntry.emplace(entry, old.order[i]);
    // A node dropped is told as such; an entry that named no node, or one again, is dropped here.
    if (again || (numbers.count(entry) == 0 && indexOf.count(entry) == 0)) ++rescue.orderEntriesDropped;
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
    const bool added = std::binary_search(rescue.added.begin(), rescue.added.end(), static_cast<std::int32_t>(number));
    if (parent != parentOf(node) && !added) rescue.moved.push_back(static_cast<std::int32_t>(number));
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
    for (const TreeChunk& chunk : old.startChunks) {
      if (startChunkFits(chunk.id.value, chunk.bytes)) {
        tree.startChunks.push_back(chunk);
      } else {
        ++rescue.chunksDropped;
      }
    }
    tree.startEndPadding = old.startEndPadding;
  }
  tellStart(rescue, rescue.tree);
  tellRootName(rescue, rescue.tree, title);
  return rescue;
}

}  // namespace

TreeRescue rescueMapTree(const TreeRecord& old, const MapIdList& mapNumbers, const std::string& title) {
  return isHealthy(old, mapNumbers) ? keepHealthyTree(old, title) : rebuildTree(old, mapNumbers, title);
}

TreeRescue rescueMapTree(TreeRecord&& old, const MapIdList& mapNumbers, const std::string& title) {
  return isHealthy(old, mapNumbers) ? keepHealthyTree(std::move(old), title) : rebuildTree(old, mapNumbers, title);
}

TreeRescue rescueCheckedMapTree(const TreeRecord& old, const MapIdList& mapNumbers, const std::string& title,
                                const std::vector<TreeFinding>& findings) {
  return isHealthy(old, findings) ? tellHealthyTreeKept(old, title) : rebuildTree(old, mapNumbers, title);
}
