#include "core/writing/backup_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tree/map_tree_knowledge.h"
#include "core/tree/plain_tree.h"
#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/project_rescue.h"
#include "core/writing/regeneration.h"
#include "lib/ascii_case.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const char* const TREE = "C:\\Juego\\RPG_RT.lmt";
const char* const BACKUP = "C:\\Juego\\RPG_RT.lmt.bak";
const std::vector<std::int32_t> MAPS = {1, 2, 4, 200};

// The project of the nested tree, every map file present.
void addProject(MemoryFileSystem& disk) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const std::int32_t m : MAPS) {
    const std::string digits = std::to_string(m);
    disk.addFile("C:\\Juego\\Map" + std::string(4 - digits.size(), '0') + digits + ".lmu", "");
  }
}

std::string plainRun() { return plainTreeFile("Demo", MAPS); }
std::string named() { return nestedTree().bytes(); }
// The named tree cut after its third node: damaged, and still holding names.
std::string damagedNamed() { return named().substr(0, 140); }
// The named tree with 16 bytes zeroed inside its house (node 2): damaged, a
// copy of named().
std::string zeroedNamed() {
  std::string bytes = named();
  const std::size_t at = bytes.find("Casa");
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 16), '\0');
  return bytes;
}
// The named tree cut before its end (its start position lost) with three
// bytes garbled inside one name: the garbled name is something the intact
// tree lacks, and the intact tree holds what the cut one lost.
std::string garbledCutNamed() {
  std::string bytes = named();
  bytes.replace(bytes.find("Pueblo") + 2, 3, "#?!");
  return bytes.substr(0, bytes.size() - 12);
}
// Another project's named tree: none of its maps has a file here.
std::string foreignNamed() {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Otro juego"), chunk(4, number(0))});
  for (std::uint32_t m = 30; m < 36; ++m) tree.node(m, mapChunks("Sala " + std::to_string(m), 0, 1));
  tree.order = {0, 30, 31, 32, 33, 34, 35};
  return tree.bytes();
}
// Another named tree: the nested one with its town renamed.
std::string otherNamed() {
  TreeFileBuilder tree = nestedTree();
  tree.nodes[1] = tree.nodes[1].replace(tree.nodes[1].find("Pueblo"), 6, "Aldea!");
  return tree.bytes();
}

