// The real file system on Windows, on fresh temporary folders: names reached
// without regard to case, renames that never replace, and the listing's filter.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/file_system.h"
#include "lib/file_names.h"
#include "testing/file_system_probe.h"
#include "testing/hex_bytes.h"
#include "testing/temporary_folder.h"

namespace {

FileSystem& disk() { return realFileSystem(); }

}  // namespace

TEST(Win32FileSystem, ComposedPathsReachFilesWhateverTheirCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  EXPECT_TRUE(sameBytes("GameTitle=Demo\r\n", readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.ini"))));
  EXPECT_TRUE(disk().remove(joinPath(folder.windowsPath(), "rpg_rt.INI")));
  EXPECT_FALSE(folder.exists("RPG_RT.ini"));
}

TEST(Win32FileSystem, RenameNeverReplacesAnExistingFile) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.bak", "backup");
  EXPECT_FALSE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "backup");
  EXPECT_TRUE(disk().remove(joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_TRUE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  EXPECT_FALSE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "other")));
}

TEST(Win32FileSystem, ListingKeepsPlainAndReadOnlyFilesThatMatch) {
  TemporaryFolder folder;
  // No "map12.lmu": Windows lists it for "map????.lmu", Wine's matcher does not.
  for (const char* name : {"map0002.lmu", "Map0001.lmu", "map0001.lmu.bak", "map12345.lmu", "RPG_RT.lmt"}) {
    folder.writeFile(name, "");
  }
  folder.writeFile("map0005.lmu", "");
  std::filesystem::permissions(folder.pathOf("map0005.lmu"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  folder.makeFolder("map0003.lmu");
  std::vector<std::string> names = listedNames(disk(), joinPath(folder.windowsPath(), "map????.lmu"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Map0001.lmu", "map0002.lmu", "map0005.lmu"}));
  std::filesystem::permissions(folder.pathOf("map0005.lmu"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A pattern that matches nothing lists a folder whole; a missing folder is a
// listing that failed.
TEST(Win32FileSystem, ListingOfAMissingFolderFails) {
  TemporaryFolder folder;
  const auto any = [](const std::string&) { return true; };
  EXPECT_TRUE(disk().listFolder(joinPath(folder.windowsPath(), "map????.lmu"), any));
  EXPECT_FALSE(disk().listFolder(joinPath(joinPath(folder.windowsPath(), "missing"), "map????.lmu"), any));
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "")), EntryKind::Folder);
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "missing")), EntryKind::Missing);
  folder.writeFile("notas.txt", "");
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "notas.txt")), EntryKind::File);
}

TEST(Win32FileSystem, FoldersAreNotOpenedAsFiles) {
  TemporaryFolder folder;
  folder.makeFolder("RPG_RT.lmt");
  for (StreamMode mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::WriteTruncate}) {
    EXPECT_EQ(disk().open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), mode), nullptr);
  }
}

TEST(Win32FileSystem, LinkAddsASecondNameAndReplaceMovesOverAFile) {
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  EXPECT_FALSE(disk().link(joinPath(at, "rpg_rt.lmt"), joinPath(at, "rpg_rt.lmt.tmp")));  // the name is taken
  EXPECT_FALSE(disk().link(joinPath(at, "missing"), joinPath(at, "other")));
  // Hard links need NTFS (or Wine's Unix file system); without them the
  // transaction falls back on renames, so only a success is checked here.
  if (disk().link(joinPath(at, "rpg_rt.lmt"), joinPath(at, "rpg_rt.lmt.bak"))) {
    EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  }
  EXPECT_TRUE(disk().replace(joinPath(at, "rpg_rt.lmt.tmp"), joinPath(at, "rpg_rt.lmt")));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "new");
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.tmp"));
  EXPECT_FALSE(disk().replace(joinPath(at, "missing"), joinPath(at, "rpg_rt.lmt")));
  EXPECT_TRUE(disk().syncFolder(at));
}

