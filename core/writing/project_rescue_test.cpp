/*
 * Tests checkProject and rescueProject on a project folder held on an in-memory disk, which
 * ScopedFileSystem installs for the length of each scope. A check must report findings and a
 * preview and write nothing. A rescue must write the rescued tree and move the previous file into
 * the backup slot. Dry runs and refusals must leave the disk as it was. The fault walk first
 * counts every file system call of a clean rescue, then fails each call in turn (or stops the run
 * after it) and checks that the previous tree can still be found in the tree slot or the backup
 * slot.
 */
#include "core/writing/project_rescue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"
#include "core/project/project_file_names.h"
#include "lib/file_table.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

// The tests add files spelled in capitals and read them back through these lowercase paths, so
// they rely on the memory disk matching names without regard to case.
const char* const FOLDER = "C:\\Juego";
const char* const TREE_PATH = "C:\\Juego\\rpg_rt.lmt";
const char* const BACKUP_PATH = "C:\\Juego\\rpg_rt.lmt.bak";
// Put in the backup slot before a rescue; a successful rescue must replace it with the previous
// tree.
const std::string OLD_BACKUP = "an older backup";

// The nested tree's project with map 2 deleted by hand and map 7 copied in.
void addNestedProject(MemoryFileSystem& disk, const std::string& tree) {
  // The title read from here is the "Demo" that expectedRescue passes; the refusal cases drop this
  // file to get CAUSE_NO_TITLE_FOR_ROOT.
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* name : {"Map0001.lmu", "Map0004.lmu", "Map0200.lmu", "Map0007.lmu"}) {
    disk.addFile(std::string(FOLDER) + "\\" + name, "");
  }
  // An empty string means no map tree file at all, which the missing-file test and the "no
  // previous tree" case use.
  if (!tree.empty()) disk.addFile("C:\\Juego\\RPG_RT.lmt", tree);
}

// Computes the bytes a rescue should write by running the same read, rescue and write steps in
// memory with the map ids that addNestedProject puts on disk (1, 4, 200, 7). The tests therefore
// compare against the rescue's own output and not against fixed bytes.
std::string expectedRescue(const std::string& oldTree) {
  return writeMapTree(rescueMapTree(readMapTree(oldTree), mapIdListOf({1, 4, 200, 7}), "Demo").tree);
}

// The findings come in order: map 7 (a file without a node) first, then node 2 (a node without a
// file). The preview already says the rescue would add 7 and drop 2. The zero write count and zero
// open streams show the check left the disk untouched.
TEST(ProjectRescue, CheckFindsWhatIsWrongAndChangesNothing) {
  MemoryFileSystem disk;
  const std::string tree = nestedTree().bytes();
  addNestedProject(disk, tree);
  ScopedFileSystem installed(disk);
  const ProjectCheck check = checkProject(FOLDER);
  EXPECT_EQ(check.cause, CAUSE_NONE);
  EXPECT_EQ(check.hasMapTreeFile, 1);
  ASSERT_EQ(check.findings.size(), 2u);
  EXPECT_EQ(check.findings[0].kind, FINDING_MAP_WITHOUT_NODE);
  EXPECT_EQ(check.findings[0].node, 7);
  EXPECT_EQ(check.findings[1].kind, FINDING_NODE_WITHOUT_MAP);
  EXPECT_EQ(check.findings[1].node, 2);
  EXPECT_EQ(check.preview.rescue.added, std::vector<std::int32_t>{7});
  EXPECT_EQ(check.preview.rescue.dropped, std::vector<std::int32_t>{2});
  EXPECT_EQ(disk.counts().write, 0);
  EXPECT_EQ(disk.openStreamCount(), 0);
}

