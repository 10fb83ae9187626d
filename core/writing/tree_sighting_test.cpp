// What a run says about the previous map tree file and the backup is what the
// disk shows once it has ended, also when another program (one that no lock
// keeps out: an editor, a file manager) changed the files meanwhile.

#include "core/writing/tree_sighting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/writing/project_rescue.h"
#include "core/writing/regeneration.h"
#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"

namespace {

const std::string FOLDER = "C:\\Juego";
const std::string TREE = "C:\\Juego\\RPG_RT.lmt";
const std::string BACKUP = "C:\\Juego\\RPG_RT.lmt.bak";
// A tree of its own (a named root): it knows more than the plain run writes.
const std::string PREVIOUS_TREE("\x0ALcfMapTree\x01\x00\x01\x05Viejo\x04\x01\x00\x00\x01\x00\x00\x00", 28);
const std::string OLD_BACKUP = "an older backup";

void addProject(MemoryFileSystem& disk, bool previous, bool olderBackup) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
  if (previous) disk.addFile(TREE, PREVIOUS_TREE);
  if (olderBackup) disk.addFile(BACKUP, OLD_BACKUP);
}

// The run's file system, on which another program acts just before the
// first call of one kind.
class MeddledDisk : public FaultingFileSystem {
 public:
  using FaultingFileSystem::FaultingFileSystem;
  void meddleAt(FileSystemCall kind, std::function<void()> act) {
    kind_ = kind;
    act_ = std::move(act);
  }
  std::size_t write(FileStream& s, const void* b, std::size_t n) override {
    meddle(FileSystemCall::Write);
    return FaultingFileSystem::write(s, b, n);
  }
  bool rename(const std::string& from, const std::string& to) override {
    meddle(FileSystemCall::Rename);
    return FaultingFileSystem::rename(from, to);
  }
  bool syncFolder(const std::string& folder) override {
    meddle(FileSystemCall::SyncFolder);
    return FaultingFileSystem::syncFolder(folder);
  }

 private:
  void meddle(FileSystemCall kind) {
    if (act_ && kind == kind_) std::exchange(act_, nullptr)();
  }
  FileSystemCall kind_ = FileSystemCall::Open;
  std::function<void()> act_;
};

enum class Meddling { None, TreeReplaced, BackupDeleted, BackupReplaced, ReadsFail };

struct Case {
  const char* name;
  bool previous;     // a map tree file is there before the run
  bool olderBackup;  // and a backup
  FileSystemCall failing;  // its first call fails (Lock: none fails)
  FileSystemCall meddleAt;
  Meddling meddling;
  std::uint8_t result;
  PreviousTreePlace previousTree;
  std::uint8_t backupKept;
  std::uint8_t olderBackupKept;
};

const Case CASES[] = {
    {"write fails", true, true, FileSystemCall::Write, FileSystemCall::Write, Meddling::None, REGEN_FAILED,
     PREVIOUS_AT_MAP_TREE, 0, 0},
    {"write fails, another program replaced the map tree meanwhile", true, true, FileSystemCall::Write,
     FileSystemCall::Write, Meddling::TreeReplaced, REGEN_FAILED, PREVIOUS_GONE, 0, 0},
    // The previous file never leaves the map tree path before the new one replaces it.
    {"folder flush fails between the two moves", true, true, FileSystemCall::SyncFolder, FileSystemCall::Write,
     Meddling::None, REGEN_FAILED, PREVIOUS_AT_MAP_TREE, 0, 0},
    {"flush fails, the backup was deleted meanwhile", true, true, FileSystemCall::SyncFolder,
     FileSystemCall::SyncFolder, Meddling::BackupDeleted, REGEN_FAILED, PREVIOUS_AT_MAP_TREE, 0, 0},
    {"flush fails, the files cannot be read afterwards", true, true, FileSystemCall::SyncFolder,
     FileSystemCall::SyncFolder, Meddling::ReadsFail, REGEN_FAILED, PREVIOUS_UNKNOWN, 0, 0},
    {"success", true, true, FileSystemCall::Lock, FileSystemCall::Write, Meddling::None, REGEN_OK,
     PREVIOUS_AT_BACKUP, 1, 0},
    {"success, the backup deleted once in place", true, true, FileSystemCall::Lock, FileSystemCall::SyncFolder,
     Meddling::BackupDeleted, REGEN_OK, PREVIOUS_GONE, 0, 0},
    {"success, the backup unreadable once in place", true, false, FileSystemCall::Lock,
     FileSystemCall::SyncFolder, Meddling::ReadsFail, REGEN_OK, PREVIOUS_UNKNOWN, 0, 0},
    {"success without a map tree, the older backup stays", false, true, FileSystemCall::Lock,
     FileSystemCall::Write, Meddling::None, REGEN_OK, PREVIOUS_NOT_SAID, 0, 1},
    {"success without a map tree, the older backup replaced meanwhile", false, true, FileSystemCall::Lock,
     FileSystemCall::SyncFolder, Meddling::BackupReplaced, REGEN_OK, PREVIOUS_NOT_SAID, 0, 0},
};

