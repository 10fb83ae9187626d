// The real file system on POSIX, on fresh temporary folders: names reached
// without regard to case, the runtime's spelling for new files, renames that
// never replace, and the listing's filter and order.

#include <gtest/gtest.h>

#include <stdio_ext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/project/project_file_names.h"
#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/stdio_file_system.h"
#include "testing/file_system_probe.h"
#include "testing/hex_bytes.h"
#include "testing/temporary_folder.h"

namespace {

FileSystem& disk() { return realFileSystem(); }

bool writeNew(const std::string& path, const std::string& bytes) {
  FileStream* stream = disk().open(path, StreamMode::WriteTruncate);
  if (stream == nullptr) return false;
  const bool written = disk().write(*stream, bytes.data(), bytes.size()) == bytes.size();
  const bool flushed = disk().flush(*stream);
  return disk().close(*stream) && written && flushed;
}

// The real file system with the project's spelling handed over, as the program does.
class PosixFileSystem : public ::testing::Test {
 private:
  const ScopedFileNameSpelling projectNames_{conventionalFileName};
};

}  // namespace

TEST_F(PosixFileSystem, ComposedPathsReachFilesWhateverTheirCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("Map0001.lmu", "map");
  EXPECT_TRUE(sameBytes("GameTitle=Demo\r\n", readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.ini"))));
  EXPECT_TRUE(sameBytes("map", readWholeFile(disk(), joinPath(folder.windowsPath(), "MAP0001.LMU"))));
  EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.lmt")), "<missing>");
}

// Whatever spelling a step asks for, and whether or not a run holds the
// folder's reading, every step reaches the same file.
TEST_F(PosixFileSystem, ConventionalSpellingWinsThenTheFirstInOrder) {
  TemporaryFolder folder;
  folder.writeFile("rpg_rt.INI", "second");
  folder.writeFile("RPG_RT.ini", "first");
  folder.writeFile("Rpg_Rt.ini", "third");
  folder.writeFile("rpg_rt.lmt", "small");
  folder.writeFile("Rpg_rt.lmt", "mixed");
  for (int held = 0; held < 2; ++held) {
    std::optional<FolderReadScope> run;
    if (held) run.emplace();
    EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.ini")), "first");
    EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.INI")), "first");
    EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "RPG_RT.INI")), "first");
    // Without the conventional spelling: the first in order, not the exact one.
    EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.lmt")), "mixed");
  }
}

// rpg_rt.lmt beside RPG_RT.lmt: the rename, the open and the removal of one
// run all take RPG_RT.lmt, and the other file is never touched.
TEST_F(PosixFileSystem, StepsOfARunAgreeOnOneOfTwoCaseTwins) {
  TemporaryFolder folder;
  folder.writeFile("rpg_rt.lmt", "twin");
  folder.writeFile("RPG_RT.lmt", "tree");
  const std::string tree = joinPath(folder.windowsPath(), "rpg_rt.lmt");
  const std::string backup = joinPath(folder.windowsPath(), "rpg_rt.lmt.bak");
  FolderReadScope run;
  EXPECT_EQ(readWholeFile(disk(), tree), "tree");
  ASSERT_TRUE(disk().rename(tree, backup));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  // Only the twin is left at the map tree path now; a rename back finds the
  // backup, and it again lands on the conventional spelling.
  EXPECT_EQ(readWholeFile(disk(), tree), "twin");
  EXPECT_FALSE(disk().rename(backup, tree)) << "the twin holds the name";
  ASSERT_TRUE(disk().remove(tree));
  EXPECT_FALSE(folder.exists("rpg_rt.lmt"));
  ASSERT_TRUE(disk().rename(backup, tree));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "tree");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"RPG_RT.lmt"}));
}