// Five findings are expected: one for the missing file, plus one for each of the four map files,
// since none has a node.
TEST(ProjectRescue, CheckOfAMissingMapTreeFileTellsItAndEveryMap) {
  MemoryFileSystem disk;
  addNestedProject(disk, "");
  ScopedFileSystem installed(disk);
  const ProjectCheck check = checkProject(FOLDER);
  EXPECT_EQ(check.hasMapTreeFile, 0);
  ASSERT_EQ(check.findings.size(), 5u);
  EXPECT_EQ(check.findings[0].kind, FINDING_NO_FILE);
  EXPECT_TRUE(hasSeriousFinding(check.findings));
}

// The backup slot starts with OLD_BACKUP and must end with the previous tree. The plan's fileSize
// must equal the size actually written. No stream may be left open, and the file table's free
// number must be back at 1.
TEST(ProjectRescue, RescueWritesTheKeptTreeAndKeepsThePreviousFileAsBackup) {
  MemoryFileSystem disk;
  const std::string tree = nestedTree().bytes();
  addNestedProject(disk, tree);
  disk.addFile(BACKUP_PATH, OLD_BACKUP);
  ScopedFileSystem installed(disk);
  const RescueReport report = rescueProject(FOLDER, "", false);
  ASSERT_TRUE(report.ok);
  EXPECT_BYTES(*disk.fileContents(TREE_PATH), expectedRescue(tree));
  EXPECT_BYTES(*disk.fileContents(BACKUP_PATH), tree);
  EXPECT_EQ(report.backupKept, 1);
  EXPECT_EQ(report.plan.fileSize, static_cast<std::int64_t>(disk.fileContents(TREE_PATH)->size()));
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);
}

// A disk on which one file cannot be opened for reading (a permission, a failing sector).
class OneUnreadableFile : public MemoryFileSystem {
 public:
  // The name is matched as a suffix of the path, so a bare file name is enough. "(none)" matches
  // nothing in this folder.
  explicit OneUnreadableFile(std::string name) : name_(std::move(name)) {}
  FileStream* open(const std::string& path, StreamMode mode) override {
    // Only opening for reading fails; other modes pass through, so the file can still be written
    // or replaced.
    if (mode == StreamMode::Read && path.size() >= name_.size() &&
        path.compare(path.size() - name_.size(), name_.size(), name_) == 0) {
      return nullptr;
    }
    return MemoryFileSystem::open(path, mode);
  }

 private:
  std::string name_;
};

// A copy the rescue could not read may hold what the rescued tree lacks: the
// report names it, whatever the rescue took from elsewhere.
TEST(ProjectRescue, ACopyThatCannotBeReadIsNamed) {
  // Runs once as a dry run and once for real: the report must name the unreadable copy in both.
  const std::string tree = nestedTree().bytes();
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "rescue");
    OneUnreadableFile disk("RPG_RT (1).lmt");
    // The current tree is cut 40 bytes short so it is damaged. The full tree sits only in the copy
    // that cannot be opened.
    addNestedProject(disk, tree.substr(0, tree.size() - 40));
    disk.addFile("C:\\Juego\\RPG_RT (1).lmt", tree);
    ScopedFileSystem installed(disk);
    const RescueReport report = rescueProject(FOLDER, "", dryRun);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.unreadableCopies, std::vector<std::string>{"RPG_RT (1).lmt"});
  }
}

// The current tree is a plain one that already holds all four maps. The rescue is made from the
// backup, and the result must equal a rescue of the backup's tree.
TEST(ProjectRescue, RescueFromAnotherCopyReadsThatCopy) {
  MemoryFileSystem disk;
  const std::string good = nestedTree().bytes();
  addNestedProject(disk, plainTreeFile("Demo", {1, 4, 200, 7}));
  disk.addFile(BACKUP_PATH, good);
  ScopedFileSystem installed(disk);
  const RescueReport report = rescueProject(FOLDER, BACKUP_PATH, false);
  ASSERT_TRUE(report.ok);
  EXPECT_BYTES(*disk.fileContents(TREE_PATH), expectedRescue(good));
  // The plain tree knew nothing that the backup lacks, so the backup keeps its slot.
  EXPECT_BYTES(*disk.fileContents(BACKUP_PATH), good);
  // The backup is not rotated out (REPLACE_KEEP_BACKUP), and the report says it knew more.
  EXPECT_EQ(report.plan.replacement, REPLACE_KEEP_BACKUP);
  EXPECT_EQ(report.backupKnewMore, 1);
}

