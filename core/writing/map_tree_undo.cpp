#include "core/writing/map_tree_undo.h"

#include "core/project/project_file_names.h"
#include "core/writing/map_tree_transaction.h"
#include "core/tree/tree_file.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

namespace {

struct UndoFiles {
  std::string treePath;
  std::string backupPath;
  std::string undoPath;  // what goes back, under its own lasting name
  std::string tree;
  std::string backup;
  std::string undo;
  WholeFileRead treeState = WHOLE_FILE_MISSING;
  WholeFileRead backupState = WHOLE_FILE_MISSING;
  WholeFileRead undoState = WHOLE_FILE_MISSING;
};

// Puts `bytes` at the map tree path as `replacement` says, then lets go of
// the undo's own file, whose bytes are then in place.
void putBack(UndoReport& report, const std::string& projectFolder, const UndoFiles& files, const std::string& bytes) {
  MapTreeTransaction transaction;
  report.cause = mapTreeTransactionWriteFile(transaction, projectFolder, bytes, report.replacement);
  // Kept in place, the backup already holds the file this run replaced.
  report.previousAtBackup = transaction.previousAtBackup || transaction.backupKnewMore;
  report.systemSays = transaction.failedCall;
  if (report.cause != CAUSE_NONE) {
    if (fileIsAt(files.undoPath)) report.backupCopy = conventionalFileName(UNDO_FILE_NAME);
    return;
  }
  report.restoredSize = static_cast<std::int64_t>(bytes.size());
  if (fileIsAt(files.undoPath) && !fileSystem().remove(files.undoPath)) {
    report.backupCopy = conventionalFileName(UNDO_FILE_NAME);
  }
}

// The undo's file was there: an undo stopped half-way. Finished when the
// map tree file is not yet what it was putting back; true when this run has
// decided the undo (done, or failed).
bool finishedStoppedUndo(UndoReport& report, const std::string& projectFolder, UndoFiles& files) {
  FileSystem& fs = fileSystem();
  if (files.treeState == WHOLE_FILE_READ && files.tree == files.undo) {
    // It had put its bytes in place and was stopped before it let go of its file.
    report.finishedStoppedUndo = true;
    report.restoredSize = static_cast<std::int64_t>(files.undo.size());
    report.previousAtBackup = files.backupState == WHOLE_FILE_READ;
    if (!fs.remove(files.undoPath)) report.backupCopy = conventionalFileName(UNDO_FILE_NAME);
    return true;
  }
  if (files.treeState == WHOLE_FILE_MISSING ||
      (files.backupState == WHOLE_FILE_READ && files.tree == files.backup)) {
    // Stopped between its two moves: the file it replaced is already at the
    // backup path (or there was none), and what goes back is only here.
    report.finishedStoppedUndo = true;
    report.replacement = files.treeState == WHOLE_FILE_MISSING ? REPLACE_NEW_FILE : REPLACE_KEEP_BACKUP;
    putBack(report, projectFolder, files, files.undo);
    return true;
  }
  if (files.backupState == WHOLE_FILE_READ && files.undo == files.backup) return false;  // made again below
  // Bytes that neither file holds: kept under a copy's name, which the rescue reads.
  for (int number = 1; number <= OLDER_BACKUP_COPY_NAMES; ++number) {
    const std::string copyPath = joinPath(projectFolder, olderBackupCopyName(number));
    if (fs.entryKind(copyPath) != EntryKind::Missing) continue;
    if (fs.rename(files.undoPath, copyPath)) return false;
    break;
  }
  report.systemSays = failedCallText("rename", files.undoPath);
  report.cause = CAUSE_BACKUP_NOT_POSSIBLE;
  return true;
}

// The mark of a tree made where there was none, when it holds bytes.
bool readMark(const std::string& projectFolder, std::string& mark) {
  return readWholeFile(joinPath(projectFolder, MADE_TREE_FILE_NAME), mark, MAP_TREE_READ_LIMIT) == WHOLE_FILE_READ &&
         !mark.empty();
}

// A tree the rescue made where there was none goes to the backup path, which
// was free, so the folder is as it was before and the next undo puts it back;
// then the mark goes. An undo stopped between the two is finished here.
// True when this run has decided the undo (done, or failed).
bool tookAwayMadeTree(UndoReport& report, const std::string& projectFolder, const UndoFiles& files) {
  if (files.undoState != WHOLE_FILE_MISSING) return false;
  std::string mark;
  if (!readMark(projectFolder, mark)) return false;
  const bool moved = files.treeState == WHOLE_FILE_MISSING && files.backupState == WHOLE_FILE_READ && files.backup == mark;
  const bool toMove = files.treeState == WHOLE_FILE_READ && files.backupState == WHOLE_FILE_MISSING && files.tree == mark;
  if (!moved && !toMove) return false;
  FileSystem& fs = fileSystem();
  if (toMove) {
    if (!fs.rename(files.treePath, files.backupPath)) {
      report.systemSays = failedCallText("rename", files.treePath);
      report.cause = CAUSE_BACKUP_NOT_POSSIBLE;
      return true;
    }
    if (!fs.syncFolder(projectFolder)) {
      report.systemSays = failedCallText("fsync", projectFolder);
      report.cause = CAUSE_WRITE_FAILED;
      return true;
    }
  }
  // Left behind, the mark only holds the tree's bytes a second time; the next undo drops it.
  fs.remove(joinPath(projectFolder, MADE_TREE_FILE_NAME));
  report.tookAwayMadeTree = true;
  report.previousAtBackup = true;
  return true;
}

}  // namespace

