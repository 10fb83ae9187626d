#include "core/rescue/map_tree_merge.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/map_tree_writer.h"
#include "core/tree/plain_tree.h"

namespace {

bool sameNode(const TreeNode& a, const TreeNode& b) {
  return a.number.value == b.number.value && a.number.padding == b.number.padding && a.endPadding == b.endPadding &&
         a.chunkBytes == b.chunkBytes.view();
}

bool sameNumbers(const std::vector<TreeNumber>& a, const std::vector<TreeNumber>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TreeNumber& x, const TreeNumber& y) {
    return x.value == y.value && x.padding == y.padding;
  });
}

bool sameStart(const TreeRecord& a, const TreeRecord& b) {
  return a.startBlockRead == b.startBlockRead && a.startEndPadding == b.startEndPadding &&
         std::equal(a.startChunks.begin(), a.startChunks.end(), b.startChunks.begin(), b.startChunks.end(),
                    [](const TreeChunk& x, const TreeChunk& y) {
                      return x.id.value == y.id.value && x.id.padding == y.id.padding &&
                             x.lengthPadding == y.lengthPadding && x.bytes == y.bytes;
                    });
}

bool startWhole(const TreeRecord& record) {
  return record.startBlockRead && !trailerDamaged(record) &&
         std::none_of(record.chunkFaults.begin(), record.chunkFaults.end(),
                      [](const TreeChunkFault& fault) { return fault.node == -1; });
}

// Whether a file read without any damage is exactly what the merge picked.
bool mergeIsWhole(const TreeRecord& merged, const TreeRecord& file) {
  if (!file.damage.empty() || !file.chunkFaults.empty() || !file.cutNodes.empty() || !merged.cutNodes.empty()) {
    return false;
  }
  if (merged.nodes.size() != file.nodes.size()) return false;
  const NodeCandidates inFile = nodeCandidates(file);
  for (const TreeNode& node : merged.nodes) {
    const NodeCandidate mine = candidateOf(inFile, node.number.value);
    if (mine.node == nullptr || !sameNode(node, *mine.node)) return false;
  }
  return merged.orderListRead == file.orderListRead && sameNumbers(merged.order, file.order) &&
         merged.selectedRead == file.selectedRead && merged.selected.value == file.selected.value &&
         sameStart(merged, file);
}

// Joins two partial start blocks chunk by chunk, the map tree file's first, by rising id.
std::vector<TreeChunk> joinStartChunks(const TreeRecord& current, const TreeRecord& backup) {
  std::vector<TreeChunk> chunks = current.startChunks;
  for (const TreeChunk& chunk : backup.startChunks) {
    const bool known = std::any_of(chunks.begin(), chunks.end(),
                                   [&](const TreeChunk& have) { return have.id.value == chunk.id.value; });
    if (!known) chunks.push_back(chunk);
  }
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const TreeChunk& a, const TreeChunk& b) { return a.id.value < b.id.value; });
  return chunks;
}

}  // namespace

bool mergeTookFromBackup(const TreeMerge& merge) {
  return merge.nodesFromBackup > 0 || merge.orderFromBackup || merge.selectedFromBackup || merge.startFromBackup;
}

