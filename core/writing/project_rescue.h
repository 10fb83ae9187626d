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
#include "core/project/project_reading.h"
#include "core/writing/regeneration.h"
#include "core/rescue/rescue_choice.h"
#include "core/rescue/rescue_plan.h"


struct ProjectCheck {
  // What --rescue would take from the other copies of the map tree, and leave out.
  std::vector<TreeCopyTaken> rescueFromCopies;
  std::vector<std::string> rescueForeignCopies;
  std::vector<std::string> rescueUnplacedTrees;  // files whose owner cannot be told: --rescue takes nothing from them
  // NO_MAP_FILES, TOO_MANY_MAP_FILES: no maps to compare with; SOURCE_UNREADABLE:
  // no check was possible.
  RunCause cause = CAUSE_NONE;
  std::string title;
  MapIdList mapIds;                       // in listing order
  std::uint8_t hasMapTreeFile = 0;
  std::int64_t fileSize = 0;
  TreeRecord record;
  std::vector<TreeFinding> findings;      // FINDING_NO_FILE first when there is no map tree file
  // What --rescue would do: its plan, taken whole from planRescue.
  // rescueCause: why it would refuse (CAUSE_NONE: it would not).
  RunCause rescueCause = CAUSE_NONE;
  TreeRescue rescue;                      // what --rescue would write
  RescuePlan rescuePlan;                  // and each node's source and fate in it, with the counts
  // What the backup holds that the map tree file lacks (only looked at for
  // the project's own map tree file); backupHelps: it holds something.
  std::uint8_t backupHelps = 0;
  std::uint8_t backupForeign = 0;         // the backup seems another project's tree: --rescue leaves it out
  TreeMerge backupMerge;
  std::string projectFolder;              // as the check was given it
  // How --rescue would put its file in place (for the project's own file).
  MapTreeReplacement rescueReplacement = REPLACE_ROTATE;

  // The rest of the project, when the reading looked at it (readProjectFiles):
  // the framing of RPG_RT.ldb and of the map files that are not sound, and
  // the other copies of the map tree file, newest first.
  std::uint8_t projectFilesChecked = 0;
  FileFraming database;
  std::uint32_t mapFilesFramed = 0;
  std::vector<MapFileFraming> mapFileTrouble;
  std::vector<TreeCopyFinding> copies;
  std::size_t copiesSkipped = 0;
  std::vector<std::string> runLeftovers;  // the temporary files of a run that was stopped, as listed
};

// Fills the check's view of the rest of the project from the reading. Pure.
void checkProjectFiles(const ProjectReading& reading, ProjectCheck& check);

// Whether RPG_RT.ldb is damaged: the project will not open, whatever the map tree holds.
bool databaseDamaged(const ProjectCheck& check);
// Whether there is no RPG_RT.ldb: the project will not open either.
bool databaseMissing(const ProjectCheck& check);
// How many map files are damaged: each of those maps will not open.
std::size_t damagedMapFileCount(const ProjectCheck& check);

// Changes nothing. treePath: the map tree file to read; empty for the project's own.
ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath = std::string());

// Where the bytes a rescue writes come from.
enum WrittenTree : std::uint8_t {
  WRITTEN_MADE,            // the rescue made them
  WRITTEN_SOURCE_AS_READ,  // the file rescued from, read whole and unchanged
  WRITTEN_BACKUP_AS_READ,  // the backup (RPG_RT.lmt.bak), read whole and unchanged
};

struct RescueReport {
  std::uint8_t result = REGEN_FAILED;  // REGEN_OK when it was (or would be) done
  std::uint8_t dryRun = 0;
  RunCause cause = CAUSE_NONE;
  std::string projectFolder;          // as the rescue was given it
  std::string sourcePath;             // the copy read; empty for the project's own map tree file
  std::uint8_t sourceFound = 0;
  std::size_t damageCount = 0;        // damaged stretches met in the source
  TreeRescue rescue;                  // what was (or would be) written
  RescuePlan plan;                    // each node's source and fate in it, with the counts
  std::int64_t fileSize = 0;          // bytes of the new map tree file
  std::uint8_t hasMapTreeFile = 0;    // a map tree file was there to become the backup
  // What the rest of this block says was seen on the disk after the run.
  std::uint8_t backupKept = 0;        // 1 when the backup path was seen holding the previous map tree file
  std::uint8_t olderBackupKept = 0;   // 1 when there was no map tree file and an older backup was left as it is
  PreviousTreePlace previousTree = PREVIOUS_NOT_SAID;  // where the previous map tree file was seen
  // How the new file is (or would be) put in place; REPLACE_NOTHING: the map
  // tree file already holds the rescued bytes and nothing is written.
  MapTreeReplacement replacement = REPLACE_ROTATE;
  std::uint8_t backupKnewMore = 0;    // 1 when the backup was kept as the file that knows more
  std::string olderBackupCopy;        // the name the older backup was kept under, beside the others
  // Without --rescue-from, the rescue reads the backup too: how many nodes
  // (and which trailer parts) came from each file.
  std::uint8_t backupRead = 0;
  std::uint8_t backupForeign = 0;     // the backup seems another project's tree and was left out
  TreeMerge merge;
  std::vector<TreeCopyTaken> fromCopies;   // what other copies of this project's tree gave
  std::vector<std::string> foreignCopies;  // copies of another project's tree, left out
  std::vector<std::string> unplacedTrees;  // files whose owner cannot be told, left out (--rescue-from takes one)
  std::vector<std::string> unreadableCopies;  // copies that could not be read (as shown), newest first
  std::string systemSays;  // the call that failed, its path and the system's words (a failed write)
  // The new tree is a file read whole, unchanged, or one the rescue made.
  WrittenTree writtenAsRead = WRITTEN_MADE;
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
  std::string newTree;                // the bytes that are (or would be) written
};

struct ProjectReading;

// The check of what was read (the copy, when one was named). Pure.
ProjectCheck checkReading(const ProjectReading& reading);

// What a rescue of what was read writes, and how: the plan that a run applies
// (ok, newTree, replacement) or why there is none. Pure.
RescueReport planRescue(const ProjectReading& reading);

// sourcePath: the copy to rescue from; empty for the project's own map tree file.
RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun);