TEST_F(PosixFileSystem, NewFilesTakeTheRuntimeSpelling) {
  TemporaryFolder folder;
  ASSERT_TRUE(writeNew(joinPath(folder.windowsPath(), "rpg_rt.lmt"), "tree"));
  ASSERT_TRUE(writeNew(joinPath(folder.windowsPath(), "rpg_rt.lmt.bak"), "backup"));
  ASSERT_TRUE(writeNew(joinPath(folder.windowsPath(), "map0001.lmu"), "map"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"RPG_RT.lmt", "RPG_RT.lmt.bak", "map0001.lmu"}));
  // Opening an existing file for writing keeps its spelling.
  folder.writeFile("rpg_rt.ini", "x");
  ASSERT_TRUE(writeNew(joinPath(folder.windowsPath(), "RPG_RT.INI"), "y"));
  EXPECT_EQ(folder.readFile("rpg_rt.ini"), "y");
  EXPECT_FALSE(folder.exists("RPG_RT.ini"));
}

TEST_F(PosixFileSystem, RemoveReachesTheFileWhateverItsCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt.bak", "old");
  EXPECT_TRUE(disk().remove(joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_FALSE(folder.exists("RPG_RT.lmt.bak"));
  EXPECT_FALSE(disk().remove(joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  folder.makeFolder("sub");
  EXPECT_FALSE(disk().remove(joinPath(folder.windowsPath(), "sub")));
}

TEST_F(PosixFileSystem, RenameMovesToTheRuntimeSpelling) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  EXPECT_TRUE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"RPG_RT.lmt.bak"});
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
}

TEST_F(PosixFileSystem, RenameNeverReplacesAnExistingFile) {
  struct Case {
    const char* existingTarget;
  } cases[] = {{"RPG_RT.lmt.bak"}, {"rpg_rt.lmt.bak"}, {"Rpg_Rt.LMT.BAK"}};
  for (const Case& c : cases) {
    TemporaryFolder folder;
    folder.writeFile("RPG_RT.lmt", "tree");
    folder.writeFile(c.existingTarget, "backup");
    EXPECT_FALSE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")))
        << c.existingTarget;
    EXPECT_EQ(folder.readFile("RPG_RT.lmt"), "tree") << c.existingTarget;
    EXPECT_EQ(folder.readFile(c.existingTarget), "backup") << c.existingTarget;
    EXPECT_EQ(folder.names().size(), 2u) << c.existingTarget;
  }
}

TEST_F(PosixFileSystem, RenameOfAMissingFileFails) {
  TemporaryFolder folder;
  EXPECT_FALSE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
  EXPECT_TRUE(folder.names().empty());
}

TEST_F(PosixFileSystem, ListingKeepsRegularVisibleMatchesInCaseFreeOrder) {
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
  EXPECT_EQ(listedNames(disk(), joinPath(folder.windowsPath(), "map????.lmu")),
            (std::vector<std::string>{"map.lmu", "Map0001.lmu", "map0002.lmu", "map0005.lmu", "MAP0010.LMU",
                                      "map12.lmu"}));
  // The folder's names as a whole are the listing of "*", appended after
  // any names already held; a missing folder gives none and fails.
  for (const std::vector<std::string>& before : {std::vector<std::string>{}, std::vector<std::string>{"held"}}) {
    std::vector<std::string> names = before;
    EXPECT_TRUE(disk().listFolderNames(folder.windowsPath(), names));
    std::vector<std::string> expected = before;
    for (const std::string& name : listedNames(disk(), joinPath(folder.windowsPath(), "*"))) expected.push_back(name);
    EXPECT_EQ(names, expected);
  }
  std::vector<std::string> none;
  EXPECT_FALSE(disk().listFolderNames(folder.pathOf("nothing"), none));
  EXPECT_TRUE(none.empty());
}

// A folder of thousands of map files is ordered and looked up in another way
// than a small one; both give the case-free order, and within a run every
// name reaches its own file: twins in case, names alike in their first
// sixteen bytes, bytes beyond ASCII.
TEST_F(PosixFileSystem, ALargeFolderListsInCaseFreeOrderAndReachesEachFile) {
  TemporaryFolder folder;
  std::vector<std::string> names;
  for (int i = 1; i <= 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Map%04d.lmu", i);
    names.push_back(name);
  }
  for (const char* name : {"map0007.lmu", "MAP0007.LMU", "RPG_RT.lmt", "rpg_rt.LMT.bak", "a name longer than sixteen A",
                           "A NAME LONGER THAN SIXTEEN a", "a name longer than sixteen", "a name longer than sixteen b",
                           "\xc3\xa9t\xc3\xa9.txt", "Zeta", "zeta", "_", "~tilde", "0"}) {
    names.push_back(name);
  }
  for (const std::string& name : names) folder.writeFile(name, name);
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), lessIgnoringAsciiCase);
  const FolderReadScope oneReading;
  EXPECT_EQ(listedNames(disk(), joinPath(folder.windowsPath(), "*")), expected);
  for (const std::string& name : names) {
    ReadHandle file;
    ASSERT_TRUE(disk().openToRead(joinPath(folder.windowsPath(), name), file)) << name;
    std::string bytes(name.size() + 1, '\0');
    EXPECT_EQ(disk().readAt(file, 0, bytes.data(), bytes.size()), static_cast<std::int64_t>(name.size())) << name;
    bytes.resize(name.size());
    EXPECT_EQ(bytes, name);
    EXPECT_TRUE(disk().closeToRead(file));
  }
}