TEST(TreeKnowledge, OnlyWhatThePlainRunWouldWriteAgainKnowsNothing) {
  const std::string plain = plainTreeFile("Demo", {1, 2, 128, 9999});
  TreeFileBuilder withStart;
  withStart.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  withStart.startChunks = {chunk(1, number(1))};
  struct Case {
    const char* what;
    std::string bytes;
    TreeKnowledge knowledge;
  };
  const Case cases[] = {
      {"empty file", "", TREE_KNOWS_NOTHING},
      {"text", "not a map tree at all\r\n", TREE_KNOWS_NOTHING},
      {"zeros", std::string(4096, '\0'), TREE_KNOWS_NOTHING},
      {"plain tree", plain, TREE_KNOWS_NOTHING},
      {"plain tree of another title", plainTreeFile("Otro juego", {3}), TREE_KNOWS_NOTHING},
      {"plain tree cut short", plain.substr(0, plain.size() - 40), TREE_KNOWS_NOTHING},
      {"plain tree with two records zeroed", plain.substr(0, 74) + std::string(126, '\0') + plain.substr(200),
       TREE_KNOWS_NOTHING},
      {"named tree", named(), TREE_KNOWS_MORE},
      {"named tree cut short", damagedNamed(), TREE_KNOWS_MORE},
      {"plain tree with one map renamed", [&] {
         std::string renamed = plain;
         renamed.replace(renamed.find("Map0002"), 7, "Bosque2");
         return renamed;
       }(), TREE_KNOWS_MORE},
      {"plain tree with one byte more", plain + "x", TREE_KNOWS_NOTHING},
      {"plain tree with one byte more and a map named as another", [&] {
         std::string renamed = plain + "x";
         renamed.replace(renamed.find("Map0002"), 7, "Map0128");
         return renamed;
       }(), TREE_KNOWS_MORE},
      {"plain tree with one byte more and a map's setting changed", [&] {
         std::string changed = plain + "x";
         const std::size_t second = changed.find("Map0002");
         const std::size_t third = changed.find("Map0128");
         changed[(second + third) / 2] ^= 1;  // inside map 2's chunks, past its name
         return changed;
       }(), TREE_KNOWS_MORE},
      {"plain tree with another order list", plain.substr(0, plain.size() - 8) + std::string("\x02\x00\x01\x00\x00", 5),
       TREE_KNOWS_MORE},
      {"a start position", withStart.bytes(), TREE_KNOWS_MORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(treeFileOf(c.bytes).knowledge, c.knowledge);
  }
  EXPECT_TRUE(isPlainTreeFile(plain));
  EXPECT_FALSE(isPlainTreeFile(plain + "x"));
  // Any byte of the maps' records changed (number, name, digits, the chunks
  // after the name) makes a file that is not the plain run's.
  for (std::size_t at = plain.find("Map0001") - 4; at < plain.size(); ++at) {
    std::string changed = plain;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(isPlainTreeFile(changed)) << "byte " << at;
  }
}

// What a plain run leaves at RPG_RT.lmt and RPG_RT.lmt.bak for each pair of
// (map tree file, backup).
TEST(BackupRule, PlainRunKeepsTheFileThatKnowsMoreInTheBackupSlot) {
  const std::optional<std::string> missing;
  struct Case {
    const char* what;
    std::optional<std::string> current;
    std::optional<std::string> backup;
    MapTreeReplacement replacement;
    std::optional<std::string> backupAfter;
    // What the older backup is kept as, beside them, when each file knew something of its own.
    std::optional<std::string> copyAfter = std::nullopt;
  };
  const std::string otherPlain = plainTreeFile("Demo", {1, 2});
  const Case cases[] = {
      {"plain / plain", otherPlain, plainTreeFile("Demo", {1}), REPLACE_ROTATE, otherPlain},
      {"plain / named", otherPlain, named(), REPLACE_KEEP_BACKUP, named()},
      {"named / plain", named(), otherPlain, REPLACE_ROTATE, named()},
      {"named / named", named(), otherNamed(), REPLACE_ROTATE_KEEPING_BACKUP_COPY, named(), otherNamed()},
      {"damaged / plain", damagedNamed(), otherPlain, REPLACE_ROTATE, damagedNamed()},
      {"plain / damaged", otherPlain, damagedNamed(), REPLACE_KEEP_BACKUP, damagedNamed()},
      {"plain / empty", otherPlain, std::string(), REPLACE_ROTATE, otherPlain},
      {"empty / named", std::string(), named(), REPLACE_KEEP_BACKUP, named()},
      {"text / named", std::string("hello"), named(), REPLACE_KEEP_BACKUP, named()},
      {"missing / named", missing, named(), REPLACE_NEW_FILE, named()},
      {"named / missing", named(), missing, REPLACE_ROTATE, named()},
      {"identical output / named", plainRun(), named(), REPLACE_NOTHING, named()},
      {"identical output / none", plainRun(), missing, REPLACE_NOTHING, missing},
      {"damaged copy / intact original", zeroedNamed(), named(), REPLACE_KEEP_BACKUP, named()},
      {"cut copy / intact original", damagedNamed(), named(), REPLACE_KEEP_BACKUP, named()},
      {"cut copy with a garbled name / intact original", garbledCutNamed(), named(),
       REPLACE_ROTATE_KEEPING_BACKUP_COPY, garbledCutNamed(), named()},
      {"intact / damaged copy", named(), zeroedNamed(), REPLACE_ROTATE, named()},
      {"two damages of one tree", zeroedNamed(), damagedNamed(), REPLACE_ROTATE_KEEPING_BACKUP_COPY, zeroedNamed(),
       damagedNamed()},
      {"named / foreign", named(), foreignNamed(), REPLACE_ROTATE_KEEPING_BACKUP_COPY, named(), foreignNamed()},
  };
  for (const bool hardLinks : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (hardLinks ? "" : ", no hard links"));
      MemoryFileSystem disk;
      disk.setHardLinks(hardLinks);
      addProject(disk);
      if (c.current) disk.addFile(TREE, *c.current);
      if (c.backup) disk.addFile(BACKUP, *c.backup);
      disk.resetCounts();
      ScopedFileSystem installed(disk);
      const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
      ASSERT_TRUE(report.ok);
      EXPECT_EQ(report.plan.replacement, c.replacement);
      EXPECT_BYTES(disk.fileContents(TREE).value_or("<missing>"), plainRun());
      EXPECT_EQ(disk.fileContents(BACKUP), c.backupAfter);
      EXPECT_EQ(disk.fileContents("C:\\Juego\\RPG_RT (copia de seguridad anterior).lmt"), c.copyAfter);
      EXPECT_EQ(report.olderBackupCopy, c.copyAfter ? "RPG_RT (copia de seguridad anterior).lmt" : "");
      EXPECT_FALSE(disk.exists("C:\\Juego\\RPG_RT.lmt.tmp"));
      if (c.replacement == REPLACE_NOTHING) {
        EXPECT_EQ(disk.counts().write, 0);
      }
    }
  }
}

