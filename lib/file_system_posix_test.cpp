// The real file system on POSIX, on fresh temporary folders: names reached
// without regard to case, the runtime's spelling for new files, renames that
// never replace, and the listing's filter and order.

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/file_system.h"
#include "lib/file_system_probe.h"
#include "lib/hex_bytes.h"
#include "lib/temporary_folder.h"

namespace {

FileSystem& disk() { return realFileSystem(); }

bool writeNew(const std::string& path, const std::string& bytes) {
  FileStream* stream = disk().open(path, StreamMode::WriteTruncate);
  if (stream == nullptr) return false;
  const bool written = disk().write(*stream, bytes.data(), bytes.size()) == bytes.size();
  const bool flushed = disk().flush(*stream);
  return disk().close(*stream) && written && flushed;
}

}  // namespace

TEST(PosixFileSystem, ComposedPathsReachFilesWhateverTheirCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("Map0001.lmu", "map");
  EXPECT_TRUE(sameBytes("GameTitle=Demo\r\n", readWholeFile(disk(), folder.windowsPath() + "\\rpg_rt.ini")));
  EXPECT_TRUE(sameBytes("map", readWholeFile(disk(), folder.windowsPath() + "\\MAP0001.LMU")));
  EXPECT_EQ(readWholeFile(disk(), folder.windowsPath() + "\\rpg_rt.lmt"), "<missing>");
}

TEST(PosixFileSystem, ExactSpellingWinsThenTheFirstInOrder) {
  TemporaryFolder folder;
  folder.writeFile("rpg_rt.INI", "second");
  folder.writeFile("RPG_RT.ini", "first");
  folder.writeFile("Rpg_Rt.ini", "third");
  EXPECT_EQ(readWholeFile(disk(), folder.windowsPath() + "\\rpg_rt.ini"), "first");
  EXPECT_EQ(readWholeFile(disk(), folder.windowsPath() + "\\rpg_rt.INI"), "second");
}

TEST(PosixFileSystem, NewFilesTakeTheRuntimeSpelling) {
  TemporaryFolder folder;
  ASSERT_TRUE(writeNew(folder.windowsPath() + "\\rpg_rt.lmt", "tree"));
  ASSERT_TRUE(writeNew(folder.windowsPath() + "\\rpg_rt.lmt.bak", "backup"));
  ASSERT_TRUE(writeNew(folder.windowsPath() + "\\map0001.lmu", "map"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"RPG_RT.lmt", "RPG_RT.lmt.bak", "map0001.lmu"}));
  // Opening an existing file for writing keeps its spelling.
  folder.writeFile("rpg_rt.ini", "x");
  ASSERT_TRUE(writeNew(folder.windowsPath() + "\\RPG_RT.INI", "y"));
  EXPECT_EQ(folder.readFile("rpg_rt.ini"), "y");
  EXPECT_FALSE(folder.exists("RPG_RT.ini"));
}

TEST(PosixFileSystem, RemoveReachesTheFileWhateverItsCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt.bak", "old");
  EXPECT_TRUE(disk().remove(folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.bak"));
  EXPECT_FALSE(disk().remove(folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  folder.makeFolder("sub");
  EXPECT_FALSE(disk().remove(folder.windowsPath() + "\\sub"));
}

TEST(PosixFileSystem, RenameMovesToTheRuntimeSpelling) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  EXPECT_TRUE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"RPG_RT.lmt.bak"});
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
}

TEST(PosixFileSystem, RenameNeverReplacesAnExistingFile) {
  struct Case {
    const char* existingTarget;
  } cases[] = {{"RPG_RT.lmt.bak"}, {"rpg_rt.lmt.bak"}, {"Rpg_Rt.LMT.BAK"}};
  for (const Case& c : cases) {
    TemporaryFolder folder;
    folder.writeFile("RPG_RT.lmt", "tree");
    folder.writeFile(c.existingTarget, "backup");
    EXPECT_FALSE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\rpg_rt.lmt.bak"))
        << c.existingTarget;
    EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "tree") << c.existingTarget;
    EXPECT_EQ(folder.readFile(c.existingTarget), "backup") << c.existingTarget;
    EXPECT_EQ(folder.names().size(), 2u) << c.existingTarget;
  }
}

TEST(PosixFileSystem, RenameOfAMissingFileFails) {
  TemporaryFolder folder;
  EXPECT_FALSE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_TRUE(folder.names().empty());
}

TEST(PosixFileSystem, ListingKeepsRegularVisibleMatchesInCaseFreeOrder) {
  namespace fs = std::filesystem;
  TemporaryFolder folder;
  for (const char* name : {"map0002.lmu", "Map0001.lmu", "MAP0010.LMU", "map12.lmu", "map.lmu", "map0001.lmu.bak",
                           "map12345.lmu", ".map0004.lmu", "RPG_RT.lmt", "target.bin"}) {
    folder.writeFile(name, "");
  }
  folder.makeFolder("map0003.lmu");
  fs::create_symlink(folder.pathOf("target.bin"), folder.pathOf("map0005.lmu"));
  fs::create_directory_symlink(folder.pathOf("map0003.lmu"), folder.pathOf("map0006.lmu"));
  fs::create_symlink(folder.pathOf("nothing"), folder.pathOf("map0007.lmu"));
  EXPECT_EQ(listedNames(disk(), folder.windowsPath() + "\\map????.lmu"),
            (std::vector<std::string>{"map.lmu", "Map0001.lmu", "map0002.lmu", "map0005.lmu", "MAP0010.LMU",
                                      "map12.lmu"}));
}

