/*
 * Tests the map-file scan. mapNumberOfName reads a number from the four characters after "map".
 * scanMapFiles lists the project folder under the map pattern and fills a MapIdList in listing
 * order, and scanMapFileNames does the same from names listed already. Each test installs its own
 * file system through ScopedFileSystem for the scan: a ListingStub that yields fixed names and
 * records patterns, a memory disk with attributes, a faulting wrapper, or a real temporary folder.
 * Together they cover duplicate numbers, names left out, listing failures and the MAP_ID_LIMIT
 * bound.
 */
#include "core/project/map_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lib/file_names.h"
#include "lib/file_system.h"
#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

// A file system that only lists: it yields the given names, in the given
// order, for any pattern, and records the patterns asked for.
class ListingStub : public FileSystem {
 public:
  // The names are yielded in this order whatever pattern is asked for, so a test fixes the listing
  // order exactly.
  explicit ListingStub(std::vector<std::string> names) : names_(std::move(names)) {}

  // Every call other than listFolder fails or yields nothing, so a scan that reaches past the
  // listing gets only failures.
  FileStream* open(const std::string&, StreamMode) override { return nullptr; }
  std::size_t read(FileStream&, void*, std::size_t) override { return 0; }
  std::size_t write(FileStream&, const void*, std::size_t) override { return 0; }
  bool seek(FileStream&, std::int64_t) override { return false; }
  bool seekToEnd(FileStream&) override { return false; }
  std::int64_t tell(FileStream&) override { return -1; }
  bool flush(FileStream&) override { return false; }
  bool close(FileStream&) override { return false; }
  bool openToRead(const std::string&, ReadHandle&) override { return false; }
  std::int64_t readAt(ReadHandle&, std::int64_t, void*, std::size_t) override { return -1; }
  std::int64_t sizeOf(ReadHandle&) override { return -1; }
  bool closeToRead(ReadHandle&) override { return false; }
  bool remove(const std::string&) override { return false; }
  bool rename(const std::string&, const std::string&) override { return false; }
  bool link(const std::string&, const std::string&) override { return false; }
  bool replace(const std::string&, const std::string&) override { return false; }
  bool syncFolder(const std::string&) override { return false; }

  // Records each pattern asked for, then feeds the names until the callback returns false; it
  // always reports success, so the listing itself never fails here.
  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override {
    patterns.push_back(pattern);
    for (const std::string& name : names_) {
      // Counted before the callback, so the name that stops the listing is counted too: with 2050
      // names and the scan stopping at the 2049th, namesYielded is 2049.
      ++namesYielded;
      if (!onName(name)) break;
    }
    return true;
  }
  EntryKind entryKind(const std::string&) override { return EntryKind::Unknown; }

  std::vector<std::string> patterns;
  std::size_t namesYielded = 0;

 private:
  std::vector<std::string> names_;
};

// Runs scanMapFiles over the given listing and returns the first count ids; a negative count (an
// error code) gives an empty vector, and `result`, when given, receives the raw count either way.
std::vector<std::int32_t> scan(const std::vector<std::string>& names, std::int32_t* result = nullptr) {
  ListingStub stub(names);
  ScopedFileSystem installed(stub);
  MapIdList mapIds{};
  // The folder is arbitrary, since the stub ignores the pattern.
  const std::int32_t count = scanMapFiles("C:\\Juego", mapIds);
  if (result) *result = count;
  if (count < 0) return {};
  return std::vector<std::int32_t>(mapIds.begin(), mapIds.begin() + count);
}

// For example, 42 gives "map0042.lmu": eleven characters plus the terminator fit the 16-byte
// buffer.
std::string mapFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "map%04d.lmu", number);
  return name;
}

