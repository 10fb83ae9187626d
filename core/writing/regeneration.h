#pragma once
// Rebuilds a project's map tree file from the map files in its folder and keeps
// the previous map tree file as the backup.

#include <cstdint>
#include <string>
#include <vector>

#include "core/writing/backup_rule.h"
#include "core/project/map_scan.h"
#include "core/tree/map_tree_format.h"
#include "core/project/project_files.h"
#include "core/writing/tree_sighting.h"

constexpr std::uint8_t REGEN_OK = 0;
constexpr std::uint8_t REGEN_FAILED = 1;

// projectFolder: the folder path without a trailing separator.
std::uint8_t regenerateMapTree(const std::string& projectFolder);

// What one regeneration did. What it says about the previous map tree file
// and the backup (previousTree, backupKept, olderBackupKept, backupKnewMore)
// was seen on the disk after the run.
struct RegenerationReport {
  std::uint8_t result = REGEN_FAILED;
  RunCause cause = CAUSE_NONE;
  std::string title;              // empty when none was found
  std::int32_t mapCount = 0;      // map records written (or that would have been)
  std::uint8_t backupKept = 0;    // 1 when the backup path was seen holding the previous map tree file
  // After a run that changed files (or tried to): where the previous map tree file was seen.
  PreviousTreePlace previousTree = PREVIOUS_NOT_SAID;
  std::vector<LeftOutMapFile> leftOutMapFiles;  // map files whose number an earlier one gave
  // 1 when there was no map tree file and a backup was left as it was (and
  // seen so after the run): it may be the only copy of an earlier map tree.
  std::uint8_t olderBackupKept = 0;
  // How the new file was put in place; REPLACE_NOTHING: the map tree file
  // already held these very bytes, and nothing was written.
  MapTreeReplacement replacement = REPLACE_ROTATE;
  // 1 when the backup was kept because the previous map tree file knew
  // nothing beyond what the plain run writes, and the backup knew more.
  std::uint8_t backupKnewMore = 0;
  // The name the older backup was kept under, beside the others, because it
  // knew what the previous map tree file did not (seen so after the run).
  std::string olderBackupCopy;
  // The call that failed, its path and the system's own words, when the transaction failed.
  std::string systemSays;
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
  // The map tree file and the backup as the run read them, before it
  // changed anything: what the run replaced is told from them.
  TreeFile mapTreeAsRead;
  TreeFile backupAsRead;
};

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder);

// What a regeneration would do, found without changing anything on disk: the
// plan that a run applies, and that --dry-run shows.
struct RegenerationPlan {
  std::uint8_t result = REGEN_FAILED;  // REGEN_OK when the title and the map list allow a run
  RunCause cause = CAUSE_NONE;
  std::string title;
  MapIdList mapIds;                    // in listing order, as they would be written
  std::int64_t fileSize = 0;           // bytes of the new map tree file
  std::uint8_t hasMapTreeFile = 0;     // 1 when a map tree file is there to become the backup
  std::vector<LeftOutMapFile> leftOutMapFiles;  // map files whose number an earlier one gave
  MapTreeReplacement replacement = REPLACE_ROTATE;  // how a run would put the new file in place
  MapTreeBlocks tree;                  // the new map tree file, in the blocks it is written in
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
};

struct ProjectReading;

// The plain run's plan from what was read. Pure.
RegenerationPlan planPlainRun(const ProjectReading& reading);

// Reads the project and plans; changes nothing.
RegenerationPlan planPlainRun(const std::string& projectFolder);