// A disk whose named files cannot be read (a permission, a failing sector):
// they list, but every open for reading fails.
class UnreadableFiles : public MemoryFileSystem {
 public:
  std::vector<std::string> unreadable;  // file names
  FileStream* open(const std::string& path, StreamMode mode) override {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    for (const std::string& file : unreadable) {
      if (mode == StreamMode::Read && equalIgnoringAsciiCase(name, file)) return nullptr;
    }
    return MemoryFileSystem::open(path, mode);
  }
  FileFailure lastFailure() override { return FileFailure::InputOutput; }
};

// The plain run's plan says why it writes nothing (the map tree file already
// holds the bytes, a refusal) or what becomes the backup; the run writes the
// plan's very bytes, or nothing.
TEST(BackupRule, ThePlainRunsPlanSaysWhatItWritesAndWhatBecomesTheBackup) {
  const std::optional<std::string> missing;
  struct Case {
    const char* what;
    std::optional<std::string> current;
    std::optional<std::string> backup;
    bool currentUnreadable;
    RunCause cause;
    NothingToWrite nothing;
    MapTreeReplacement replacement;
  };
  const Case cases[] = {
      {"the file already holds the bytes", plainRun(), named(), false, CAUSE_NONE, NOTHING_SAME_BYTES, REPLACE_NOTHING},
      {"refused: the map tree file cannot be read", named(), otherNamed(), true, CAUSE_MAP_TREE_UNREADABLE,
       NOTHING_REFUSED, REPLACE_REFUSED},
      {"the previous tree rotates into the backup", named(), missing, false, CAUSE_NONE, NOTHING_BUT_WRITE,
       REPLACE_ROTATE},
      {"the backup is kept: it knows more", plainTreeFile("Demo", {1}), named(), false, CAUSE_NONE, NOTHING_BUT_WRITE,
       REPLACE_KEEP_BACKUP},
      {"the older backup is kept as a copy", named(), otherNamed(), false, CAUSE_NONE, NOTHING_BUT_WRITE,
       REPLACE_ROTATE_KEEPING_BACKUP_COPY},
      {"no previous tree", missing, named(), false, CAUSE_NONE, NOTHING_BUT_WRITE, REPLACE_NEW_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnreadableFiles disk;
    addProject(disk);
    if (c.current) disk.addFile(TREE, *c.current);
    if (c.backup) disk.addFile(BACKUP, *c.backup);
    if (c.currentUnreadable) disk.unreadable.push_back("RPG_RT.lmt");
    ScopedFileSystem installed(disk);
    const RegenerationPlan plan = planPlainRun(FOLDER);
    EXPECT_EQ(plan.ok, c.cause == CAUSE_NONE);
    EXPECT_EQ(plan.cause, c.cause);
    EXPECT_EQ(plan.nothing, c.nothing);
    EXPECT_EQ(plan.replacement, c.replacement);
    EXPECT_EQ(plan.hasMapTreeFile, c.current.has_value());
    EXPECT_BYTES(plan.tree.bytes, plainRun());  // what it would write, refused or not
    const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
    EXPECT_EQ(report.ok, plan.ok);
    EXPECT_EQ(report.cause, plan.cause);
    EXPECT_BYTES(disk.fileContents(TREE).value_or("<missing>"),
                 writesTree(plan) ? plan.tree.bytes : c.current.value_or("<missing>"));
  }
}

// What cannot be read is never moved into or out of the backup slot on a
// guess: the plain run stops when the backup may know more than it can tell.
TEST(BackupRule, FileThatCannotBeReadNeverCostsANamedBackup) {
  const std::optional<std::string> missing;
  struct Case {
    const char* what;
    std::optional<std::string> current;
    std::optional<std::string> backup;
    bool currentUnreadable, backupUnreadable;
    RunCause cause;  // CAUSE_NONE: the run goes on
    std::optional<std::string> backupAfter;
  };
  const Case cases[] = {
      {"unreadable / named", plainRun(), named(), true, false, CAUSE_MAP_TREE_UNREADABLE, named()},
      {"unreadable / unreadable", named(), otherNamed(), true, true, CAUSE_MAP_TREE_UNREADABLE, otherNamed()},
      {"unreadable / none", named(), missing, true, false, CAUSE_NONE, named()},
      {"unreadable / plain", named(), plainTreeFile("Demo", {1}), true, false, CAUSE_NONE, named()},
      {"named / unreadable", named(), otherNamed(), false, true, CAUSE_BACKUP_UNREADABLE, otherNamed()},
      {"plain / unreadable", plainTreeFile("Demo", {1}), named(), false, true, CAUSE_NONE, named()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnreadableFiles disk;
    addProject(disk);
    if (c.current) disk.addFile(TREE, *c.current);
    if (c.backup) disk.addFile(BACKUP, *c.backup);
    if (c.currentUnreadable) disk.unreadable.push_back("RPG_RT.lmt");
    if (c.backupUnreadable) disk.unreadable.push_back("RPG_RT.lmt.bak");
    ScopedFileSystem installed(disk);
    const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
    EXPECT_EQ(report.cause, c.cause);
    EXPECT_EQ(disk.fileContents(BACKUP), c.backupAfter);
    if (c.cause != CAUSE_NONE) {
      EXPECT_FALSE(report.ok);
      EXPECT_EQ(report.plan.unreadableFailure, FileFailure::InputOutput);
      EXPECT_EQ(disk.fileContents(TREE), c.current) << "nothing changed";
    } else {
      EXPECT_TRUE(report.ok);
      EXPECT_BYTES(disk.fileContents(TREE).value_or("<missing>"), plainRun());
    }
  }
}

// Every read of the map tree file and the backup failing in turn, once or
// from then on: the named backup is never lost, and a success is told only
// when the new tree is in place.
TEST(BackupRule, ReadFailuresAtEveryPointKeepTheNamedBackup) {
  for (const FileSystemCall kind : {FileSystemCall::Open, FileSystemCall::Read, FileSystemCall::Seek}) {
    for (const bool lasting : {false, true}) {
      int calls = 0;
      {
        MemoryFileSystem disk;
        addProject(disk);
        disk.addFile(TREE, plainTreeFile("Demo", {1}));
        disk.addFile(BACKUP, named());
        FaultingFileSystem counting(disk);
        ScopedFileSystem installed(counting);
        ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
        calls = counting.calls(kind);
      }
      for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + (lasting ? " and later" : ""));
        MemoryFileSystem disk;
        addProject(disk);
        disk.addFile(TREE, plainTreeFile("Demo", {1}));
        disk.addFile(BACKUP, named());
        std::uint8_t result = REGEN_FAILED;
        {
          FaultingFileSystem faulty(disk);
          faulty.failNthCall(kind, n, lasting);
          ScopedFileSystem installed(faulty);
          result = regenerateMapTreeWithReport(FOLDER).ok ? REGEN_OK : REGEN_FAILED;
        }
        EXPECT_EQ(disk.fileContents(BACKUP), named());
        if (result == REGEN_OK) {
          EXPECT_BYTES(disk.fileContents(TREE).value_or("<missing>"), plainRun());
        }
      }
    }
  }
}

