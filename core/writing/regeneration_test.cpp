#include "core/writing/regeneration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/tree/map_tree_format.h"
#include "core/project/project_file_names.h"
#include "core/writing/project_rescue.h"
#include "lib/file_table.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/stream_reading.h"
#include "testing/temporary_folder.h"

namespace {

// The map tree file of the project titled Demo with maps 1 and 2.
const char* const DEMO_FILE_HEX =
    "0A 4C 63 66 4D 61 70 54 72 65 65 03 00 01 04 44 65 6D 6F 04 01 00 07 01 01 0B 01 00 0C 08 01 05"
    "28 4F 46 46 29 00 15 01 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C 01 00 33 10 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 01 01 07 4D 61 70 30 30 30 31 03 01 01 04 01 01 0B 01 01 0C 08"
    "01 05 28 4F 46 46 29 00 15 01 01 1F 01 01 20 01 01 21 01 01 29 01 00 33 10 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 02 01 07 4D 61 70 30 30 30 32 03 01 01 04 01 01 0B 01 01 0C 08 01"
    "05 28 4F 46 46 29 00 15 01 01 1F 01 01 20 01 01 21 01 01 29 01 00 33 10 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 05 00 01 02 03 04 00 00";

// A tree of its own (a named root, no map yet): it knows more than the plain
// run writes, so it always takes the backup slot.
const std::string PREVIOUS_TREE("\x0ALcfMapTree\x01\x00\x01\x05Viejo\x04\x01\x00\x00\x01\x00\x00\x00", 28);
const std::string OLD_BACKUP = "an older backup";

std::string mapFileName(int number) {
  char name[24];
  std::snprintf(name, sizeof name, "Map%04d.lmu", number);
  return name;
}

std::string expectedTree(const std::string& title, const std::vector<std::int32_t>& maps) {
  std::string file = buildHeaderBlock(title, static_cast<std::int32_t>(maps.size()));
  for (std::int32_t m : maps) file += buildMapRecord(m);
  return file + TREE_TRAILER;
}

// ---------------------------------------------------------------- real folders

class RegenerationInFolder : public ::testing::Test {
 protected:
  void writeDemoProject() {
    folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    folder.writeFile("Map0001.lmu", "");
    folder.writeFile("Map0002.lmu", "");
  }
  std::uint8_t regenerate() { return regenerateMapTree(folder.windowsPath()); }
  std::optional<std::string> tree() const { return folder.readFile("RPG_RT.lmt"); }
  std::optional<std::string> backup() const { return folder.readFile("RPG_RT.lmt.bak"); }

  TemporaryFolder folder;
  const ScopedFileNameSpelling projectNames{conventionalFileName};
};

// Without a map tree file a backup may be the only copy of an earlier map
// tree (a run stopped half-way, a file deleted by hand): it is kept and reported.
TEST_F(RegenerationInFolder, DemoProjectGetsTheWorkedExampleAndAnOnlyBackupStays) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt.bak", OLD_BACKUP);
  const RegenerationReport report = regenerateMapTreeWithReport(folder.windowsPath());
  ASSERT_TRUE(report.ok);
  ASSERT_TRUE(tree().has_value());
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
  EXPECT_EQ(tree()->size(), 209u);
  ASSERT_TRUE(backup().has_value()) << "the only copy of the earlier map tree must stay";
  EXPECT_BYTES(*backup(), OLD_BACKUP);
  EXPECT_EQ(report.backupKept, 0);
  EXPECT_EQ(report.olderBackupKept, 1);
  EXPECT_EQ(folder.projectNames().size(), 5u) << "nothing but the new map tree file was added";
  EXPECT_EQ(fileTableFreeNumber(), 1) << "a file was left open in the file table";
}

TEST_F(RegenerationInFolder, OlderBackupGoesWhenAMapTreeFileTakesItsPlace) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  folder.writeFile("RPG_RT.lmt.bak", OLD_BACKUP);
  const RegenerationReport report = regenerateMapTreeWithReport(folder.windowsPath());
  ASSERT_TRUE(report.ok);
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
  EXPECT_BYTES(*backup(), PREVIOUS_TREE);
  EXPECT_EQ(report.backupKept, 1);
  EXPECT_EQ(report.olderBackupKept, 0);
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.tmp"));
}

TEST_F(RegenerationInFolder, TemporaryFileOfAnInterruptedRunIsReplacedNotTakenForAMapTree) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  folder.writeFile("RPG_RT.lmt.tmp", std::string(300, 'p'));  // cut short by a kill
  ASSERT_EQ(regenerate(), REGEN_OK);
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
  EXPECT_BYTES(*backup(), PREVIOUS_TREE);
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.tmp"));
}

TEST_F(RegenerationInFolder, PreviousMapTreeBecomesTheBackupByteForByte) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  ASSERT_EQ(regenerate(), REGEN_OK);
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
  ASSERT_TRUE(backup().has_value());
  EXPECT_BYTES(*backup(), PREVIOUS_TREE);
}