// Each case removes one thing the rescue needs. The tree is "broken", so without the refusal a
// rescue would write. After a refusal the tree must still read "broken" and no backup may appear.
TEST(ProjectRescue, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    const char* source;
    bool withTitle;
    bool withMaps;
    RunCause cause;
  } cases[] = {
      {"a named copy that is not there", "C:\\Juego\\nada.lmt", true, true, CAUSE_NO_SOURCE},
      {"no title for the root to make", "", false, true, CAUSE_NO_TITLE_FOR_ROOT},
      {"no map files", "", true, false, CAUSE_NO_MAP_FILES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    if (c.withTitle) disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    if (c.withMaps) disk.addFile("C:\\Juego\\Map0001.lmu", "");
    disk.addFile(TREE_PATH, "broken");
    ScopedFileSystem installed(disk);
    const RescueReport report = rescueProject(FOLDER, c.source, false);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.cause, c.cause);
    EXPECT_EQ(disk.fileContents(TREE_PATH), "broken");
    EXPECT_FALSE(disk.exists(BACKUP_PATH));
  }
}

TEST(ProjectRescue, DryRunTellsWhatWouldBeWrittenAndWritesNothing) {
  MemoryFileSystem disk;
  const std::string tree = nestedTree().bytes();
  addNestedProject(disk, tree);
  ScopedFileSystem installed(disk);
  const RescueReport report = rescueProject(FOLDER, "", true);
  ASSERT_TRUE(report.ok);
  // The dry run's plan gives the size the real write would have, computed without writing
  // anything.
  EXPECT_EQ(report.plan.fileSize, static_cast<std::int64_t>(expectedRescue(tree).size()));
  EXPECT_EQ(report.plan.hasMapTreeFile, true);
  EXPECT_EQ(disk.counts().write, 0);
  EXPECT_EQ(disk.fileContents(TREE_PATH), tree);
  EXPECT_FALSE(disk.exists(BACKUP_PATH));
}

// Uses a real temporary folder, because only a real file's last write time can show that the file
// was never rewritten. The maps 1, 2, 4 and 200 match the nested tree's nodes, so nothing is
// amiss.
TEST(ProjectRescue, HealthyTreeIsLeftAsItIsNotEvenTouched) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  TemporaryFolder folder;
  const std::string tree = nestedTree().bytes();
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) folder.writeFile(name, "");
  folder.writeFile("RPG_RT.lmt", tree);
  const auto stamp = std::filesystem::last_write_time(folder.pathOf("RPG_RT.lmt"));
  const RescueReport report = rescueProject(folder.windowsPath(), "", false);
  ASSERT_TRUE(report.ok);
  // REPLACE_NOTHING, an unchanged time stamp and no .bak file together show the run neither wrote
  // nor rotated anything.
  EXPECT_EQ(report.plan.replacement, REPLACE_NOTHING);
  EXPECT_BYTES(folder.readFile("RPG_RT.lmt").value_or(""), tree);
  EXPECT_EQ(std::filesystem::last_write_time(folder.pathOf("RPG_RT.lmt")), stamp);
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.bak"));
}

// Another project's named tree: none of its maps has a file here.
std::string foreignTree() {
  // The root node plus six map nodes, 30 to 35, named "Sala 30" to "Sala 35"; none of them has a
  // map file in this folder.
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Otro juego"), chunk(4, number(0))});
  for (std::uint32_t m = 30; m < 36; ++m) tree.node(m, mapChunks("Sala " + std::to_string(m), 0, 1));
  tree.order = {0, 30, 31, 32, 33, 34, 35};
  return tree.bytes();
}

