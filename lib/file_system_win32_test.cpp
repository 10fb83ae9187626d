// The real file system on Windows, on fresh temporary folders: names reached
// without regard to case, renames that never replace, and the listing's filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "lib/file_system.h"
#include "lib/file_system_probe.h"
#include "lib/hex_bytes.h"
#include "lib/temporary_folder.h"

namespace {

FileSystem& disk() { return realFileSystem(); }

}  // namespace

TEST(Win32FileSystem, ComposedPathsReachFilesWhateverTheirCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  EXPECT_TRUE(sameBytes("GameTitle=Demo\r\n", readWholeFile(disk(), folder.windowsPath() + "\\rpg_rt.ini")));
  EXPECT_TRUE(disk().remove(folder.windowsPath() + "\\rpg_rt.INI"));
  EXPECT_FALSE(folder.exists("RPG_RT.ini"));
}

TEST(Win32FileSystem, RenameNeverReplacesAnExistingFile) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.bak", "backup");
  EXPECT_FALSE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "backup");
  EXPECT_TRUE(disk().remove(folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_TRUE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\rpg_rt.lmt.bak"));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  EXPECT_FALSE(disk().rename(folder.windowsPath() + "\\rpg_rt.lmt", folder.windowsPath() + "\\other"));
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
  std::vector<std::string> names = listedNames(disk(), folder.windowsPath() + "\\map????.lmu");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Map0001.lmu", "map0002.lmu", "map0005.lmu"}));
  std::filesystem::permissions(folder.pathOf("map0005.lmu"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(Win32FileSystem, FoldersAreNotOpenedAsFiles) {
  TemporaryFolder folder;
  folder.makeFolder("RPG_RT.lmt");
  for (StreamMode mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::WriteTruncate}) {
    EXPECT_EQ(disk().open(folder.windowsPath() + "\\rpg_rt.lmt", mode), nullptr);
  }
}

TEST(Win32FileSystem, LinkAddsASecondNameAndReplaceMovesOverAFile) {
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  EXPECT_FALSE(disk().link(at + "\\rpg_rt.lmt", at + "\\rpg_rt.lmt.tmp"));  // the name is taken
  EXPECT_FALSE(disk().link(at + "\\missing", at + "\\other"));
  // Hard links need NTFS (or Wine's Unix file system); without them the
  // transaction falls back on renames, so only a success is checked here.
  if (disk().link(at + "\\rpg_rt.lmt", at + "\\rpg_rt.lmt.bak")) {
    EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  }
  EXPECT_TRUE(disk().replace(at + "\\rpg_rt.lmt.tmp", at + "\\rpg_rt.lmt"));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "new");
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.tmp"));
  EXPECT_FALSE(disk().replace(at + "\\missing", at + "\\rpg_rt.lmt"));
  EXPECT_TRUE(disk().syncFolder(at));
}

TEST(Win32FileSystem, ReplaceMovesOverAReadOnlyFile) {
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  std::filesystem::permissions(folder.pathOf("RPG_RT.lmt"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_TRUE(disk().replace(at + "\\rpg_rt.lmt.tmp", at + "\\rpg_rt.lmt"));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "new");
}
