#pragma once
// The project's own files, by name, and why a run on them fails: one
// vocabulary for the plain run, the check and the rescue (their sentences are
// in core/writing/outcome_texts.h).

#include <cstdint>

// Joined to the project folder with joinPath (lib/file_names.h); the file
// system compares names without regard to case, so these reach RPG_RT.ini,
// RPG_RT.lmt and RPG_RT.lmt.bak.
constexpr const char* SETTINGS_FILE_NAME = "rpg_rt.ini";
constexpr const char* MAP_TREE_FILE_NAME = "rpg_rt.lmt";
constexpr const char* BACKUP_FILE_NAME = "rpg_rt.lmt.bak";

// The new map tree file until it is complete.
constexpr const char* TEMPORARY_MAP_TREE_FILE_NAME = "rpg_rt.lmt.tmp";
// The backup-to-be (a second name of the map tree file, or a copy of it)
// until it takes the backup's place.
constexpr const char* TEMPORARY_BACKUP_FILE_NAME = "rpg_rt.lmt.bak.tmp";
// The project's database; the check looks at its framing only.
constexpr const char* DATABASE_FILE_NAME = "rpg_rt.ldb";

// Why a run failed (or would fail): the plain run, the check and the rescue
// share this one vocabulary, and core/writing/outcome_texts.h its one message switch.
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
  REGEN_CAUSE_MAP_TREE_UNREADABLE,   // the map tree file is there but cannot be read, and the backup may know more
  // Holding the folder and what is in the way.
  REGEN_CAUSE_LOCK_REFUSED,          // the system would not lock the folder (not "busy"); nothing was touched
  REGEN_CAUSE_TEMPORARY_IS_FOLDER,   // a folder is at the temporary file's name
  REGEN_CAUSE_TEMPORARY_STUCK,       // something at the temporary file's name could not be deleted
  REGEN_CAUSE_BACKUP_IN_THE_WAY,     // a folder (or not a file) is at the backup path
  REGEN_CAUSE_MAP_TREE_IN_THE_WAY,   // a folder, a pipe or a device is at the map tree path
  REGEN_CAUSE_NOT_A_PROJECT_FOLDER,  // a folder without RPG_RT.ini and without map files (told by the command-line tool)
  REGEN_CAUSE_LOCK_IN_THE_WAY,       // a folder, a link or anything but a file has the lock file's name; nothing was touched
};

// The last cause, for a loop over all of them.
constexpr RegenerationCause REGEN_CAUSE_LAST = REGEN_CAUSE_LOCK_IN_THE_WAY;
