#include "core/writing/map_tree_transaction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/writing/outcome_texts.h"
#include "core/project/project_file_names.h"
#include "lib/file_names.h"
#include "lib/file_table.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const char* const MAP_TREE = "C:\\Juego\\RPG_RT.lmt";
const char* const BACKUP = "C:\\Juego\\RPG_RT.lmt.bak";
const char* const TEMPORARY = "C:\\Juego\\RPG_RT.lmt.tmp";
const char* const STAGED_BACKUP = "C:\\Juego\\RPG_RT.lmt.bak.tmp";

const std::string NEW_TREE("new map tree \x00\x01 bytes", 22);
const std::string PREVIOUS_TREE = "previous map tree";
const std::string OLD_BACKUP = "an older backup";

// The rotation whatever the files know: the new file goes in place, the
// previous one (when there is one) to the backup.
RunCause writeAsBefore(MapTreeTransaction& transaction, const std::string& folder, const std::string& bytes) {
  const MapTreeReplacement replacement = fileIsAt(joinPath(folder, MAP_TREE_FILE_NAME)) ? REPLACE_ROTATE : REPLACE_NEW_FILE;
  return mapTreeTransactionWriteFile(transaction, folder, bytes, replacement);
}

TEST(MapTreeTransaction, CommitRotatesThePreviousFileToTheBackup) {
  struct Case {
    const char* name;
    bool hardLinks;
    bool previousTree;
    bool olderBackup;
    std::optional<std::string> backupAfter;
    int previousAtBackup;
    int olderBackupKept;
  };
  const Case cases[] = {
      {"previous file, hard links", true, true, false, PREVIOUS_TREE, 1, 0},
      {"previous file and an older backup, hard links", true, true, true, PREVIOUS_TREE, 1, 0},
      {"previous file, no hard links", false, true, false, PREVIOUS_TREE, 1, 0},
      {"previous file and an older backup, no hard links", false, true, true, PREVIOUS_TREE, 1, 0},
      {"no map tree file", true, false, false, std::nullopt, 0, 0},
      // The backup may be the only copy of an earlier tree: nothing takes its place, so it stays.
      {"only a backup", true, false, true, OLD_BACKUP, 0, 1},
      {"only a backup, no hard links", false, false, true, OLD_BACKUP, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    disk.setHardLinks(c.hardLinks);
    disk.addFolder(FOLDER);
    if (c.previousTree) disk.addFile(MAP_TREE, PREVIOUS_TREE);
    if (c.olderBackup) disk.addFile(BACKUP, OLD_BACKUP);
    ScopedFileSystem installed(disk);
    MapTreeTransaction transaction;
    ASSERT_EQ(writeAsBefore(transaction, FOLDER, NEW_TREE), CAUSE_NONE);
    EXPECT_BYTES(*disk.fileContents(MAP_TREE), NEW_TREE);
    EXPECT_EQ(disk.fileContents(BACKUP), c.backupAfter);
    EXPECT_EQ(transaction.previousAtBackup, c.previousAtBackup);
    EXPECT_EQ(transaction.olderBackupKept, c.olderBackupKept);
    EXPECT_FALSE(disk.exists(TEMPORARY));
    EXPECT_FALSE(disk.sameFile(MAP_TREE, BACKUP));
    EXPECT_EQ(disk.openStreamCount(), 0);
    EXPECT_EQ(fileTableFreeNumber(), 1);
    EXPECT_FALSE(disk.exists(STAGED_BACKUP));
    // The backup reaches the disk before the new file replaces the map tree file.
    EXPECT_EQ(disk.counts().syncFolder, c.previousTree ? 2 : 1);
  }
}

// The map tree path is never empty, with hard links or without: the
// backup-to-be is a second name of the previous file (or a copy of it) and
// replaces the backup, then the new file replaces the map tree file; no plain
// rename leaves a name empty in between.
TEST(MapTreeTransaction, TheMapTreePathStaysFilledWithHardLinksOrWithout) {
  for (const bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "hard links" : "no hard links");
    MemoryFileSystem disk;
    disk.setHardLinks(hardLinks);
    disk.addFile(MAP_TREE, PREVIOUS_TREE);
    disk.addFile(BACKUP, OLD_BACKUP);
    FaultingFileSystem counting(disk);
    ScopedFileSystem installed(counting);
    MapTreeTransaction transaction;
    ASSERT_EQ(writeAsBefore(transaction, FOLDER, NEW_TREE), CAUSE_NONE);
    EXPECT_EQ(counting.calls(FileSystemCall::Link), 1);
    EXPECT_EQ(counting.calls(FileSystemCall::Replace), 2);
    EXPECT_EQ(counting.calls(FileSystemCall::Rename), 0);
    EXPECT_EQ(counting.calls(FileSystemCall::SyncFolder), 2);
    EXPECT_EQ(disk.fileContents(BACKUP), PREVIOUS_TREE);
    EXPECT_EQ(disk.sameFile(BACKUP, MAP_TREE), false);
  }
}

