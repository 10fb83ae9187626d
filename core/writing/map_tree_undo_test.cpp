#include "core/writing/map_tree_undo.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const char* const TREE_PATH = "C:\\Juego\\rpg_rt.lmt";
const char* const BACKUP_PATH = "C:\\Juego\\rpg_rt.lmt.bak";
const std::string RESCUED = "the rescued tree";
const std::string PREVIOUS = "the tree before the rescue";

struct UndoCase {
  const char* name;
  std::optional<std::string> tree;    // before the undo
  std::optional<std::string> backup;
  std::uint8_t nothingToUndo;
  std::optional<std::string> treeAfter;
  std::optional<std::string> backupAfter;
};

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

class MapTreeUndo : public testing::TestWithParam<UndoCase> {};

TEST_P(MapTreeUndo, PutsTheBackupBackAndKeepsTheFileItReplaces) {
  const UndoCase& c = GetParam();
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  if (c.tree) disk.addFile(TREE_PATH, *c.tree);
  if (c.backup) disk.addFile(BACKUP_PATH, *c.backup);
  ScopedFileSystem installed(disk);
  const UndoReport undone = undoLastWrite(FOLDER);
  EXPECT_EQ(undone.cause, CAUSE_NONE);
  EXPECT_EQ(undone.nothingToUndo, c.nothingToUndo);
  EXPECT_EQ(disk.fileContents(TREE_PATH), c.treeAfter);
  EXPECT_EQ(disk.fileContents(BACKUP_PATH), c.backupAfter);
  EXPECT_FALSE(disk.fileContents("C:\\Juego\\rpg_rt.lmt.tmp").has_value());
  if (!c.nothingToUndo) {
    EXPECT_EQ(undone.restoredSize, static_cast<std::int64_t>(c.backup->size()));
    EXPECT_EQ(undone.previousAtBackup, c.tree ? 1 : 0);
  } else {
    EXPECT_EQ(disk.counts().write, 0);
  }
}