TEST_F(RegenerationInFolder, LongerPreviousFileLeavesNoTail) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", std::string(5000, '\xAB'));
  ASSERT_EQ(regenerate(), REGEN_OK);
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
}

// The first run's plain tree knows nothing the named tree in the backup
// lacks: a second run replaces it and leaves the backup slot alone.
TEST_F(RegenerationInFolder, SecondRunKeepsTheNamedTreeInTheBackup) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  ASSERT_EQ(regenerate(), REGEN_OK);
  folder.writeFile("Map0003.lmu", "");
  const RegenerationReport report = regenerateMapTreeWithReport(folder.windowsPath());
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.plan.replacement, REPLACE_KEEP_BACKUP);
  EXPECT_EQ(report.backupKnewMore, 1);
  EXPECT_BYTES(*backup(), PREVIOUS_TREE);
  EXPECT_BYTES(*tree(), expectedTree("Demo", {1, 2, 3}));
}

TEST_F(RegenerationInFolder, FailuresBeforeAnyChangeLeaveTheFolderAsItWas) {
  struct Case {
    const char* name;
    const char* settings;  // nullptr: no settings file
    std::vector<std::string> mapFiles;
    RunCause cause;
  };
  const Case cases[] = {
      {"no settings file", nullptr, {"Map0001.lmu"}, CAUSE_NO_TITLE},
      {"no title item", "[RPG_RT]\r\nFullPackageFlag=1\r\n", {"Map0001.lmu"}, CAUSE_NO_TITLE},
      {"empty title", "GameTitle=\r\n", {"Map0001.lmu"}, CAUSE_NO_TITLE},
      {"no map file", "GameTitle=Demo\r\n", {}, CAUSE_NO_MAP_FILES},
      {"only map numbers 0", "GameTitle=Demo\r\n", {"Map0000.lmu", "Mapabcd.lmu"}, CAUSE_NO_MAP_FILES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder project;
    if (c.settings) project.writeFile("RPG_RT.ini", c.settings);
    for (const std::string& name : c.mapFiles) project.writeFile(name, "");
    project.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
    project.writeFile("RPG_RT.lmt.bak", OLD_BACKUP);
    const std::vector<std::string> before = project.names();

    const RegenerationReport report = regenerateMapTreeWithReport(project.windowsPath());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.cause, c.cause);
    EXPECT_EQ(project.projectNames(), before);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt"), PREVIOUS_TREE);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt.bak"), OLD_BACKUP);
  }
}

// A folder at the temporary file's name or at the backup's is named as the
// cause, and the run says, from the disk, that the previous tree is still in place.
TEST(RegenerationInAFolder, AFolderInTheWayIsNamedAndThePreviousTreeSeenInPlace) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  struct Case {
    const char* folderAt;
    RunCause cause;
  };
  for (const Case& c : {Case{"RPG_RT.lmt.tmp", CAUSE_TEMPORARY_IS_FOLDER},
                        Case{"RPG_RT.lmt.bak", CAUSE_BACKUP_IN_THE_WAY}}) {
    SCOPED_TRACE(c.folderAt);
    TemporaryFolder project;
    project.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
    project.writeFile("Map0001.lmu", "");
    project.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
    project.makeFolder(c.folderAt);
    const RegenerationReport report = regenerateMapTreeWithReport(project.windowsPath());
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.cause, c.cause);
    EXPECT_EQ(report.previousTree, PREVIOUS_AT_MAP_TREE);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt"), PREVIOUS_TREE);
    EXPECT_EQ(project.projectNames(), (std::vector<std::string>{"Map0001.lmu", "RPG_RT.ini", "RPG_RT.lmt",
                                                                std::string(c.folderAt)}));
  }
}

TEST_F(RegenerationInFolder, Exactly2048MapFilesFillTheTree) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Big\r\n");
  std::vector<std::int32_t> maps;
  for (int m = 1; m <= 2048; ++m) {
    folder.writeFile(mapFileName(m), "");
    maps.push_back(m);
  }
  ASSERT_EQ(regenerate(), REGEN_OK);
  const std::string file = *tree();
  EXPECT_BYTES(file.substr(11, 2), bytesOf("90 01"));
  EXPECT_EQ(file.size(), expectedTree("Big", maps).size());
  EXPECT_TRUE(file == expectedTree("Big", maps));
}

TEST_F(RegenerationInFolder, A2049thMapFileChangesNothing) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Big\r\n");
  for (int m = 1; m <= 2048 + 1; ++m) folder.writeFile(mapFileName(m), "");
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  const RegenerationReport report = regenerateMapTreeWithReport(folder.windowsPath());
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.cause, CAUSE_TOO_MANY_MAP_FILES);
  EXPECT_BYTES(*tree(), PREVIOUS_TREE);
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.bak"));
}

