#include "core/rescue/rescue_choice.h"

#include <algorithm>
#include <vector>

#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_numbers.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/plain_tree.h"
#include "core/project/project_reading.h"
#include "core/rescue/tree_owner.h"

namespace {

const TreeRecord& noTree() {
  static const TreeRecord empty;
  return empty;
}

// Whether the backup may know what the map tree file lacks: the map tree file
// is missing, knows nothing beyond the plain run's tree, or is damaged (its
// check finds something serious).
bool backupMayHelp(const TreeFile& current, const std::vector<TreeFinding>& findings) {
  if (current.state == WHOLE_FILE_MISSING) return true;
  if (current.state != WHOLE_FILE_READ) return false;
  return !current.record.damage.empty() || current.knowledge == TREE_KNOWS_NOTHING || hasSeriousFinding(findings);
}

// Whether the backup holds what the map tree file lacks, however whole the
// file: a node it holds plain, not at all or breaking a rule of the tree (a
// name, a parent, settings) for the root, a map whose file is here or an area
// on such a map; or a start position read whole on a map whose file is here,
// where the file places no party. So a plain run's backup stays offered after
// the editor saved the flat tree.
bool backupSupplies(const TreeRecord& backup, const TreeRecord& current, const MapIdList& mapIds) {
  NodeNumberSet files;
  for (const std::int32_t m : mapIds) files.insert(m);
  const NodeCandidates inCurrent = nodeCandidates(current);
  for (const auto& [number, theirs] : nodeCandidates(backup)) {
    // The file's node is plain or missing, or breaks a rule of the tree where the backup's keeps them all.
    if (!candidateRanksAbove(theirs, candidateOf(inCurrent, number))) continue;
    const TreeNode& node = *theirs.node;
    const bool stands = number == 0 || (node.kind == NODE_KIND_AREA ? files.contains(std::max(node.parent, 0))
                                                                     : files.contains(number));
    if (stands) return true;
  }
  // A start block the backup holds whole: what damage left of one the rescue does not keep either.
  const std::int32_t party = startPartyMap(backup);
  const bool startWhole = backup.startBlockRead && !trailerDamaged(backup);
  return startPartyMap(current) == NODE_FIELD_ABSENT && startWhole && party != NODE_FIELD_ABSENT &&
         files.contains(party);
}

}  // namespace

const TreeRecord& rescueInput(const RescueChoice& choice) {
  if (choice.merged) return choice.merge.tree;
  return choice.sourceFound ? choice.source->record : noTree();
}

namespace {

RescueChoice chooseFromTheTwoFiles(const ProjectReading& reading) {
  RescueChoice choice;
  const bool ownTree = reading.copyPath.empty();
  if (reading.copyIsNotAFile) {
    choice.cause = CAUSE_SOURCE_NOT_A_FILE;
    return choice;
  }
  choice.source = ownTree ? &reading.current : &reading.copy;
  // A tree that is there but cannot be read is never taken for a missing one.
  if (treeFileUnreadable(*choice.source)) {
    choice.cause = CAUSE_SOURCE_UNREADABLE;
    return choice;
  }
  choice.sourceFound = choice.source->state == WHOLE_FILE_READ ? 1 : 0;
  // A copy named on purpose must be there; the project's own may be missing.
  if (!choice.sourceFound && !ownTree) {
    choice.cause = CAUSE_NO_SOURCE;
    return choice;
  }
  if (choice.sourceFound) choice.sourceFindings = checkMapTree(choice.source->record, reading.mapIds, reading.title);
  if (!ownTree) return choice;
  const bool supplies = treeFileKnowsMore(reading.backup) &&
                        backupSupplies(reading.backup.record, reading.current.record, reading.mapIds);
  if (!backupMayHelp(reading.current, choice.sourceFindings) && !supplies) {
    return choice;
  }
  // What the backup knows is needed to decide; one that cannot be read is never passed over.
  if (treeFileUnreadable(reading.backup)) {
    choice.cause = CAUSE_BACKUP_UNREADABLE;
    return choice;
  }
  if (!treeFileKnowsMore(reading.backup)) return choice;
  choice.backupRead = 1;
  const TreeOwnerEvidence owner =
      treeOwnerOf(reading.backup.record, reading.current.record, reading.mapIds, TREE_IS_BACKUP);
  if (owner == OWNER_OTHER) {
    choice.backupForeign = 1;
    return choice;
  }
  if (owner == OWNER_UNTOLD) {
    choice.unplacedTrees.push_back("RPG_RT.lmt.bak");
    return choice;
  }
  choice.merge = mergeWithBackup(reading.current.record, reading.backup.record);
  choice.merged = mergeTookFromBackup(choice.merge) ? 1 : 0;
  if (!choice.merged) choice.merge = TreeMerge();
  return choice;
}

// The backup, when it is read and nothing says it is another project's:
// its whole nodes are evidence of whose a copy is.
const TreeRecord* ourBackup(const ProjectReading& reading) {
  if (reading.backup.state != WHOLE_FILE_READ) return nullptr;
  const TreeOwnerEvidence owner =
      treeOwnerOf(reading.backup.record, reading.current.record, reading.mapIds, TREE_IS_BACKUP);
  return owner == OWNER_OTHER ? nullptr : &reading.backup.record;
}

// Whether a tree still lacks what a copy may give: damage, nodes damage cut,
// no start block, or a map (or the root) whose node is missing, plain or
// breaks a rule of the tree.
bool stillLacks(const TreeRecord& tree, const MapIdList& mapIds) {
  if (!tree.damage.empty() || !tree.cutNodes.empty() || tree.startChunks.empty()) return true;
  const NodeCandidates candidates = nodeCandidates(tree);
  if (rankOf(candidateOf(candidates, 0)) < NodeRank::sound) return true;
  return std::any_of(mapIds.begin(), mapIds.end(), [&](std::int32_t m) {
    return rankOf(candidateOf(candidates, static_cast<std::uint32_t>(m))) < NodeRank::sound;
  });
}

void forget(std::vector<std::uint32_t>& numbers, const std::vector<std::uint32_t>& taken) {
  numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                               [&](std::uint32_t n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); }),
                numbers.end());
}

