#pragma once
// One run that writes, the plain run's and the rescue's alike: hold the
// project folder's lock, read the project once, plan from the reading, write
// the plan through the map tree transaction, and see on the disk where the
// previous map tree file and the backup are. A dry run is the plan alone: no
// lock, no write. What differs between the runs is their planner, which reads
// the project and plans from the reading; the rest is here once.
//
//   struct MyPlanner {
//     ProjectReading read(const std::string& projectFolder);  // within the run's one reading of the folder
//     const TreeWrite& plan(const ProjectReading& reading);    // once; the plan stays the planner's
//     void keep(ProjectReading& reading);                      // takes what the run keeps of the reading
//     static constexpr bool looksAfterRun = true;  // false: the outcome alone, no look at the disk afterwards
//   };
//   runPlanned(projectFolder, planner, dryRun, report);  // the report is a RunOutcome
//
// The planner is a template parameter, not an interface: each program links
// one or two runs, and the Windows dialog, which links only the plain run,
// pays for no table of functions.

#include <optional>
#include <string>

#include "core/project/project_files.h"
#include "core/project/project_reading.h"
#include "core/writing/tree_sighting.h"
#include "core/writing/tree_write.h"
#include "lib/file_system.h"

// The steps of a run, put in order by runPlanned.
// Holds the project folder's lock (not for a dry run); false when the lock stops the run.
bool holdRun(std::optional<FolderLockScope>& oneRun, const std::string& projectFolder, bool dryRun,
             RunOutcome& outcome);
// Takes the plan's outcome; true when the run writes, and then prints the files as read (prints: null
// when the run does not look at the disk afterwards).
bool runWrites(const TreeWrite& write, const ProjectReading& reading, bool dryRun, TreePrints* prints,
               RunOutcome& outcome);
// Writes the plan through the map tree transaction; `said`: what the transaction believed.
void writePlan(const std::string& projectFolder, const TreeWrite& write, RunOutcome& outcome, BackupSighting& said);
// Once the folder reading is over: where the disk shows the previous tree and the backup.
void sightRun(const std::string& projectFolder, const TreePrints& prints, const TreeWrite& write,
              const BackupSighting& said, RunOutcome& outcome);

// Runs, and tells how it ended in `outcome` (its sighting only after a run
// that went as far as the transaction).
template <typename Planner>
void runPlanned(const std::string& projectFolder, Planner& planner, bool dryRun, RunOutcome& outcome) {
  std::optional<FolderLockScope> oneRun;
  if (!holdRun(oneRun, projectFolder, dryRun, outcome)) return;
  TreePrints prints;
  BackupSighting said;
  const TreeWrite* write = nullptr;
  {
    // The folder is read once for the whole run, the transaction's lookups included.
    const FolderReadScope oneReading;
    bool writes = false;
    {
      ProjectReading reading = planner.read(projectFolder);
      write = &planner.plan(reading);
      writes = runWrites(*write, reading, dryRun, Planner::looksAfterRun ? &prints : nullptr, outcome);
      planner.keep(reading);
    }
    if (!writes) return;
    writePlan(projectFolder, *write, outcome, said);
  }
  // Still holding the lock, the files looked at afresh.
  if constexpr (requires { planner.afterWrite(projectFolder, *write, outcome); }) {
    planner.afterWrite(projectFolder, *write, outcome);
  }
  // A program that tells the outcome alone (the dialog) links no look at the disk.
  if constexpr (Planner::looksAfterRun) sightRun(projectFolder, prints, *write, said, outcome);
}