// The flows of a user who tries again, or rescues after a plain run.
TEST(BackupRule, NamedTreeSurvivesTwoPlainRunsAndComesBackWithARescue) {
  MemoryFileSystem disk;
  addProject(disk);
  disk.addFile(TREE, named());
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  disk.addFile("C:\\Juego\\Map0005.lmu", "");  // the second run writes other bytes
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  EXPECT_BYTES(*disk.fileContents(BACKUP), named());

  const ProjectCheck check = checkProject(FOLDER);
  EXPECT_EQ(check.backupHelps, 1);
  EXPECT_EQ(check.preview.merge.nodesFromBackup, 6);
  EXPECT_EQ(check.preview.merge.namedFromBackup, 5);
  EXPECT_EQ(check.preview.merge.parentedFromBackup, 3);
  EXPECT_EQ(check.preview.merge.areasFromBackup, 1);
  EXPECT_EQ(check.preview.merge.startPlacesParty, 1);
  EXPECT_EQ(check.preview.plan.replacement, REPLACE_KEEP_BACKUP);

  const RescueReport report = rescueProject(FOLDER, "", false);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.merge.nodesFromBackup, 6);
  EXPECT_EQ(report.merge.nodesFromCurrent, 1);  // map 5, which only the plain tree has
  EXPECT_EQ(report.plan.replacement, REPLACE_KEEP_BACKUP);
  EXPECT_BYTES(*disk.fileContents(BACKUP), named());
  // Every name, parent and the start block are back; map 5 joins as the plain run writes it.
  const TreeRecord original = readMapTree(named());
  const TreeRecord rescued = readMapTree(*disk.fileContents(TREE));
  ASSERT_TRUE(rescued.damage.empty());
  ASSERT_EQ(rescued.nodes.size(), original.nodes.size() + 1);
  for (std::size_t i = 0; i < original.nodes.size(); ++i) {
    EXPECT_EQ(rescued.nodes[i].name(), original.nodes[i].name());
    EXPECT_EQ(rescued.nodes[i].parent, original.nodes[i].parent);
  }
  EXPECT_EQ(writeMapTree(rescued).substr(writeMapTree(rescued).size() - 20),
            writeMapTree(original).substr(writeMapTree(original).size() - 20))
      << "the start block";
  // A rescue of the rescued tree changes nothing.
  EXPECT_EQ(rescueProject(FOLDER, "", false).plan.replacement, REPLACE_NOTHING);
}