// A project copied from a CD keeps its files read-only; the rotation still works.
TEST(MapTreeTransaction, ReadOnlyMapTreeFileIsRotatedLikeAnyOther) {
  for (const bool hardLinks : {true, false}) {
    SCOPED_TRACE(hardLinks ? "hard links" : "no hard links");
    MemoryFileSystem disk;
    disk.setHardLinks(hardLinks);
    disk.addFile(MAP_TREE, PREVIOUS_TREE, {.readOnly = true});
    ScopedFileSystem installed(disk);
    MapTreeTransaction transaction;
    ASSERT_EQ(writeAsBefore(transaction, FOLDER, NEW_TREE), CAUSE_NONE);
    EXPECT_BYTES(*disk.fileContents(MAP_TREE), NEW_TREE);
    EXPECT_EQ(disk.fileContents(BACKUP), PREVIOUS_TREE);
    EXPECT_EQ(transaction.previousAtBackup, 1);
  }
}

TEST(MapTreeTransaction, BeginReplacesALeftoverTemporaryFileAndTouchesNothingElse) {
  MemoryFileSystem disk;
  disk.addFile(MAP_TREE, PREVIOUS_TREE);
  disk.addFile(BACKUP, OLD_BACKUP);
  disk.addFile(TEMPORARY, "half of a map tree from a run that was killed");
  ScopedFileSystem installed(disk);
  MapTreeTransaction transaction;
  ASSERT_EQ(mapTreeTransactionBegin(transaction, FOLDER), CAUSE_NONE);
  EXPECT_EQ(disk.fileContents(TEMPORARY), "");
  EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
  EXPECT_EQ(disk.fileContents(BACKUP), OLD_BACKUP);
  EXPECT_EQ(mapTreeTransactionFileNumber(transaction), 1);

  fileTableWrite(mapTreeTransactionFileNumber(transaction), 1, NEW_TREE.data(), NEW_TREE.size());
  mapTreeTransactionRollback(transaction);
  EXPECT_FALSE(disk.exists(TEMPORARY));
  EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
  EXPECT_EQ(disk.fileContents(BACKUP), OLD_BACKUP);
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);
}

TEST(MapTreeTransaction, TemporaryFileThatCannotBeDeletedIsNeitherWrittenNorUsed) {
  MemoryFileSystem disk;
  disk.addFile(MAP_TREE, PREVIOUS_TREE);
  disk.addFile(TEMPORARY, "someone else's bytes", {.readOnly = true});
  ScopedFileSystem installed(disk);
  MapTreeTransaction transaction;
  EXPECT_EQ(writeAsBefore(transaction, FOLDER, NEW_TREE), CAUSE_TEMPORARY_STUCK);
  EXPECT_EQ(disk.fileContents(TEMPORARY), "someone else's bytes");
  EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
  EXPECT_FALSE(disk.exists(BACKUP));
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);
}

// A folder at one of the transaction's names is named as the cause, and
// nothing is moved: the previous file stays where it was.
TEST(MapTreeTransaction, AFolderInTheWayIsNamedAsTheCause) {
  struct Case {
    const char* folderAt;
    bool previous;  // a map tree file to rotate
    RunCause cause;
  };
  const Case cases[] = {
      {TEMPORARY, true, CAUSE_TEMPORARY_IS_FOLDER},
      {BACKUP, true, CAUSE_BACKUP_IN_THE_WAY},
      {MAP_TREE, false, CAUSE_MAP_TREE_IN_THE_WAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderAt);
    MemoryFileSystem disk;
    if (c.previous) disk.addFile(MAP_TREE, PREVIOUS_TREE);
    disk.addFolder(c.folderAt);
    ScopedFileSystem installed(disk);
    MapTreeTransaction transaction;
    const RunCause cause = mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE,
                                                                c.previous ? REPLACE_ROTATE : REPLACE_NEW_FILE);
    EXPECT_EQ(cause, c.cause);
    EXPECT_TRUE(disk.isFolder(c.folderAt));
    if (c.previous) {
      EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
    }
    if (c.folderAt != TEMPORARY) {
      EXPECT_FALSE(disk.exists(TEMPORARY));
    }
    EXPECT_EQ(disk.openStreamCount(), 0);
    EXPECT_EQ(fileTableFreeNumber(), 1);
  }
}

