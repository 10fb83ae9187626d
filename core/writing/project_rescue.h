#pragma once
// Checks a project's map tree file, and rescues it: a new map tree built from
// the map files present that keeps what the source tree still holds, written
// through the same map tree transaction as the plain regeneration (the
// previous file becomes the backup; a failure or an interruption leaves it at
// the map tree path or the backup path, as told).

#include <cstdint>
#include <string>
#include <vector>

#include "core/writing/backup_rule.h"
#include "core/tree/map_tree_check.h"
#include "lib/file_system.h"
#include "core/rescue/map_tree_merge.h"
#include "core/tree/map_tree_record.h"
#include "core/rescue/map_tree_rescue.h"
#include "core/project/project_findings.h"
#include "core/project/project_reading.h"
#include "core/writing/regeneration.h"
#include "core/writing/shown_plan.h"
#include "core/writing/tree_sighting.h"
#include "core/rescue/rescue_choice.h"
#include "core/rescue/rescue_plan.h"


// A rescue: its plan, planned once from the reading (planRescue), and how
// the run ended (RunOutcome: ok when it was, or would be, done; the plan's
// cause, or why the lock or the transaction stopped it; and where the
// previous map tree file and the backup were seen on the disk after it).
struct RescueReport : RunOutcome {
  bool dryRun = false;
  std::string projectFolder;          // as the rescue was given it
  std::string sourcePath;             // the copy read; empty for the project's own map tree file
  // The plan the run applies: each node's source and fate, the counts, the
  // bytes (or nothing to write and why) and what becomes the backup.
  RescuePlan plan;
  // What the plan was made from.
  bool sourceFound = false;
  std::size_t damageCount = 0;        // damaged stretches met in the source
  TreeRescue rescue;                  // what was (or would be) written
  // Without --rescue-from, the rescue reads the backup too: how many nodes
  // (and which trailer parts) came from each file.
  bool backupRead = false;
  // The rescue made RPG_RT.lmt where there was none and no backup, and marked
  // it so: an undo puts the folder back as it was.
  bool madeTreeMarked = false;
  bool tookFromBackup = false;        // read beside the tree, the backup gave nodes or trailer parts
  bool backupForeign = false;         // the backup seems another project's tree and was left out
  TreeMerge merge;
  std::vector<TreeCopyTaken> fromCopies;   // what other copies of this project's tree gave
  std::vector<std::string> foreignCopies;  // copies of another project's tree, left out
  std::vector<std::string> unplacedTrees;  // files whose owner cannot be told, left out (--rescue-from takes one)
  std::vector<std::string> unreadableCopies;  // copies that could not be read (as shown), newest first
  std::vector<std::string> unreadableCopiesSay;  // for each, the call, the path and the system's words
  // The rest of the project as the run read it (the database, the map files):
  // told beside the rescue, which mends none of it.
  std::vector<ProjectFinding> projectFindings;
};

struct ProjectCheck {
  // NO_MAP_FILES, TOO_MANY_MAP_FILES: no maps to compare with; SOURCE_UNREADABLE:
  // no check was possible.
  RunCause cause = CAUSE_NONE;
  std::string systemSays;                 // for cause: the call, the path and the system's words, when a file or the folder failed
  std::string title;
  MapIdList mapIds;                       // in listing order
  bool hasMapTreeFile = false;
  std::int64_t fileSize = 0;
  TreeRecord record;
  std::vector<TreeFinding> findings;      // FINDING_NO_FILE first when there is no map tree file
  // What --rescue would do: its one plan, as a dry run reports it (its
  // preview.plan.cause: why it would refuse).
  RescueReport preview;
  // What the backup holds that the map tree file lacks (only looked at for
  // the project's own map tree file; preview.merge); backupHelps: it holds something.
  bool backupHelps = false;
  std::string projectFolder;              // as the check was given it
  ProjectCodePage codePage;               // of the title and the names, decided once for every view

  // The rest of the project, when the reading looked at it (readProjectFiles):
  // the framing of RPG_RT.ldb and of the map files that are not sound, and
  // the other copies of the map tree file, newest first.
  bool projectFilesChecked = false;
  FileFraming database;
  std::uint32_t mapFilesFramed = 0;
  std::vector<MapFileFraming> mapFileTrouble;
  std::vector<TreeCopyFinding> copies;
  std::size_t copiesSkipped = 0;
  std::vector<std::string> runLeftovers;  // the temporary files of a run that was stopped, as listed
  std::vector<std::string> emptyOwnFiles; // 0-byte files at the names the tool writes, as listed
  // The same facts, one list in the order every view tells them.
  std::vector<ProjectFinding> projectFindings;
  // What the check read, for a rescue that must write only the plan shown (core/writing/shown_plan.h).
  ReadingPrint shownPrint;
};

// Fills the check's view of the rest of the project from the reading. Pure.
void checkProjectFiles(const ProjectReading& reading, ProjectCheck& check);

// Whether the check could not be made at all: the path is no project folder,
// the folder could not be listed, or the map tree file could not be read.
bool checkCouldNotBeMade(const ProjectCheck& check);
// Whether RPG_RT.ldb is damaged: the project will not open, whatever the map tree holds.
bool databaseDamaged(const ProjectCheck& check);
// Whether there is no RPG_RT.ldb: the project will not open either.
bool databaseMissing(const ProjectCheck& check);
// How many map files are damaged: each of those maps will not open.
std::size_t damagedMapFileCount(const ProjectCheck& check);

// Changes nothing. treePath: the map tree file to read; empty for the project's own.
ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath = std::string());

struct ProjectReading;

// The check of what was read (the copy, when one was named). Pure.
ProjectCheck checkReading(const ProjectReading& reading);

// What a rescue of what was read writes, and how: the plan that a run applies
// (its plan: the bytes, or nothing to write and why, and the replacement).
// Pure. The check of the same reading holds the same plan as its preview.
RescueReport planRescue(const ProjectReading& reading);

// sourcePath: the copy to rescue from; empty for the project's own map tree file.
// shown: the print of the reading whose plan the user confirmed (ProjectCheck's
// shownPrint); when the files read under the lock differ from it, the rescue
// writes nothing and fails with CAUSE_CHANGED_SINCE_SHOWN. Null: no plan was shown.
RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun,
                           const ReadingPrint* shown = nullptr);