// Merges in what each copy of this project gives, newest first, while the tree lacks something.
void takeFromCopies(const ProjectReading& reading, RescueChoice& choice) {
  const TreeRecord* backup = ourBackup(reading);
  for (const TreeCopy& copy : reading.treeCopies.copies) {
    if (copy.reason != TREE_COPY_READ || !treeFileKnowsMore(copy.file)) continue;
    const TreeOwnerEvidence owner =
        treeOwnerOf(copy.file.record, reading.current.record, reading.mapIds,
                    copy.keptByTool > 0 ? TREE_IS_KEPT_COPY : TREE_IS_COPY, backup);
    if (owner == OWNER_OTHER) choice.foreignCopies.push_back(copy.shownPath);
    if (owner == OWNER_UNTOLD) choice.unplacedTrees.push_back(copy.shownPath);
    if (owner != OWNER_SAME) continue;
    const TreeRecord& base = choice.merged ? choice.merge.tree : reading.current.record;
    if (!stillLacks(base, reading.mapIds)) continue;
    CopyMerge step = mergeWithCopy(base, copy.file.record);
    if (step.fromCopy.empty() && !step.order && !step.selected && !step.start) continue;
    TreeCopyTaken taken{copy.shownPath, step.fromCopy, step.order || step.selected || step.start, step.start};
    // A trailer part taken from this copy no longer comes from the backup or an earlier copy.
    if (step.order) choice.merge.orderFromBackup = false;
    if (step.selected) choice.merge.selectedFromBackup = false;
    if (step.start) {
      choice.merge.startFromBackup = false;
      choice.merge.startPlacesParty = false;
      for (TreeCopyTaken& earlier : choice.fromCopies) earlier.start = false;
    }
    // A node taken again from this copy no longer comes from where it came before.
    const std::size_t before = choice.merge.fromBackup.size();
    forget(choice.merge.fromBackup, taken.numbers);
    choice.merge.nodesFromBackup -= static_cast<std::int32_t>(before - choice.merge.fromBackup.size());
    for (TreeCopyTaken& earlier : choice.fromCopies) forget(earlier.numbers, taken.numbers);
    choice.merge.tree = std::move(step.tree);
    choice.merge.wholeBackup = false;
    choice.merged = true;
    choice.fromCopies.push_back(std::move(taken));
  }
}

// Whether a copy of this project holds what the map tree file lacks, as a
// backup would (backupSupplies): after plain runs and edits the named tree
// may be only in the tool's own kept copy.
bool aCopySupplies(const ProjectReading& reading) {
  for (const TreeCopy& copy : reading.treeCopies.copies) {
    if (copy.reason != TREE_COPY_READ || !treeFileKnowsMore(copy.file)) continue;
    if (!backupSupplies(copy.file.record, reading.current.record, reading.mapIds)) continue;
    const TreeKind kind = copy.keptByTool > 0 ? TREE_IS_KEPT_COPY : TREE_IS_COPY;
    if (treeOwnerOf(copy.file.record, reading.current.record, reading.mapIds, kind, ourBackup(reading)) ==
        OWNER_SAME) {
      return true;
    }
  }
  return false;
}

}  // namespace

RescueChoice chooseRescueSource(const ProjectReading& reading) {
  RescueChoice choice = chooseFromTheTwoFiles(reading);
  if (choice.cause == CAUSE_NONE && reading.copyPath.empty() &&
      (backupMayHelp(reading.current, choice.sourceFindings) || aCopySupplies(reading))) {
    takeFromCopies(reading, choice);
  }
  return choice;
}