bool markMadeTree(const std::string& projectFolder) {
  FileSystem& fs = fileSystem();
  if (fs.entryKind(joinPath(projectFolder, BACKUP_FILE_NAME)) != EntryKind::Missing) return false;
  std::string failedCall;
  const std::string markPath = joinPath(projectFolder, MADE_TREE_FILE_NAME);
  if (keepWholeCopy(projectFolder, joinPath(projectFolder, MAP_TREE_FILE_NAME), markPath, failedCall, false)) return true;
  fs.remove(markPath);
  return false;
}

bool undoTakesAwayMadeTree(const std::string& projectFolder, const std::string& current, bool backupThere) {
  std::string mark;
  return !backupThere && !current.empty() && readMark(projectFolder, mark) && mark == current;
}

UndoReport undoLastWrite(const std::string& projectFolder) {
  UndoReport report;
  const FolderLockScope oneRun(projectFolder);
  report.cause = lockCause(oneRun);
  if (report.cause != CAUSE_NONE) {
    report.systemSays = oneRun.systemSays();  // empty but for a refused lock or something in its way
    return report;
  }
  UndoFiles files;
  files.treePath = joinPath(projectFolder, MAP_TREE_FILE_NAME);
  files.backupPath = joinPath(projectFolder, BACKUP_FILE_NAME);
  files.undoPath = joinPath(projectFolder, UNDO_FILE_NAME);
  FileFailure failure = FileFailure::Unknown;
  files.undoState = readWholeFile(files.undoPath, files.undo, MAP_TREE_READ_LIMIT, &failure, &report.systemSays);
  if (files.undoState == WHOLE_FILE_UNREADABLE) {
    report.cause = CAUSE_BACKUP_UNREADABLE;
    report.unreadableFailure = failure;
    return report;
  }
  // A 0-byte file there holds nothing to put back: never an empty map tree file.
  if (files.undoState == WHOLE_FILE_READ && files.undo.empty()) files.undoState = WHOLE_FILE_MISSING;
  files.backupState =
      readWholeFile(files.backupPath, files.backup, MAP_TREE_READ_LIMIT, &failure, &report.systemSays);
  if (files.backupState == WHOLE_FILE_UNREADABLE) {
    report.cause = CAUSE_BACKUP_UNREADABLE;
    report.unreadableFailure = failure;
    return report;
  }
  files.treeState = readWholeFile(files.treePath, files.tree, MAP_TREE_READ_LIMIT, &failure, &report.systemSays);
  if (files.treeState == WHOLE_FILE_UNREADABLE) {
    // What it holds is unknown: it is never moved on a guess.
    report.cause = CAUSE_MAP_TREE_UNREADABLE;
    report.unreadableFailure = failure;
    return report;
  }
  if (files.undoState == WHOLE_FILE_READ && finishedStoppedUndo(report, projectFolder, files)) return report;
  if (tookAwayMadeTree(report, projectFolder, files)) return report;
  if (files.backupState == WHOLE_FILE_MISSING) {
    report.nothingToUndo = true;
    report.nothing = NothingToUndo::NoBackup;
    return report;
  }
  if (files.treeState == WHOLE_FILE_READ && files.tree == files.backup) {
    report.nothingToUndo = true;
    report.nothing = NothingToUndo::Same;
    return report;
  }
  // Both files are kept whatever either knows: the map tree file always
  // becomes the backup, so the undo can itself be undone. The backup's bytes
  // would lie only in the temporary file between the rotation taking the
  // backup path and the move onto the map tree path, and the next run's start
  // deletes that file: they first get the undo's own lasting name, which the
  // next undo finishes from and the rescue reads, dropped once they are in place.
  if (files.treeState == WHOLE_FILE_READ) {
    report.replacement = REPLACE_ROTATE;
    FileSystem& fs = fileSystem();
    const bool made = files.undoState == WHOLE_FILE_READ && files.undo == files.backup;
    if (!made && !keepWholeCopy(projectFolder, files.backupPath, files.undoPath, report.systemSays)) {
      report.cause = CAUSE_BACKUP_NOT_POSSIBLE;
      return report;
    }
    if (!fs.syncFolder(projectFolder)) {
      report.systemSays = failedCallText("fsync", projectFolder);
      fs.remove(files.undoPath);
      report.cause = CAUSE_WRITE_FAILED;
      return report;
    }
  } else {
    report.replacement = REPLACE_NEW_FILE;
  }
  putBack(report, projectFolder, files, files.backup);
  return report;
}