TEST(MapTreeTransaction, FailedCommitLeavesThePreviousFileInPlace) {
  struct Case {
    const char* name;
    FileSystemCall kind;
    int n;
    RunCause cause;
  };
  const Case cases[] = {
      {"flush of the new file", FileSystemCall::Flush, 1, CAUSE_WRITE_FAILED},
      {"no backup-to-be (no link, no copy)", FileSystemCall::Open, 5, CAUSE_BACKUP_NOT_POSSIBLE},
      {"the backup-to-be does not reach the disk", FileSystemCall::Flush, 2, CAUSE_BACKUP_NOT_POSSIBLE},
      {"the backup is not replaced", FileSystemCall::Replace, 1, CAUSE_BACKUP_NOT_POSSIBLE},
      {"the folder flush between the moves", FileSystemCall::SyncFolder, 1, CAUSE_WRITE_FAILED},
      {"the new file is not moved into place", FileSystemCall::Replace, 2, CAUSE_WRITE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    disk.addFile(MAP_TREE, PREVIOUS_TREE);
    disk.addFile(BACKUP, OLD_BACKUP);
    FaultingFileSystem faulty(disk);
    faulty.failNthCall(c.kind, c.n);
    faulty.alsoFailNthCall(FileSystemCall::Link, 1, true);
    ScopedFileSystem installed(faulty);
    MapTreeTransaction transaction;
    const RunCause cause = writeAsBefore(transaction, FOLDER, NEW_TREE);
    EXPECT_EQ(cause, c.cause) << causeMessage(cause);
    EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
    // The older backup goes only when a copy of the map tree file takes its place.
    EXPECT_EQ(disk.fileContents(BACKUP), transaction.previousAtBackup ? PREVIOUS_TREE : OLD_BACKUP);
    EXPECT_FALSE(disk.exists(TEMPORARY));
    EXPECT_FALSE(disk.exists(STAGED_BACKUP));
    EXPECT_EQ(disk.openStreamCount(), 0);
    EXPECT_EQ(fileTableFreeNumber(), 1);
  }
}

// When each file knows something of its own, the older backup is kept beside
// them; a run that fails before the backup is replaced leaves no second copy.
TEST(MapTreeTransaction, AnOlderBackupKeptAsACopyIsKeptOnceAndOnlyWhenItLeavesTheSlot) {
  const std::string copyPath = "C:\\Juego\\" + olderBackupCopyName(1);
  for (const bool hardLinks : {true, false}) {
    for (const bool flushFails : {false, true}) {
      SCOPED_TRACE(std::string(hardLinks ? "hard links" : "no hard links") + (flushFails ? ", the flush fails" : ""));
      MemoryFileSystem disk;
      disk.setHardLinks(hardLinks);
      disk.addFile(MAP_TREE, PREVIOUS_TREE);
      disk.addFile(BACKUP, OLD_BACKUP);
      FaultingFileSystem faulty(disk);
      if (flushFails) faulty.failNthCall(FileSystemCall::SyncFolder, 1);
      ScopedFileSystem installed(faulty);
      MapTreeTransaction transaction;
      const RunCause cause =
          mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE, REPLACE_ROTATE_KEEPING_BACKUP_COPY);
      EXPECT_EQ(cause, flushFails ? CAUSE_WRITE_FAILED : CAUSE_NONE);
      EXPECT_EQ(disk.fileContents(MAP_TREE), flushFails ? PREVIOUS_TREE : NEW_TREE);
      EXPECT_EQ(disk.fileContents(BACKUP), flushFails ? OLD_BACKUP : PREVIOUS_TREE);
      EXPECT_EQ(disk.fileContents(copyPath), flushFails ? std::nullopt : std::optional<std::string>(OLD_BACKUP));
      EXPECT_EQ(transaction.olderBackupCopy, flushFails ? "" : olderBackupCopyName(1));
      EXPECT_EQ(disk.openStreamCount(), 0);
    }
  }
}