TEST_F(RegenerationInFolder, MapFilesAreFoundWhateverTheirCaseAndHiddenOnesAreNot) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("map0001.lmu", "");
  folder.writeFile("MAP0002.LMU", "");
  folder.writeFile(".Map0003.lmu", "");
  folder.makeFolder("Map0004.lmu");
  ASSERT_EQ(regenerate(), REGEN_OK);
  EXPECT_BYTES(*tree(), bytesOf(DEMO_FILE_HEX));
}

TEST_F(RegenerationInFolder, LongTitleIsWrittenWithACompactLength) {
  const std::string title(300, 'T');
  folder.writeFile("RPG_RT.ini", "GameTitle=" + title + "\r\n");
  folder.writeFile("Map0001.lmu", "");
  ASSERT_EQ(regenerate(), REGEN_OK);
  const std::string file = *tree();
  EXPECT_BYTES(file.substr(12, 4), bytesOf("00 01 82 2C"));
  EXPECT_BYTES(file, expectedTree(title, {1}));
}

TEST_F(RegenerationInFolder, ReportTellsTitleMapCountAndBackup) {
  writeDemoProject();
  RegenerationReport report = regenerateMapTreeWithReport(folder.windowsPath());
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.cause, CAUSE_NONE);
  EXPECT_EQ(report.plan.title, "Demo");
  EXPECT_EQ(report.plan.mapIds.count, 2);
  EXPECT_EQ(report.backupKept, 0);
  EXPECT_EQ(report.plan.replacement, REPLACE_NEW_FILE);
  // The same bytes again: nothing is written, the backup slot is not turned over.
  report = regenerateMapTreeWithReport(folder.windowsPath());
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.plan.replacement, REPLACE_NOTHING);
  EXPECT_EQ(report.backupKept, 0);
  EXPECT_FALSE(backup().has_value());
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Other\r\n");
  report = regenerateMapTreeWithReport(folder.windowsPath());
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.plan.replacement, REPLACE_ROTATE);
  EXPECT_EQ(report.backupKept, 1);
}

TEST_F(RegenerationInFolder, PlanTellsWhatARunWouldDoAndChangesNothing) {
  writeDemoProject();
  folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
  const std::vector<std::string> before = folder.names();
  const RegenerationPlan plan = planPlainRun(folder.windowsPath());
  EXPECT_TRUE(plan.ok);
  EXPECT_EQ(plan.title, "Demo");
  EXPECT_EQ(std::vector<std::int32_t>(plan.mapIds.begin(), plan.mapIds.end()), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(plan.fileSize, 209);
  EXPECT_EQ(plan.hasMapTreeFile, 1);
  EXPECT_EQ(folder.names(), before);
  EXPECT_BYTES(*tree(), PREVIOUS_TREE);
}

TEST_F(RegenerationInFolder, PlanOfAProjectThatCannotRunTellsTheCause) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  const RegenerationPlan plan = planPlainRun(folder.windowsPath());
  EXPECT_FALSE(plan.ok);
  EXPECT_EQ(plan.cause, CAUSE_NO_MAP_FILES);
  EXPECT_EQ(plan.mapIds.count, 0);
}

// ---------------------------------------------------------------- in memory

const char* const FOLDER = "C:\\Juego";

void addDemoProject(MemoryFileSystem& disk) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
}

TEST(Regeneration, MapsFollowTheListingOrder) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0003.lmu", "", {.hidden = true});
  disk.addFile("C:\\Juego\\Map0004.lmu", "", {.readOnly = true});
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\rpg_rt.lmt"), expectedTree("Demo", {2, 1, 4}));
}

TEST(Regeneration, ATreeNeverHoldsANumberTwice) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\Map 002.lmu", "");
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
  disk.addFile("C:\\Juego\\map01.lmu", "");
  ScopedFileSystem installed(disk);
  const RegenerationPlan plan = planPlainRun(FOLDER);
  ASSERT_TRUE(plan.ok);
  EXPECT_EQ(std::vector<std::int32_t>(plan.mapIds.begin(), plan.mapIds.end()), (std::vector<std::int32_t>{2, 1}));
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.plan.mapIds.count, 2);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\rpg_rt.lmt"), expectedTree("Demo", {2, 1}));
  for (const std::vector<LeftOutMapFile>* leftOut : {&plan.leftOutMapFiles, &report.plan.leftOutMapFiles}) {
    ASSERT_EQ(leftOut->size(), 2u);
    // Map0002.lmu is the file the game opens: the name listed before it is left out.
    EXPECT_EQ((*leftOut)[0].name, "Map 002.lmu");
    EXPECT_EQ((*leftOut)[0].mapName, "Map0002.lmu");
    EXPECT_EQ((*leftOut)[0].number, 2);
    EXPECT_EQ((*leftOut)[1].name, "map01.lmu");
    EXPECT_EQ((*leftOut)[1].number, 1);
  }
}

TEST(Regeneration, SuccessfulRunClosesEverything) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);
}

// A read-only backup (a project copied from a CD) is replaced in one step
// like any other: it is never deleted first.
TEST(Regeneration, ReadOnlyBackupIsReplacedByThePreviousTree) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE);
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP, {.readOnly = true});
  ScopedFileSystem installed(disk);
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  EXPECT_TRUE(report.ok);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), PREVIOUS_TREE);
}