TEST(MapTreeUndoNothing, SaysWhichFactLeftNothingToUndo) {
  for (const bool backup : {false, true}) {
    MemoryFileSystem disk;
    disk.addFile(TREE_PATH, RESCUED);
    if (backup) disk.addFile(BACKUP_PATH, RESCUED);
    ScopedFileSystem installed(disk);
    EXPECT_EQ(undoLastWrite(FOLDER).nothing, backup ? NothingToUndo::Same : NothingToUndo::NoBackup);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapTreeUndo,
    testing::Values(UndoCase{"Swapped", RESCUED, PREVIOUS, 0, PREVIOUS, RESCUED},
                    UndoCase{"NoBackup", RESCUED, std::nullopt, 1, RESCUED, std::nullopt},
                    UndoCase{"BackupHoldsTheSameBytes", RESCUED, RESCUED, 1, RESCUED, RESCUED},
                    // No map tree file: the backup is put back and stays (no copy is lost).
                    UndoCase{"NoMapTreeFile", std::nullopt, PREVIOUS, 0, PREVIOUS, PREVIOUS}),
    [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

TEST(MapTreeUndoTwice, TheSecondUndoPutsTheRescueBack) {
  MemoryFileSystem disk;
  disk.addFile(TREE_PATH, RESCUED);
  disk.addFile(BACKUP_PATH, PREVIOUS);
  ScopedFileSystem installed(disk);
  ASSERT_EQ(undoLastWrite(FOLDER).cause, CAUSE_NONE);
  ASSERT_EQ(undoLastWrite(FOLDER).cause, CAUSE_NONE);
  EXPECT_EQ(disk.fileContents(TREE_PATH), RESCUED);
  EXPECT_EQ(disk.fileContents(BACKUP_PATH), PREVIOUS);
  // The copy each undo keeps its backup under while it works is gone once it is done.
  EXPECT_EQ(disk.entryNames(FOLDER).size(), 2u);
}

// The move onto the map tree path fails: the map tree file is then at both
// names, and the backup's bytes only at the undo's own file, which the report
// names and the next undo finishes from.
TEST(MapTreeUndoFailed, TheCopyHoldingTheBackupIsKeptAndNamed) {
  MemoryFileSystem disk;
  disk.addFile(TREE_PATH, RESCUED);
  disk.addFile(BACKUP_PATH, PREVIOUS);
  FaultingFileSystem faulting(disk);
  faulting.failNthCall(FileSystemCall::Replace, 2);
  ScopedFileSystem installed(faulting);
  const UndoReport undone = undoLastWrite(FOLDER);
  EXPECT_NE(undone.cause, CAUSE_NONE);
  EXPECT_EQ(undone.backupCopy, "RPG_RT.lmt.undo");
  EXPECT_EQ(disk.fileContents(std::string(FOLDER) + "\\" + undone.backupCopy), PREVIOUS);
  EXPECT_EQ(disk.fileContents(TREE_PATH), RESCUED);
  faulting.clearFailure();
  const UndoReport again = undoLastWrite(FOLDER);
  EXPECT_EQ(again.cause, CAUSE_NONE);
  EXPECT_TRUE(again.finishedStoppedUndo);
  EXPECT_EQ(disk.fileContents(TREE_PATH), PREVIOUS);
  EXPECT_EQ(disk.fileContents(BACKUP_PATH), RESCUED);
  EXPECT_EQ(disk.entryNames(FOLDER).size(), 2u);
}

// A backup that is there but cannot be opened or looked at is a failure with
// the system's words, never "nothing to undo", and nothing moves.
TEST(MapTreeUndoFailed, ABackupThatCannotBeReadIsAFailure) {
  const struct {
    const char* name;
    FileSystemCall call;
    int n;
  } cases[] = {
      {"its open and every look", FileSystemCall::Open, 1},
      {"its size", FileSystemCall::Tell, 1},
      {"its bytes", FileSystemCall::Read, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    disk.addFile(TREE_PATH, RESCUED);
    disk.addFile(BACKUP_PATH, PREVIOUS);
    FaultingFileSystem faulting(disk);
    faulting.failNthCall(c.call, c.n, true);
    if (c.call == FileSystemCall::Open) faulting.alsoFailNthCall(FileSystemCall::Inspect, 2, true);
    ScopedFileSystem installed(faulting);
    const UndoReport undone = undoLastWrite(FOLDER);
    EXPECT_EQ(undone.cause, CAUSE_BACKUP_UNREADABLE);
    EXPECT_FALSE(undone.nothingToUndo);
    EXPECT_NE(undone.systemSays.find("lmt.bak"), std::string::npos) << undone.systemSays;
    EXPECT_EQ(disk.fileContents(TREE_PATH), RESCUED);
    EXPECT_EQ(disk.fileContents(BACKUP_PATH), PREVIOUS);
  }
}

TEST(MapTreeUndoRefused, ABusyProjectOrOneThatCannotBeLockedIsLeftAsItIs) {
  for (const bool busy : {true, false}) {
    MemoryFileSystem disk;
    disk.addFile(TREE_PATH, RESCUED);
    disk.addFile(BACKUP_PATH, PREVIOUS);
    disk.setLocking(busy);
    ScopedFileSystem installed(disk);
    std::optional<FolderLockScope> otherRun;
    if (busy) otherRun.emplace(FOLDER);
    const UndoReport undone = undoLastWrite(FOLDER);
    EXPECT_EQ(undone.cause, busy ? CAUSE_BUSY : CAUSE_LOCK_REFUSED);
    // A refusal carries the call and the folder; busy is no failure of the system.
    EXPECT_EQ(undone.systemSays.rfind(std::string("lock ") + FOLDER, 0) == 0, !busy) << undone.systemSays;
    EXPECT_EQ(disk.fileContents(TREE_PATH), RESCUED);
    EXPECT_EQ(disk.fileContents(BACKUP_PATH), PREVIOUS);
    EXPECT_EQ(disk.counts().write, 0);
  }
}

}  // namespace

namespace {

const char* const MARK_PATH = "C:\\Juego\\rpg_rt.lmt.new";
const char* const UNDO_FILE_PATH = "C:\\Juego\\rpg_rt.lmt.undo";

struct MadeTreeCase {
  const char* what;
  std::optional<std::string> tree;
  std::optional<std::string> backup;
  std::optional<std::string> mark;
  bool takenAway;
  std::optional<std::string> treeAfter;
  std::optional<std::string> backupAfter;
};

}  // namespace

// A tree a rescue made where there was none is taken away while the mark
// still holds its bytes and there is no backup; it goes to the backup path,
// and the mark goes. Anything else is undone as ever.
TEST(MapTreeUndoMadeTree, TakesAwayOnlyTheTreeItsMarkHolds) {
  const MadeTreeCase cases[] = {
      {"the rescue's tree", RESCUED, std::nullopt, RESCUED, true, std::nullopt, RESCUED},
      {"stopped after the move, before the mark went", std::nullopt, RESCUED, RESCUED, true, std::nullopt, RESCUED},
      {"the tree changed since", PREVIOUS, std::nullopt, RESCUED, false, PREVIOUS, std::nullopt},
      {"a backup since", RESCUED, PREVIOUS, RESCUED, false, PREVIOUS, RESCUED},
      {"an empty mark", RESCUED, std::nullopt, "", false, RESCUED, std::nullopt},
  };
  for (const MadeTreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    if (c.tree) disk.addFile(TREE_PATH, *c.tree);
    if (c.backup) disk.addFile(BACKUP_PATH, *c.backup);
    if (c.mark) disk.addFile(MARK_PATH, *c.mark);
    ScopedFileSystem installed(disk);
    EXPECT_EQ(undoTakesAwayMadeTree(FOLDER, c.tree.value_or(""), c.backup.has_value()), c.takenAway && c.tree);
    const UndoReport undone = undoLastWrite(FOLDER);
    EXPECT_EQ(undone.cause, CAUSE_NONE);
    EXPECT_EQ(undone.tookAwayMadeTree, c.takenAway);
    EXPECT_EQ(disk.fileContents(TREE_PATH), c.treeAfter);
    EXPECT_EQ(disk.fileContents(BACKUP_PATH), c.backupAfter);
    if (c.takenAway) {
      EXPECT_FALSE(disk.fileContents(MARK_PATH).has_value());
      // The next undo finds the tree taken away and puts it back.
      const UndoReport again = undoLastWrite(FOLDER);
      EXPECT_EQ(again.cause, CAUSE_NONE);
      EXPECT_FALSE(again.nothingToUndo);
      EXPECT_EQ(disk.fileContents(TREE_PATH), RESCUED);
    }
  }
}

// The mark is a copy of its own, never a second name of the tree, so a tree
// written over in place afterwards no longer matches it.
TEST(MapTreeUndoMadeTree, TheMarkIsACopy) {
  MemoryFileSystem disk;
  disk.addFile(TREE_PATH, RESCUED);
  ScopedFileSystem installed(disk);
  ASSERT_TRUE(markMadeTree(FOLDER));
  EXPECT_EQ(disk.fileContents(MARK_PATH), RESCUED);
  EXPECT_EQ(disk.counts().link, 0);
  disk.addFile(BACKUP_PATH, PREVIOUS);
  disk.remove(MARK_PATH);
  EXPECT_FALSE(markMadeTree(FOLDER));  // a backup is there: the undo puts it back instead
  EXPECT_FALSE(disk.fileContents(MARK_PATH).has_value());
}

// A 0-byte undo file holds nothing to put back: an undo never puts an empty
// map tree file in place from it.
TEST(MapTreeUndoFailed, AnEmptyUndoFileIsNothingToFinish) {
  MemoryFileSystem disk;
  disk.addFile(BACKUP_PATH, PREVIOUS);
  disk.addFile(UNDO_FILE_PATH, "");
  ScopedFileSystem installed(disk);
  const UndoReport undone = undoLastWrite(FOLDER);
  EXPECT_EQ(undone.cause, CAUSE_NONE);
  EXPECT_FALSE(undone.finishedStoppedUndo);
  EXPECT_EQ(disk.fileContents(TREE_PATH), PREVIOUS);
}