// Copies never pile up and never block a run with the wrong words: a copy
// already holding the older backup's bytes is the one kept; without hard
// links a copy is written under the temporary copy name first, so a failure
// at any of its calls leaves no file under a copy's name; when no copy can be
// kept (every name taken by other files, a failing disk) nothing changes and
// the cause says so.
TEST(MapTreeTransaction, AKeptCopyIsWholeOrAbsentNeverPiledUpAndNeverABlockWithoutItsCause) {
  const std::string firstCopy = joinPath(FOLDER, olderBackupCopyName(1));
  {
    SCOPED_TRACE("a copy with the older backup's bytes is there");
    MemoryFileSystem disk;
    disk.addFile(MAP_TREE, PREVIOUS_TREE);
    disk.addFile(BACKUP, OLD_BACKUP);
    disk.addFile(firstCopy, OLD_BACKUP);
    ScopedFileSystem installed(disk);
    MapTreeTransaction transaction;
    EXPECT_EQ(mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE, REPLACE_ROTATE_KEEPING_BACKUP_COPY),
              CAUSE_NONE);
    EXPECT_EQ(transaction.olderBackupCopy, olderBackupCopyName(1));
    EXPECT_FALSE(disk.exists(joinPath(FOLDER, olderBackupCopyName(2))));
  }
  {
    SCOPED_TRACE("every copy name is taken by other files");
    MemoryFileSystem disk;
    disk.addFile(MAP_TREE, PREVIOUS_TREE);
    disk.addFile(BACKUP, OLD_BACKUP);
    for (int number = 1; number <= OLDER_BACKUP_COPY_NAMES; ++number) {
      disk.addFile(joinPath(FOLDER, olderBackupCopyName(number)), "another copy " + std::to_string(number));
    }
    ScopedFileSystem installed(disk);
    MapTreeTransaction transaction;
    EXPECT_EQ(mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE, REPLACE_ROTATE_KEEPING_BACKUP_COPY),
              CAUSE_COPY_NOT_POSSIBLE);
    EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
    EXPECT_EQ(disk.fileContents(BACKUP), OLD_BACKUP);
  }
  // Without hard links, every call of the copy's writing fails in turn.
  MemoryFileSystem counted;
  counted.setHardLinks(false);
  counted.addFile(MAP_TREE, PREVIOUS_TREE);
  counted.addFile(BACKUP, OLD_BACKUP);
  FaultingFileSystem counting(counted);
  {
    ScopedFileSystem installed(counting);
    MapTreeTransaction transaction;
    ASSERT_EQ(mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE, REPLACE_ROTATE_KEEPING_BACKUP_COPY),
              CAUSE_NONE);
  }
  const FileSystemCall kinds[] = {FileSystemCall::Open, FileSystemCall::Read,  FileSystemCall::Write,
                                  FileSystemCall::Flush, FileSystemCall::Close, FileSystemCall::Rename};
  for (const FileSystemCall kind : kinds) {
    for (int n = 1; n <= counting.calls(kind); ++n) {
      SCOPED_TRACE(std::string(fileSystemCallName(kind)) + " #" + std::to_string(n));
      MemoryFileSystem disk;
      disk.setHardLinks(false);
      disk.addFile(MAP_TREE, PREVIOUS_TREE);
      disk.addFile(BACKUP, OLD_BACKUP);
      FaultingFileSystem faulty(disk);
      faulty.failNthCall(kind, n);
      ScopedFileSystem installed(faulty);
      MapTreeTransaction transaction;
      const RunCause cause =
          mapTreeTransactionWriteFile(transaction, FOLDER, NEW_TREE, REPLACE_ROTATE_KEEPING_BACKUP_COPY);
      const std::optional<std::string> copy = disk.fileContents(firstCopy);
      EXPECT_TRUE(!copy || *copy == OLD_BACKUP) << "a part of a copy under a copy's name";
      EXPECT_FALSE(disk.exists(joinPath(FOLDER, TEMPORARY_COPY_FILE_NAME)));
      if (cause != CAUSE_NONE) {
        EXPECT_EQ(disk.fileContents(MAP_TREE), PREVIOUS_TREE);
        EXPECT_NE(transaction.failedCall, "") << causeMessage(cause);
      }
    }
  }
}

TEST(MapTreeTransaction, RealFolderGetsTheNewFileAndKeepsThePreviousOne) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  folder.writeFile("RPG_RT.lmt.bak", OLD_BACKUP);
  folder.writeFile("RPG_RT.lmt.tmp", "left by a killed run");
  MapTreeTransaction transaction;
  ASSERT_EQ(writeAsBefore(transaction, folder.windowsPath(), NEW_TREE), CAUSE_NONE);
  EXPECT_BYTES(*folder.readFile("RPG_RT.lmt"), NEW_TREE);
  EXPECT_BYTES(*folder.readFile("RPG_RT.lmt.bak"), PREVIOUS_TREE);
  EXPECT_EQ(folder.names().size(), 2u) << "the temporary file must be gone";
  EXPECT_EQ(transaction.previousAtBackup, 1);
}

}  // namespace