TEST(MapScan, NumberIsReadFromTheFourCharactersAfterMap) {
  struct Case {
    const char* name;
    std::int32_t number;
  };
  // Traced: "map 7.lmu" skips leading spaces and reads 7; "map1 2.lmu" stops at the space after a
  // digit and gives 1; "map12.lmu" stops at the dot and gives 12; names too short to hold digits
  // give 0.
  const Case cases[] = {
      {"map0001.lmu", 1},   {"map0042.lmu", 42},  {"MAP0042.LMU", 42}, {"Map9999.lmu", 9999},
      {"map0000.lmu", 0},   {"mapabcd.lmu", 0},   {"map12ab.lmu", 12}, {"map12.lmu", 12},
      {"map.lmu", 0},       {"map 7.lmu", 7},     {"map  12.lmu", 12}, {"map   3.lmu", 3},
      {"map    .lmu", 0},   {"map1 2.lmu", 1},    {"ma", 0},           {"", 0},
      {"map1", 1},          {"map0100.lmu", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapNumberOfName(c.name), c.number) << c.name;
  }
}

// Only decimal digits count: a sign, a fraction, an exponent or a base prefix
// never turns a name into a negative number or one above 9999.
TEST(MapScan, NumberNeverComesOutNegativeOrAbove9999) {
  struct Case {
    const char* name;
    std::int32_t number;
  };
  // A sign gives 0 even after a space ("map -12"), and reading stops at the first non-digit after
  // digits, so "map1e99" gives 1 and "map2.50" gives 2.
  const Case cases[] = {
      {"map-001.lmu", 0}, {"map+001.lmu", 0}, {"map -12.lmu", 0}, {"map1e99.lmu", 1},
      {"map&HFF.lmu", 0}, {"map&O77.lmu", 0}, {"map&B11.lmu", 0}, {"map2.50.lmu", 2},
      {"map0.51.lmu", 0}, {"map9E9.lmu", 9},  {"map1D5 .lmu", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapNumberOfName(c.name), c.number) << c.name;
  }
  // Every four-character form stays within 0 to 9999.
  const std::string alphabet = " +-.&0123456789eEdDhHoObB";
  for (char a : alphabet)
    for (char b : alphabet)
      for (char c : alphabet)
        for (char d : alphabet) {
          const std::int32_t number = mapNumberOfName(std::string("map") + a + b + c + d + ".lmu");
          ASSERT_GE(number, 0);
          ASSERT_LE(number, 9999);
        }
}

TEST(MapScan, ListsTheMapPatternInTheProjectFolder) {
  ListingStub stub({});
  ScopedFileSystem installed(stub);
  MapIdList mapIds{};
  EXPECT_EQ(scanMapFiles("C:\\Juego", mapIds), 0);
  ASSERT_EQ(stub.patterns.size(), 1u);
  EXPECT_EQ(stub.patterns[0], joinPath("C:\\Juego", "map????.lmu"));
}

