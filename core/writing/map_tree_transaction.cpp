#include "core/writing/map_tree_transaction.h"

#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

RegenerationCause rolledBack(MapTreeTransaction& transaction, RegenerationCause cause) {
  mapTreeTransactionRollback(transaction);
  return cause;
}

// Why the temporary file could not be made, named from what is at its path
// now: a folder, or anything else that the delete before could not take away.
RegenerationCause whatIsInTheWay(const std::string& temporaryPath) {
  switch (fileSystem().entryKind(temporaryPath)) {
    case EntryKind::Folder: return REGEN_CAUSE_TEMPORARY_IS_FOLDER;
    case EntryKind::File:
    case EntryKind::Other: return REGEN_CAUSE_TEMPORARY_STUCK;
    case EntryKind::Missing:
    case EntryKind::Unknown: break;
  }
  return REGEN_CAUSE_CANNOT_OPEN;
}

// Whether a folder, a pipe or a device is at `path` (something no rename replaces).
bool notAFileAt(const std::string& path) {
  const EntryKind kind = fileSystem().entryKind(path);
  return kind == EntryKind::Folder || kind == EntryKind::Other;
}

// The rotation is done; its entries must reach the disk like the file's bytes did.
RegenerationCause syncedFolder(const MapTreeTransaction& transaction) {
  return fileSystem().syncFolder(transaction.projectFolder) ? REGEN_CAUSE_NONE : REGEN_CAUSE_WRITE_FAILED;
}

}  // namespace

RegenerationCause mapTreeTransactionBegin(MapTreeTransaction& transaction, const std::string& projectFolder) {
  transaction.projectFolder = projectFolder;
  transaction.mapTreePath = joinPath(projectFolder, MAP_TREE_FILE_NAME);
  transaction.backupPath = joinPath(projectFolder, BACKUP_FILE_NAME);
  transaction.temporaryPath = joinPath(projectFolder, TEMPORARY_MAP_TREE_FILE_NAME);
  transaction.previousAtBackup = 0;
  transaction.olderBackupKept = 0;
  transaction.backupKnewMore = 0;

  FileSystem& fs = fileSystem();
  // What an interrupted run left is never taken for a map tree; a missing one is no failure.
  fs.remove(transaction.temporaryPath);
  fileOpen(transaction.file, transaction.temporaryPath, FILE_KIND_BINARY, 1);
  if (!transaction.file.isOpen) {
    fileDestroy(transaction.file);
    // The open can fail after creating the file.
    fs.remove(transaction.temporaryPath);
    return whatIsInTheWay(transaction.temporaryPath);
  }
  // A file with bytes survived the delete above: it is not this run's, so it
  // is neither written into nor deleted.
  if (fileTableLength(transaction.file.fileNumber) != 0) {
    fileDestroy(transaction.file);
    return REGEN_CAUSE_TEMPORARY_STUCK;
  }
  return REGEN_CAUSE_NONE;
}

std::int32_t mapTreeTransactionFileNumber(const MapTreeTransaction& transaction) {
  return transaction.file.fileNumber;
}

void mapTreeTransactionRollback(MapTreeTransaction& transaction) {
  fileDestroy(transaction.file);
  fileSystem().remove(transaction.temporaryPath);
}

