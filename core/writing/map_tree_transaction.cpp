#include "core/writing/map_tree_transaction.h"

#include "core/project/project_file_names.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

// Notes the first call that failed, with the system's words while they are still its last.
void noteFailure(MapTreeTransaction& transaction, const char* operation, const std::string& path,
                 const std::string& to = std::string()) {
  if (!transaction.failedCall.empty()) return;
  if (to.empty()) {
    transaction.failedCall = failedCallText(operation, path);
    return;
  }
  std::string both = path;
  both += " -> ";
  both += to;
  transaction.failedCall = failedCallText(operation, both);
}

RunCause rolledBack(MapTreeTransaction& transaction, RunCause cause) {
  mapTreeTransactionRollback(transaction);
  return cause;
}

// Why the temporary file could not be made, named from what is at its path
// now: a folder, or anything else that the delete before could not take away.
RunCause whatIsInTheWay(const std::string& temporaryPath) {
  switch (fileSystem().entryKind(temporaryPath)) {
    case EntryKind::Folder: return CAUSE_TEMPORARY_IS_FOLDER;
    case EntryKind::File:
    case EntryKind::Other: return CAUSE_TEMPORARY_STUCK;
    case EntryKind::Missing:
    case EntryKind::Unknown: break;
  }
  return CAUSE_CANNOT_OPEN;
}

// Whether a folder, a pipe or a device is at `path` (something no rename replaces).
bool notAFileAt(const std::string& path) {
  const EntryKind kind = fileSystem().entryKind(path);
  return kind == EntryKind::Folder || kind == EntryKind::Other;
}

// The rotation is done; its entries must reach the disk like the file's bytes did.
RunCause syncedFolder(MapTreeTransaction& transaction) {
  if (fileSystem().syncFolder(transaction.projectFolder)) return CAUSE_NONE;
  noteFailure(transaction, "fsync", transaction.projectFolder);
  return CAUSE_WRITE_FAILED;
}

}  // namespace

RunCause mapTreeTransactionBegin(MapTreeTransaction& transaction, const std::string& projectFolder) {
  transaction.projectFolder = projectFolder;
  transaction.mapTreePath = joinPath(projectFolder, MAP_TREE_FILE_NAME);
  transaction.backupPath = joinPath(projectFolder, BACKUP_FILE_NAME);
  transaction.temporaryPath = joinPath(projectFolder, TEMPORARY_MAP_TREE_FILE_NAME);
  transaction.stagedBackupPath = joinPath(projectFolder, TEMPORARY_BACKUP_FILE_NAME);
  transaction.olderBackupCopy.clear();
  transaction.olderBackupCopyWasThere = false;
  transaction.failedCall.clear();
  transaction.previousAtBackup = false;
  transaction.olderBackupKept = false;
  transaction.backupKnewMore = false;

  FileSystem& fs = fileSystem();
  // What an interrupted run left is never taken for a map tree; a missing one
  // is no failure. A backup-to-be it left is the map tree file's bytes, which
  // are still at the map tree path.
  fs.remove(transaction.temporaryPath);
  fs.remove(transaction.stagedBackupPath);
  fs.remove(joinPath(projectFolder, TEMPORARY_COPY_FILE_NAME));
  fileOpen(transaction.file, transaction.temporaryPath, FILE_KIND_BINARY, 1);
  if (!transaction.file.isOpen) {
    noteFailure(transaction, "open", transaction.temporaryPath);
    fileDestroy(transaction.file);
    // The open can fail after creating the file.
    fs.remove(transaction.temporaryPath);
    return whatIsInTheWay(transaction.temporaryPath);
  }
  // A file with bytes survived the delete above: it is not this run's, so it
  // is neither written into nor deleted.
  if (fileTableLength(transaction.file.fileNumber) != 0) {
    fileDestroy(transaction.file);
    return CAUSE_TEMPORARY_STUCK;
  }
  return CAUSE_NONE;
}

std::int32_t mapTreeTransactionFileNumber(const MapTreeTransaction& transaction) {
  return transaction.file.fileNumber;
}

void mapTreeTransactionRollback(MapTreeTransaction& transaction) {
  fileDestroy(transaction.file);
  fileSystem().remove(transaction.temporaryPath);
}