TEST(MapScan, KeepsTheListingOrderWithoutSorting) {
  // The ids keep the listing's order: 12, 3, 11, not sorted.
  EXPECT_EQ(scan({"map0002.lmu", "map0001.lmu"}), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(scan({"map0012.lmu", "MAP0003.LMU", "map0011.lmu"}), (std::vector<std::int32_t>{12, 3, 11}));
}

// A map tree never holds a number twice: the file the game opens (named
// exactly MapNNNN.lmu) is the map, else the first name in listing order; every
// other name is left out, and told with the map's name. The number keeps the
// place its first name gave it.
TEST(MapScan, OtherNamesGivingANumberAgainAreLeftOut) {
  // Traced: in the third case MAP0003.LMU is the first exact name, so it is the map and the three
  // other names are left out, each paired with it. In the fifth, "map 2.lmu" gives 2 first and
  // "map0000.lmu" gives 0 and is skipped, so the ids are 2, 1. In the sixth no name is exact, so
  // the first listed, "map 2.lmu", is the map.
  struct Case {
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
    std::vector<std::string> leftOut;
    std::vector<std::string> maps;  // the map of each left-out name's number
  } cases[] = {
      {{"Map0001.lmu", "map0001.lmu"}, {1}, {"map0001.lmu"}, {"Map0001.lmu"}},
      {{"Map 001.lmu", "Map0001.lmu"}, {1}, {"Map 001.lmu"}, {"Map0001.lmu"}},
      {{"Map 003.lmu", "map3.lmu", "MAP0003.LMU", "Map0003.lmu"},
       {3},
       {"map3.lmu", "Map 003.lmu", "Map0003.lmu"},
       {"MAP0003.LMU", "MAP0003.LMU", "MAP0003.LMU"}},
      {{"map0012.lmu", "map12.lmu", "MAP0003.LMU", "map  12.lmu"},
       {12, 3},
       {"map12.lmu", "map  12.lmu"},
       {"map0012.lmu", "map0012.lmu"}},
      {{"map 2.lmu", "map0000.lmu", "map0001.lmu", "Map0002.lmu"}, {2, 1}, {"map 2.lmu"}, {"Map0002.lmu"}},
      {{"map 2.lmu", "map02.lmu"}, {2}, {"map02.lmu"}, {"map 2.lmu"}},
  };
  for (const Case& c : cases) {
    // The folder's own listing of the map pattern, and one listing of the whole
    // folder (the check's) with other names among the map files'.
    std::vector<std::string> wholeFolder = {"RPG_RT.lmt", "map0001.lmu.bak", "map12345.lmu", "map.lmx"};
    wholeFolder.insert(wholeFolder.begin() + 1, c.names.begin(), c.names.end());
    // Both paths, the pattern listing and the whole-folder listing, must give the same ids and the
    // same names left out.
    for (const bool listedWhole : {false, true}) {
      ListingStub stub(c.names);
      ScopedFileSystem installed(stub);
      MapIdList mapIds{};
      std::vector<LeftOutMapFile> leftOut;
      const std::int32_t count = listedWhole
                                     ? scanMapFileNames(wholeFolder, mapNumbersOfNames(wholeFolder), true, mapIds, &leftOut)
                                             : scanMapFiles("C:\\Juego", mapIds, &leftOut);
      ASSERT_GE(count, 0);
      EXPECT_EQ(std::vector<std::int32_t>(mapIds.begin(), mapIds.begin() + count), c.ids);
      std::vector<std::string> leftOutNames;
      std::vector<std::string> maps;
      for (const LeftOutMapFile& file : leftOut) {
        leftOutNames.push_back(file.name);
        maps.push_back(file.mapName);
        // Each left-out entry carries the number its own name gives.
        EXPECT_EQ(file.number, mapNumberOfName(file.name));
      }
      EXPECT_EQ(leftOutNames, c.leftOut);
      EXPECT_EQ(maps, c.maps);
    }
  }
}

TEST(MapScan, ExactNameIsFourDigitsBetweenMapAndLmuInAnyCase) {
  // Exact means "map", four digits and ".lmu", letters in any case; a space, three digits, five
  // digits, a suffix or a letter among the digits fails it.
  for (const char* exact : {"Map0001.lmu", "MAP0001.LMU", "map9999.Lmu"}) EXPECT_TRUE(isExactMapFileName(exact)) << exact;
  for (const char* other : {"Map 001.lmu", "Map001.lmu", "Map00001.lmu", "Map0001.lmu.bak", "Mab0001.lmu", "Map0001_lmu",
                            "Map00a1.lmu"}) {
    EXPECT_FALSE(isExactMapFileName(other)) << other;
  }
}

TEST(MapScan, NamesLeftOutDoNotCountTowardTheLimit) {
  std::vector<std::string> names;
  // Each name appears twice; the second is left out, so 2048 distinct numbers fill the list
  // exactly and the scan does not fail.
  for (int m = 1; m <= MAP_ID_LIMIT; ++m) {
    names.push_back(mapFileName(m));
    names.push_back(mapFileName(m));
  }
  std::int32_t count = 0;
  EXPECT_EQ(scan(names, &count).size(), static_cast<std::size_t>(MAP_ID_LIMIT));
  EXPECT_EQ(count, MAP_ID_LIMIT);
}

TEST(MapScan, AListingThatFailsFailsTheScan) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\map0001.lmu", "");
  FaultingFileSystem faulty(disk);
  // Only the first listing call fails, so the second scan below lists the folder and finds its one
  // map.
  faulty.failNthCall(FileSystemCall::List, 1);
  ScopedFileSystem installed(faulty);
  MapIdList mapIds{};
  EXPECT_EQ(scanMapFiles("C:\\Juego", mapIds), MAP_SCAN_LISTING_FAILED);
  EXPECT_TRUE(faulty.faultInjected());
  // The same folder listed whole gives its map.
  EXPECT_EQ(scanMapFiles("C:\\Juego", mapIds), 1);
}

