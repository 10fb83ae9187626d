/*
 * Builds one record from a map tree record and its backup's, counting what came from each. Each
 * number's first node is looked up in both files, and the backup's node wins only where it holds
 * more than the plain node while the current one does not. The order list, selected node and start
 * block are each copied whole from one side, chosen by whether the current file's own one says
 * more than the plain run.
 */
#include "core/map_tree_merge.h"

#include <unordered_map>
#include <vector>

#include "core/map_tree_knowledge.h"
#include "core/map_tree_reader.h"
#include "core/outcome_texts.h"

namespace {

// The first node of each number, by number.
std::unordered_map<std::uint32_t, const TreeNode*> firstOfEachNumber(const TreeRecord& record) {
  std::unordered_map<std::uint32_t, const TreeNode*> first;
  first.reserve(record.nodes.size());
  for (const TreeNode& node : record.nodes) first.emplace(node.number.value, &node);
  return first;
}

bool holdsMore(const TreeNode* node) { return node != nullptr && !nodeIsPlain(*node); }

}  // namespace

bool mergeTookFromBackup(const TreeMerge& merge) {
  return merge.nodesFromBackup > 0 || merge.orderFromBackup || merge.selectedFromBackup || merge.startFromBackup;
}

TreeMerge mergeWithBackup(const TreeRecord& current, const TreeRecord& backup) {
  TreeMerge merge;
  TreeRecord& tree = merge.tree;
  const auto inCurrent = firstOfEachNumber(current);
  const auto inBackup = firstOfEachNumber(backup);

  bool currentHoldsNodes = false;
  // Any current node holding more than plain makes the current file lead the placement order.
  for (const auto& entry : inCurrent) currentHoldsNodes = currentHoldsNodes || holdsMore(entry.second);
  const TreeRecord& first = currentHoldsNodes ? current : backup;
  const TreeRecord& second = currentHoldsNodes ? backup : current;

  std::unordered_map<std::uint32_t, bool> placed;
  auto place = [&](std::uint32_t number) {
    // Each number is placed once: a number met in the first file is skipped in the second, and
    // later repeats within a file are dropped.
    if (!placed.emplace(number, true).second) return;
    const auto c = inCurrent.find(number);
    const auto b = inBackup.find(number);
    const TreeNode* fromCurrent = c == inCurrent.end() ? nullptr : c->second;
    const TreeNode* fromBackup = b == inBackup.end() ? nullptr : b->second;
    // A plain current node and a backup node named "Town" take the backup's; when both hold more,
    // the current one wins.
    const bool takeBackup = !holdsMore(fromCurrent) && holdsMore(fromBackup);
    if (!takeBackup && fromCurrent == nullptr) return;  // a plain node only the backup has adds nothing
    const TreeNode& node = takeBackup ? *fromBackup : *fromCurrent;
    tree.nodes.push_back(node);
    if (!takeBackup) {
      ++merge.nodesFromCurrent;
      return;
    }
    ++merge.nodesFromBackup;
    merge.fromBackup.push_back(number);
    // The root is never counted as named, whatever its name.
    if (number != 0 && node.name() != mapName(number)) ++merge.namedFromBackup;
    if (node.parent > 0) ++merge.parentedFromBackup;
    if (node.kind == NODE_KIND_AREA) ++merge.areasFromBackup;
  };
  for (const TreeNode& node : first.nodes) place(node.number.value);
  for (const TreeNode& node : second.nodes) place(node.number.value);

  // Banner and node count come from the current file only and are not recounted for the merged
  // nodes.
  tree.bannerRead = current.bannerRead;
  tree.nodeCountRead = current.nodeCountRead;
  tree.nodeCount = current.nodeCount;
  // Both files' damage: the merged tree is repaired as either would be.
  tree.damage = current.damage;
  tree.damage.insert(tree.damage.end(), backup.damage.begin(), backup.damage.end());

  const bool currentOrder = current.orderListRead && !orderListIsPlain(current);
  merge.orderFromBackup = !currentOrder && backup.orderListRead && !orderListIsPlain(backup);
  const TreeRecord& orderSource = merge.orderFromBackup ? backup : current;
  tree.orderListRead = orderSource.orderListRead;
  tree.orderCount = orderSource.orderCount;
  tree.order = orderSource.order;
  // The plain run's fixed list says nothing of nodes taken from the backup:
  // without one of its own the rescue orders the merged tree afresh.
  if (!merge.orderFromBackup && merge.nodesFromBackup > 0 && orderListIsPlain(current)) {
    tree.orderListRead = 0;
    tree.order.clear();
  }

  const bool currentSelected = current.selectedRead && current.selected.value != 0;
  merge.selectedFromBackup = !currentSelected && backup.selectedRead && backup.selected.value != 0;
  const TreeRecord& selectedSource = merge.selectedFromBackup ? backup : current;
  tree.selectedRead = selectedSource.selectedRead;
  tree.selected = selectedSource.selected;

  const bool currentStart = current.startBlockRead && !current.startChunks.empty();
  merge.startFromBackup = !currentStart && backup.startBlockRead && !backup.startChunks.empty();
  const TreeRecord& startSource = merge.startFromBackup ? backup : current;
  tree.startBlockRead = startSource.startBlockRead;
  tree.startChunks = startSource.startChunks;
  tree.startEndPadding = startSource.startEndPadding;
  // Only a backup start block that names a party map counts as placing the party.
  merge.startPlacesParty = merge.startFromBackup && startPartyMap(backup) != NODE_FIELD_ABSENT;
  return merge;
}
