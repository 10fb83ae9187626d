#pragma once
// Checks a project's map tree file, and rescues it: a new map tree built from
// the map files present that keeps what the old tree still holds, written
// through the same map tree transaction as the plain regeneration (the
// previous file becomes the backup; a failure or an interruption leaves it at
// the map tree path or the backup path, as told).

#include <cstdint>
#include <string>
#include <vector>

#include "core/map_tree_check.h"
#include "core/map_tree_record.h"
#include "core/map_tree_rescue.h"

// A map tree file larger than this is read only up to it (the rest counts as
// cut off): a real one is far smaller, and nothing is ever allocated beyond it.
constexpr std::size_t MAP_TREE_READ_LIMIT = 16u << 20;

enum RescueCause : std::uint8_t {
  RESCUE_CAUSE_NONE = 0,
  RESCUE_CAUSE_NO_TITLE,             // the root must be made and the settings file gives no title
  RESCUE_CAUSE_NO_MAP_FILES,
  RESCUE_CAUSE_TOO_MANY_MAP_FILES,
  RESCUE_CAUSE_NO_SOURCE,            // the copy named to rescue from is not there
  RESCUE_CAUSE_SOURCE_UNREADABLE,    // the map tree file (or the copy) is there but cannot be read
  RESCUE_CAUSE_BACKUP_NOT_POSSIBLE,  // the previous map tree file could not be moved aside
  RESCUE_CAUSE_CANNOT_OPEN,
  RESCUE_CAUSE_WRITE_FAILED,
  RESCUE_CAUSE_LISTING_FAILED,      // the folder could not be listed whole
  RESCUE_CAUSE_SOURCE_NOT_A_FILE,   // the copy named to rescue from is a folder, a pipe or a device
};

enum WholeFileRead : std::uint8_t {
  WHOLE_FILE_READ,
  WHOLE_FILE_MISSING,
  WHOLE_FILE_UNREADABLE,  // there, but it cannot be opened or read to its end
};

// Reads a whole file through the file system (up to MAP_TREE_READ_LIMIT
// bytes). A read that stops before the end it can tell is a failure, so a
// failing disk is never taken for a cut-off file.
WholeFileRead readWholeFile(const std::string& path, std::string& bytes);

struct ProjectCheck {
  // NO_MAP_FILES, TOO_MANY_MAP_FILES: no maps to compare with; SOURCE_UNREADABLE:
  // no check was possible.
  RescueCause cause = RESCUE_CAUSE_NONE;
  std::string title;
  MapIdList mapNumbers;                   // in listing order
  std::uint8_t hasMapTreeFile = 0;
  std::int64_t fileSize = 0;
  TreeRecord record;
  std::vector<TreeFinding> findings;      // FINDING_NO_FILE first when there is no map tree file
  TreeRescue rescue;                      // what --rescue would write
};

// Changes nothing. treePath: the map tree file to read; empty for the project's own.
ProjectCheck checkProject(const std::string& projectFolder, const std::string& treePath = std::string());

struct RescueReport {
  std::uint8_t ok = 0;
  std::uint8_t dryRun = 0;
  RescueCause cause = RESCUE_CAUSE_NONE;
  std::string sourcePath;             // the copy read; empty for the project's own map tree file
  std::uint8_t sourceFound = 0;
  std::size_t damageCount = 0;        // damaged stretches met in the source
  TreeRescue rescue;                  // what was (or would be) written
  std::int64_t fileSize = 0;          // bytes of the new map tree file
  std::uint8_t hasMapTreeFile = 0;    // a map tree file was there to become the backup
  std::uint8_t backupKept = 0;        // 1 when the previous map tree file now lies at the backup path
  std::uint8_t olderBackupKept = 0;   // 1 when there was no map tree file and an older backup was left as it is
};

// sourcePath: the copy to rescue from; empty for the project's own map tree file.
RescueReport rescueProject(const std::string& projectFolder, const std::string& sourcePath, bool dryRun);
