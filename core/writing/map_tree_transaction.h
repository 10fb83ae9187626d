#pragma once
// Puts a new map tree file in place as one transaction: the new file is
// written to a temporary file in the project folder and flushed to the disk,
// and only then is the previous map tree file rotated to the backup path and
// the new one moved over the map tree path. Whenever the process stops, even
// killed between two calls, the map tree path holds the previous file or the
// complete new one, never a part of one, and the previous file is always at
// the map tree path or the backup path.
//
// Usage (the regeneration hands its blocks, a rescue one whole byte string):
//   MapTreeTransaction transaction;
//   RunCause cause = mapTreeTransactionApply(transaction, projectFolder, blocks, replacement);
//   report.backupKept = transaction.previousAtBackup;  // rolled back itself on failure
//
// Commit, when a map tree file is there: give the map tree file a second name
// (a hard link; where the disk has none, a copy of its bytes flushed to the
// disk), move that over the backup path in one step (the older backup goes
// only now, when a complete map tree file takes its place), flush the folder,
// move the new file over the map tree path in one step, flush the folder.
// Every move replaces a name that is there, so the map tree path is never
// empty, whatever the disk. When the backup knows what the map tree file does
// not (REPLACE_ROTATE_KEEPING_BACKUP_COPY), it first moves to a name of its
// own beside them (olderBackupCopyName).
// When no map tree file is there, a backup is left as it is: it may be the
// only copy of a map tree (a run stopped after the first rename, or a map
// tree file deleted by hand).

#include <cstdint>
#include <string>

#include "core/writing/backup_rule.h"
#include "core/tree/map_tree_format.h"
#include "core/project/project_files.h"
#include "lib/file_object.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"


struct MapTreeTransaction {
  std::string projectFolder;
  std::string mapTreePath;
  std::string backupPath;
  std::string temporaryPath;
  std::string stagedBackupPath;         // the backup-to-be, until it replaces the backup
  FileObject file;                      // the temporary file, open between begin and commit
  bool previousAtBackup = false;        // true when the previous map tree file now lies at the backup path
  bool olderBackupKept = false;         // true when a backup found without a map tree file was left in place
  bool backupKnewMore = false;          // true when the backup was kept: the map tree file knew nothing it lacked
  std::string olderBackupCopy;          // the name the older backup was kept under, when it was
  bool olderBackupCopyWasThere = false; // that copy was there before this run (a stopped run kept it)
  // The first call that failed: the operation, its path and the system's own
  // words ("replace /p/RPG_RT.lmt.tmp -> /p/RPG_RT.lmt: No space left on device").
  std::string failedCall;
};

// Deletes a temporary file left by an interrupted run and opens a fresh one.
// When that fails: CAUSE_TEMPORARY_IS_FOLDER (a folder has the
// temporary file's name), CAUSE_TEMPORARY_STUCK (something there could
// not be deleted), else CAUSE_CANNOT_OPEN. Never touches the map tree
// file or the backup.
RunCause mapTreeTransactionBegin(MapTreeTransaction& transaction, const std::string& projectFolder);

// The file-table number of the temporary file, to write the new map tree file at.
std::int32_t mapTreeTransactionFileNumber(const MapTreeTransaction& transaction);

// Closes the temporary file (flushing it to the disk), checks that it holds
// exactly `expected` (a file that is not this run's own is never moved into
// place) and puts it in place as `replacement` says (never REPLACE_NOTHING).
// On failure everything is rolled back as far as it can be:
// CAUSE_WRITE_FAILED when the temporary file did not reach the disk or
// could not be moved into place, CAUSE_BACKUP_NOT_POSSIBLE when the map
// tree file could not be moved aside (it is then untouched),
// CAUSE_COPY_NOT_POSSIBLE when the older backup, which knows more, could not
// be kept as a copy (nothing changed), and
// CAUSE_BACKUP_IN_THE_WAY when that was because a folder (or anything
// but a file) is at the backup path; CAUSE_MAP_TREE_IN_THE_WAY when
// the new file could not take a map tree path that such a thing holds. previousAtBackup
// tells where the previous map tree file lies afterwards, once seen there.
RunCause mapTreeTransactionCommit(MapTreeTransaction& transaction, MapTreeReplacement replacement,
                                           const std::string& expected);

// Closes and deletes the temporary file; the map tree file and the backup stay as they are.
void mapTreeTransactionRollback(MapTreeTransaction& transaction);

// Begin, the blocks written one write each (the first at position 1, the
// rest at the current position), commit as `replacement` says.
RunCause mapTreeTransactionApply(MapTreeTransaction& transaction, const std::string& projectFolder,
                                          const MapTreeBlocks& tree, MapTreeReplacement replacement);

// The same with all of `bytes` as one block.
RunCause mapTreeTransactionWriteFile(MapTreeTransaction& transaction, const std::string& projectFolder,
                                              const std::string& bytes, MapTreeReplacement replacement);

// Gives the file at `original` the lasting name `copyPath` (which must be
// free) only once its bytes are whole on the disk: a second name where the
// disk has hard links, else a copy written under the temporary copy name,
// flushed to the disk and renamed. A stop at any call leaves no file at
// `copyPath` or a whole one. On failure `failedCall` gets the call that
// failed, its path and the system's words. `secondName` false: always a copy,
// which keeps its bytes when the original is written over in place.
bool keepWholeCopy(const std::string& projectFolder, const std::string& original, const std::string& copyPath,
                   std::string& failedCall, bool secondName = true);

// Why a run that wanted the project folder's lock stops before reading
// anything: busy (another run holds it), refused, or something in the lock
// file's way; CAUSE_NONE when the run may go on. The same for the plain
// run, the rescue and the undo.
RunCause lockCause(const FolderLockScope& oneRun);
