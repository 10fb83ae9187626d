/*
 * Checks a read map tree record against the project's map numbers and title, collecting findings
 * sorted by kind. The first node of each number is indexed, then nodes are compared with map
 * files, kinds and area placement are checked, parent chains are walked for missing parents, loops
 * and depths, and the order list, selected node, start position and root name are examined.
 * findingLevel grades each finding by where its kind falls in the enum.
 */
#include "core/map_tree_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/map_tree_reader.h"

namespace {

// A node that needs a map file: every node but the root and the areas.
bool isMapNode(const TreeNode& node) { return node.number.value != 0 && node.kind != NODE_KIND_AREA; }

// A node with no parent field hangs under the root, number 0.
std::int64_t parentOf(const TreeNode& node) { return node.parent == NODE_FIELD_ABSENT ? 0 : node.parent; }

}  // namespace

TreeFindingLevel findingLevel(TreeFindingKind kind) {
  // Depends on the enum's order: kinds up to FINDING_AREA_WITH_MAP_FILE are serious, as is
  // FINDING_ORDER_UNKNOWN wherever it stands; later kinds up to FINDING_ROOT_NAME_DIFFERS warn,
  // the rest are remarks.
  if (kind <= FINDING_AREA_WITH_MAP_FILE || kind == FINDING_ORDER_UNKNOWN) return FINDING_SERIOUS;
  if (kind <= FINDING_ROOT_NAME_DIFFERS) return FINDING_WARNING;
  return FINDING_REMARK;
}

bool hasSeriousFinding(const std::vector<TreeFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const TreeFinding& f) { return findingLevel(f.kind) == FINDING_SERIOUS; });
}

