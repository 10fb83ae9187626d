#pragma once
// Rebuilds a project's map tree file from the map files in its folder and keeps
// the previous map tree file as the backup.

#include <cstdint>
#include <string>
#include <vector>

#include "core/backup_rule.h"
#include "core/map_scan.h"
#include "core/map_tree_format.h"

constexpr std::uint8_t REGEN_OK = 0;
constexpr std::uint8_t REGEN_FAILED = 1;

// Joined to the project folder with joinPath (lib/file_names.h); the file
// system compares names without regard to case, so these reach RPG_RT.ini,
// RPG_RT.lmt and RPG_RT.lmt.bak.
constexpr const char* SETTINGS_FILE_NAME = "rpg_rt.ini";
constexpr const char* MAP_TREE_FILE_NAME = "rpg_rt.lmt";
constexpr const char* BACKUP_FILE_NAME = "rpg_rt.lmt.bak";

// projectFolder: the folder path without a trailing separator.
std::uint8_t regenerateMapTree(const std::string& projectFolder);

// Why a run failed (or would fail): the plain run, the check and the rescue
// share this one vocabulary, and core/outcome_texts.h its one message switch.
enum RegenerationCause : std::uint8_t {
  REGEN_CAUSE_NONE = 0,              // success
  REGEN_CAUSE_NO_TITLE,              // settings file missing or without a title
  REGEN_CAUSE_NO_MAP_FILES,          // no map file gives a map number
  REGEN_CAUSE_TOO_MANY_MAP_FILES,    // more than MAP_ID_LIMIT map files give one
  REGEN_CAUSE_BACKUP_NOT_POSSIBLE,   // the previous map tree file could not be moved aside
  REGEN_CAUSE_CANNOT_OPEN,           // the new map tree file could not be opened
  REGEN_CAUSE_WRITE_FAILED,          // a write, the flush to disk or the close failed
  REGEN_CAUSE_LISTING_FAILED,        // the folder could not be listed whole
  REGEN_CAUSE_FOLDER_MISSING,        // the project folder does not exist (told by the command-line tool)
  REGEN_CAUSE_NOT_A_PROJECT,         // the project path is neither a folder nor its RPG_RT.EXE (likewise)
  REGEN_CAUSE_BUSY,                  // another run is changing the project folder; nothing was touched
  REGEN_CAUSE_PATH_TOO_LONG,         // the project's paths are longer than the system accepts
  // The check and the rescue.
  REGEN_CAUSE_NO_TITLE_FOR_ROOT,     // the rescue must make a root and the settings file gives no title
  REGEN_CAUSE_NO_SOURCE,             // the copy named to rescue from is not there
  REGEN_CAUSE_SOURCE_NOT_A_FILE,     // the copy named to rescue from is a folder, a pipe or a device
  REGEN_CAUSE_SOURCE_UNREADABLE,     // the map tree file (or the copy) is there but cannot be read
  REGEN_CAUSE_BACKUP_UNREADABLE,     // the backup is there but cannot be read, so what it knows is unknown
  REGEN_CAUSE_NOT_A_PROJECT_FOLDER,  // a folder without RPG_RT.ini and without map files (told by the command-line tool)
};

// What one regeneration did. On every failure the folder holds its previous
// map tree file at the map tree path, except when even putting it back failed
// (or the new file is in place but the folder could not be flushed): then
// backupKept is 1 and it lies at the backup path.
struct RegenerationReport {
  std::uint8_t result = REGEN_FAILED;
  RegenerationCause cause = REGEN_CAUSE_NONE;
  std::string title;              // empty when none was found
  std::int32_t mapCount = 0;      // map records written (or that would have been)
  std::uint8_t backupKept = 0;    // 1 when the previous map tree file now lies at the backup path
  std::vector<LeftOutMapFile> leftOutMapFiles;  // map files whose number an earlier one gave
  // 1 when there was no map tree file and a backup was left as it was: it
  // may be the only copy of an earlier map tree.
  std::uint8_t olderBackupKept = 0;
  // How the new file was put in place; REPLACE_NOTHING: the map tree file
  // already held these very bytes, and nothing was written.
  MapTreeReplacement replacement = REPLACE_ROTATE;
  // 1 when the backup was kept because the previous map tree file knew
  // nothing beyond what the plain run writes, and the backup knew more.
  std::uint8_t backupKnewMore = 0;
  // The map tree file and the backup as the run read them, before it
  // changed anything: what the run replaced is told from them.
  TreeFile previousTree;
  TreeFile previousBackup;
};

RegenerationReport regenerateMapTreeWithReport(const std::string& projectFolder);

// What a regeneration would do, found without changing anything on disk: the
// plan that a run applies, and that --dry-run shows.
struct RegenerationPlan {
  std::uint8_t result = REGEN_FAILED;  // REGEN_OK when the title and the map list allow a run
  RegenerationCause cause = REGEN_CAUSE_NONE;
  std::string title;
  MapIdList mapIds;                    // in listing order, as they would be written
  std::int64_t fileSize = 0;           // bytes of the new map tree file
  std::uint8_t hasMapTreeFile = 0;     // 1 when a map tree file is there to become the backup
  std::vector<LeftOutMapFile> leftOutMapFiles;  // map files whose number an earlier one gave
  MapTreeReplacement replacement = REPLACE_ROTATE;  // how a run would put the new file in place
  MapTreeBlocks tree;                  // the new map tree file, in the blocks it is written in
};

struct ProjectReading;

// The plain run's plan from what was read. Pure.
RegenerationPlan planPlainRun(const ProjectReading& reading);

// Reads the project and plans; changes nothing.
RegenerationPlan planRegeneration(const std::string& projectFolder);