// A rescue of a folder that had no map tree file is undone by putting the
// folder back as it was: no RPG_RT.lmt, the tree taken away kept as the
// backup, where the next undo finds it. With a backup there, the undo puts
// that back as ever, and nothing is marked.
TEST(BackupRule, AnUndoAfterARescueOfAFolderWithoutATreeLeavesItWithoutOne) {
  for (const bool backupThere : {false, true}) {
    SCOPED_TRACE(backupThere ? "a backup there" : "no backup");
    MemoryFileSystem disk;
    addProject(disk);
    if (backupThere) disk.addFile(BACKUP, damagedNamed());
    ScopedFileSystem installed(disk);
    const RescueReport report = rescueProject(FOLDER, "", false);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.plan.replacement, REPLACE_NEW_FILE);
    EXPECT_EQ(report.madeTreeMarked, !backupThere);
    const std::string made = *disk.fileContents(TREE);
    const UndoReport undone = undoLastWrite(FOLDER);
    ASSERT_EQ(undone.cause, CAUSE_NONE);
    EXPECT_EQ(undone.tookAwayMadeTree, !backupThere);
    if (backupThere) continue;
    EXPECT_FALSE(disk.fileContents(TREE).has_value());
    EXPECT_BYTES(*disk.fileContents(BACKUP), made);
    EXPECT_FALSE(disk.fileContents("C:\\Juego\\rpg_rt.lmt.new").has_value());
    const UndoReport again = undoLastWrite(FOLDER);
    ASSERT_EQ(again.cause, CAUSE_NONE);
    EXPECT_FALSE(again.nothingToUndo);
    EXPECT_BYTES(*disk.fileContents(TREE), made);
  }
}