TreeMerge mergeWithBackup(const TreeRecord& current, const TreeRecord& backup) {
  TreeMerge merge;
  const NodeCandidates inCurrent = nodeCandidates(current);
  const NodeCandidates inBackup = nodeCandidates(backup);

  // The merged record is the map tree file's reading, its nodes chosen afresh.
  TreeRecord& tree = merge.tree;
  tree.bannerRead = current.bannerRead;
  tree.nodeCountRead = current.nodeCountRead;
  tree.nodeCount = current.nodeCount;
  tree.damage = current.damage;
  tree.plainFileRead = false;

  // Nodes go in the backup's order when it was read without damage (the map
  // tree file is merged only when it is missing, plain or damaged), else in
  // the map tree file's unless it holds nothing of its own; the other's after.
  bool currentHoldsNodes = false;
  for (const auto& entry : inCurrent) currentHoldsNodes = currentHoldsNodes || rankOf(entry.second) >= NodeRank::damaged;
  const bool backupFirst = backup.damage.empty() || !currentHoldsNodes;
  const TreeRecord& first = backupFirst ? backup : current;
  const TreeRecord& second = backupFirst ? current : backup;

  std::unordered_set<std::uint32_t> placed;
  placed.reserve(inCurrent.size() + inBackup.size());
  std::unordered_set<std::uint32_t> fromCurrent;
  auto place = [&](std::uint32_t number) {
    if (!placed.insert(number).second) return;
    const NodeCandidate c = candidateOf(inCurrent, number);
    const NodeCandidate b = candidateOf(inBackup, number);
    // A map the maker renamed in the plain run's flat tree keeps its new
    // name with the settings only the other file's sound node knows.
    const bool renamedSince = rankOf(c) == NodeRank::sound && rankOf(b) == NodeRank::sound &&
                              nodeIsRenamedPlain(*c.node) && !nodeIsRenamedPlain(*b.node) &&
                              b.node->kind != NODE_KIND_AREA;
    const bool takeBackup = renamedSince || candidateBeats(b, c);
    const NodeCandidate& pick = takeBackup ? b : c;
    if (pick.node == nullptr) return;
    if (pick.cut) {
      tree.cutNodes.push_back(*pick.node);
    } else {
      tree.nodes.push_back(*pick.node);
      if (renamedSince) setNodeChunk(tree.nodes.back(), NODE_CHUNK_NAME, c.node->name());
    }
    if (!takeBackup) {
      ++merge.nodesFromCurrent;
      fromCurrent.insert(number);
      return;
    }
    ++merge.nodesFromBackup;
    merge.fromBackup.push_back(number);
    const TreeNode& node = *pick.node;
    if (number != 0 && !node.name().empty() && node.name() != mapName(number)) ++merge.namedFromBackup;
    if (node.parent > 0) ++merge.parentedFromBackup;
    if (node.kind == NODE_KIND_AREA) ++merge.areasFromBackup;
  };
  for (const TreeNode& node : first.nodes) place(node.number.value);
  for (const TreeNode& node : second.nodes) place(node.number.value);
  for (const TreeNode& node : first.cutNodes) place(node.number.value);
  for (const TreeNode& node : second.cutNodes) place(node.number.value);

  // Each node's broken chunks come with it; the backup's damage too, so the
  // merged tree is repaired as either file would be.
  auto faultsFrom = [&](const TreeRecord& file, bool isCurrent, bool startHere) {
    for (const TreeChunkFault& fault : file.chunkFaults) {
      const bool here = fault.node < 0 ? startHere
                                       : fromCurrent.count(static_cast<std::uint32_t>(fault.node)) == (isCurrent ? 1u : 0u);
      if (here) tree.chunkFaults.push_back(fault);
    }
    // A node that holds a chunk id twice comes with its repeat, so the merged tree is told and settled as the file is.
    for (const TreeChunkRepeat& repeat : file.chunkRepeats) {
      if (fromCurrent.count(static_cast<std::uint32_t>(repeat.node)) == (isCurrent ? 1u : 0u)) {
        tree.chunkRepeats.push_back(repeat);
      }
    }
  };

  // A trailer read beside damage (in it, or found from the end after damage)
  // loses to one read without any.
  const bool backupTrailerFirst = (!current.damage.empty() && backup.damage.empty()) ||
                                  (trailerDamaged(current) && !trailerDamaged(backup));
  const bool currentOrder = current.orderListRead && !orderListIsPlain(current) && !backupTrailerFirst;
  merge.orderFromBackup = !currentOrder && backup.orderListRead && !orderListIsPlain(backup);
  const TreeRecord& orderSource = merge.orderFromBackup ? backup : current;
  tree.orderListRead = orderSource.orderListRead;
  tree.orderCount = orderSource.orderCount;
  tree.order = orderSource.order;
  // The plain run's fixed list says nothing of nodes taken from the backup:
  // without one of its own the rescue orders the merged tree afresh.
  if (!merge.orderFromBackup && merge.nodesFromBackup > 0 && orderListIsPlain(current)) {
    tree.orderListRead = false;
    tree.order.clear();
  }

  const bool currentSelected = current.selectedRead && current.selected.value != 0 && !backupTrailerFirst;
  merge.selectedFromBackup = !currentSelected && backup.selectedRead && backup.selected.value != 0;
  const TreeRecord& selectedSource = merge.selectedFromBackup ? backup : current;
  tree.selectedRead = selectedSource.selectedRead;
  tree.selected = selectedSource.selected;

  const bool currentStart = !current.startChunks.empty();
  const bool backupStart = !backup.startChunks.empty();
  const bool currentWhole = currentStart && startWhole(current) && !(backupTrailerFirst && backupStart);
  const bool backupWhole = backupStart && startWhole(backup);
  bool startFromCurrent = true;
  if (currentWhole || (!backupWhole && !backupStart)) {
    tree.startBlockRead = current.startBlockRead;
    tree.startChunks = current.startChunks;
    tree.startEndPadding = current.startEndPadding;
  } else if (backupWhole || !currentStart) {
    merge.startFromBackup = 1;
    startFromCurrent = false;
    tree.startBlockRead = backup.startBlockRead;
    tree.startChunks = backup.startChunks;
    tree.startEndPadding = backup.startEndPadding;
  } else {
    // Two partial blocks: each chunk from whichever file kept it.
    tree.startChunks = joinStartChunks(current, backup);
    tree.startBlockRead = false;
    merge.startFromBackup = tree.startChunks.size() > current.startChunks.size() ? 1 : 0;
  }
  merge.startPlacesParty = merge.startFromBackup && startPartyMap(tree) != NODE_FIELD_ABSENT;

  faultsFrom(current, true, startFromCurrent);
  faultsFrom(backup, false, !startFromCurrent);
  if (merge.nodesFromBackup > 0 || merge.startFromBackup) {
    tree.damage.insert(tree.damage.end(), backup.damage.begin(), backup.damage.end());
  }

  // Everything picked is the backup's sound tree: it is that tree.
  if (mergeTookFromBackup(merge) && mergeIsWhole(tree, backup)) {
    tree = backup;
    merge.wholeBackup = 1;
  }
  return merge;
}

CopyMerge mergeWithCopy(const TreeRecord& current, const TreeRecord& copy) {
  TreeMerge merge = mergeWithBackup(current, copy);
  CopyMerge taken;
  taken.tree = std::move(merge.tree);
  taken.fromCopy = std::move(merge.fromBackup);
  taken.order = merge.orderFromBackup;
  taken.selected = merge.selectedFromBackup;
  taken.start = merge.startFromBackup;
  return taken;
}