// Within a run, a name of the folder's listing opens as the listing found
// it; twins in case, a symbolic link and a name of sixteen bytes or more are
// left to openToRead of the joined path (NotHeld), as is every name outside a
// run. Opened by either way, each name reaches the bytes openToRead reaches.
TEST_F(PosixFileSystem, ListedNamesOpenAsTheListingFoundThem) {
  TemporaryFolder folder;
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "map0004.lmu", "Map0005.lmu", "Map0007.lmu",
                           "a name longer than sixteen bytes"}) {
    folder.writeFile(name, name);
  }
  const std::string path = folder.windowsPath();
  ASSERT_EQ(symlink("Map0001.lmu", joinPath(path, "Map0003.lmu").c_str()), 0);
  const auto bytesOf = [&](ReadHandle& file) {
    std::string bytes(64, '\0');
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, disk().readAt(file, 0, bytes.data(), bytes.size()))));
    EXPECT_TRUE(disk().closeToRead(file));
    return bytes;
  };
  // The outcome, and the bytes reached as a caller reaches them (NotHeld: by openToRead).
  const auto open = [&](const std::string& name) {
    ReadHandle file;
    const FileSystem::ListedOpen outcome = disk().openListedToRead(path, name, file);
    if (outcome == FileSystem::ListedOpen::Opened) return std::make_pair(std::string("opened"), bytesOf(file));
    if (outcome == FileSystem::ListedOpen::Failed) return std::make_pair(std::string("failed"), std::string());
    if (!disk().openToRead(joinPath(path, name), file)) return std::make_pair(std::string("not held"), std::string());
    return std::make_pair(std::string("not held"), bytesOf(file));
  };
  EXPECT_EQ(open("Map0001.lmu").first, "not held") << "outside a run";
  const FolderReadScope oneReading;
  std::vector<std::string> names;
  ASSERT_TRUE(disk().listFolderNames(path, names));
  ASSERT_EQ(unlink(joinPath(path, "Map0007.lmu").c_str()), 0);  // gone since the listing
  const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected = {
      {"a name longer than sixteen bytes", {"not held", "a name longer than sixteen bytes"}},
      {"Map0001.lmu", {"opened", "Map0001.lmu"}},
      {"Map0002.lmu", {"opened", "Map0002.lmu"}},
      {"Map0003.lmu", {"not held", "Map0001.lmu"}},  // the link, followed
      {"Map0004.lmu", {"not held", "Map0004.lmu"}},
      {"map0004.lmu", {"not held", "map0004.lmu"}},  // each twin spelled as asked
      {"Map0005.lmu", {"not held", "Map0005.lmu"}},  // found by a look-up after the twins
      {"Map0007.lmu", {"failed", ""}},
  };
  ASSERT_EQ(names.size(), expected.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], expected[i].first);
    EXPECT_EQ(open(names[i]), expected[i].second) << names[i];
  }
  EXPECT_EQ(open("Map0009.lmu").first, "not held") << "a name not listed";
  EXPECT_EQ(open("MAP0002.LMU"), std::make_pair(std::string("not held"), std::string("Map0002.lmu")));
}