namespace {

// Whether the closed temporary file holds exactly this run's bytes.
bool temporaryHolds(const MapTreeTransaction& transaction, const std::string& expected) {
  std::string bytes;
  return readWholeFile(transaction.temporaryPath, bytes, expected.size() + 1) == WHOLE_FILE_READ && bytes == expected;
}

// A complete map tree file is there: it becomes the backup and the new file
// takes its place; the older backup goes only now.
RegenerationCause rotate(MapTreeTransaction& transaction) {
  FileSystem& fs = fileSystem();
  const std::string& mapTree = transaction.mapTreePath;
  const std::string& backup = transaction.backupPath;
  const std::string& temporary = transaction.temporaryPath;
  fs.remove(backup);
  if (fs.link(mapTree, backup)) {
    if (fs.replace(temporary, mapTree)) {
      transaction.previousAtBackup = 1;
      return syncedFolder(transaction);
    }
    // The map tree file is still in place: drop its second name and try the renames.
    fs.remove(backup);
  }
  // No hard links here (or the replacing move failed): two renames, between
  // which the previous file lies at the backup path only. The first must
  // reach the disk before the second: a disk without a journal (a FAT stick)
  // could otherwise keep the second and lose the first.
  if (!fs.rename(mapTree, backup)) {
    // A folder (or a device...) at the backup path is named as the cause.
    return rolledBack(transaction,
                      notAFileAt(backup) ? REGEN_CAUSE_BACKUP_IN_THE_WAY : REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
  }
  transaction.previousAtBackup = 1;
  if (!fs.syncFolder(transaction.projectFolder) || !fs.rename(temporary, mapTree)) {
    // Put the previous file back; the rename refuses to replace, so nothing
    // else at the map tree path is lost.
    if (fs.rename(backup, mapTree)) transaction.previousAtBackup = 0;
    return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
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

RegenerationCause mapTreeTransactionCommit(MapTreeTransaction& transaction, MapTreeReplacement replacement,
                                           const std::string& expected) {
  if (!closedTemporary(transaction)) return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
  if (!temporaryHolds(transaction, expected)) return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
  FileSystem& fs = fileSystem();
  RegenerationCause cause = REGEN_CAUSE_NONE;
  switch (replacement) {
    case REPLACE_NOTHING:
      mapTreeTransactionRollback(transaction);
      return REGEN_CAUSE_NONE;
    case REPLACE_REFUSED:
      // A plan never hands this over; if one did, nothing may move.
      return rolledBack(transaction, REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
    case REPLACE_NEW_FILE:
      // The rename never replaces: a map tree file that came meanwhile is not lost.
      if (!fs.rename(transaction.temporaryPath, transaction.mapTreePath)) {
        // A folder, a pipe or a device at the map tree path is named as the cause.
        return rolledBack(transaction, notAFileAt(transaction.mapTreePath) ? REGEN_CAUSE_MAP_TREE_IN_THE_WAY
                                                                           : REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
      }
      cause = syncedFolder(transaction);
      transaction.olderBackupKept = fileIsAt(transaction.backupPath) ? 1 : 0;
      return cause;
    case REPLACE_KEEP_BACKUP:
      // The map tree file knows nothing that the backup lacks; the backup is
      // never touched.
      if (!fs.replace(transaction.temporaryPath, transaction.mapTreePath)) {
        return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
      }
      cause = syncedFolder(transaction);
      transaction.backupKnewMore = fileIsAt(transaction.backupPath) ? 1 : 0;
      return cause;
    case REPLACE_ROTATE:
      break;
  }
  cause = rotate(transaction);
  // Said only once seen: the previous file lies at the backup path.
  if (transaction.previousAtBackup && !fileIsAt(transaction.backupPath)) {
    transaction.previousAtBackup = 0;
  }
  return cause;
}

RegenerationCause mapTreeTransactionApply(MapTreeTransaction& transaction, const std::string& projectFolder,
                                          const MapTreeBlocks& tree, MapTreeReplacement replacement) {
  const RegenerationCause begun = mapTreeTransactionBegin(transaction, projectFolder);
  if (begun != REGEN_CAUSE_NONE) return begun;
  const std::int32_t number = mapTreeTransactionFileNumber(transaction);
  std::size_t begin = 0;
  for (const std::size_t end : tree.blockEnds) {
    fileTableWrite(number, begin == 0 ? 1 : 0, tree.bytes.data() + begin, end - begin);
    if (fileTableLastError() != FILE_ERR_NONE) return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
    begin = end;
  }
  return mapTreeTransactionCommit(transaction, replacement, tree.bytes);
}

RegenerationCause mapTreeTransactionWriteFile(MapTreeTransaction& transaction, const std::string& projectFolder,
                                              const std::string& bytes, MapTreeReplacement replacement) {
  return mapTreeTransactionApply(transaction, projectFolder, {bytes, {bytes.size()}}, replacement);
}
