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
#include "core/writing/tree_write.h"

constexpr std::uint8_t REGEN_OK = 0;
constexpr std::uint8_t REGEN_FAILED = 1;

// projectFolder: the folder path without a trailing separator. Only the
// outcome: the files are not looked at again after the run (see the report).
std::uint8_t regenerateMapTree(const std::string& projectFolder);

// What a regeneration would do, found without changing anything on disk: the
// plan that a run applies, and that --dry-run shows. Its write (TreeWrite):
// ok when the title and the map list allow a run and no unreadable file
// stands in the way; the new map tree file in the blocks it is written in; and
// how it is put in place.
struct RegenerationPlan : TreeWrite {
  std::string title;
  MapIdList mapIds;                    // in listing order, as they would be written
  std::vector<LeftOutMapFile> leftOutMapFiles;  // map files whose number an earlier one gave
};

// What one regeneration did: its plan (the title, the maps, the bytes, how
// they were put in place; REPLACE_NOTHING: the map tree file already held
// these very bytes, and nothing was written), how it ended, and what it says
// about the previous map tree file and the backup (RunOutcome: previousTree,
// backupKept, olderBackupKept, backupKnewMore, olderBackupCopy), as seen on
// the disk after the run.
struct RegenerationReport : RunOutcome {
  RegenerationPlan plan;          // empty when the lock stopped the run
  // The map tree file and the backup as the run read them, before it
  // changed anything: what the run replaced is told from them.
  TreeFile mapTreeAsRead;
  TreeFile backupAsRead;
};

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder);

struct ProjectReading;

// The plain run's plan from what was read. Pure.
RegenerationPlan planPlainRun(const ProjectReading& reading);

// Reads the project and plans; changes nothing.
RegenerationPlan planPlainRun(const std::string& projectFolder);
