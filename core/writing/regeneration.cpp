#include "core/writing/regeneration.h"

#include <utility>

#include "core/project/project_reading.h"
#include "core/writing/tree_run.h"

RegenerationPlan planPlainRun(const ProjectReading& reading) {
  RegenerationPlan plan;
  plan.title = reading.title;
  plan.leftOutMapFiles = reading.leftOutMapFiles;
  plan.hasMapTreeFile = reading.current.state != WHOLE_FILE_MISSING;
  // The title first: without one, the map list does not matter.
  plan.cause = reading.title.empty() ? CAUSE_NO_TITLE : reading.mapsCause;
  if (plan.cause != CAUSE_NONE) {  // a refused run writes no map
    plan.systemSays = reading.systemSays;
    return plan;
  }
  plan.mapIds = reading.mapIds;
  plan.tree = composeMapTree(plan.title, plan.mapIds);
  decideWrite(plan, reading.current, reading.backup, CAUSE_MAP_TREE_UNREADABLE);
  return plan;
}

RegenerationPlan planPlainRun(const std::string& projectFolder) {
  return planPlainRun(readProject(projectFolder));
}

namespace {

// The plain run's part of a run: it reads the project, plans, and keeps the
// map tree file and the backup as read (what the run replaced is told from them).
class PlainRunPlanner {
 public:
  explicit PlainRunPlanner(RegenerationReport& report) : report_(report) {}
  ProjectReading read(const std::string& projectFolder) { return readProject(projectFolder); }
  const TreeWrite& plan(const ProjectReading& reading) {
    report_.plan = planPlainRun(reading);
    return report_.plan;
  }
  // Handed over, not copied: the plan no longer needs them.
  void keep(ProjectReading& reading) {
    report_.mapTreeAsRead = std::move(reading.current);
    report_.backupAsRead = std::move(reading.backup);
  }
  static constexpr bool looksAfterRun = true;

 private:
  RegenerationReport& report_;
};

// The dialog's run: the outcome alone, which is all the dialog shows (it
// keeps nothing of the reading and does not look at the disk afterwards).
class OutcomePlanner {
 public:
  ProjectReading read(const std::string& projectFolder) { return readProject(projectFolder); }
  const TreeWrite& plan(const ProjectReading& reading) {
    plan_ = planPlainRun(reading);
    return plan_;
  }
  void keep(ProjectReading&) {}
  static constexpr bool looksAfterRun = false;

 private:
  RegenerationPlan plan_;
};

}  // namespace

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder) {
  RegenerationReport report;
  PlainRunPlanner planner(report);
  runPlanned(projectFolder, planner, false, report);
  return report;
}

std::uint8_t regenerateMapTree(const std::string& projectFolder) {
  RunOutcome outcome;
  OutcomePlanner planner;
  runPlanned(projectFolder, planner, false, outcome);
  return outcome.ok ? REGEN_OK : REGEN_FAILED;
}