TEST_F(PosixFileSystem, ListingStopsWhenAskedAndMissingFoldersYieldNothing) {
  TemporaryFolder folder;
  folder.writeFile("map0001.lmu", "");
  folder.writeFile("map0002.lmu", "");
  int seen = 0;
  disk().listFolder(joinPath(folder.windowsPath(), "map????.lmu"), [&](const std::string&) { return ++seen < 1; });
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(listedNames(disk(), joinPath(folder.pathOf("missing"), "map????.lmu")).empty());
  EXPECT_TRUE(disk().listFolder(joinPath(folder.windowsPath(), "map????.lmu"), [](const std::string&) { return false; }));
  EXPECT_FALSE(disk().listFolder(joinPath(folder.pathOf("missing"), "map????.lmu"), [](const std::string&) { return true; }));
}

// A matching entry whose kind cannot be told (a link that leads round in a
// circle) makes the listing fail rather than leave the name out unnoticed; a
// link that leads nowhere is simply no file.
TEST_F(PosixFileSystem, ListingFailsOnAnEntryOfUnknownKind) {
  namespace fs = std::filesystem;
  TemporaryFolder folder;
  folder.writeFile("map0001.lmu", "");
  fs::create_symlink(folder.pathOf("nothing"), folder.pathOf("map0002.lmu"));
  EXPECT_EQ(listedNames(disk(), joinPath(folder.windowsPath(), "map????.lmu")), std::vector<std::string>{"map0001.lmu"});
  fs::create_symlink(folder.pathOf("map0003.lmu"), folder.pathOf("map0003.lmu"));
  std::vector<std::string> names;
  EXPECT_FALSE(disk().listFolder(joinPath(folder.windowsPath(), "map????.lmu"), [&](const std::string& name) {
    names.push_back(name);
    return true;
  }));
  EXPECT_TRUE(names.empty()) << "no name is given from a listing that fails";
  // Names that do not match the pattern are never looked at.
  EXPECT_TRUE(disk().listFolder(joinPath(folder.windowsPath(), "*.ini"), [](const std::string&) { return true; }));
}

// A pipe or a device never blocks an open: it is refused at once. alarm()
// ends the test, should the open ever wait.
TEST_F(PosixFileSystem, PipesAndDevicesAreRefusedWithoutWaiting) {
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo(folder.pathOf("RPG_RT.ini").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", folder.pathOf("RPG_RT.lmt"));
  alarm(20);
  for (StreamMode mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::WriteTruncate, StreamMode::Append,
                          StreamMode::ReadWriteCreate}) {
    EXPECT_EQ(disk().open(joinPath(folder.windowsPath(), "rpg_rt.ini"), mode), nullptr);
    EXPECT_EQ(disk().open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), mode), nullptr);
  }
  alarm(0);
  // The last name is matched without regard to case, as open matches it.
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "rpg_rt.ini")), EntryKind::Other);
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "RPG_RT.ini")), EntryKind::Other);
  EXPECT_EQ(disk().entryKind(joinPath(folder.windowsPath(), "")), EntryKind::Folder);
}

// entryDetails looks at the entry itself: a symbolic link (to a file, to a
// device, or dangling) is told as a link and never followed; a pipe is Other;
// the time is the entry's own.
TEST_F(PosixFileSystem, EntryDetailsNeverFollowASymbolicLink) {
  namespace fs = std::filesystem;
  TemporaryFolder folder;
  folder.writeFile("RPG_RT (1).lmt", "tree");
  ASSERT_EQ(mkfifo(folder.pathOf("pipe.lmt").c_str(), 0600), 0);
  fs::create_symlink(folder.pathOf("RPG_RT (1).lmt"), folder.pathOf("to file.lmt"));
  fs::create_symlink("/dev/zero", folder.pathOf("to device.lmt"));
  fs::create_symlink(folder.pathOf("nothing"), folder.pathOf("dangling.lmt"));
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.pathOf("RPG_RT (1).lmt").c_str(), times, 0), 0);
  const std::string at = folder.windowsPath();
  const EntryDetails file = disk().entryDetails(joinPath(at, "rpg_rt (1).LMT"));
  EXPECT_EQ(file.kind, EntryKind::File);
  EXPECT_EQ(file.modified, 1000000000);
  EXPECT_EQ(disk().entryDetails(joinPath(at, "pipe.lmt")).kind, EntryKind::Other);
  EXPECT_EQ(disk().entryDetails(joinPath(at, "pipe.lmt")).symbolicLink, 0);
  for (const char* link : {"to file.lmt", "to device.lmt", "dangling.lmt"}) {
    const EntryDetails details = disk().entryDetails(joinPath(at, link));
    EXPECT_EQ(details.kind, EntryKind::Other) << link;
    EXPECT_EQ(details.symbolicLink, 1) << link;
  }
  EXPECT_EQ(disk().entryDetails(joinPath(at, "")).kind, EntryKind::Folder);
}