TEST(Win32FileSystem, ReplaceMovesOverAReadOnlyFile) {
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  std::filesystem::permissions(folder.pathOf("RPG_RT.lmt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_TRUE(disk().replace(joinPath(at, "rpg_rt.lmt.tmp"), joinPath(at, "rpg_rt.lmt")));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "new");
}

// A lock file moved aside by a program ended before it deleted it goes at
// the next run; names that only look alike stay.
TEST(Win32FileSystem, ALockFileLeftMovedAsideGoesAtTheNextRun) {
  TemporaryFolder folder;
  const std::string lock = FOLDER_LOCK_FILE_NAME;
  const std::vector<std::string> stale = {lock + ".1234.5678.1", lock + ".7.0.12"};
  const std::vector<std::string> kept = {lock + ".1234.5678", lock + ".1234.5678.1.2", lock + ".12a.5678.1",
                                         lock + ".1234..1", lock + "x.1.2.3", "RPG_RT.lmt.1.2.3"};
  for (const std::string& name : stale) folder.writeFile(name, "");
  for (const std::string& name : kept) folder.writeFile(name, "");
  SetFileAttributesA(joinPath(folder.windowsPath(), stale[0]).c_str(), FILE_ATTRIBUTE_HIDDEN);
  FolderLock* held = nullptr;
  ASSERT_EQ(disk().lockFolder(folder.windowsPath(), held), LockOutcome::Held);
  disk().unlockFolder(*held);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names = folder.names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

// No lock file stays after a run, even while another run that opened it
// before still holds it open (its name goes at once, so that run starts
// again on a new file); a run of an older build, which held its lock file
// without sharing, counts as another run; a read-only mark on a lock file
// left by an older build does not keep the lock from being taken.
TEST(Win32FileSystem, FolderLockFileIsGoneAfterARun) {
  TemporaryFolder folder;
  const std::string lockPath = joinPath(folder.windowsPath(), FOLDER_LOCK_FILE_NAME);
  FolderLock* lock = nullptr;
  ASSERT_EQ(disk().lockFolder(folder.windowsPath(), lock), LockOutcome::Held);
  const HANDLE waiter = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(waiter, INVALID_HANDLE_VALUE);
  disk().unlockFolder(*lock);
  EXPECT_EQ(GetFileAttributesA(lockPath.c_str()), INVALID_FILE_ATTRIBUTES) << "the name went while held";
  ASSERT_EQ(disk().lockFolder(folder.windowsPath(), lock), LockOutcome::Held) << "a new file, not the waiter's";
  disk().unlockFolder(*lock);
  CloseHandle(waiter);
  EXPECT_EQ(folder.names(), std::vector<std::string>{});

  const HANDLE older = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN, nullptr);
  ASSERT_NE(older, INVALID_HANDLE_VALUE);
  EXPECT_EQ(disk().lockFolder(folder.windowsPath(), lock), LockOutcome::Busy);
  CloseHandle(older);
  ASSERT_EQ(disk().lockFolder(folder.windowsPath(), lock), LockOutcome::Held);
  disk().unlockFolder(*lock);
  EXPECT_EQ(folder.names(), std::vector<std::string>{});

  // Left by an older build, copied from a CD with the read-only mark: the lock is still taken.
  folder.writeFile(FOLDER_LOCK_FILE_NAME, "");
  ASSERT_NE(SetFileAttributesA(lockPath.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0);
  ASSERT_EQ(disk().lockFolder(folder.windowsPath(), lock), LockOutcome::Held);
  disk().unlockFolder(*lock);
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// Folders and files named in any script, beyond the system's ANSI code page:
// every call reaches them by their UTF-8 paths, and a listing gives their names
// back in UTF-8. The test runs where Wine names the host's files in UTF-8
// (lib/CMakeLists.txt); elsewhere it skips itself.
TEST(Win32FileSystem, NamesInAnyScriptReachTheirFilesAndComeBackAsTheyAre) {
  std::unique_ptr<TemporaryFolder> made;
  try {
    made = std::make_unique<TemporaryFolder>("🎮 Игра 日本語のゲーム");
  } catch (const std::exception&) {
    GTEST_SKIP() << "the host's locale names no file beyond ASCII";
  }
  const TemporaryFolder& folder = *made;
  const std::string project = folder.windowsPath();
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("地図 €.lmu", "map");
  EXPECT_EQ(disk().entryKind(joinPath(project, "")), EntryKind::Folder);
  EXPECT_EQ(disk().entryDetails(joinPath(project, "地図 €.lmu")).kind, EntryKind::File);
  EXPECT_TRUE(sameBytes("GameTitle=Demo\r\n", readWholeFile(disk(), joinPath(project, "rpg_rt.ini"))));

  FolderLock* lock = nullptr;
  ASSERT_EQ(disk().lockFolder(project, lock), LockOutcome::Held);
  EXPECT_TRUE(disk().rename(joinPath(project, "地図 €.lmu"), joinPath(project, "Карта 🎮.lmu")));
  std::vector<std::string> names;
  EXPECT_TRUE(disk().listFolderNames(project, names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"RPG_RT.ini", "Карта 🎮.lmu"}));
  disk().unlockFolder(*lock);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"RPG_RT.ini", "Карта 🎮.lmu"}));
  EXPECT_EQ(folder.readFile("Карта 🎮.lmu"), "map");
}

// A path that is no UTF-8 names no file: every call refuses it, rather than
// reaching a file whose name reads alike.
TEST(Win32FileSystem, APathThatIsNoUtf8NamesNothing) {
  TemporaryFolder folder;
  folder.writeFile("Map0001.lmu", "");
  const std::string broken = joinPath(folder.windowsPath(), "Map0001\xFF.lmu");
  EXPECT_EQ(disk().open(broken, StreamMode::Read), nullptr);
  EXPECT_EQ(disk().entryKind(broken), EntryKind::Missing);
  ReadHandle handle;
  EXPECT_FALSE(disk().openToRead(broken, handle));
  EXPECT_FALSE(disk().remove(broken));
  EXPECT_FALSE(disk().rename(broken, joinPath(folder.windowsPath(), "other")));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"Map0001.lmu"});
}