namespace {

// Whether the closed temporary file holds exactly this run's bytes. When it
// cannot be read back, `systemSays` gets the call that failed, taken at the call.
bool temporaryHolds(const MapTreeTransaction& transaction, const std::string& expected, std::string& systemSays) {
  std::string bytes;
  return readWholeFile(transaction.temporaryPath, bytes, expected.size() + 1, nullptr, &systemSays) ==
             WHOLE_FILE_READ &&
         bytes == expected;
}

// Gives `copy` the bytes of the file at `original` as a file of its own,
// flushed to the disk: where the disk has no hard links, a second name is a copy.
bool copiedTo(const std::string& original, const std::string& copy) {
  FileSystem& fs = fileSystem();
  FileStream* from = fs.open(original, StreamMode::Read);
  if (from == nullptr) return false;
  FileStream* to = fs.open(copy, StreamMode::WriteTruncate);
  if (to == nullptr) {
    fs.close(*from);
    return false;
  }
  bool copied = true;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const std::size_t got = fs.read(*from, buffer.data(), buffer.size());
    if (got > 0 && fs.write(*to, buffer.data(), got) != got) {
      copied = false;
      break;
    }
    if (got < buffer.size()) break;
  }
  // A read that stopped short of the end is told by the position: a failing
  // disk is never taken for a short file.
  if (copied) {
    const std::int64_t readTo = fs.tell(*from);
    copied = fs.seekToEnd(*from) && readTo >= 0 && fs.tell(*from) == readTo;
  }
  copied = fs.flush(*to) && copied;
  copied = fs.close(*to) && copied;
  fs.close(*from);
  return copied;
}

}  // namespace

bool keepWholeCopy(const std::string& projectFolder, const std::string& original, const std::string& copyPath,
                   std::string& failedCall, bool secondName) {
  FileSystem& fs = fileSystem();
  if (secondName && fs.link(original, copyPath)) return true;
  const std::string temporary = joinPath(projectFolder, TEMPORARY_COPY_FILE_NAME);
  fs.remove(temporary);
  if (!copiedTo(original, temporary)) {
    failedCall = failedCallText("copy", original + " -> " + temporary);
    fs.remove(temporary);
    return false;
  }
  if (!fs.rename(temporary, copyPath)) {
    failedCall = failedCallText("rename", temporary + " -> " + copyPath);
    fs.remove(temporary);
    return false;
  }
  return true;
}

