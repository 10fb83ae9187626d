#include "core/map_tree_transaction.h"

#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

RegenerationCause rolledBack(MapTreeTransaction& transaction, RegenerationCause cause) {
  mapTreeTransactionRollback(transaction);
  return cause;
}

// The rotation is done; its entries must reach the disk like the file's bytes did.
RegenerationCause syncedFolder(const MapTreeTransaction& transaction) {
  return fileSystem().syncFolder(transaction.projectFolder) ? REGEN_CAUSE_NONE : REGEN_CAUSE_WRITE_FAILED;
}

}  // namespace

bool fileIsAt(const std::string& path) {
  FileSystem& fs = fileSystem();
  if (FileStream* stream = fs.open(path, StreamMode::Read)) {
    fs.close(*stream);
    return true;
  }
  bool listed = false;
  fs.listFolder(path, [&](const std::string&) {
    listed = true;
    return false;
  });
  return listed;
}

RegenerationCause mapTreeTransactionBegin(MapTreeTransaction& transaction, const std::string& projectFolder) {
  transaction.projectFolder = projectFolder;
  transaction.mapTreePath = joinPath(projectFolder, MAP_TREE_FILE_NAME);
  transaction.backupPath = joinPath(projectFolder, BACKUP_FILE_NAME);
  transaction.temporaryPath = joinPath(projectFolder, TEMPORARY_MAP_TREE_FILE_NAME);
  transaction.previousAtBackup = 0;
  transaction.olderBackupKept = 0;

  FileSystem& fs = fileSystem();
  // What an interrupted run left is never taken for a map tree; a missing one is no failure.
  fs.remove(transaction.temporaryPath);
  fileOpen(transaction.file, transaction.temporaryPath, FILE_KIND_BINARY, 1);
  if (!transaction.file.isOpen) {
    fileDestroy(transaction.file);
    // The open can fail after creating the file.
    fs.remove(transaction.temporaryPath);
    return REGEN_CAUSE_CANNOT_OPEN;
  }
  // A file with bytes survived the delete above: it is not this run's, so it
  // is neither written into nor deleted.
  if (fileTableLength(transaction.file.fileNumber) != 0) {
    fileDestroy(transaction.file);
    return REGEN_CAUSE_CANNOT_OPEN;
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

RegenerationCause mapTreeTransactionCommit(MapTreeTransaction& transaction) {
  // The close flushes the new file to the disk and reports a failed flush or close.
  const bool closed = fileClose(transaction.file) == FILE_ERR_NONE;
  fileDestroy(transaction.file);
  if (!closed) return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);

  FileSystem& fs = fileSystem();
  const std::string& mapTree = transaction.mapTreePath;
  const std::string& backup = transaction.backupPath;
  const std::string& temporary = transaction.temporaryPath;

  if (!fileIsAt(mapTree)) {
    // No map tree file to take the backup's place: the backup stays, it may
    // be the only copy of the previous tree. The rename never replaces, so a
    // map tree file that could not be seen is not lost either.
    if (!fs.rename(temporary, mapTree)) return rolledBack(transaction, REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
    transaction.olderBackupKept = fileIsAt(backup) ? 1 : 0;
    return syncedFolder(transaction);
  }

  // A complete map tree file is there: only now may an older backup go.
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
  // which the previous file lies at the backup path only.
  if (!fs.rename(mapTree, backup)) return rolledBack(transaction, REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
  transaction.previousAtBackup = 1;
  // The first rename reaches the disk before the second is made: a disk
  // without a journal (a FAT stick) may otherwise keep the second alone after
  // a power cut, and the previous file would have no name left.
  if (!fs.syncFolder(transaction.projectFolder) || !fs.rename(temporary, mapTree)) {
    // Put the previous file back; the rename refuses to replace, so nothing
    // else at the map tree path is lost.
    if (fs.rename(backup, mapTree)) transaction.previousAtBackup = 0;
    return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
  }
  return syncedFolder(transaction);
}

RegenerationCause mapTreeTransactionWriteFile(MapTreeTransaction& transaction, const std::string& projectFolder,
                                              const std::string& bytes) {
  const RegenerationCause begun = mapTreeTransactionBegin(transaction, projectFolder);
  if (begun != REGEN_CAUSE_NONE) return begun;
  fileTableWrite(mapTreeTransactionFileNumber(transaction), 1, bytes.data(), bytes.size());
  if (fileTableLastError() != FILE_ERR_NONE) return rolledBack(transaction, REGEN_CAUSE_WRITE_FAILED);
  return mapTreeTransactionCommit(transaction);
}
