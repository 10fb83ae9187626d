#include "core/rescue_choice.h"

#include <algorithm>
#include <vector>

#include "core/project_reading.h"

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

std::vector<std::int32_t> sortedMapNumbers(const MapIdList& mapNumbers) {
  std::vector<std::int32_t> sorted(mapNumbers.begin(), mapNumbers.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

std::string rootNameOf(const TreeRecord& tree) {
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value == 0) return std::string(node.name());
  }
  return std::string();
}

bool treeSeemsForeign(const TreeRecord& tree, const std::string& title, const std::string& otherRootName,
                      const MapIdList& mapNumbers) {
  const std::string root = rootNameOf(tree);
  if (!root.empty() && (root == title || root == otherRootName)) return false;
  const std::vector<std::int32_t> present = sortedMapNumbers(mapNumbers);
  std::int64_t maps = 0;
  std::int64_t withFile = 0;
  for (const TreeNode& node : tree.nodes) {
    if (node.number.value == 0 || node.kind == NODE_KIND_AREA) continue;
    ++maps;
    if (std::binary_search(present.begin(), present.end(), static_cast<std::int32_t>(node.number.value))) ++withFile;
  }
  return maps > 0 && withFile * 2 < maps;
}

const TreeRecord& rescueInput(const RescueChoice& choice) {
  if (choice.merged) return choice.merge.tree;
  return choice.sourceFound ? choice.source->record : noTree();
}

RescueChoice chooseRescueSource(const ProjectReading& reading) {
  RescueChoice choice;
  const bool ownTree = reading.copyPath.empty();
  if (reading.copyIsNotAFile) {
    choice.cause = REGEN_CAUSE_SOURCE_NOT_A_FILE;
    return choice;
  }
  choice.source = ownTree ? &reading.current : &reading.copy;
  // A tree that is there but cannot be read is never taken for a missing one.
  if (treeFileUnreadable(*choice.source)) {
    choice.cause = REGEN_CAUSE_SOURCE_UNREADABLE;
    return choice;
  }
  choice.sourceFound = choice.source->state == WHOLE_FILE_READ ? 1 : 0;
  // A copy named on purpose must be there; the project's own may be missing.
  if (!choice.sourceFound && !ownTree) {
    choice.cause = REGEN_CAUSE_NO_SOURCE;
    return choice;
  }
  if (choice.sourceFound) choice.sourceFindings = checkMapTree(choice.source->record, reading.mapIds, reading.title);
  if (!ownTree || !backupMayHelp(reading.current, choice.sourceFindings)) return choice;
  // What the backup knows is needed to decide; one that cannot be read is never passed over.
  if (treeFileUnreadable(reading.backup)) {
    choice.cause = REGEN_CAUSE_BACKUP_UNREADABLE;
    return choice;
  }
  if (!treeFileKnowsMore(reading.backup)) return choice;
  choice.backupRead = 1;
  if (treeSeemsForeign(reading.backup.record, reading.title, rootNameOf(reading.current.record), reading.mapIds)) {
    choice.backupForeign = 1;
    return choice;
  }
  choice.merge = mergeWithBackup(reading.current.record, reading.backup.record);
  choice.merged = mergeTookFromBackup(choice.merge) ? 1 : 0;
  if (!choice.merged) choice.merge = TreeMerge();
  return choice;
}
