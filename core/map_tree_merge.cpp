#include "core/map_tree_merge.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/map_tree_format.h"
#include "core/map_tree_reader.h"
#include "core/outcome_texts.h"
#include "core/plain_tree.h"

namespace {

// One file's node of a number: the first node that parsed whole, else what
// damage left of one.
struct Candidate {
  const TreeNode* node = nullptr;
  bool cut = false;
};

using Candidates = std::unordered_map<std::uint32_t, Candidate>;

Candidates candidatesOf(const TreeRecord& record) {
  Candidates byNumber;
  byNumber.reserve(record.nodes.size() + record.cutNodes.size());
  for (const TreeNode& node : record.nodes) byNumber.emplace(node.number.value, Candidate{&node, false});
  for (const TreeNode& node : record.cutNodes) byNumber.emplace(node.number.value, Candidate{&node, true});
  return byNumber;
}

Candidate candidateOf(const Candidates& candidates, std::uint32_t number) {
  const auto found = candidates.find(number);
  return found == candidates.end() ? Candidate() : found->second;
}

// 3: untouched by damage and holding more than the plain run writes; 2:
// touched or cut by damage and holding more; 1: the plain run's node; 0: none.
int rankOf(const Candidate& candidate) {
  if (candidate.node == nullptr) return 0;
  if (!candidate.cut && nodeIsPlain(*candidate.node)) return 1;
  return candidate.cut || candidate.node->suspect ? 2 : 3;
}

// How much of what a sound node holds a damaged one keeps.
int worthOf(const TreeNode& node) {
  int worth = node.name().empty() ? 0 : 1;
  if (node.parent != NODE_FIELD_ABSENT) ++worth;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (nodeChunkFits(chunk.id.value, chunk.bytes)) ++worth;
  }
  return worth;
}

// Whether the backup's candidate beats the map tree file's.
bool backupWins(const Candidate& current, const Candidate& backup) {
  const int currentRank = rankOf(current);
  const int backupRank = rankOf(backup);
  if (backupRank != currentRank) return backupRank > currentRank;
  return backupRank == 2 && worthOf(*backup.node) > worthOf(*current.node);
}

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
  return record.startBlockRead &&
         std::none_of(record.chunkFaults.begin(), record.chunkFaults.end(),
                      [](const TreeChunkFault& fault) { return fault.node == -1; });
}

// Whether a file read without any damage is exactly what the merge picked.
bool mergeIsWhole(const TreeRecord& merged, const TreeRecord& file) {
  if (!file.damage.empty() || !file.chunkFaults.empty() || !file.cutNodes.empty() || !merged.cutNodes.empty()) {
    return false;
  }
  if (merged.nodes.size() != file.nodes.size()) return false;
  const Candidates inFile = candidatesOf(file);
  for (const TreeNode& node : merged.nodes) {
    const Candidate mine = candidateOf(inFile, node.number.value);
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
  const Candidates inCurrent = candidatesOf(current);
  const Candidates inBackup = candidatesOf(backup);

  // The merged record is the map tree file's reading, its nodes chosen afresh.
  TreeRecord& tree = merge.tree;
  tree.bannerRead = current.bannerRead;
  tree.nodeCountRead = current.nodeCountRead;
  tree.nodeCount = current.nodeCount;
  tree.damage = current.damage;
  tree.plainFileRead = 0;

  // Nodes go in the order of the file read without damage when only one was,
  // else of the map tree file unless it holds nothing of its own; the other's after.
  bool currentHoldsNodes = false;
  for (const auto& entry : inCurrent) currentHoldsNodes = currentHoldsNodes || rankOf(entry.second) >= 2;
  const bool backupFirst = (current.damage.empty() != backup.damage.empty()) ? current.damage.size() > backup.damage.size()
                                                                              : !currentHoldsNodes;
  const TreeRecord& first = backupFirst ? backup : current;
  const TreeRecord& second = backupFirst ? current : backup;

  std::unordered_set<std::uint32_t> placed;
  placed.reserve(inCurrent.size() + inBackup.size());
  std::unordered_set<std::uint32_t> fromCurrent;
  auto place = [&](std::uint32_t number) {
    if (!placed.insert(number).second) return;
    const Candidate c = candidateOf(inCurrent, number);
    const Candidate b = candidateOf(inBackup, number);
    const bool takeBackup = backupWins(c, b);
    const Candidate& pick = takeBackup ? b : c;
    if (pick.node == nullptr) return;
    if (pick.cut) {
      tree.cutNodes.push_back(*pick.node);
    } else {
      tree.nodes.push_back(*pick.node);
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
  };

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

  const bool currentStart = !current.startChunks.empty();
  const bool backupStart = !backup.startChunks.empty();
  const bool currentWhole = currentStart && startWhole(current);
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
    tree.startBlockRead = 0;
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