template <typename Report, typename Run>
void checkCases(Run run) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    addProject(disk, c.previous, c.olderBackup);
    MeddledDisk meddled(disk);
    if (c.failing != FileSystemCall::Lock) meddled.failNthCall(c.failing, 1, true);
    meddled.meddleAt(c.meddleAt, [&] {
      switch (c.meddling) {
        case Meddling::None: break;
        case Meddling::TreeReplaced: disk.addFile(TREE, "another program's tree"); break;
        case Meddling::BackupDeleted: disk.remove(BACKUP); break;
        case Meddling::BackupReplaced: disk.addFile(BACKUP, "another program's backup"); break;
        case Meddling::ReadsFail:
          meddled.resetCalls();
          meddled.alsoFailNthCall(FileSystemCall::Read, 1, true);
          break;
      }
    });
    Report report;
    {
      ScopedFileSystem installed(meddled);
      report = run();
    }
    EXPECT_EQ(report.ok, c.result == REGEN_OK);
    EXPECT_EQ(report.previousTree, c.previousTree);
    EXPECT_EQ(report.backupKept, c.backupKept);
    EXPECT_EQ(report.olderBackupKept, c.olderBackupKept);
  }
}

TEST(TreeSighting, ThePlainRunSaysWhatTheDiskShowsAfterIt) {
  checkCases<RegenerationReport>([] { return regenerateMapTreeWithReport(FOLDER); });
}

TEST(TreeSighting, TheRescueSaysWhatTheDiskShowsAfterIt) {
  checkCases<RescueReport>([] { return rescueProject(FOLDER, "", false); });
}

// A backup kept because it knows more is claimed only while it is still that file.
TEST(TreeSighting, AKeptBackupIsClaimedOnlyWhileItIsThere) {
  for (const bool meddle : {false, true}) {
    SCOPED_TRACE(meddle ? "the backup replaced meanwhile" : "left alone");
    MemoryFileSystem disk;
    addProject(disk, false, false);
    {
      // The plain run's own tree at the map tree path, the named tree as the backup.
      ScopedFileSystem installed(disk);
      ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    }
    disk.addFile(TREE, disk.fileContents(TREE).value() + "");
    disk.addFile(BACKUP, PREVIOUS_TREE);
    disk.addFile("C:\\Juego\\Map0003.lmu", "");
    MeddledDisk meddled(disk);
    if (meddle) meddled.meddleAt(FileSystemCall::SyncFolder, [&] { disk.addFile(BACKUP, "another"); });
    ScopedFileSystem installed(meddled);
    const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
    ASSERT_TRUE(report.ok);
    ASSERT_EQ(report.plan.replacement, REPLACE_KEEP_BACKUP);
    EXPECT_EQ(report.backupKnewMore, meddle ? 0 : 1);
    EXPECT_EQ(report.previousTree, meddle ? PREVIOUS_GONE : PREVIOUS_NOT_SAID);
  }
}

// The bytes' print tells apart files that differ anywhere, in length or in one byte.
TEST(TreeSighting, PrintsTellFilesApart) {
  const std::string base(4096, 'x');
  std::string oneByte = base;
  oneByte[2048] = 'y';
  const std::string longer = base + '\0';
  EXPECT_EQ(bytesPrint(base), bytesPrint(std::string(4096, 'x')));
  EXPECT_NE(bytesPrint(base), bytesPrint(oneByte));
  EXPECT_NE(bytesPrint(base), bytesPrint(longer));
  EXPECT_NE(bytesPrint(std::string()), bytesPrint(std::string(1, '\0')));
  TreeFile unreadable;
  unreadable.state = WHOLE_FILE_UNREADABLE;
  EXPECT_FALSE(bytesPrint(unreadable).known);
}

// A file larger than the stretch it is read in is told by the print of all
// its bytes: the same file, one that differs in a byte of a later stretch or
// of the last bytes, and one a byte longer or shorter.
TEST(TreeSighting, ALargeFileIsToldByEveryByte) {
  const std::size_t stretch = 32 * 1024;
  for (const std::size_t size : {stretch, 2 * stretch + 5, 3 * stretch - 3, std::size_t{70001}}) {
    std::string previous(size, '\0');
    for (std::size_t k = 0; k < size; ++k) previous[k] = static_cast<char>(k * 131 % 251);
    std::string lastByte = previous;
    lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
    std::string laterStretch = previous;
    laterStretch[size - stretch / 2] = static_cast<char>(laterStretch[size - stretch / 2] ^ 0x40);
    const struct {
      const char* what;
      std::string atBackup;
      PreviousTreePlace seen;
    } cases[] = {
        {"the same bytes", previous, PREVIOUS_AT_BACKUP},
        {"its last byte changed", lastByte, PREVIOUS_GONE},
        {"a byte of a later stretch changed", laterStretch, PREVIOUS_GONE},
        {"a byte longer", previous + 'x', PREVIOUS_GONE},
        {"a byte shorter", previous.substr(0, size - 1), PREVIOUS_GONE},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(size) + " bytes, " + c.what);
      MemoryFileSystem disk;
      disk.addFile(BACKUP, c.atBackup);
      ScopedFileSystem installed(disk);
      const TreePrints prints{WHOLE_FILE_READ, bytesPrint(previous), BytesPrint()};
      const BackupSighting seen = sightAfterRun(FOLDER, prints, false, REPLACE_ROTATE, BackupSighting());
      EXPECT_EQ(seen.previousTree, c.seen);
      EXPECT_EQ(seen.backupKept, c.seen == PREVIOUS_AT_BACKUP);
    }
  }
}

}  // namespace