// What a plan says of each node, to compare two plans line by line.
std::string linesOf(const RescuePlan& plan) {
  // Turns each line's number, name, depth, fate, source and origin into one text line, so a
  // mismatch prints as a readable difference.
  std::string text;
  for (const TreeLine& line : plan.lines) {
    text += std::to_string(line.number) + " " + line.name + " d" + std::to_string(line.depth) + " f" +
            std::to_string(line.fate) + " s" + std::to_string(line.source) + " " + line.takenFrom + "\n";
  }
  return text;
}

// Two plans of one rescue are one: the same bytes, the same reason to write
// nothing, the same backup, the same nodes.
void expectSamePlan(const RescuePlan& a, const RescuePlan& b) {
  EXPECT_EQ(a.ok, b.ok);
  EXPECT_EQ(a.cause, b.cause);
  EXPECT_EQ(a.nothing, b.nothing);
  EXPECT_EQ(a.treeSound, b.treeSound);
  EXPECT_BYTES(a.tree.bytes, b.tree.bytes);
  EXPECT_EQ(a.tree.blockEnds, b.tree.blockEnds);
  EXPECT_EQ(a.fileSize, b.fileSize);
  EXPECT_EQ(a.writtenAsRead, b.writtenAsRead);
  EXPECT_EQ(a.hasMapTreeFile, b.hasMapTreeFile);
  EXPECT_EQ(a.replacement, b.replacement);
  EXPECT_EQ(linesOf(a), linesOf(b));
  EXPECT_EQ(a.startMap, b.startMap);
  EXPECT_EQ(a.startSource, b.startSource);
  EXPECT_EQ(a.counts.maps, b.counts.maps);
  EXPECT_EQ(a.counts.changed, b.counts.changed);
}

