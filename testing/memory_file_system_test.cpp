/*
 * Exercises MemoryFileSystem through its FileSystem calls and its inspection methods, checking the
 * rules its header promises: case-blind names that keep their spelling, filtered listing in folder
 * order, stream modes, refusals for read-only and open files, links, replace, folder sync, copying
 * and call counts. The power-cut tests make changes with or without flushes, then call cutPower
 * with chosen outcomes and compare what the disk holds afterwards. Each test builds its own disk,
 * so no state crosses tests; within a test the order of calls matters, because open streams,
 * flushes and syncFolder change what later calls may do and what a cut keeps.
 */
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/file_system_probe.h"
#include "testing/hex_bytes.h"

TEST(MemoryFileSystem, NamesCompareWithoutCaseAndKeepTheirSpelling) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo");
  // The file is found through an all-lowercase path, yet storedName reports the spelling given to
  // addFile.
  EXPECT_TRUE(sameBytes("GameTitle=Demo", readWholeFile(disk, "c:\\juego\\rpg_rt.ini")));
  EXPECT_EQ(disk.storedName("C:\\JUEGO\\rpg_rt.INI"), "RPG_RT.ini");

  // A file created by open takes the spelling of the path passed to open, lowercase here, so later
  // lookups in any case report "rpg_rt.lmt".
  FileStream* created = disk.open("C:\\Juego\\rpg_rt.lmt", StreamMode::ReadWriteCreate);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(disk.write(*created, "ab", 2), 2u);
  EXPECT_TRUE(disk.close(*created));
  EXPECT_EQ(disk.storedName("C:\\Juego\\RPG_RT.LMT"), "rpg_rt.lmt");
  EXPECT_EQ(disk.fileContents("C:/Juego/RPG_RT.lmt"), "ab");
}

TEST(MemoryFileSystem, ListingFiltersAndKeepsTheFolderOrder) {
  MemoryFileSystem disk;
  disk.addFile("C:\\J\\map0002.lmu", "");
  disk.addFile("C:\\J\\map0001.lmu", "");
  disk.addFile("C:\\J\\map0003.lmu", "", {.hidden = true});
  disk.addFile("C:\\J\\map0004.lmu", "", {.system = true});
  disk.addFile("C:\\J\\map0005.lmu", "", {.readOnly = true});
  disk.addFolder("C:\\J\\map0006.lmu");
  disk.addFile("C:\\J\\map12.lmu", "");
  disk.addFile("C:\\J\\RPG_RT.lmt", "");
  // Of the eight entries only four are listed: the hidden, system and folder entries are skipped
  // and RPG_RT.lmt misses the pattern, while the read-only file stays. map12.lmu is listed too, so
  // here the four ? also match its two characters.
  EXPECT_EQ(listedNames(disk, "C:\\J\\map????.lmu"),
            (std::vector<std::string>{"map0002.lmu", "map0001.lmu", "map0005.lmu", "map12.lmu"}));

  // setListingOrder finds "MAP0001.LMU" without regard to case, and the listing still reports the
  // stored spelling; map0002 and map0005 follow in their earlier order.
  disk.setListingOrder("C:\\J", {"map12.lmu", "MAP0001.LMU"});
  EXPECT_EQ(listedNames(disk, "C:\\J\\map????.lmu"),
            (std::vector<std::string>{"map12.lmu", "map0001.lmu", "map0002.lmu", "map0005.lmu"}));
  // A missing folder yields no names, and the call still counts, which makes the third list call.
  EXPECT_EQ(listedNames(disk, "C:\\Missing\\map????.lmu"), std::vector<std::string>{});
  EXPECT_EQ(disk.counts().list, 3);
}

TEST(MemoryFileSystem, ListingStopsWhenAskedTo) {
  MemoryFileSystem disk;
  disk.addFile("J\\a.lmu", "");
  disk.addFile("J\\b.lmu", "");
  int seen = 0;
  // ++seen makes seen 1 and 1 < 1 is false, so the callback asks to stop after the first of the
  // two names.
  disk.listFolder("J\\*.lmu", [&](const std::string&) { return ++seen < 1; });
  EXPECT_EQ(seen, 1);
}