// The run's one reading of the folder follows what this process does to the
// folder, and no reading outlives its run: a folder changed between two runs
// (as the user may do while the dialog stays open) is seen as it is.
TEST_F(PosixFileSystem, ARunsReadingFollowsItsChangesAndEndsWithTheRun) {
  TemporaryFolder folder;
  folder.writeFile("map0001.lmu", "");
  folder.writeFile("rpg_rt.lmt", "tree");
  const std::string pattern = joinPath(folder.windowsPath(), "*");
  {
    FolderReadScope run;
    EXPECT_EQ(listedNames(disk(), pattern), (std::vector<std::string>{"map0001.lmu", "rpg_rt.lmt"}));
    ASSERT_TRUE(disk().rename(joinPath(folder.windowsPath(), "rpg_rt.lmt"), joinPath(folder.windowsPath(), "rpg_rt.lmt.bak")));
    ASSERT_TRUE(writeNew(joinPath(folder.windowsPath(), "rpg_rt.lmt"), "new"));
    EXPECT_EQ(listedNames(disk(), pattern),
              (std::vector<std::string>{"map0001.lmu", "RPG_RT.lmt", "RPG_RT.lmt.bak"}));
    ASSERT_TRUE(disk().remove(joinPath(folder.windowsPath(), "Map0001.LMU")));
    EXPECT_EQ(listedNames(disk(), pattern), (std::vector<std::string>{"RPG_RT.lmt", "RPG_RT.lmt.bak"}));
    EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "rpg_rt.lmt")), "new");
  }
  folder.writeFile("Map0002.lmu", "");
  folder.writeFile("rpg_rt.ini", "GameTitle=Demo");
  FolderReadScope nextRun;
  EXPECT_EQ(listedNames(disk(), pattern),
            (std::vector<std::string>{"Map0002.lmu", "rpg_rt.ini", "RPG_RT.lmt", "RPG_RT.lmt.bak"}));
  EXPECT_EQ(readWholeFile(disk(), joinPath(folder.windowsPath(), "RPG_RT.INI")), "GameTitle=Demo");
}

TEST_F(PosixFileSystem, FoldersAreNotOpenedAsFiles) {
  TemporaryFolder folder;
  folder.makeFolder("RPG_RT.lmt");
  for (StreamMode mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::WriteTruncate}) {
    EXPECT_EQ(disk().open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), mode), nullptr);
  }
  EXPECT_EQ(disk().open("", StreamMode::WriteTruncate), nullptr);
}

