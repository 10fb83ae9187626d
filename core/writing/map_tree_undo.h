#pragma once
// Undoes the last write of a project's map tree file: the file at the backup
// path (RPG_RT.lmt.bak, where every run leaves the file it replaced) is put
// back at the map tree path through the map tree transaction, and the file it
// replaces becomes the backup, so an undo is undone by another. Whenever the
// process stops, each of the two files is held by a lasting name: the map
// tree path, the backup path, or a copy of the backup beside them that the
// rescue finds (never only the temporary file the next run deletes). One run at a
// time: a project that another run holds is busy and nothing changes.
//
//   const UndoReport undone = undoLastWrite(projectFolder);
//   if (undone.cause != CAUSE_NONE) ... tell why; nothing changed but what the cause says

#include <cstdint>
#include <string>

#include "core/writing/backup_rule.h"
#include "core/project/project_files.h"
#include "lib/file_system.h"

struct UndoReport {
  // CAUSE_NONE: done, or nothing to undo (nothingToUndo). Else why not:
  // CAUSE_BUSY, CAUSE_LOCK_REFUSED, CAUSE_LOCK_IN_THE_WAY, CAUSE_BACKUP_UNREADABLE,
  // CAUSE_MAP_TREE_UNREADABLE (the file it would replace cannot be kept
  // safe), or the transaction's cause (the files are then as it says).
  RunCause cause = CAUSE_NONE;
  bool nothingToUndo = false;        // no backup, or it holds the map tree file's very bytes
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
  // REPLACE_ROTATE_KEEPING_BACKUP_COPY, or REPLACE_NEW_FILE without a map tree file
  MapTreeReplacement replacement = REPLACE_NOTHING;
  // The name of the copy the backup's bytes were kept under, when it is still
  // there ("RPG_RT (copia de seguridad anterior).lmt"): after a failure it may
  // be their only lasting name. Empty when none was left.
  std::string backupCopy;
  // The call that failed, its path and the system's own words (a refused lock,
  // a failed write); empty when none told more than the cause.
  std::string systemSays;
  bool previousAtBackup = false;      // the file replaced was seen at the backup path afterwards
  std::int64_t restoredSize = 0;      // bytes put back at the map tree path
};

UndoReport undoLastWrite(const std::string& projectFolder);