// A backup that cannot be replaced stands in the way; the map tree file then
// stays exactly as it was instead of being written over, and so does the backup.
TEST(Regeneration, MapTreeFileThatCannotBeMovedAsideIsLeftUntouched) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE + std::string(500, 'x'));
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP);
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(FileSystemCall::Replace, 1);
  ScopedFileSystem installed(faulty);
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.cause, CAUSE_BACKUP_NOT_POSSIBLE);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE + std::string(500, 'x'));
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), OLD_BACKUP);
  EXPECT_FALSE(disk.exists("C:\\Juego\\RPG_RT.lmt.tmp")) << "the staged file must be cleaned up";
}

TEST(Regeneration, HiddenMapTreeFileThatCannotBeMovedAsideIsLeftUntouched) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE, {.hidden = true});
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP);
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(FileSystemCall::Replace, 1);
  ScopedFileSystem installed(faulty);
  EXPECT_EQ(regenerateMapTree(FOLDER), REGEN_FAILED);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE);
}

TEST(Regeneration, WritesOneBlockPerCallMapCountPlusTwo) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\Map0003.lmu", "");
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  EXPECT_EQ(disk.counts().write, 3 + 2);
  EXPECT_EQ(disk.counts().bytesWritten, expectedTree("Demo", {1, 2, 3}).size());
}

// A disk on which the map tree file cannot be moved and cannot be seen either:
// it neither opens for reading nor shows in a listing.
class BlindDisk : public FileSystem {
 public:
  explicit BlindDisk(MemoryFileSystem& inner) : inner_(inner) {}
  FileStream* open(const std::string& path, StreamMode mode) override {
    if (mode == StreamMode::Read && isMapTree(path)) return nullptr;
    return inner_.open(path, mode);
  }
  std::size_t read(FileStream& s, void* b, std::size_t n) override { return inner_.read(s, b, n); }
  std::size_t write(FileStream& s, const void* b, std::size_t n) override { return inner_.write(s, b, n); }
  bool seek(FileStream& s, std::int64_t o) override { return inner_.seek(s, o); }
  bool seekToEnd(FileStream& s) override { return inner_.seekToEnd(s); }
  std::int64_t tell(FileStream& s) override { return inner_.tell(s); }
  bool flush(FileStream& s) override { return inner_.flush(s); }
  bool close(FileStream& s) override { return inner_.close(s); }
  bool openToRead(const std::string& path, ReadHandle& file) override { return streamOpenToRead(*this, path, file); }
  std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) override {
    return streamReadAt(*this, file, offset, buffer, count);
  }
  std::int64_t sizeOf(ReadHandle& file) override { return streamSizeOf(*this, file); }
  bool closeToRead(ReadHandle& file) override { return streamCloseToRead(*this, file); }
  bool remove(const std::string& path) override { return inner_.remove(path); }
  bool rename(const std::string&, const std::string&) override { return false; }
  bool link(const std::string&, const std::string&) override { return false; }
  bool replace(const std::string& from, const std::string& to) override {
    return !isMapTree(to) && inner_.replace(from, to);
  }
  bool syncFolder(const std::string& path) override { return inner_.syncFolder(path); }
  bool listFolder(const std::string& pattern, const std::function<bool(const std::string&)>& onName) override {
    return isMapTree(pattern) || inner_.listFolder(pattern, onName);
  }
  EntryKind entryKind(const std::string& path) override { return inner_.entryKind(path); }
  LockOutcome lockFolder(const std::string& path, FolderLock*& lock) override { return inner_.lockFolder(path, lock); }
  void unlockFolder(FolderLock& lock) override { inner_.unlockFolder(lock); }

 private:
  static bool isMapTree(const std::string& path) {
    return path.size() >= 11 && (path[path.size() - 11] == '\\' || path[path.size() - 11] == '/') &&
           path.compare(path.size() - 10, 10, "rpg_rt.lmt") == 0;
  }
  MemoryFileSystem& inner_;
};

// The new file is moved to a map tree path that looked free with a rename
// that never replaces, so an unseen map tree file is never written over.
TEST(Regeneration, MapTreeFileThatCannotBeSeenIsNotWrittenOver) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE);
  BlindDisk blind(disk);
  ScopedFileSystem installed(blind);
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.cause, CAUSE_BACKUP_NOT_POSSIBLE);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE);
  EXPECT_FALSE(disk.exists("C:\\Juego\\RPG_RT.lmt.tmp"));
  EXPECT_EQ(disk.openStreamCount(), 0);
}