TEST(MapScan, NamesOfAListingThatFailedGiveNoMaps) {
  MapIdList mapIds{};
  std::vector<LeftOutMapFile> leftOut;
  const std::vector<std::string> names = {"map0001.lmu", "Map0001.lmu"};
  // With the listing marked as failed, nothing is filled in, not even the left-out names; marked
  // whole, the duplicate gives one id and one name left out.
  EXPECT_EQ(scanMapFileNames(names, mapNumbersOfNames(names), false, mapIds, &leftOut), MAP_SCAN_LISTING_FAILED);
  EXPECT_EQ(mapIds.count, 0);
  EXPECT_TRUE(leftOut.empty());
  EXPECT_EQ(scanMapFileNames(names, mapNumbersOfNames(names), true, mapIds, &leftOut), 1);
  EXPECT_EQ(leftOut.size(), 1U);
}

TEST(MapScan, NamesGivingZeroAreSkipped) {
  EXPECT_EQ(scan({"map0000.lmu", "map0005.lmu", "mapabcd.lmu", "map.lmu", "map0006.lmu"}),
            (std::vector<std::int32_t>{5, 6}));
  // Preset to -2 so that a count never written would show.
  std::int32_t count = -2;
  EXPECT_TRUE(scan({"map0000.lmu", "mapabcd.lmu"}, &count).empty());
  EXPECT_EQ(count, 0);
}

TEST(MapScan, EmptyListingGivesNoMaps) {
  std::int32_t count = -2;
  scan({}, &count);
  EXPECT_EQ(count, 0);
}

TEST(MapScan, Exactly2048UsableNamesFillTheList) {
  std::vector<std::string> names;
  for (int m = 1; m <= MAP_ID_LIMIT; ++m) {
    names.push_back(mapFileName(m));
    // Names giving 0 are interleaved to show they do not use up the limit.
    names.push_back("map0000.lmu");  // unusable names do not count
  }
  std::int32_t count = 0;
  const std::vector<std::int32_t> ids = scan(names, &count);
  ASSERT_EQ(count, MAP_ID_LIMIT);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 2048);
}

TEST(MapScan, A2049thUsableNameFailsTheScanAndStopsTheListing) {
  std::vector<std::string> names;
  for (int m = 1; m <= MAP_ID_LIMIT + 1; ++m) names.push_back(mapFileName(m));
  // The listing stops at the 2049th usable name, so this last name is never yielded.
  names.push_back("map9999.lmu");
  ListingStub stub(names);
  ScopedFileSystem installed(stub);
  MapIdList mapIds{};
  EXPECT_EQ(scanMapFiles("C:\\Juego", mapIds), MAP_SCAN_TOO_MANY);
  // Names up to the one that passes the limit are yielded and no more.
  EXPECT_EQ(stub.namesYielded, static_cast<std::size_t>(MAP_ID_LIMIT + 1));
}