// The plan holds what the run applies: why it writes nothing (a sound tree,
// a map tree file that already holds the bytes, a refusal) or what it writes
// and what becomes the backup. The check's preview, the dry run and the run
// hold one plan, and the run writes its bytes.
TEST(ProjectRescue, ThePlanSaysWhatTheRunWritesAndWhatBecomesTheBackup) {
  // Each case sets up the tree slot and the backup slot, then makes a dry run (and, for the
  // folder's own tree, a check). It then makes the real run and requires one plan throughout, and
  // that the disk ends as the plan says.
  const std::string faulty = nestedTree().bytes();  // map 2 is gone, map 7 has no node
  const std::string rescued = expectedRescue(faulty);
  const std::optional<std::string> missing;
  struct Case {
    const char* what;
    std::optional<std::string> current;
    std::optional<std::string> backup;
    bool rescueFromBackup;  // --rescue-from RPG_RT.lmt.bak
    bool backupUnreadable;
    RunCause cause;
    NothingToWrite nothing;
    MapTreeReplacement replacement;  // what becomes the backup, when the run writes
    std::optional<std::string> backupAfter;
  };
  const Case cases[] = {
      {"sound tree", rescued, missing, false, false, CAUSE_NONE, NOTHING_TREE_SOUND, REPLACE_NOTHING, missing},
      {"the file already holds the bytes", rescued, faulty, true, false, CAUSE_NONE, NOTHING_SAME_BYTES,
       REPLACE_NOTHING, faulty},
      {"refused: the backup cannot be read", faulty, rescued, false, true, CAUSE_BACKUP_UNREADABLE, NOTHING_REFUSED,
       REPLACE_ROTATE, rescued},
      {"the previous tree rotates into the backup", faulty, missing, false, false, CAUSE_NONE, NOTHING_BUT_WRITE,
       REPLACE_ROTATE, faulty},
      {"the backup is kept: it knows more", plainTreeFile("Demo", {1, 4, 200, 7}), faulty, true, false, CAUSE_NONE,
       NOTHING_BUT_WRITE, REPLACE_KEEP_BACKUP, faulty},
      {"the older backup is kept as a copy", faulty, foreignTree(), false, false, CAUSE_NONE, NOTHING_BUT_WRITE,
       REPLACE_ROTATE_KEEPING_BACKUP_COPY, faulty},
      {"no previous tree", missing, missing, false, false, CAUSE_NONE, NOTHING_BUT_WRITE, REPLACE_NEW_FILE, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the refusal case makes the backup unreadable; the lowercase suffix matches BACKUP_PATH.
    OneUnreadableFile disk(c.backupUnreadable ? "rpg_rt.lmt.bak" : "(none)");
    addNestedProject(disk, c.current.value_or(""));
    if (c.backup) disk.addFile(BACKUP_PATH, *c.backup);
    ScopedFileSystem installed(disk);
    const std::string source = c.rescueFromBackup ? BACKUP_PATH : "";
    const RescueReport dry = rescueProject(FOLDER, source, true);
    EXPECT_EQ(dry.plan.cause, c.cause);
    EXPECT_EQ(dry.plan.ok, c.cause == CAUSE_NONE);
    EXPECT_EQ(dry.plan.nothing, c.nothing);
    // A plan writes exactly when its reason to write nothing is NOTHING_BUT_WRITE.
    EXPECT_EQ(writesTree(dry.plan), c.nothing == NOTHING_BUT_WRITE);
    // A refused plan's replacement is not compared, because the run never applies it.
    if (c.nothing != NOTHING_REFUSED) {
      EXPECT_EQ(dry.plan.replacement, c.replacement);
    }
    EXPECT_EQ(dry.plan.hasMapTreeFile, c.current.has_value());
    // checkProject takes no source, so its preview can match only runs on the folder's own tree.
    if (!c.rescueFromBackup) {
      expectSamePlan(checkProject(FOLDER).preview.plan, dry.plan);
    }
    // Neither the dry run nor the check may have written before the real run.
    EXPECT_EQ(disk.counts().write, 0);

    const RescueReport run = rescueProject(FOLDER, source, false);
    EXPECT_EQ(run.ok, c.cause == CAUSE_NONE);
    expectSamePlan(run.plan, dry.plan);
    // Written: the plan's bytes; else untouched.
    EXPECT_BYTES(disk.fileContents(TREE_PATH).value_or("<missing>"),
                 writesTree(dry.plan) ? dry.plan.tree.bytes : c.current.value_or("<missing>"));
    EXPECT_EQ(disk.fileContents(BACKUP_PATH), c.backupAfter);
    // The older copy's file must exist exactly in the case whose plan keeps a copy of the backup.
    EXPECT_EQ(disk.exists(std::string(FOLDER) + "\\" + olderBackupCopyName(1)),
              c.replacement == REPLACE_ROTATE_KEEPING_BACKUP_COPY);
  }
}

// ---------------------------------------------------------------- fault walk

const FileSystemCall ALL_CALLS[] = {
    FileSystemCall::Open,  FileSystemCall::Read,  FileSystemCall::Write,  FileSystemCall::Seek,
    FileSystemCall::Tell,  FileSystemCall::Flush, FileSystemCall::Close,  FileSystemCall::Remove,
    FileSystemCall::Rename, FileSystemCall::List,  FileSystemCall::Link,  FileSystemCall::Replace,
    FileSystemCall::SyncFolder, FileSystemCall::Inspect,
};

// Builds a fresh disk and fails the nth call of one kind, and with andLater every later call of
// that kind too. A successful report must leave the new tree and the previous one as backup. A
// failed report must leave the previous tree in the backup slot when the report says the backup
// was kept, and in the tree slot otherwise.
void checkRescueFaultAt(const std::string& previous, FileSystemCall kind, int n, bool andLater) {
  MemoryFileSystem disk;
  addNestedProject(disk, previous);
  disk.addFile(BACKUP_PATH, OLD_BACKUP);
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(kind, n, andLater);
  RescueReport report;
  {
    ScopedFileSystem installed(faulty);
    report = rescueProject(FOLDER, "", false);
  }
  SCOPED_TRACE(std::string(fileSystemCallName(kind)) + " #" + std::to_string(n) + (andLater ? " and later" : ""));
  // Requires that the run actually reached the chosen call; a call past the run's end would test
  // nothing.
  ASSERT_TRUE(faulty.faultInjected());
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);
  const std::optional<std::string> tree = disk.fileContents(TREE_PATH);
  const std::optional<std::string> backup = disk.fileContents(BACKUP_PATH);
  if (report.ok) {
    ASSERT_TRUE(tree.has_value());
    EXPECT_BYTES(*tree, expectedRescue(previous));
    ASSERT_TRUE(backup.has_value());
    EXPECT_BYTES(*backup, previous);
    return;
  }
  EXPECT_NE(report.cause, CAUSE_NONE);
  if (report.backupKept) {
    ASSERT_TRUE(backup.has_value());
    EXPECT_BYTES(*backup, previous);
  } else {
    ASSERT_TRUE(tree.has_value());
    EXPECT_BYTES(*tree, previous);
  }
  // A single fault, except one on SyncFolder, must end with the previous file moved back, not left
  // in the backup slot.
  if (!andLater && kind != FileSystemCall::SyncFolder) {
    // With one fault the previous file always returns to its own place.
    EXPECT_EQ(report.backupKept, 0);
  }
}