// Where the system would not lock the folder for another reason than
// "busy" (a disk without lock support), a run that would change it stops
// before any change with its own cause; a dry run needs no lock.
TEST(Regeneration, RunWhoseLockIsRefusedStopsAndTouchesNothing) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE);
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP);
  disk.setLocking(false);
  disk.resetCounts();
  {
    ScopedFileSystem installed(disk);
    const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.cause, CAUSE_LOCK_REFUSED);
    EXPECT_EQ(report.previousTree, PREVIOUS_NOT_SAID);
    EXPECT_EQ(rescueProject(FOLDER, "", false).cause, CAUSE_LOCK_REFUSED);
    EXPECT_TRUE(rescueProject(FOLDER, "", true).ok) << "a dry run changes nothing and needs no lock";
  }
  EXPECT_EQ(disk.counts().write + disk.counts().rename + disk.counts().remove + disk.counts().link +
                disk.counts().replace,
            0);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), OLD_BACKUP);
  // The same when the lock call itself fails, told as a failure, not as a disk without locks.
  FaultingFileSystem faulty(disk);
  disk.setLocking(true);
  faulty.failNthCall(FileSystemCall::Lock, 1);
  ScopedFileSystem installed(faulty);
  EXPECT_EQ(regenerateMapTreeWithReport(FOLDER).cause, CAUSE_LOCK_FAILED);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE);
}

TEST(Regeneration, MissingMapTreeFileIsNoFailure) {
  MemoryFileSystem disk;
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP, {.readOnly = true});
  ScopedFileSystem installed(disk);
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.backupKept, 0);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), bytesOf(DEMO_FILE_HEX));
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), OLD_BACKUP);
}

TEST(Regeneration, EmptyFolderPathNamesTheRootFolder) {
  MemoryFileSystem disk;
  disk.addFile("\\RPG_RT.ini", "GameTitle=Demo\r\n");
  disk.addFile("\\Map0001.lmu", "");
  disk.addFile("\\Map0002.lmu", "");
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(""), REGEN_OK);
  EXPECT_BYTES(*disk.fileContents("\\rpg_rt.lmt"), bytesOf(DEMO_FILE_HEX));
}

// ---------------------------------------------------------------- fault walk

// One project state to regenerate, and how to look at it afterwards.
struct Project {
  bool previousTree;      // whether RPG_RT.lmt exists before the run
  bool hardLinks = true;  // whether the disk has hard links (else the renames serve)
};

void addProject(MemoryFileSystem& disk, const Project& project) {
  disk.setHardLinks(project.hardLinks);
  addDemoProject(disk);
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP);
  if (project.previousTree) disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE);
}

const FileSystemCall ALL_CALLS[] = {
    FileSystemCall::Open,  FileSystemCall::Read,  FileSystemCall::Write,  FileSystemCall::Seek,
    FileSystemCall::Tell,  FileSystemCall::Flush, FileSystemCall::Close,  FileSystemCall::Remove,
    FileSystemCall::Rename, FileSystemCall::List,  FileSystemCall::Link,  FileSystemCall::Replace,
    FileSystemCall::SyncFolder,
};

// Runs a regeneration with the n-th call of `kind` failing (and every later
// one with `andLater`) and checks that nothing is reported OK that is not, and
// that the previous map tree file can be found again.
void checkFaultAt(const Project& project, FileSystemCall kind, int n, bool andLater) {
  MemoryFileSystem disk;
  addProject(disk, project);
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(kind, n, andLater);
  RegenerationReport report;
  {
    ScopedFileSystem installed(faulty);
    report = regenerateMapTreeWithReport(FOLDER);
  }
  SCOPED_TRACE(std::string(fileSystemCallName(kind)) + " #" + std::to_string(n) + (andLater ? " and later" : "") +
               (project.previousTree ? ", with a previous map tree" : ", without a map tree") +
               (project.hardLinks ? "" : ", no hard links"));
  ASSERT_TRUE(faulty.faultInjected());
  EXPECT_EQ(disk.openStreamCount(), 0);
  EXPECT_EQ(fileTableFreeNumber(), 1);

  const std::optional<std::string> tree = disk.fileContents("C:\\Juego\\rpg_rt.lmt");
  const std::optional<std::string> backup = disk.fileContents("C:\\Juego\\rpg_rt.lmt.bak");
  if (report.ok) {
    ASSERT_TRUE(tree.has_value());
    EXPECT_BYTES(*tree, bytesOf(DEMO_FILE_HEX));
    if (project.previousTree) {
      ASSERT_TRUE(backup.has_value());
      EXPECT_BYTES(*backup, PREVIOUS_TREE);
    }
    return;
  }
  EXPECT_NE(report.cause, CAUSE_NONE);
  if (project.previousTree) {
    if (report.backupKept) {
      // Even putting it back failed: it lies at the backup path, as reported.
      ASSERT_TRUE(backup.has_value());
      EXPECT_BYTES(*backup, PREVIOUS_TREE);
    } else {
      ASSERT_TRUE(tree.has_value());
      EXPECT_BYTES(*tree, PREVIOUS_TREE);
    }
  } else {
    if (tree.has_value()) {
      // Only a folder that could not be flushed leaves the new file in place.
      EXPECT_EQ(kind, FileSystemCall::SyncFolder);
      EXPECT_BYTES(*tree, bytesOf(DEMO_FILE_HEX));
    }
    // Nothing took the backup's place, so it was never deleted.
    EXPECT_EQ(backup, OLD_BACKUP);
  }
  if (!andLater && project.previousTree && kind != FileSystemCall::SyncFolder) {
    // With one fault the previous file always returns to its own place.
    EXPECT_EQ(report.backupKept, 0);
  }
}

