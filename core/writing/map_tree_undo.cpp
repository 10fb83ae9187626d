#include "core/writing/map_tree_undo.h"

#include "core/writing/map_tree_transaction.h"
#include "core/tree/tree_file.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

UndoReport undoLastWrite(const std::string& projectFolder) {
  UndoReport report;
  const FolderLockScope oneRun(projectFolder);
  report.cause = lockCause(oneRun);
  if (report.cause != CAUSE_NONE) {
    report.systemSays = oneRun.systemSays();  // empty but for a refused lock or something in its way
    return report;
  }
  std::string backup;
  FileFailure backupFailure = FileFailure::Unknown;
  const WholeFileRead backupState =
      readWholeFile(joinPath(projectFolder, BACKUP_FILE_NAME), backup, MAP_TREE_READ_LIMIT, &backupFailure,
                    &report.systemSays);
  if (backupState == WHOLE_FILE_MISSING) {
    report.nothingToUndo = true;
    return report;
  }
  if (backupState == WHOLE_FILE_UNREADABLE) {
    report.cause = CAUSE_BACKUP_UNREADABLE;
    report.unreadableFailure = backupFailure;
    return report;
  }
  std::string current;
  FileFailure currentFailure = FileFailure::Unknown;
  const WholeFileRead currentState =
      readWholeFile(joinPath(projectFolder, MAP_TREE_FILE_NAME), current, MAP_TREE_READ_LIMIT, &currentFailure,
                    &report.systemSays);
  if (currentState == WHOLE_FILE_UNREADABLE) {
    // What it holds is unknown: it is never moved on a guess.
    report.cause = CAUSE_MAP_TREE_UNREADABLE;
    report.unreadableFailure = currentFailure;
    return report;
  }
  if (currentState == WHOLE_FILE_READ && current == backup) {
    report.nothingToUndo = true;
    return report;
  }
  // Both files are kept whatever either knows: the map tree file always
  // becomes the backup, so the undo can itself be undone. The backup's bytes
  // would lie only in the temporary file between the rotation taking the
  // backup path and the move onto the map tree path, and the next run's start
  // deletes that file: they first get a lasting name of their own (the older
  // backup's copy, which the rescue finds), dropped once they are in place.
  report.replacement = currentState == WHOLE_FILE_READ ? REPLACE_ROTATE_KEEPING_BACKUP_COPY : REPLACE_NEW_FILE;
  MapTreeTransaction transaction;
  report.cause = mapTreeTransactionWriteFile(transaction, projectFolder, backup, report.replacement);
  report.previousAtBackup = transaction.previousAtBackup;
  report.systemSays = transaction.failedCall;
  if (report.cause == CAUSE_NONE) {
    report.restoredSize = static_cast<std::int64_t>(backup.size());
    if (!transaction.olderBackupCopy.empty() &&
        !fileSystem().remove(joinPath(projectFolder, transaction.olderBackupCopy))) {
      report.backupCopy = transaction.olderBackupCopy;
    }
  } else {
    report.backupCopy = transaction.olderBackupCopy;
  }
  return report;
}