TEST_F(PosixFileSystem, StreamsSwitchBetweenReadingAndWriting) {
  TemporaryFolder folder;
  folder.writeFile("data.bin", "0123456789");
  FileStream* stream = disk().open(joinPath(folder.windowsPath(), "data.bin"), StreamMode::ReadWrite);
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

TEST_F(PosixFileSystem, AppendWritesAtTheEnd) {
  TemporaryFolder folder;
  folder.writeFile("log.txt", "abc");
  FileStream* stream = disk().open(joinPath(folder.windowsPath(), "LOG.TXT"), StreamMode::Append);
  ASSERT_NE(stream, nullptr);
  disk().seek(*stream, 0);
  disk().write(*stream, "d", 1);
  disk().close(*stream);
  EXPECT_EQ(folder.readFile("log.txt"), "abcd");
}

TEST_F(PosixFileSystem, LinkAddsASecondNameAndNeverFollowsASymbolicLink) {
  namespace fs = std::filesystem;
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("taken", "x");
  const std::string at = folder.windowsPath();
  EXPECT_FALSE(disk().link(joinPath(at, "rpg_rt.lmt"), joinPath(at, "TAKEN")));
  EXPECT_FALSE(disk().link(joinPath(at, "missing"), joinPath(at, "other")));
  ASSERT_TRUE(disk().link(joinPath(at, "rpg_rt.lmt"), joinPath(at, "rpg_rt.lmt.bak")));
  EXPECT_EQ(folder.readFile("RPG_RT.lmt.bak"), "tree");
  EXPECT_TRUE(fs::equivalent(folder.pathOf("RPG_RT.lmt"), folder.pathOf("RPG_RT.lmt.bak")));

  TemporaryFolder outside;
  outside.writeFile("target", "outside");
  fs::create_symlink(outside.pathOf("target"), folder.pathOf("link"));
  ASSERT_TRUE(disk().link(joinPath(at, "link"), joinPath(at, "second")));
  EXPECT_TRUE(fs::is_symlink(folder.pathOf("second")));
}

TEST_F(PosixFileSystem, ReplaceMovesOverAFileOrASymbolicLinkAsTheLink) {
  namespace fs = std::filesystem;
  TemporaryFolder outside;
  outside.writeFile("target", "outside");
  TemporaryFolder folder;
  const std::string at = folder.windowsPath();
  folder.writeFile("RPG_RT.lmt.tmp", "new");
  fs::create_symlink(outside.pathOf("target"), folder.pathOf("rpg_rt.lmt"));
  ASSERT_TRUE(disk().replace(joinPath(at, "rpg_rt.lmt.tmp"), joinPath(at, "RPG_RT.LMT")));
  EXPECT_FALSE(fs::is_symlink(folder.pathOf("rpg_rt.lmt")));
  EXPECT_EQ(folder.readFile("rpg_rt.lmt"), "new");
  EXPECT_EQ(outside.readFile("target"), "outside");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"rpg_rt.lmt"});

  EXPECT_TRUE(disk().replace(joinPath(at, "rpg_rt.lmt"), joinPath(at, "rpg_rt.lmt.bak")));  // to a free name
  EXPECT_EQ(folder.names(), std::vector<std::string>{"RPG_RT.lmt.bak"});
  EXPECT_FALSE(disk().replace(joinPath(at, "missing"), joinPath(at, "rpg_rt.lmt")));
  folder.makeFolder("sub");
  EXPECT_FALSE(disk().replace(joinPath(at, "sub"), joinPath(at, "rpg_rt.lmt")));
}

TEST_F(PosixFileSystem, SyncFolderFlushesAFolderThatExists) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  EXPECT_TRUE(disk().syncFolder(folder.windowsPath()));
  EXPECT_TRUE(disk().syncFolder(""));  // the root folder
  EXPECT_FALSE(disk().syncFolder(joinPath(folder.windowsPath(), "missing")));
  EXPECT_FALSE(disk().syncFolder(joinPath(folder.windowsPath(), "RPG_RT.lmt")));
}

TEST_F(PosixFileSystem, StreamsGatherAWholeBufferBeforeWriting) {
  TemporaryFolder folder;
  FileStream* stream = disk().open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), StreamMode::WriteTruncate);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(disk().write(*stream, "x", 1), 1u);
  // glibc keeps 4096 bytes when it is asked for more without a buffer.
  EXPECT_EQ(__fbufsize(static_cast<StdioStream*>(stream)->file), FILE_BUFFER_SIZE);
  EXPECT_TRUE(disk().close(*stream));
}

// The folder lock is a record lock on RPG_RT.lmt.lock, which is there while
// held and deleted on release; one left by a killed run is taken over and
// deleted in its turn.
TEST_F(PosixFileSystem, FolderLockFileIsThereWhileHeldOnly) {
  TemporaryFolder folder;
  FolderLock* first = nullptr;
  ASSERT_EQ(disk().lockFolder(folder.path(), first), LockOutcome::Held);
  EXPECT_EQ(folder.names(), std::vector<std::string>{FOLDER_LOCK_FILE_NAME});
  disk().unlockFolder(*first);
  EXPECT_TRUE(folder.names().empty());
  folder.writeFile(FOLDER_LOCK_FILE_NAME, "");  // left by a killed run
  ASSERT_EQ(disk().lockFolder(folder.path(), first), LockOutcome::Held);
  disk().unlockFolder(*first);
  EXPECT_TRUE(folder.names().empty());
}