TEST(RegenerationFaults, EveryFailingCallLeavesThePreviousMapTreeRecoverable) {
  for (const Project project : {Project{true}, Project{false}, Project{true, false}, Project{false, false}}) {
    // A clean run counts the calls of each kind.
    MemoryFileSystem disk;
    addProject(disk, project);
    FaultingFileSystem counting(disk);
    {
      ScopedFileSystem installed(counting);
      ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    }
    int points = 0;
    for (FileSystemCall kind : ALL_CALLS) {
      for (int n = 1; n <= counting.calls(kind); ++n) {
        checkFaultAt(project, kind, n, false);
        checkFaultAt(project, kind, n, true);
        ++points;
      }
    }
    EXPECT_GT(points, 10);
    std::printf("[ fault walk ] %d failing calls walked\n", points);
  }
}

TEST(RegenerationFaults, EachStepReportsItsCause) {
  struct Case {
    const char* name;
    FileSystemCall kind;
    int n;
    RunCause cause;
    FileSystemCall alsoKind = FileSystemCall::Link;  // a second kind that fails from its alsoN-th call on
    int alsoN = 1;
  };
  // Open #1 is the settings file; List #1 is the map listing.
  const Case cases[] = {
      {"settings file cannot be opened", FileSystemCall::Open, 1, CAUSE_NO_TITLE},
      {"listing fails", FileSystemCall::List, 1, CAUSE_LISTING_FAILED},
      {"no link, and the backup not replaced", FileSystemCall::Replace, 1, CAUSE_BACKUP_NOT_POSSIBLE},
      {"every write fails", FileSystemCall::Write, 1, CAUSE_WRITE_FAILED},
      {"flush fails", FileSystemCall::Flush, 1, CAUSE_WRITE_FAILED},
      // Replace #1 puts the backup-to-be in place, #2 would put the new file in place.
      {"new file cannot be moved into place", FileSystemCall::Replace, 2, CAUSE_WRITE_FAILED},
      {"folder cannot be flushed", FileSystemCall::SyncFolder, 1, CAUSE_WRITE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    addProject(disk, Project{true});
    FaultingFileSystem faulty(disk);
    faulty.failNthCall(c.kind, c.n, true);
    faulty.alsoFailNthCall(c.alsoKind, c.alsoN, true);
    ScopedFileSystem installed(faulty);
    const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.cause, c.cause);
    // Every failure keeps the call, its path and the system's own words, the
    // reading's (the settings file, the listing) as the transaction's.
    EXPECT_NE(report.systemSays.find(FOLDER), std::string::npos) << report.systemSays;
    if (c.kind != FileSystemCall::Flush) {
      const std::string words = ": Input/output error";
      EXPECT_EQ(report.systemSays.rfind(words), report.systemSays.size() - words.size()) << report.systemSays;
    }
  }
}

TEST(RegenerationFaults, NewFileThatCannotBeOpenedRestoresThePreviousOne) {
  MemoryFileSystem disk;
  addProject(disk, Project{true});
  FaultingFileSystem faulty(disk);
  // Every open after the reading fails: the new map tree file, and the probe.
  faulty.failNthCall(FileSystemCall::Open, 4, true);
  ScopedFileSystem installed(faulty);
  const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.cause, CAUSE_CANNOT_OPEN);
  EXPECT_EQ(report.backupKept, 0);
  EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), PREVIOUS_TREE);
}

TEST(RegenerationFaults, RealFolderKeepsItsMapTreeThroughEveryFailingCall) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  // Count the calls of a clean run on a real folder.
  std::vector<std::pair<FileSystemCall, int>> points;
  {
    TemporaryFolder folder;
    folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
    folder.writeFile("Map0001.lmu", "");
    folder.writeFile("Map0002.lmu", "");
    folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
    FaultingFileSystem counting(realFileSystem());
    ScopedFileSystem installed(counting);
    ASSERT_EQ(regenerateMapTree(folder.windowsPath()), REGEN_OK);
    for (FileSystemCall kind : ALL_CALLS) {
      for (int n = 1; n <= counting.calls(kind); ++n) points.emplace_back(kind, n);
    }
  }
  for (const auto& [kind, n] : points) {
    SCOPED_TRACE(std::string(fileSystemCallName(kind)) + " #" + std::to_string(n));
    TemporaryFolder folder;
    folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
    folder.writeFile("Map0001.lmu", "");
    folder.writeFile("Map0002.lmu", "");
    folder.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
    FaultingFileSystem faulty(realFileSystem());
    faulty.failNthCall(kind, n);
    RegenerationReport report;
    {
      ScopedFileSystem installed(faulty);
      report = regenerateMapTreeWithReport(folder.windowsPath());
    }
    EXPECT_EQ(fileTableFreeNumber(), 1);
    if (report.ok || report.backupKept) {
      // Done, or done but for the folder's flush: the new file is in place.
      EXPECT_BYTES(*folder.readFile("RPG_RT.lmt"), bytesOf(DEMO_FILE_HEX));
      EXPECT_BYTES(*folder.readFile("RPG_RT.lmt.bak"), PREVIOUS_TREE);
    } else {
      ASSERT_TRUE(folder.exists("RPG_RT.lmt"));
      EXPECT_BYTES(*folder.readFile("RPG_RT.lmt"), PREVIOUS_TREE);
    }
    EXPECT_FALSE(folder.exists("RPG_RT.lmt.tmp"));
  }
}

