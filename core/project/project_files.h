#pragma once
// The project's own files, by name, and why a run on them fails: one
// vocabulary for the plain run, the check, the rescue and the undo (their sentences are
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
// A kept copy of a map tree file (the older backup's, or the undo's) until it
// is whole on the disk and takes its lasting name.
constexpr const char* TEMPORARY_COPY_FILE_NAME = "rpg_rt.lmt.copy.tmp";
// What an undo puts back at the map tree path, under a lasting name of its
// own while the undo moves the files: an undo stopped half-way is finished by
// the next undo from it, and the rescue reads it like any copy.
constexpr const char* UNDO_FILE_NAME = "rpg_rt.lmt.undo";
// A copy of the map tree file that a rescue made where there was none: while
// RPG_RT.lmt still holds these bytes and there is no backup, an undo puts the
// folder back as it was (RPG_RT.lmt goes to the backup path, where the next
// undo finds it).
constexpr const char* MADE_TREE_FILE_NAME = "rpg_rt.lmt.new";
// The project's database; the check looks at its framing only.
constexpr const char* DATABASE_FILE_NAME = "rpg_rt.ldb";

// Why a run of the tool failed (or would fail): the plain run, the check, the
// rescue and the undo share this one vocabulary, and core/writing/outcome_texts.h
// its one message switch.
enum RunCause : std::uint8_t {
  CAUSE_NONE = 0,            // success
  CAUSE_NO_TITLE,            // settings file missing or without a title
  CAUSE_NO_MAP_FILES,        // no map file gives a map number
  CAUSE_TOO_MANY_MAP_FILES,  // more than MAP_ID_LIMIT map files give one
  CAUSE_BACKUP_NOT_POSSIBLE, // the previous map tree file could not be moved aside
  CAUSE_CANNOT_OPEN,         // the new map tree file could not be opened
  CAUSE_WRITE_FAILED,        // a write, the flush to disk or the close failed
  CAUSE_LISTING_FAILED,      // the folder could not be listed whole
  CAUSE_FOLDER_MISSING,      // the project folder does not exist (told by the command-line tool)
  CAUSE_NOT_A_PROJECT,       // the project path is neither a folder nor its RPG_RT.EXE (likewise)
  CAUSE_BUSY,                // another run is changing the project folder; nothing was touched
  CAUSE_PATH_TOO_LONG,       // the project's paths are longer than the system accepts
  // The check and the rescue.
  CAUSE_NO_TITLE_FOR_ROOT,   // the rescue must make a root and the settings file gives no title
  CAUSE_NO_SOURCE,           // the copy named to rescue from is not there
  CAUSE_SOURCE_NOT_A_FILE,   // the copy named to rescue from is a folder, a pipe or a device
  CAUSE_SOURCE_UNREADABLE,   // the map tree file (or the copy) is there but cannot be read
  CAUSE_BACKUP_UNREADABLE,   // the backup is there but cannot be read, so what it knows is unknown
  CAUSE_MAP_TREE_UNREADABLE, // the map tree file is there but cannot be read, and the backup may know more
  // Holding the folder and what is in the way.
  CAUSE_LOCK_REFUSED,        // the system says the disk has no locks (not "busy"); nothing was touched
  CAUSE_TEMPORARY_IS_FOLDER, // a folder is at the temporary file's name
  CAUSE_TEMPORARY_STUCK,     // something at the temporary file's name could not be deleted
  CAUSE_BACKUP_IN_THE_WAY,   // a folder (or not a file) is at the backup path
  CAUSE_MAP_TREE_IN_THE_WAY, // a folder, a pipe or a device is at the map tree path
  CAUSE_NOT_A_PROJECT_FOLDER,// a folder without RPG_RT.ini and without map files (told by the command-line tool)
  CAUSE_LOCK_IN_THE_WAY,     // a folder, a link or anything but a file has the lock file's name; nothing was touched
  CAUSE_LOCK_FAILED,         // the lock file could not be made or locked (the disk is full, failing, read-only...)
  CAUSE_COPY_NOT_POSSIBLE,   // the backup knows what the map tree file does not and could not be kept as a copy
  // A plan shown and confirmed: the files it rests on changed before the run held the folder; nothing was written.
  CAUSE_CHANGED_SINCE_SHOWN,
};

// The last cause, for a loop over all of them.
constexpr RunCause CAUSE_LAST = CAUSE_CHANGED_SINCE_SHOWN;