// A clean run through a FaultingFileSystem that injects nothing counts the calls of each kind.
// Every counted call is then failed alone and from then on. More than ten (kind, n) points shows
// the walk covered a real write path.
TEST(ProjectRescueFaults, EveryFailingCallLeavesThePreviousMapTreeRecoverable) {
  const std::string previous = nestedTree().bytes();
  MemoryFileSystem disk;
  addNestedProject(disk, previous);
  disk.addFile(BACKUP_PATH, OLD_BACKUP);
  FaultingFileSystem counting(disk);
  {
    ScopedFileSystem installed(counting);
    ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
  }
  int points = 0;
  for (FileSystemCall kind : ALL_CALLS) {
    for (int n = 1; n <= counting.calls(kind); ++n) {
      checkRescueFaultAt(previous, kind, n, false);
      checkRescueFaultAt(previous, kind, n, true);
      ++points;
    }
  }
  EXPECT_GT(points, 10);
}

TEST(ProjectRescueFaults, StoppedAtAnyCallTheMapTreeIsThePreviousOrTheWholeNewOne) {
  const std::string previous = nestedTree().bytes();
  MemoryFileSystem counted;
  addNestedProject(counted, previous);
  FaultingFileSystem counting(counted);
  {
    ScopedFileSystem installed(counting);
    ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
  }
  // n runs from 0 (stop before any call) to the total, so every prefix of a clean run is tried
  // once. No OLD_BACKUP is added here.
  for (int n = 0; n <= counting.totalCalls(); ++n) {
    SCOPED_TRACE("stopped after " + std::to_string(n) + " calls");
    MemoryFileSystem disk;
    addNestedProject(disk, previous);
    FaultingFileSystem stopping(disk);
    stopping.stopAfterCalls(n);
    {
      ScopedFileSystem installed(stopping);
      rescueProject(FOLDER, "", false);
      // Closes whatever the stopped run left open in the file table before the disk is inspected.
      fileTableCloseAll();
    }
    const std::optional<std::string> tree = disk.fileContents(TREE_PATH);
    const std::optional<std::string> backup = disk.fileContents(BACKUP_PATH);
    // A tree that differs from the previous one must be the whole rescued tree, with the previous
    // one in the backup. A missing tree must have the previous one in the backup. An unchanged
    // tree needs no further check.
    if (tree.has_value() && *tree != previous) {
      EXPECT_BYTES(*tree, expectedRescue(previous));
      ASSERT_TRUE(backup.has_value());
      EXPECT_BYTES(*backup, previous);
    } else if (!tree.has_value()) {
      ASSERT_TRUE(backup.has_value());
      EXPECT_BYTES(*backup, previous);
    }
  }
}

}  // namespace
