#include "core/writing/project_verdict.h"

#include <algorithm>

namespace {

// Whether the findings hold no damage but map files without a node and nodes without a map file.
bool onlyMapFilesAmiss(const std::vector<TreeFinding>& findings) {
  return std::none_of(findings.begin(), findings.end(), [](const TreeFinding& f) {
    return findingLevel(f.kind) == FINDING_SERIOUS && f.kind != FINDING_NODE_WITHOUT_MAP &&
           f.kind != FINDING_START_MAP_MISSING;
  });
}

CheckVerdict summed(CheckVerdict tree, bool projectStopped) {
  return projectStopped && (tree == VERDICT_SOUND || tree == VERDICT_SMALL_FAULTS) ? VERDICT_DAMAGED : tree;
}

}  // namespace

ProjectVerdict decideCheck(const ProjectCheck& check) {
  ProjectVerdict v;
  // A lock file may be a live run's: only what a run leaves when it stops tells that one stopped.
  const bool interrupted = projectFindingCount(check.projectFindings, PROJECT_RUN_LEFTOVER) > 0 ||
                           projectFindingCount(check.projectFindings, PROJECT_UNDO_LEFTOVER) > 0;
  v.interrupted = interrupted;
  const bool serious = hasSeriousFinding(check.findings) || check.cause != CAUSE_NONE;
  if (checkCouldNotBeMade(check)) {
    v.tree = VERDICT_CANNOT_CHECK;
  } else if (!check.hasMapTreeFile && interrupted) {
    // The project cannot open until the run is made again, whatever the backup holds.
    v.tree = VERDICT_DAMAGED;
    v.advice = ADVICE_RUN_AGAIN;
  } else if (check.cause == CAUSE_NO_MAP_FILES) {
    // Without map files no rescue runs: the maps are to be put back, whatever the tree holds.
    v.tree = VERDICT_DAMAGED;
    v.advice = ADVICE_PUT_MAPS_BACK;
    v.treeWhole = check.hasMapTreeFile && check.record.damage.empty() && onlyMapFilesAmiss(check.findings);
  } else if (check.backupHelps) {
    v.tree = VERDICT_BACKUP_HOLDS_MORE;
  } else if (serious) {
    v.tree = VERDICT_DAMAGED;
  } else if (rescueRebuilds(check.findings)) {
    // Only faults the rescue mends are promised as mended.
    v.tree = VERDICT_SMALL_FAULTS;
  }
  // A rescue is proposed only where it runs and changes something.
  const bool rescueRuns = check.preview.ok && check.preview.plan.cause == CAUSE_NONE &&
                          check.preview.plan.replacement != REPLACE_NOTHING &&
                          check.preview.plan.replacement != REPLACE_REFUSED;
  if (v.advice == ADVICE_NOTHING && v.tree != VERDICT_SOUND && v.tree != VERDICT_CANNOT_CHECK) {
    v.advice = rescueRuns ? ADVICE_RESCUE : ADVICE_CANNOT_RESCUE;
  }
  v.projectStopped = projectStops(check.projectFindings);
  v.overall = summed(v.tree, v.projectStopped);
  v.trouble = v.overall == VERDICT_DAMAGED || v.overall == VERDICT_CANNOT_CHECK ||
              (v.overall == VERDICT_BACKUP_HOLDS_MORE && serious);
  return v;
}

ProjectVerdict decideRescueDone(const RescueReport& done) {
  ProjectVerdict v;
  v.tree = done.ok ? VERDICT_SOUND : VERDICT_DAMAGED;
  v.treeWhole = done.ok;
  v.projectStopped = projectStops(done.projectFindings);
  v.overall = summed(v.tree, v.projectStopped);
  v.trouble = v.overall == VERDICT_DAMAGED;
  return v;
}