TEST(PosixFileSystem, ListingStopsWhenAskedAndMissingFoldersYieldNothing) {
  TemporaryFolder folder;
  folder.writeFile("map0001.lmu", "");
  folder.writeFile("map0002.lmu", "");
  int seen = 0;
  disk().listFolder(folder.windowsPath() + "\\map????.lmu", [&](const std::string&) { return ++seen < 1; });
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(listedNames(disk(), folder.windowsPath() + "\\missing\\map????.lmu").empty());
}

TEST(PosixFileSystem, FoldersAreNotOpenedAsFiles) {
  TemporaryFolder folder;
  folder.makeFolder("RPG_RT.lmt");
  for (StreamMode mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::WriteTruncate}) {
    EXPECT_EQ(disk().open(folder.windowsPath() + "\\rpg_rt.lmt", mode), nullptr);
  }
  EXPECT_EQ(disk().open("", StreamMode::WriteTruncate), nullptr);
}

TEST(PosixFileSystem, StreamsSwitchBetweenReadingAndWriting) {
  TemporaryFolder folder;
  folder.writeFile("data.bin", "0123456789");
  FileStream* stream = disk().open(folder.windowsPath() + "\\data.bin", StreamMode::ReadWrite);
  ASSERT_NE(stream, nullptr);
  char two[2];
  ASSERT_EQ(disk().read(*stream, two, 2), 2u);
  ASSERT_EQ(disk().write(*stream, "ab", 2), 2u);  // lands at offset 2
  ASSERT_EQ(disk().read(*stream, two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "45");
  EXPECT_EQ(disk().tell(*stream), 6);
  ASSERT_TRUE(disk().seekToEnd(*stream));
  EXPECT_EQ(disk().tell(*stream), 10);
  ASSERT_TRUE(disk().seek(*stream, 12));
  ASSERT_EQ(disk().write(*stream, "Z", 1), 1u);
  EXPECT_FALSE(disk().seek(*stream, -1));
  EXPECT_TRUE(disk().flush(*stream));
  EXPECT_TRUE(disk().close(*stream));
  EXPECT_TRUE(sameBytes(std::string("01ab456789\0\0Z", 13), *folder.readFile("data.bin")));
}

TEST(PosixFileSystem, AppendWritesAtTheEnd) {
  TemporaryFolder folder;
  folder.writeFile("log.txt", "abc");
  FileStream* stream = disk().open(folder.windowsPath() + "\\LOG.TXT", StreamMode::Append);
  ASSERT_NE(stream, nullptr);
  disk().seek(*stream, 0);
  disk().write(*stream, "d", 1);
  disk().close(*stream);
  EXPECT_EQ(folder.readFile("log.txt"), "abcd");
}

TEST(PosixFileSystem, LinkAddsASecondNameAndNeverFollowsASymbolicLink) {
  namespace fs = std::filesystem;
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("taken", "x");
  const std::string at = folder.windowsPath();
  EXPECT_FALSE(disk().link(at + "\\rpg_rt.lmt", at + "\\TAKEN"));
  EXPECT_FALSE(disk().link(at + "\\missing", at + "\\other"));
  ASSERT_TRUE(disk().link(at + "\\rpg_rt.lmt", at + "\\rpg_rt.lmt.bak"));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  EXPECT_TRUE(fs::equivalent(folder.pathOf("RPG_RT.lmt"), folder.pathOf("RPG_RT.lmt.bak")));

  TemporaryFolder outside;
  outside.writeFile("target", "outside");
  fs::create_symlink(outside.pathOf("target"), folder.pathOf("link"));
  ASSERT_TRUE(disk().link(at + "\\link", at + "\\second"));
  EXPECT_TRUE(fs::is_symlink(folder.pathOf("second")));
}

TEST(PosixFileSystem, ReplaceMovesOverAFileOrASymbolicLinkAsTheLink) {
  namespace fs = std::filesystem;
  TemporaryFolder outside;
  outside.writeFile("target", "outside");
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  fs::create_symlink(outside.pathOf("target"), folder.pathOf("rpg_rt.lmt"));
  ASSERT_TRUE(disk().replace(at + "\\rpg_rt.lmt.tmp", at + "\\RPG_RT.LMT"));
  EXPECT_FALSE(fs::is_symlink(folder.pathOf("rpg_rt.lmt")));
  EXPECT_EQ(folder.readFile("rpg_rt.lmt"), "new");
  EXPECT_EQ(outside.readFile("target"), "outside");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"rpg_rt.lmt"});

  EXPECT_TRUE(disk().replace(at + "\\rpg_rt.lmt", at + "\\rpg_rt.lmt.bak"));  // to a free name
  EXPECT_EQ(folder.names(), std::vector<std::string>{"RPG_RT.lmt.bak"});
  EXPECT_FALSE(disk().replace(at + "\\missing", at + "\\rpg_rt.lmt"));
  folder.makeFolder("sub");
  EXPECT_FALSE(disk().replace(at + "\\sub", at + "\\rpg_rt.lmt"));
}

TEST(PosixFileSystem, SyncFolderFlushesAFolderThatExists) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  EXPECT_TRUE(disk().syncFolder(folder.windowsPath()));
  EXPECT_TRUE(disk().syncFolder(""));  // the root folder
  EXPECT_FALSE(disk().syncFolder(folder.windowsPath() + "\\missing"));
  EXPECT_FALSE(disk().syncFolder(folder.windowsPath() + "\\RPG_RT.lmt"));
}