// ---------------------------------------------------------------- crash walk

// A folder to regenerate, stopped (as if the process were killed) after each
// call of a clean run in turn and then run again.
struct CrashCase {
  const char* name;
  bool previousTree;  // RPG_RT.lmt holds PREVIOUS_TREE
  bool olderBackup;   // RPG_RT.lmt.bak holds OLD_BACKUP
  bool hardLinks;
  int maps;
};

void addCrashProject(MemoryFileSystem& disk, const CrashCase& c) {
  disk.setHardLinks(c.hardLinks);
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (int m = 1; m <= c.maps; ++m) disk.addFile("C:\\Juego\\" + mapFileName(m), "");
  if (c.previousTree) disk.addFile("C:\\Juego\\RPG_RT.lmt", PREVIOUS_TREE);
  if (c.olderBackup) disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", OLD_BACKUP);
}

struct CrashFigures {
  int killPoints = 0;         // calls after which the run was stopped
  int beforeCommit = 0;       // of which the map tree path still held the previous state
  int retriesKeptPrevious = 0;  // retries after which the earlier tree lay at the backup path
};

// The tree that must survive every interruption: the previous map tree file,
// or, without one, a backup that may be its only copy.
std::optional<std::string> earlierTree(const CrashCase& c) {
  if (c.previousTree) return PREVIOUS_TREE;
  if (c.olderBackup) return OLD_BACKUP;
  return std::nullopt;
}

// Fills `figures`; stops at the first broken invariant.
void walkCrashes(const CrashCase& c, CrashFigures& figures) {
  std::vector<std::int32_t> maps;
  for (int m = 1; m <= c.maps; ++m) maps.push_back(m);
  const std::string newTree = expectedTree("Demo", maps);
  const std::optional<std::string> earlier = earlierTree(c);

  MemoryFileSystem start;
  addCrashProject(start, c);
  int cleanCalls = 0;
  {
    MemoryFileSystem disk;
    disk.copyFrom(start);
    FaultingFileSystem counting(disk);
    ScopedFileSystem installed(counting);
    ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    cleanCalls = counting.totalCalls();
  }

  for (int n = 0; n < cleanCalls; ++n) {
    SCOPED_TRACE(std::string(c.name) + ": stopped after call " + std::to_string(n) + " of " +
                 std::to_string(cleanCalls));
    MemoryFileSystem disk;
    disk.copyFrom(start);
    {
      FaultingFileSystem killed(disk);
      killed.stopAfterCalls(n);
      ScopedFileSystem installed(killed);
      regenerateMapTree(FOLDER);
      EXPECT_TRUE(killed.stopped());
    }
    ++figures.killPoints;
    EXPECT_EQ(fileTableFreeNumber(), 1);

    // The invariant: the map tree path holds the previous file, the complete
    // new one or nothing, and the earlier tree lies at one of the two paths.
    const std::optional<std::string> tree = disk.fileContents("C:\\Juego\\RPG_RT.lmt");
    const std::optional<std::string> backup = disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak");
    if (tree.has_value() && !(c.previousTree && *tree == PREVIOUS_TREE)) {
      ASSERT_TRUE(*tree == newTree) << "a partial map tree file (" << tree->size() << " bytes)";
    }
    if (c.previousTree) {
      ASSERT_TRUE(tree == PREVIOUS_TREE || backup == PREVIOUS_TREE) << "the previous map tree file is lost";
    } else if (c.olderBackup) {
      ASSERT_EQ(backup, OLD_BACKUP) << "the only backup is lost";
    }
    const bool committed = tree == newTree;
    if (!committed) ++figures.beforeCommit;

    // Run again, as anyone would.
    {
      ScopedFileSystem installed(disk);
      const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
      ASSERT_TRUE(report.ok);
    }
    EXPECT_TRUE(disk.fileContents("C:\\Juego\\RPG_RT.lmt") == newTree);
    EXPECT_FALSE(disk.exists("C:\\Juego\\RPG_RT.lmt.tmp"));
    EXPECT_EQ(disk.openStreamCount(), 0);
    const std::optional<std::string> backupAfter = disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak");
    if (!committed) {
      // The first run had not put its file in place: the retry is that run again.
      EXPECT_EQ(backupAfter, earlier) << "the retry lost the earlier tree";
      if (earlier.has_value() && backupAfter == earlier) ++figures.retriesKeptPrevious;
    } else {
      // The first run had put its file in place (only the folder's flush was
      // missing): the earlier tree was at the backup path, and the retry finds
      // its bytes already there and changes nothing.
      EXPECT_EQ(backup, earlier);
      EXPECT_EQ(backupAfter, earlier);
    }
  }
}