TEST(BackupRule, RescueAfterAPlainRunIsAsGoodAsRescuingTheDamagedTree) {
  std::string direct;
  {
    MemoryFileSystem disk;
    addProject(disk);
    disk.addFile(TREE, damagedNamed());
    ScopedFileSystem installed(disk);
    ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
    direct = *disk.fileContents(TREE);
  }
  MemoryFileSystem disk;
  addProject(disk);
  disk.addFile(TREE, damagedNamed());
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  EXPECT_BYTES(*disk.fileContents(BACKUP), damagedNamed());
  ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
  EXPECT_BYTES(*disk.fileContents(TREE), direct);
  EXPECT_BYTES(*disk.fileContents(BACKUP), damagedNamed());
}

// A second run on a folder that another run holds stops at once and touches nothing.
TEST(BackupRule, RunOnAFolderThatAnotherRunHoldsStopsAndTouchesNothing) {
  MemoryFileSystem disk;
  addProject(disk);
  disk.addFile(TREE, named());
  FolderLock* other = nullptr;
  ASSERT_EQ(disk.lockFolder(FOLDER, other), LockOutcome::Held);
  disk.resetCounts();
  {
    ScopedFileSystem installed(disk);
    EXPECT_EQ(regenerateMapTreeWithReport(FOLDER).cause, CAUSE_BUSY);
    EXPECT_EQ(rescueProject(FOLDER, "", false).cause, CAUSE_BUSY);
    EXPECT_TRUE(rescueProject(FOLDER, "", true).ok) << "a dry run changes nothing and needs no hold";
  }
  EXPECT_EQ(disk.counts().write, 0);
  EXPECT_EQ(disk.counts().rename + disk.counts().remove + disk.counts().link + disk.counts().replace, 0);
  EXPECT_BYTES(*disk.fileContents(TREE), named());
  disk.unlockFolder(*other);
  ScopedFileSystem installed(disk);
  EXPECT_EQ(regenerateMapTree(FOLDER), REGEN_OK) << "the folder is free again";
}

// A run stopped at every call while the backup knows more than the map tree
// file: the backup is never touched, and a retry finishes the job.
TEST(BackupRule, EveryStopOfARunThatKeepsTheBackupLeavesItWhole) {
  for (const bool rescue : {false, true}) {
    for (const bool hardLinks : {true, false}) {
      SCOPED_TRACE(std::string(rescue ? "rescue" : "plain run") + (hardLinks ? "" : ", no hard links"));
      MemoryFileSystem start;
      start.setHardLinks(hardLinks);
      addProject(start);
      start.addFile(TREE, plainTreeFile("Demo", {1, 2}));
      start.addFile(BACKUP, named());
      auto run = [&] { return rescue ? rescueProject(FOLDER, "", false).ok : regenerateMapTree(FOLDER) == REGEN_OK; };
      std::string expected;
      int calls = 0;
      {
        MemoryFileSystem disk;
        disk.copyFrom(start);
        FaultingFileSystem counting(disk);
        ScopedFileSystem installed(counting);
        ASSERT_TRUE(run());
        calls = counting.totalCalls();
        expected = *disk.fileContents(TREE);
      }
      for (int n = 0; n < calls; ++n) {
        SCOPED_TRACE("stopped after call " + std::to_string(n));
        MemoryFileSystem disk;
        disk.copyFrom(start);
        disk.setHardLinks(hardLinks);
        {
          FaultingFileSystem killed(disk);
          killed.stopAfterCalls(n);
          ScopedFileSystem installed(killed);
          run();
        }
        ASSERT_EQ(disk.fileContents(BACKUP), named());
        const std::optional<std::string> tree = disk.fileContents(TREE);
        ASSERT_TRUE(tree == plainTreeFile("Demo", {1, 2}) || tree == expected);
        ScopedFileSystem installed(disk);
        ASSERT_TRUE(run());
        EXPECT_BYTES(*disk.fileContents(TREE), expected);
        EXPECT_BYTES(*disk.fileContents(BACKUP), named());
      }
    }
  }
}

}  // namespace