// A lock file that is not a plain file (a link, a pipe) is never followed or
// opened as one: it is named as what is in the way, not taken for a disk
// without locks.
TEST_F(PosixFileSystem, FolderLockFileThatIsNotAFileIsInTheWay) {
  TemporaryFolder folder;
  folder.writeFile("elsewhere", "");
  ASSERT_EQ(symlink(folder.pathOf("elsewhere").c_str(), folder.pathOf(FOLDER_LOCK_FILE_NAME).c_str()), 0);
  FolderLock* lock = nullptr;
  EXPECT_EQ(disk().lockFolder(folder.path(), lock), LockOutcome::InTheWay);
  ASSERT_EQ(unlink(folder.pathOf(FOLDER_LOCK_FILE_NAME).c_str()), 0);
  ASSERT_EQ(mkfifo(folder.pathOf(FOLDER_LOCK_FILE_NAME).c_str(), 0600), 0);
  EXPECT_EQ(disk().lockFolder(folder.path(), lock), LockOutcome::InTheWay);
  EXPECT_EQ(lock, nullptr);
}

// A failing call keeps, at the call itself, the system's own call, the path
// as spelled on the disk (not as the program composed it) and the system's
// words for its error.
TEST_F(PosixFileSystem, AFailingCallKeepsItsOwnCallThePathAsSpelledAndTheWords) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", "tree");
  folder.writeFile("RPG_RT.lmt.bak", "backup");
  const std::string base = folder.windowsPath();
  const struct {
    const char* name;
    std::function<bool()> call;
    const char* systemCall;
    std::string path;
    const char* words;
  } cases[] = {
      {"a rename onto a taken name",
       [&] { return disk().rename(joinPath(base, "rpg_rt.lmt"), joinPath(base, "rpg_rt.lmt.bak")); }, "rename",
       joinPath(base, "RPG_RT.lmt") + " -> " + joinPath(base, "RPG_RT.lmt.bak"), "File exists"},
      {"a second name onto a taken name",
       [&] { return disk().link(joinPath(base, "rpg_rt.lmt"), joinPath(base, "rpg_rt.lmt.bak")); }, "link",
       joinPath(base, "RPG_RT.lmt") + " -> " + joinPath(base, "RPG_RT.lmt.bak"), "File exists"},
      {"a missing file removed", [&] { return disk().remove(joinPath(base, "rpg_rt.lmt.tmp")); }, "unlink",
       joinPath(base, "RPG_RT.lmt.tmp"), "No such file or directory"},
      {"a file created in a missing folder",
       [&] { return disk().open(joinPath(base, "none/rpg_rt.lmt.tmp"), StreamMode::WriteTruncate) != nullptr; },
       "open", joinPath(base, "none/RPG_RT.lmt.tmp"), "No such file or directory"},
      {"a folder opened to be read",
       [&] {
         ReadHandle file;
         return disk().openToRead(joinPath(base, "."), file);
       },
       "open", joinPath(base, "."), "Is a directory"},
      {"a missing folder flushed", [&] { return disk().syncFolder(joinPath(base, "none")); }, "open",
       joinPath(base, "none"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.call());
    // Calls made after the failure (a clean-up, a look) do not change what was kept, when copied first.
    const SystemFailure failure = disk().lastSystemFailure();
    disk().entryKind(joinPath(base, "rpg_rt.lmt"));
    ASSERT_NE(failure.call, nullptr);
    EXPECT_STREQ(failure.call, c.systemCall);
    EXPECT_EQ(failure.path, c.path);
    EXPECT_EQ(failure.words, c.words);
    EXPECT_EQ(failedCallText(failure, "move", "elsewhere"),
              std::string(c.systemCall) + " " + c.path + ": " + c.words);
  }
}