TEST(RegenerationCrashes, EveryStopLeavesTheEarlierTreeAndARetryKeepsIt) {
  const CrashCase cases[] = {
      {"previous map tree", true, false, true, 3},
      {"previous map tree and an older backup", true, true, true, 3},
      {"no map tree file", false, false, true, 3},
      {"only a backup", false, true, true, 3},
      {"previous map tree, no hard links", true, false, false, 3},
      {"previous map tree and an older backup, no hard links", true, true, false, 3},
      {"only a backup, no hard links", false, true, false, 3},
  };
  for (const CrashCase& c : cases) {
    CrashFigures figures;
    walkCrashes(c, figures);
    EXPECT_GT(figures.killPoints, 20) << c.name;
    if (earlierTree(c).has_value()) {
      EXPECT_EQ(figures.retriesKeptPrevious, figures.beforeCommit) << c.name;
    }
    std::printf("[ crash walk ] %s: %d stops, %d before the new file was in place, %d retries kept the earlier tree\n",
                c.name, figures.killPoints, figures.beforeCommit, figures.retriesKeptPrevious);
  }
}

TEST(RegenerationCrashes, A2048MapRunStoppedAtEveryCallKeepsThePreviousTree) {
  const CrashCase big = {"2048 maps, previous map tree and an older backup", true, true, true, 2048};
  CrashFigures figures;
  walkCrashes(big, figures);
  EXPECT_GT(figures.killPoints, 2048);
  EXPECT_EQ(figures.retriesKeptPrevious, figures.beforeCommit);
  std::printf("[ crash walk ] %s: %d stops, %d before the new file was in place, %d retries kept the earlier tree\n",
              big.name, figures.killPoints, figures.beforeCommit, figures.retriesKeptPrevious);
}

// Two faults in one run (a failed write and then a failed delete, or any
// other pair of calls), then a plain retry: the previous tree is never lost.
void walkDoubleFaults(const Project& project) {
  std::vector<std::pair<FileSystemCall, int>> points;
  {
    MemoryFileSystem disk;
    addProject(disk, project);
    FaultingFileSystem counting(disk);
    ScopedFileSystem installed(counting);
    ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    for (FileSystemCall kind : ALL_CALLS) {
      for (int n = 1; n <= counting.calls(kind); ++n) points.emplace_back(kind, n);
    }
  }
  int pairs = 0;
  int retriesKept = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      SCOPED_TRACE(std::string(fileSystemCallName(points[i].first)) + " #" + std::to_string(points[i].second) +
                   " and " + fileSystemCallName(points[j].first) + " #" + std::to_string(points[j].second));
      MemoryFileSystem disk;
      addProject(disk, project);
      RegenerationReport report;
      {
        FaultingFileSystem faulty(disk);
        faulty.failNthCall(points[i].first, points[i].second);
        faulty.alsoFailNthCall(points[j].first, points[j].second);
        ScopedFileSystem installed(faulty);
        report = regenerateMapTreeWithReport(FOLDER);
      }
      ++pairs;
      const std::optional<std::string> tree = disk.fileContents("C:\\Juego\\RPG_RT.lmt");
      const std::optional<std::string> backup = disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak");
      ASSERT_TRUE(tree == PREVIOUS_TREE || backup == PREVIOUS_TREE);
      if (tree.has_value() && *tree != PREVIOUS_TREE) {
        EXPECT_BYTES(*tree, bytesOf(DEMO_FILE_HEX));
      }
      // A run that put the new file in place is done; any other is run again,
      // also one that left the previous file only at the backup path.
      if (tree.has_value() && *tree != PREVIOUS_TREE) continue;
      EXPECT_FALSE(report.ok);
      {
        ScopedFileSystem installed(disk);
        ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
      }
      EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), bytesOf(DEMO_FILE_HEX));
      EXPECT_EQ(disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), PREVIOUS_TREE);
      if (disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak") == PREVIOUS_TREE) ++retriesKept;
    }
  }
  EXPECT_GT(pairs, 100);
  std::printf("[ double faults ] %s: %d pairs of failing calls, %d retries kept the previous tree\n",
              project.hardLinks ? "hard links" : "no hard links", pairs, retriesKept);
}

TEST(RegenerationCrashes, DoubleFaultsAndARetryKeepThePreviousTree) {
  for (const Project project : {Project{true}, Project{true, false}}) {
    SCOPED_TRACE(project.hardLinks ? "hard links" : "no hard links");
    walkDoubleFaults(project);
  }
}

}  // namespace