// Hidden, system and folder entries are skipped and a read-only file is kept. "map12.lmu" matches
// because '?' may match nothing before the dot, while "map00001.lmu" and ".txt" do not match. The
// expected ids follow the order the files were added.
TEST(MapScan, ListingSkipsFoldersHiddenAndSystemFilesButNotReadOnlyOnes) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\map0002.lmu", "");
  disk.addFile("C:\\Juego\\map0003.lmu", "", {.hidden = true});
  disk.addFile("C:\\Juego\\map0004.lmu", "", {.system = true});
  disk.addFolder("C:\\Juego\\map0005.lmu");
  disk.addFile("C:\\Juego\\map0006.lmu", "", {.readOnly = true});
  disk.addFile("C:\\Juego\\MAP0042.LMU", "");
  disk.addFile("C:\\Juego\\map12.lmu", "");
  disk.addFile("C:\\Juego\\map0012.lmu", "");
  disk.addFile("C:\\Juego\\map0001.lmu", "");
  disk.addFile("C:\\Juego\\map00001.lmu", "");  // five characters: not matched
  disk.addFile("C:\\Juego\\map0007.txt", "");
  ScopedFileSystem installed(disk);
  MapIdList mapIds{};
  const std::int32_t count = scanMapFiles("C:\\Juego", mapIds);
  EXPECT_EQ(std::vector<std::int32_t>(mapIds.begin(), mapIds.begin() + count),
            (std::vector<std::int32_t>{2, 6, 42, 12, 1}));
  // The list is zero-initialised, so the first entry past the count must still be 0.
  EXPECT_EQ(mapIds.ids[static_cast<std::size_t>(count)], 0) << "entries past the count stay untouched";
}

// A real folder's listing order is not fixed, so the ids are sorted before comparing.
TEST(MapScan, RealFolderYieldsMapFilesOfAnyCaseAndSkipsHiddenOnesAndFolders) {
  TemporaryFolder folder;
  folder.writeFile("Map0002.lmu", "");
  folder.writeFile("map0001.lmu", "");
  folder.writeFile("MAP0042.LMU", "");
  std::vector<std::int32_t> expected{1, 2, 42};
#ifndef _WIN32
  // Windows lets a '?' before the dot match nothing, but Wine, where the
  // Windows build's tests run, does not; the memory disk covers the Windows case.
  folder.writeFile("map12.lmu", "");
  expected = {1, 2, 12, 42};
#endif
  // None of these entries may give a map: a leading dot, a folder, a ".bak" suffix or another
  // extension.
  folder.writeFile(".map0003.lmu", "");
  folder.makeFolder("Map0004.lmu");
  folder.writeFile("Map0005.lmu.bak", "");
  folder.writeFile("Map0006.txt", "");
  MapIdList mapIds{};
  const std::int32_t count = scanMapFiles(folder.windowsPath(), mapIds);
  std::vector<std::int32_t> found(mapIds.begin(), mapIds.begin() + count);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST(MapScan, RealFolderWith2048And2049MapFiles) {
  TemporaryFolder folder;
  for (int m = 1; m <= MAP_ID_LIMIT; ++m) folder.writeFile(mapFileName(m), "");
  // 2048 usable names plus one giving 0 fill the list exactly; adding map9999.lmu makes a 2049th
  // usable name, and the scan fails.
  folder.writeFile("map0000.lmu", "");
  MapIdList mapIds{};
  EXPECT_EQ(scanMapFiles(folder.windowsPath(), mapIds), MAP_ID_LIMIT);
  folder.writeFile("map9999.lmu", "");
  EXPECT_EQ(scanMapFiles(folder.windowsPath(), mapIds), MAP_SCAN_TOO_MANY);
}

TEST(MapScan, FolderThatCannotBeListedFailsTheScan) {
  MapIdList mapIds{};
  TemporaryFolder folder;
  // A missing real folder and a memory disk without the folder both fail the listing rather than
  // giving zero maps.
  EXPECT_EQ(scanMapFiles(folder.pathOf("missing"), mapIds), MAP_SCAN_LISTING_FAILED);
  MemoryFileSystem disk;
  ScopedFileSystem installed(disk);
  EXPECT_EQ(scanMapFiles("C:\\Juego", mapIds), MAP_SCAN_LISTING_FAILED);
}

}  // namespace