std::vector<TreeFinding> checkMapTree(const TreeRecord& record, const MapIdList& mapNumbers,
                                      const std::string& title) {
  std::vector<TreeFinding> findings;
  auto add = [&](TreeFindingKind kind, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0) {
    findings.push_back({kind, a, b, c});
  };

  for (const TreeDamage& damage : record.damage) add(FINDING_DAMAGE, damage.offset, damage.expected, damage.resumedAt);
  // Only when the count was read: a count of 5 with 3 nodes read gives one finding carrying 2.
  if (record.nodeCountRead && record.nodeCount.value > record.nodes.size()) {
    add(FINDING_NODES_LOST, static_cast<std::int64_t>(record.nodeCount.value - record.nodes.size()));
  }

  // The first node of each number stands for it.
  std::map<std::int64_t, const TreeNode*> byNumber;
  std::set<std::int64_t> repeated;
  for (const TreeNode& node : record.nodes) {
    // Later nodes of a number are reported once as repeated and left out of every other check.
    if (!byNumber.emplace(node.number.value, &node).second) repeated.insert(node.number.value);
  }
  // An empty node list gives no missing-root finding.
  if (!record.nodes.empty() && byNumber.count(0) == 0) add(FINDING_NO_ROOT);

  const std::set<std::int64_t> files(mapNumbers.begin(), mapNumbers.end());
  for (std::int64_t m : files) {
    if (byNumber.count(m) == 0) add(FINDING_MAP_WITHOUT_NODE, m);
  }
  for (const auto& [number, node] : byNumber) {
    if (isMapNode(*node) && files.count(number) == 0) add(FINDING_NODE_WITHOUT_MAP, number);
  }
  for (std::int64_t number : repeated) add(FINDING_REPEATED_NUMBER, number);
  for (const TreeChunkFault& fault : record.chunkFaults) add(FINDING_BROKEN_CHUNK, fault.node, fault.id, fault.offset);

  // Kinds: 0 is the root's alone; an area lies on a map, and its number is no map file's.
  for (const auto& [number, node] : byNumber) {
    // Without a kind field no kind or area check is possible.
    if (node->kind == NODE_FIELD_ABSENT) continue;
    // The root number with another kind, or another number with the root kind, misfits.
    if ((number == 0) != (node->kind == NODE_KIND_ROOT)) add(FINDING_KIND_MISFIT, number, node->kind);
    if (number == 0 || node->kind != NODE_KIND_AREA) continue;
    const std::int64_t parent = parentOf(*node);
    const auto parentNode = byNumber.find(parent);
    // Only an existing parent is judged here; a parent that does not exist is reported by the walk
    // below.
    if (parentNode != byNumber.end() && !isMapNode(*parentNode->second)) add(FINDING_AREA_PARENT, number, parent);
    if (files.count(number) != 0) add(FINDING_AREA_WITH_MAP_FILE, number);
  }

  // Parents, loops and depths, from the first node of each number. Each
  // node's distance from the root is found once: walking up stops at a node
  // already known, so a long chain or a loop costs its length only once.
  constexpr std::int64_t NO_ROOT = -1;  // a missing parent above
  constexpr std::int64_t IN_LOOP = -2;  // in a loop, or below one
  // Seeded with the root at distance 0; NO_ROOT and IN_LOOP mark chains that never reach it.
  std::map<std::int64_t, std::int64_t> rootDistance{{0, 0}};
  for (const auto& [number, node] : byNumber) {
    if (number == 0) continue;
    const std::int64_t parent = parentOf(*node);
    if (byNumber.count(parent) == 0) add(FINDING_MISSING_PARENT, number, parent);
    std::vector<std::int64_t> chain;
    std::map<std::int64_t, std::size_t> onChain;
    std::int64_t at = number;
    std::int64_t distance = NO_ROOT;
    for (;;) {
      const auto known = rootDistance.find(at);
      if (known != rootDistance.end()) {
        distance = known->second;
        break;
      }
      const auto node = byNumber.find(at);
      if (node == byNumber.end()) break;  // a missing parent
      // Meeting a number already on this chain means the walk went round a loop.
      if (!onChain.emplace(at, chain.size()).second) {
        distance = IN_LOOP;  // neither the loop nor what hangs below it reaches the root
        break;
      }
      chain.push_back(at);
      at = parentOf(*node->second);
    }
    // Distances are filled from the top down: with chain 5 then 3 and 3 under the root, 3 gets 1
    // and 5 gets 2; a negative result is copied unchanged to every chain member.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (distance >= 0) ++distance;
      rootDistance[*it] = distance;
    }
  }
  for (const auto& [number, node] : byNumber) {
    if (number == 0) continue;
    const std::int64_t distance = rootDistance[number];
    if (distance == IN_LOOP) add(FINDING_PARENT_LOOP, number);
    // Only nodes that reach the root have a depth to compare.
    if (distance > 0 && node->depth != distance) add(FINDING_DEPTH_MISFIT, number, node->depth, distance);
  }

  if (record.orderListRead) {
    std::vector<std::int64_t> order;
    for (const TreeNumber& entry : record.order) order.push_back(entry.value);
    const std::vector<std::int64_t> plain{0, 1, 2, 3, 4};
    std::set<std::int64_t> numbers;
    for (const auto& entry : byNumber) numbers.insert(entry.first);
    // The plain run's list 0 to 4 over other nodes gives one finding instead of one per wrong
    // entry.
    if (order == plain && numbers != std::set<std::int64_t>(plain.begin(), plain.end())) {
      add(FINDING_PLAIN_ORDER_LIST);
    } else {
      std::map<std::int64_t, std::size_t> firstAt;
      std::set<std::int64_t> told;
      for (std::size_t i = 0; i < order.size(); ++i) {
        // Each repeated entry is reported once, however often it appears.
        if (!firstAt.emplace(order[i], i).second && told.insert(order[i]).second) {
          add(FINDING_ORDER_REPEATED, order[i]);
        }
      }
      for (const auto& [number, at] : firstAt) {
        if (byNumber.count(number) == 0) add(FINDING_ORDER_UNKNOWN, number);
      }
      for (const auto& [number, node] : byNumber) {
        if (firstAt.count(number) == 0) add(FINDING_ORDER_MISSING, number);
      }
      for (const auto& [number, at] : firstAt) {
        const auto node = byNumber.find(number);
        if (number == 0 || node == byNumber.end()) continue;
        const std::int64_t parent = parentOf(*node->second);
        const auto parentAt = firstAt.find(parent);
        // Positions are first appearances: a child listed before its parent is reported.
        if (parentAt != firstAt.end() && parentAt->second > at) add(FINDING_ORDER_CHILD_FIRST, number, parent);
      }
    }
  }

  // With no nodes at all, a selection cannot be judged.
  if (record.selectedRead && !record.nodes.empty() && byNumber.count(record.selected.value) == 0) {
    add(FINDING_SELECTED_MISSING, record.selected.value);
  }
  if (record.startBlockRead) {
    const std::int32_t party = startPartyMap(record);
    // A start block without a party map means no start position.
    if (party == NODE_FIELD_ABSENT) {
      add(FINDING_NO_START_POSITION);
    } else if (files.count(party) == 0) {
      add(FINDING_START_MAP_MISSING, party);
    }
  }

  const auto root = byNumber.find(0);
  // An empty title skips the name comparison.
  if (!title.empty() && root != byNumber.end() && root->second->name != title) add(FINDING_ROOT_NAME_DIFFERS);

  // Stable, so findings of one kind keep the order they were found in.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const TreeFinding& x, const TreeFinding& y) { return x.kind < y.kind; });
  return findings;
}