TEST(MemoryFileSystem, ModesCreateTruncateAppendAndRefuseLikeTheRuntime) {
  MemoryFileSystem disk;
  disk.addFile("J\\data.bin", "0123456789");
  // Read and ReadWrite need an existing file, creating modes need an existing parent folder, an
  // empty path is refused, and a folder never opens as a file.
  EXPECT_EQ(disk.open("J\\missing.bin", StreamMode::Read), nullptr);
  EXPECT_EQ(disk.open("J\\missing.bin", StreamMode::ReadWrite), nullptr);
  EXPECT_EQ(disk.open("Nowhere\\new.bin", StreamMode::WriteTruncate), nullptr);
  EXPECT_EQ(disk.open("", StreamMode::WriteTruncate), nullptr);
  disk.addFolder("J\\sub");
  EXPECT_EQ(disk.open("J\\sub", StreamMode::Read), nullptr);

  FileStream* both = disk.open("J\\data.bin", StreamMode::ReadWrite);
  ASSERT_NE(both, nullptr);
  // Seeking to 12 in a 10-byte file succeeds; the write at 12 then fills bytes 10 and 11 with
  // zeros and leaves the position at 13.
  EXPECT_TRUE(disk.seek(*both, 12));
  EXPECT_EQ(disk.write(*both, "X", 1), 1u);  // the gap fills with zero bytes
  EXPECT_EQ(disk.tell(*both), 13);
  EXPECT_FALSE(disk.seek(*both, -1));
  disk.close(*both);
  EXPECT_TRUE(sameBytes(std::string("0123456789\0\0X", 13), *disk.fileContents("J\\data.bin")));

  FileStream* appending = disk.open("J\\data.bin", StreamMode::Append);
  ASSERT_NE(appending, nullptr);
  // In Append mode the seek to 0 does not move the write: "Y" lands at the end, and the stream
  // gives no bytes to read.
  disk.seek(*appending, 0);
  disk.write(*appending, "Y", 1);
  char byte = 0;
  EXPECT_EQ(disk.read(*appending, &byte, 1), 0u);  // write only
  disk.close(*appending);
  EXPECT_EQ(disk.fileContents("J\\data.bin")->back(), 'Y');

  // ReadWriteCreate on an existing file empties it even when nothing is written.
  FileStream* truncating = disk.open("J\\data.bin", StreamMode::ReadWriteCreate);
  disk.close(*truncating);
  EXPECT_EQ(disk.fileContents("J\\data.bin"), "");
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST(MemoryFileSystem, ReadOnlyFilesOpenOnlyForReading) {
  MemoryFileSystem disk;
  disk.addFile("J\\RPG_RT.lmt", "old", {.readOnly = true});
  // All four modes that could write are refused for a read-only file, while Read still works.
  for (StreamMode mode : {StreamMode::WriteTruncate, StreamMode::Append, StreamMode::ReadWrite,
                          StreamMode::ReadWriteCreate}) {
    EXPECT_EQ(disk.open("J\\rpg_rt.lmt", mode), nullptr);
  }
  EXPECT_FALSE(disk.remove("J\\rpg_rt.lmt"));
  EXPECT_EQ(readWholeFile(disk, "J\\rpg_rt.lmt"), "old");
  // Renaming a read-only file is allowed and the bytes move with the name.
  EXPECT_TRUE(disk.rename("J\\rpg_rt.lmt", "J\\rpg_rt.lmt.bak"));
  EXPECT_EQ(disk.fileContents("J\\RPG_RT.LMT.BAK"), "old");
}

TEST(MemoryFileSystem, RenameNeverReplacesAndOpenFilesStayPut) {
  MemoryFileSystem disk;
  disk.addFile("J\\RPG_RT.lmt", "tree");
  disk.addFile("J\\RPG_RT.lmt.bak", "backup");
  // Rename never replaces, even when the target is a plain file; the target keeps its bytes.
  EXPECT_FALSE(disk.rename("J\\rpg_rt.lmt", "J\\rpg_rt.lmt.bak"));
  EXPECT_FALSE(disk.rename("J\\missing", "J\\other"));
  EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt.bak"), "backup");

  // While this stream is open its file can be neither removed nor renamed; an unrelated file can
  // still be removed.
  FileStream* open = disk.open("J\\rpg_rt.lmt", StreamMode::Read);
  EXPECT_FALSE(disk.remove("J\\rpg_rt.lmt"));
  EXPECT_TRUE(disk.remove("J\\rpg_rt.lmt.bak"));
  EXPECT_FALSE(disk.rename("J\\rpg_rt.lmt", "J\\rpg_rt.lmt.bak"));
  disk.close(*open);
  EXPECT_TRUE(disk.rename("J\\rpg_rt.lmt", "J\\rpg_rt.lmt.bak"));
  EXPECT_FALSE(disk.exists("J\\rpg_rt.lmt"));
  EXPECT_EQ(disk.fileContents("J\\rpg_rt.lmt.bak"), "tree");
  // After the rename the old name is gone, so removing it fails.
  EXPECT_FALSE(disk.remove("J\\rpg_rt.lmt"));
}

TEST(MemoryFileSystem, CountsCallsAndBytesByKind) {
  MemoryFileSystem disk;
  disk.addFolder("J");
  FileStream* stream = disk.open("J\\f", StreamMode::ReadWriteCreate);
  disk.write(*stream, "abc", 3);
  disk.write(*stream, "de", 2);
  disk.seek(*stream, 0);
  char buffer[8];
  // Eight bytes are asked for but only five exist after the seek to 0, so bytesRead counts the
  // five actually read.
  disk.read(*stream, buffer, 8);
  disk.tell(*stream);
  disk.flush(*stream);
  disk.close(*stream);
  disk.remove("J\\f");
  // J\a does not exist, so this rename fails, yet it still counts as one rename.
  disk.rename("J\\a", "J\\b");
  const MemoryFileSystem::Counts& counts = disk.counts();
  EXPECT_EQ(counts.open, 1);
  EXPECT_EQ(counts.write, 2);
  EXPECT_EQ(counts.bytesWritten, 5u);
  EXPECT_EQ(counts.read, 1);
  EXPECT_EQ(counts.bytesRead, 5u);
  EXPECT_EQ(counts.seek, 1);
  EXPECT_EQ(counts.tell, 1);
  EXPECT_EQ(counts.flush, 1);
  EXPECT_EQ(counts.close, 1);
  EXPECT_EQ(counts.remove, 1);
  EXPECT_EQ(counts.rename, 1);
  disk.resetCounts();
  EXPECT_EQ(disk.counts().write, 0);
}

TEST(MemoryFileSystem, LinkGivesASecondNameThatSharesTheBytes) {
  MemoryFileSystem disk;
  disk.addFile("J\\RPG_RT.lmt", "tree");
  disk.addFile("J\\taken", "x");
  // Link fails onto a name already taken (matched without regard to case), from a missing file and
  // from a folder.
  EXPECT_FALSE(disk.link("J\\rpg_rt.lmt", "J\\TAKEN"));
  EXPECT_FALSE(disk.link("J\\missing", "J\\other"));
  EXPECT_FALSE(disk.link("J", "J\\folder link"));
  ASSERT_TRUE(disk.link("J\\rpg_rt.lmt", "J\\rpg_rt.lmt.bak"));
  EXPECT_TRUE(disk.sameFile("J\\RPG_RT.lmt", "J\\RPG_RT.lmt.bak"));
  FileStream* stream = disk.open("J\\RPG_RT.lmt", StreamMode::Append);
  disk.write(*stream, "!", 1);
  disk.close(*stream);
  EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt.bak"), "tree!");
  // Removing one name leaves the shared bytes reachable under the other.
  EXPECT_TRUE(disk.remove("J\\RPG_RT.lmt"));
  EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt.bak"), "tree!");

  disk.setHardLinks(false);
  EXPECT_FALSE(disk.link("J\\RPG_RT.lmt.bak", "J\\RPG_RT.lmt"));
  // All five link calls count, the failures and the one refused with hard links turned off
  // included.
  EXPECT_EQ(disk.counts().link, 5);
}

TEST(MemoryFileSystem, ReplaceMovesOverAFileButNotOverAFolderOrAnOpenFile) {
  MemoryFileSystem disk;
  disk.addFile("J\\RPG_RT.lmt.tmp", "new");
  disk.addFile("J\\RPG_RT.lmt", "old", {.readOnly = true});
  disk.addFolder("J\\sub");
  EXPECT_FALSE(disk.replace("J\\rpg_rt.lmt.tmp", "J\\sub"));
  EXPECT_FALSE(disk.replace("J\\missing", "J\\rpg_rt.lmt"));
  FileStream* stream = disk.open("J\\rpg_rt.lmt", StreamMode::Read);
  // An open target blocks replace; after the close, the same replace succeeds even though the
  // target is read-only.
  EXPECT_FALSE(disk.replace("J\\rpg_rt.lmt.tmp", "J\\rpg_rt.lmt"));
  disk.close(*stream);
  EXPECT_TRUE(disk.replace("J\\rpg_rt.lmt.tmp", "J\\rpg_rt.lmt"));
  EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt"), "new");
  EXPECT_FALSE(disk.exists("J\\RPG_RT.lmt.tmp"));
  // Replace onto a name that does not exist acts as a move.
  EXPECT_TRUE(disk.replace("J\\rpg_rt.lmt", "J\\fresh"));
  EXPECT_EQ(disk.fileContents("J\\fresh"), "new");
  EXPECT_EQ(disk.counts().replace, 5);
}

TEST(MemoryFileSystem, SyncFolderNeedsAFolderAndCopyKeepsLinks) {
  MemoryFileSystem disk;
  disk.addFile("J\\a", "bytes");
  disk.link("J\\a", "J\\b");
  EXPECT_TRUE(disk.syncFolder("J"));
  // An empty path names the root folder and succeeds; a file path or a missing folder fails, and
  // every call counts.
  EXPECT_TRUE(disk.syncFolder(""));
  EXPECT_FALSE(disk.syncFolder("J\\a"));
  EXPECT_FALSE(disk.syncFolder("K"));
  EXPECT_EQ(disk.counts().syncFolder, 4);

  MemoryFileSystem copy;
  // The copy keeps the hard link, is independent of the original and starts with fresh counts, so
  // it reports only its own remove.
  copy.copyFrom(disk);
  EXPECT_EQ(copy.fileContents("J\\a"), "bytes");
  EXPECT_TRUE(copy.sameFile("J\\a", "J\\b"));
  copy.remove("J\\a");
  EXPECT_TRUE(disk.exists("J\\a"));
  EXPECT_EQ(copy.counts().remove, 1);
}

// ---------------------------------------------------------------- power cuts

namespace {

// Writes `bytes` at the start of an existing file; flushes only when asked.
void overwrite(MemoryFileSystem& disk, const std::string& path, const std::string& bytes, bool flush) {
  // ReadWrite keeps the existing bytes and starts at offset 0, so the write overwrites the file's
  // start without truncating it. A failing ASSERT here ends only this helper, not the calling
  // test.
  FileStream* stream = disk.open(path, StreamMode::ReadWrite);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(disk.write(*stream, bytes.data(), bytes.size()), bytes.size());
  if (flush) {
    ASSERT_TRUE(disk.flush(*stream));
  }
  ASSERT_TRUE(disk.close(*stream));
}

}  // namespace

// Bytes reach the disk through a flush, not a close: unflushed ones are kept,
// lost or torn (the first half of the new bytes over the old ones).
TEST(MemoryFileSystemPowerCut, UnflushedBytesAreKeptLostOrTorn) {
  struct Case {
    bool flush;
    int outcome;
    const char* after;
  } cases[] = {
      {false, 0, "NEW NEW!"}, {false, 1, "old old!"}, {false, 2, "NEW old!"},
      {true, 0, "NEW NEW!"},  {true, 1, "NEW NEW!"},  {true, 2, "NEW NEW!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flush ? "flushed" : "not flushed") + ", outcome " + std::to_string(c.outcome));
    MemoryFileSystem disk;
    disk.addFile("J\\a.bin", "old old!");
    disk.link("J\\a.bin", "J\\b.bin");
    // The folder sync makes the link durable, so only the bytes are pending and there are three
    // outcomes.
    disk.syncFolder("J");
    overwrite(disk, "J\\a.bin", "NEW NEW!", c.flush);
    ASSERT_EQ(disk.powerCutOutcomes(), 3) << "no name change is pending: only the bytes' three";
    // A stream left open at the cut is dropped with the process.
    FileStream* open = disk.open("J\\a.bin", StreamMode::Read);
    ASSERT_NE(open, nullptr);
    disk.cutPower(c.outcome);
    EXPECT_EQ(disk.openStreamCount(), 0) << "the process went with the power";
    EXPECT_EQ(disk.fileContents("J\\a.bin"), c.after);
    EXPECT_EQ(disk.fileContents("J\\b.bin"), c.after) << "a hard link shares the bytes and their fate";
    // What a cut left is on the disk: a second cut keeps it.
    for (int outcome = 0; outcome < 3; ++outcome) {
      disk.cutPower(outcome);
      EXPECT_EQ(disk.fileContents("J\\a.bin"), c.after);
    }
  }
}

// Name changes since the folder's last flush come back as they were: all,
// none, or (journalled) the first k of them; without a journal any single one
// may reach the disk alone, or all but any single one.
TEST(MemoryFileSystemPowerCut, NamesSinceTheFolderFlushSurviveInOrderOrAnyOrder) {
  using Names = std::vector<std::string>;
  struct Case {
    bool journal;
    std::vector<Names> folders;  // the names after each name outcome in turn
  } cases[] = {
      {true, {{"RPG_RT.lmt", "RPG_RT.lmt.bak"}, {"RPG_RT.lmt", "new.bin"}, {"RPG_RT.lmt.bak", "new.bin"}}},
      {false,
       {{"RPG_RT.lmt", "RPG_RT.lmt.bak"},
        {"RPG_RT.lmt", "new.bin"},
        {"RPG_RT.lmt.bak", "new.bin"},
        {"RPG_RT.lmt.bak", "new.bin"},
        {"RPG_RT.lmt"}}},  // the second rename alone: the previous file has no name left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal ? "journal" : "no journal");
    auto start = [&](MemoryFileSystem& disk) {
      disk.setJournal(c.journal);
      disk.addFile("J\\RPG_RT.lmt", "previous");
      disk.addFile("J\\new.bin", "new");
      EXPECT_TRUE(disk.rename("J\\RPG_RT.lmt", "J\\RPG_RT.lmt.bak"));
      EXPECT_TRUE(disk.rename("J\\new.bin", "J\\RPG_RT.lmt"));
    };
    MemoryFileSystem counting;
    start(counting);
    // Each name outcome is paired with three byte outcomes. The loop below steps by three, relying
    // on outcome names * 3 choosing name outcome `names` with byte outcome 0 (kept).
    ASSERT_EQ(counting.powerCutOutcomes(), 3 * static_cast<int>(c.folders.size()));
    for (std::size_t names = 0; names < c.folders.size(); ++names) {
      MemoryFileSystem disk;
      start(disk);
      const int outcome = static_cast<int>(names) * 3;
      SCOPED_TRACE(disk.powerCutOutcomeName(outcome));
      disk.cutPower(outcome);
      Names expected = c.folders[names];
      Names found = disk.entryNames("J");
      std::sort(expected.begin(), expected.end());
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
      // The backup name only ever holds the previous file; RPG_RT.lmt holds "previous" when
      // new.bin survived (second rename lost) and "new" otherwise.
      if (disk.exists("J\\RPG_RT.lmt.bak")) {
        EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt.bak"), "previous");
      }
      if (disk.exists("J\\RPG_RT.lmt")) {
        EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt"), disk.exists("J\\new.bin") ? "previous" : "new");
      }
    }
    // A flushed folder keeps its names whatever the cut.
    MemoryFileSystem disk;
    start(disk);
    // After the folder sync no name change is pending, leaving only the three byte outcomes;
    // outcome 1 loses unflushed bytes, but these contents came from addFile and were durable
    // already.
    EXPECT_TRUE(disk.syncFolder("J"));
    EXPECT_EQ(disk.powerCutOutcomes(), 3);
    disk.cutPower(1);
    EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt"), "new");
    EXPECT_EQ(disk.fileContents("J\\RPG_RT.lmt.bak"), "previous");
  }
}

// Every kind of name change comes back as it was: a created file goes, a
// removed one returns, a link loses its second name, a replaced file returns.
TEST(MemoryFileSystemPowerCut, EveryNameChangeRevertsToTheFlushedFolder) {
  MemoryFileSystem disk;
  disk.addFile("J\\a.bin", "A");
  disk.addFile("J\\b.bin", "B");
  disk.addFile("J\\c.bin", "C");
  disk.addFile("J\\d.bin", "D", {.readOnly = true});
  // Creating a file is a name change: the flush makes its bytes durable, not its name in the
  // folder.
  FileStream* created = disk.open("J\\n.bin", StreamMode::WriteTruncate);
  ASSERT_NE(created, nullptr);
  ASSERT_TRUE(disk.flush(*created));
  ASSERT_TRUE(disk.close(*created));
  ASSERT_TRUE(disk.remove("J\\a.bin"));
  ASSERT_TRUE(disk.link("J\\b.bin", "J\\l.bin"));
  ASSERT_TRUE(disk.replace("J\\c.bin", "J\\d.bin"));
  // Outcome 3 is name outcome 1 (all lost) with byte outcome 0 (kept): n.bin and l.bin vanish,
  // a.bin and c.bin return, and d.bin gets back its old bytes along with its read-only mark.
  disk.cutPower(3);  // every name change lost, every byte kept
  std::vector<std::string> names = disk.entryNames("J");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "b.bin", "c.bin", "d.bin"}));
  EXPECT_EQ(disk.fileContents("J\\a.bin"), "A");
  EXPECT_EQ(disk.fileContents("J\\c.bin"), "C");
  EXPECT_EQ(disk.fileContents("J\\d.bin"), "D");
  EXPECT_FALSE(disk.remove("J\\d.bin")) << "its marks came back with it";
}