namespace {

// The name of a copy that already holds the backup's very bytes (a run
// stopped after keeping it, then run again: no second copy is made, so
// copies never pile up), or else of the first name free now; "" when every
// name is taken by other files.
std::string copyNameFor(const std::string& projectFolder, const std::string& backupPath, bool& alreadyKept) {
  alreadyKept = false;
  std::string backup;
  const bool backupRead = readWholeFile(backupPath, backup, MAP_TREE_READ_LIMIT) == WHOLE_FILE_READ;
  for (int number = 1; number <= OLDER_BACKUP_COPY_NAMES; ++number) {
    const std::string name = olderBackupCopyName(number);
    const std::string path = joinPath(projectFolder, name);
    const EntryKind kind = fileSystem().entryKind(path);
    if (kind == EntryKind::Missing) return name;
    std::string bytes;
    if (backupRead && kind == EntryKind::File &&
        readWholeFile(path, bytes, MAP_TREE_READ_LIMIT) == WHOLE_FILE_READ && bytes == backup) {
      alreadyKept = true;
      return name;
    }
  }
  return "";
}

// The older backup is still at the backup path, untouched: its copy would be
// a second one, and a retry would make a third.
void dropKeptCopy(MapTreeTransaction& transaction) {
  if (transaction.olderBackupCopy.empty() || transaction.olderBackupCopyWasThere) return;
  fileSystem().remove(joinPath(transaction.projectFolder, transaction.olderBackupCopy));
  transaction.olderBackupCopy.clear();
}

// The backup knows what the map tree file does not, and the slot keeps one
// file: the older backup gets a name of its own beside them (a second name,
// or a copy), where the rescue finds it like any copy. The backup path stays
// filled meanwhile, so another spelling of it beside it (rpg_rt.lmt.bak on a
// disk that tells case apart) never becomes the backup.
RunCause keptOlderBackup(MapTreeTransaction& transaction) {
  if (!fileIsAt(transaction.backupPath)) return CAUSE_NONE;
  bool alreadyKept = false;
  const std::string copy = copyNameFor(transaction.projectFolder, transaction.backupPath, alreadyKept);
  if (alreadyKept) {
    transaction.olderBackupCopy = copy;
    transaction.olderBackupCopyWasThere = true;
    return CAUSE_NONE;
  }
  const std::string copyPath = joinPath(transaction.projectFolder, copy);
  std::string failedCall;
  // What only the backup knows would be lost: nothing changes.
  if (copy.empty() || !keepWholeCopy(transaction.projectFolder, transaction.backupPath, copyPath, failedCall)) {
    if (transaction.failedCall.empty()) transaction.failedCall = failedCall;
    return rolledBack(transaction, CAUSE_COPY_NOT_POSSIBLE);
  }
  transaction.olderBackupCopy = copy;
  if (syncedFolder(transaction) == CAUSE_NONE) return CAUSE_NONE;
  dropKeptCopy(transaction);
  return rolledBack(transaction, CAUSE_WRITE_FAILED);
}

// A complete map tree file is there: it becomes the backup and the new file
// takes its place. Every step replaces a name that is there, so RPG_RT.lmt
// is at its place at every instant, on every disk: the backup-to-be is made
// beside the others (a second name of the map tree file, or where the disk
// has no hard links a copy flushed to the disk), replaces the older backup in
// one step (which goes only now, when a complete map tree file takes its
// place), and the folder is flushed; then the new file replaces the map tree
// file in one step and the folder is flushed again. The first flush keeps a
// disk without a journal (a FAT stick) from keeping the second move and
// losing the first.
RunCause rotate(MapTreeTransaction& transaction, bool keepOlderBackup) {
  FileSystem& fs = fileSystem();
  const std::string& mapTree = transaction.mapTreePath;
  const std::string& backup = transaction.backupPath;
  const std::string& staged = transaction.stagedBackupPath;
  if (notAFileAt(backup)) return rolledBack(transaction, CAUSE_BACKUP_IN_THE_WAY);
  if (keepOlderBackup) {
    const RunCause kept = keptOlderBackup(transaction);
    if (kept != CAUSE_NONE) return kept;
  }
  if (!fs.link(mapTree, staged) && !copiedTo(mapTree, staged)) {
    noteFailure(transaction, "copy", mapTree, staged);
    fs.remove(staged);
    dropKeptCopy(transaction);
    return rolledBack(transaction, CAUSE_BACKUP_NOT_POSSIBLE);
  }
  if (!fs.replace(staged, backup)) {
    noteFailure(transaction, "rename", staged, backup);
    fs.remove(staged);
    // A folder (or a device...) at the backup path is named as the cause.
    return rolledBack(transaction,
                      notAFileAt(backup) ? CAUSE_BACKUP_IN_THE_WAY : CAUSE_BACKUP_NOT_POSSIBLE);
  }
  transaction.previousAtBackup = true;
  // The map tree file is still in place on any failure from here: the run
  // stops with the previous file at both names.
  if (!fs.syncFolder(transaction.projectFolder)) {
    noteFailure(transaction, "fsync", transaction.projectFolder);
    return rolledBack(transaction, CAUSE_WRITE_FAILED);
  }
  if (!fs.replace(transaction.temporaryPath, mapTree)) {
    noteFailure(transaction, "rename", transaction.temporaryPath, mapTree);
    return rolledBack(transaction, CAUSE_WRITE_FAILED);
  }
  return syncedFolder(transaction);
}

// Closes the temporary file (its bytes reach the disk); false when that failed.
bool closedTemporary(MapTreeTransaction& transaction) {
  const bool closed = fileClose(transaction.file) == FILE_ERR_NONE;
  fileDestroy(transaction.file);
  return closed;
}

}  // namespace

