#pragma once
// Undoes the last write of a project's map tree file: the file at the backup
// path (RPG_RT.lmt.bak, where every run leaves the file it replaced) is put
// back at the map tree path through the map tree transaction, and the file it
// replaces becomes the backup, so an undo is undone by another. Whenever the
// process stops, each of the two files is held by a lasting name: the map
// tree path, the backup path, or the undo's own file RPG_RT.lmt.undo, which
// holds what goes back until it is in place (never only the temporary file
// the next run deletes); an undo stopped half-way is finished by the next. One run at a
// time: a project that another run holds is busy and nothing changes.
//
//   const UndoReport undone = undoLastWrite(projectFolder);
//   if (undone.cause != CAUSE_NONE) ... tell why; nothing changed but what the cause says

#include <cstdint>
#include <string>

#include "core/writing/backup_rule.h"
#include "core/project/project_files.h"
#include "lib/file_system.h"

// Why an undo had nothing to do, told apart so the user hears the fact.
enum class NothingToUndo : std::uint8_t {
  No,        // there was something to undo (or the undo failed)
  NoBackup,  // there is no RPG_RT.lmt.bak
  Same,      // RPG_RT.lmt.bak holds the very bytes of RPG_RT.lmt
};

struct UndoReport {
  // CAUSE_NONE: done, or nothing to undo (nothingToUndo). Else why not:
  // CAUSE_BUSY, CAUSE_LOCK_REFUSED, CAUSE_LOCK_IN_THE_WAY, CAUSE_BACKUP_UNREADABLE,
  // CAUSE_MAP_TREE_UNREADABLE (the file it would replace cannot be kept
  // safe), or the transaction's cause (the files are then as it says).
  // A file that is there but cannot be opened or read (a failing disk, no
  // permission) is a failure, never "nothing to undo".
  RunCause cause = CAUSE_NONE;
  bool nothingToUndo = false;        // no backup, or it holds the map tree file's very bytes
  NothingToUndo nothing = NothingToUndo::No;  // which of the two
  // An undo stopped half-way (its file RPG_RT.lmt.undo was there) has been
  // finished: RPG_RT.lmt now holds what that undo was putting back.
  bool finishedStoppedUndo = false;
  // The folder had no RPG_RT.lmt before the rescue that made it: the undo took
  // it away to RPG_RT.lmt.bak, where the next undo finds it and puts it back.
  bool tookAwayMadeTree = false;
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
  // REPLACE_ROTATE, REPLACE_NEW_FILE without a map tree file, or
  // REPLACE_KEEP_BACKUP when a stopped undo is finished
  MapTreeReplacement replacement = REPLACE_NOTHING;
  // The name the backup's bytes were kept under, when it is still there
  // ("RPG_RT.lmt.undo"): after a failure it may be their only lasting name,
  // and the next undo finishes from it. Empty when none was left.
  std::string backupCopy;
  // The call that failed, its path and the system's own words (a refused lock,
  // a failed write); empty when none told more than the cause.
  std::string systemSays;
  bool previousAtBackup = false;      // the file replaced was seen at the backup path afterwards
  std::int64_t restoredSize = 0;      // bytes put back at the map tree path
};

UndoReport undoLastWrite(const std::string& projectFolder);

// After a write that made RPG_RT.lmt where there was none, with no backup:
// keeps a whole copy of it as RPG_RT.lmt.new, the mark that an undo takes it
// away. The caller holds the folder's lock. False when nothing was marked.
bool markMadeTree(const std::string& projectFolder);

// Whether an undo would take RPG_RT.lmt away as a tree made where there was
// none: the mark is there and holds `current`'s bytes (RPG_RT.lmt as read),
// and there is no backup.
bool undoTakesAwayMadeTree(const std::string& projectFolder, const std::string& current, bool backupThere);