RunCause mapTreeTransactionCommit(MapTreeTransaction& transaction, MapTreeReplacement replacement,
                                           const std::string& expected) {
  if (!closedTemporary(transaction)) {
    noteFailure(transaction, "close", transaction.temporaryPath);
    return rolledBack(transaction, CAUSE_WRITE_FAILED);
  }
  std::string readBack;
  if (!temporaryHolds(transaction, expected, readBack)) {
    if (transaction.failedCall.empty()) transaction.failedCall = readBack;
    noteFailure(transaction, "read", transaction.temporaryPath);
    return rolledBack(transaction, CAUSE_WRITE_FAILED);
  }
  FileSystem& fs = fileSystem();
  RunCause cause = CAUSE_NONE;
  switch (replacement) {
    case REPLACE_NOTHING:
      mapTreeTransactionRollback(transaction);
      return CAUSE_NONE;
    case REPLACE_REFUSED:
      // A plan never hands this over; if one did, nothing may move.
      return rolledBack(transaction, CAUSE_BACKUP_NOT_POSSIBLE);
    case REPLACE_NEW_FILE:
      // The rename never replaces: a map tree file that came meanwhile is not lost.
      if (!fs.rename(transaction.temporaryPath, transaction.mapTreePath)) {
        noteFailure(transaction, "rename", transaction.temporaryPath, transaction.mapTreePath);
        // A folder, a pipe or a device at the map tree path is named as the cause.
        return rolledBack(transaction, notAFileAt(transaction.mapTreePath) ? CAUSE_MAP_TREE_IN_THE_WAY
                                                                           : CAUSE_BACKUP_NOT_POSSIBLE);
      }
      cause = syncedFolder(transaction);
      transaction.olderBackupKept = fileIsAt(transaction.backupPath);
      return cause;
    case REPLACE_KEEP_BACKUP:
      // The map tree file knows nothing that the backup lacks; the backup is
      // never touched.
      if (!fs.replace(transaction.temporaryPath, transaction.mapTreePath)) {
        noteFailure(transaction, "rename", transaction.temporaryPath, transaction.mapTreePath);
        return rolledBack(transaction, CAUSE_WRITE_FAILED);
      }
      cause = syncedFolder(transaction);
      transaction.backupKnewMore = fileIsAt(transaction.backupPath);
      return cause;
    case REPLACE_ROTATE:
    case REPLACE_ROTATE_KEEPING_BACKUP_COPY:
      break;
  }
  cause = rotate(transaction, replacement == REPLACE_ROTATE_KEEPING_BACKUP_COPY);
  // Said only once seen: the previous file lies at the backup path.
  if (transaction.previousAtBackup && !fileIsAt(transaction.backupPath)) {
    transaction.previousAtBackup = false;
  }
  return cause;
}

RunCause mapTreeTransactionApply(MapTreeTransaction& transaction, const std::string& projectFolder,
                                          const MapTreeBlocks& tree, MapTreeReplacement replacement) {
  const RunCause begun = mapTreeTransactionBegin(transaction, projectFolder);
  if (begun != CAUSE_NONE) return begun;
  const std::int32_t number = mapTreeTransactionFileNumber(transaction);
  std::size_t begin = 0;
  for (const std::size_t end : tree.blockEnds) {
    fileTableWrite(number, begin == 0 ? 1 : 0, tree.bytes.data() + begin, end - begin);
    if (fileTableLastError() != FILE_ERR_NONE) {
      noteFailure(transaction, "write", transaction.temporaryPath);
      return rolledBack(transaction, CAUSE_WRITE_FAILED);
    }
    begin = end;
  }
  return mapTreeTransactionCommit(transaction, replacement, tree.bytes);
}

RunCause mapTreeTransactionWriteFile(MapTreeTransaction& transaction, const std::string& projectFolder,
                                              const std::string& bytes, MapTreeReplacement replacement) {
  return mapTreeTransactionApply(transaction, projectFolder, {bytes, {bytes.size()}}, replacement);
}

RunCause lockCause(const FolderLockScope& oneRun) {
  switch (oneRun.outcome()) {
    case LockOutcome::Busy: return CAUSE_BUSY;
    case LockOutcome::Unsupported: return CAUSE_LOCK_REFUSED;
    case LockOutcome::Refused: return CAUSE_LOCK_FAILED;
    case LockOutcome::InTheWay: return CAUSE_LOCK_IN_THE_WAY;
    case LockOutcome::Held:
    case LockOutcome::NotWritable: break;
  }
  return CAUSE_NONE;
}
