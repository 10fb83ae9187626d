#include "core/project/project_file_framing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testing/nested_database.h"
#include "testing/project_file_test_builder.h"
#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

struct FramingCase {
  const char* what;
  ProjectFileKind kind;
  std::string bytes;
  FramingState state;
  FramingBreak broken;
  std::int64_t brokenAt;
};

std::string zeroedFrom(std::string bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) bytes[i] = '\0';
  return bytes;
}

std::string changed(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Where the values of the database section `k` begin.
std::size_t sectionValueAt(const ProjectFileLayout& db, std::size_t k) {
  std::size_t at = db.lengthAt[k];
  while ((static_cast<unsigned char>(db.bytes[at]) & 0x80) != 0) ++at;
  return at + 1;
}

// A database of the given sections, each `id` and its bytes.
std::string databaseOf(const std::vector<std::pair<std::uint32_t, std::string>>& sections) {
  std::string bytes = encodeCompactNumber(11) + "LcfDataBase";
  for (const auto& [id, value] : sections) {
    bytes += encodeCompactNumber(id) + encodeCompactNumber(static_cast<std::uint32_t>(value.size())) + value;
  }
  return bytes;
}

std::vector<FramingCase> framingCases() {
  const ProjectFileLayout map = mapFileLayout(100 * 1024);
  const ProjectFileLayout db = databaseLayout(64 * 1024);
  const std::string& m = map.bytes;
  const std::string& d = db.bytes;
  // The lower layer's length takes three bytes; its last one made one smaller
  // ends the chunk a byte early, on a zero of its own contents.
  const std::size_t lowerLengthEnd = map.lengthAt[5] + 2;
  // The first header of a chunk of the last section's record in the last 4 KiB.
  const std::size_t firstChunk = sectionValueAt(db, 7) + 2;
  const std::size_t lastZeroedHeader =
      firstChunk + ((d.size() - 4096 - firstChunk) / DATABASE_RECORD_CHUNK + 1) * DATABASE_RECORD_CHUNK;
  return {
      {"a sound map file", PROJECT_FILE_MAP, m, FRAMING_SOUND, FRAMING_BREAK_NONE, -1},
      {"a sound database", PROJECT_FILE_DATABASE, d, FRAMING_SOUND, FRAMING_BREAK_NONE, -1},
      {"an empty map file", PROJECT_FILE_MAP, "", FRAMING_EMPTY, FRAMING_BREAK_NONE, -1},
      {"an empty database", PROJECT_FILE_DATABASE, "", FRAMING_DAMAGED, FRAMING_BREAK_BANNER, 0},
      {"a map file cut inside its last chunk", PROJECT_FILE_MAP, m.substr(0, m.size() - 100), FRAMING_DAMAGED,
       FRAMING_BREAK_PAST_END, static_cast<std::int64_t>(map.chunkStarts[7])},
      {"a map file cut inside a chunk's length", PROJECT_FILE_MAP, m.substr(0, map.lengthAt[6] + 1), FRAMING_DAMAGED,
       FRAMING_BREAK_PAST_END, static_cast<std::int64_t>(map.chunkStarts[6])},
      {"a map file cut just before its end mark", PROJECT_FILE_MAP, m.substr(0, m.size() - 1), FRAMING_DAMAGED,
       FRAMING_BREAK_NO_END_MARK, static_cast<std::int64_t>(m.size() - 1)},
      {"a map file zeroed from a chunk on", PROJECT_FILE_MAP, zeroedFrom(m, map.chunkStarts[6]), FRAMING_DAMAGED,
       FRAMING_BREAK_END_MARK, static_cast<std::int64_t>(map.chunkStarts[6])},
      {"a map file whose length byte grew", PROJECT_FILE_MAP, changed(m, map.lengthAt[5], '\xFF'), FRAMING_DAMAGED,
       FRAMING_BREAK_PAST_END, static_cast<std::int64_t>(map.chunkStarts[5])},
      {"a map file whose length byte shrank", PROJECT_FILE_MAP,
       changed(m, lowerLengthEnd, static_cast<char>(m[lowerLengthEnd] - 1)), FRAMING_DAMAGED, FRAMING_BREAK_END_MARK,
       static_cast<std::int64_t>(map.chunkStarts[6] - 1)},
      {"a map file whose chunk id goes on for six bytes", PROJECT_FILE_MAP,
       m.substr(0, map.chunkStarts[6]) + std::string(6, '\xFF') + m.substr(map.chunkStarts[6] + 6), FRAMING_DAMAGED,
       FRAMING_BREAK_NO_NUMBER, static_cast<std::int64_t>(map.chunkStarts[6])},
      {"a map file with the database's banner", PROJECT_FILE_MAP, d, FRAMING_DAMAGED, FRAMING_BREAK_BANNER, 0},
      {"a map file with a letter of its banner changed", PROJECT_FILE_MAP, changed(m, 4, 'X'), FRAMING_DAMAGED,
       FRAMING_BREAK_BANNER, 4},
      {"a map file cut inside its banner", PROJECT_FILE_MAP, m.substr(0, 6), FRAMING_DAMAGED, FRAMING_BREAK_BANNER, 6},
      {"a database cut", PROJECT_FILE_DATABASE, d.substr(0, d.size() - 10), FRAMING_DAMAGED, FRAMING_BREAK_PAST_END,
       static_cast<std::int64_t>(db.chunkStarts[7])},
      {"a database zeroed from a chunk on", PROJECT_FILE_DATABASE, zeroedFrom(d, db.chunkStarts[6]), FRAMING_DAMAGED,
       FRAMING_BREAK_END_MARK, static_cast<std::int64_t>(db.chunkStarts[6])},
      {"a database with an end mark", PROJECT_FILE_DATABASE, d + std::string(1, '\0'), FRAMING_DAMAGED,
       FRAMING_BREAK_END_MARK, static_cast<std::int64_t>(d.size())},
      {"a database with a map file's banner", PROJECT_FILE_DATABASE, m, FRAMING_DAMAGED, FRAMING_BREAK_BANNER, 0},
      // Its last section's record ends where the zeros begin, before the section does.
      {"a database whose last 4 KiB are zeroed", PROJECT_FILE_DATABASE, zeroedFrom(d, lastZeroedHeader),
       FRAMING_DAMAGED, FRAMING_BREAK_RECORDS, static_cast<std::int64_t>(lastZeroedHeader + 1)},
      {"a list section that counts a record more than it holds", PROJECT_FILE_DATABASE,
       changed(d, sectionValueAt(db, 0), 2), FRAMING_DAMAGED, FRAMING_BREAK_RECORDS,
       static_cast<std::int64_t>(db.chunkStarts[1])},
      {"a list section whose record's chunk runs past the section", PROJECT_FILE_DATABASE,
       databaseOf({{0x0B, std::string("\x01\x01\x01\x09" "ab\x00", 7)}}), FRAMING_DAMAGED, FRAMING_BREAK_RECORDS,
       14 + 2},
      {"a one-record section whose chunks end at its end", PROJECT_FILE_DATABASE,
       databaseOf({{0x15, std::string("\x01\x02" "ab\x00", 5)}, {0x16, std::string(1, '\0')}}), FRAMING_SOUND,
       FRAMING_BREAK_NONE, -1},
      {"a one-record section with a byte after its end", PROJECT_FILE_DATABASE,
       databaseOf({{0x1D, std::string("\x01\x01" "a\x00\x07", 5)}}), FRAMING_DAMAGED, FRAMING_BREAK_RECORDS,
       14 + 4},
      {"an opaque section holds any bytes", PROJECT_FILE_DATABASE,
       databaseOf({{0x01, std::string(9, '\0')}, {0x21, "zz"}}), FRAMING_SOUND, FRAMING_BREAK_NONE, -1},
  };
}

TEST(ProjectFileFraming, FindsTheFirstByteThatBreaksTheRule) {
  for (const FramingCase& c : framingCases()) {
    SCOPED_TRACE(c.what);
    const FileFraming pure = frameBytes(c.bytes, c.kind);
    EXPECT_EQ(pure.state, c.state);
    EXPECT_EQ(pure.broken, c.broken);
    EXPECT_EQ(pure.brokenAt, c.brokenAt);
    EXPECT_EQ(pure.size, static_cast<std::int64_t>(c.bytes.size()));

    // Through the seam the same, a file under 64 KiB in one read.
    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\Map0001.lmu", c.bytes);
    const ScopedFileSystem installed(disk);
    const FileFraming read = frameFile("C:\\Juego\\map0001.lmu", c.kind);
    EXPECT_EQ(read.state, c.state);
    EXPECT_EQ(read.broken, c.broken);
    EXPECT_EQ(read.brokenAt, c.brokenAt);
    EXPECT_EQ(read.bytesRead, disk.counts().bytesRead);
    if (c.bytes.size() < 64 * 1024) {
      EXPECT_EQ(read.reads, 1u);
      EXPECT_EQ(read.bytesRead, c.bytes.size());
    } else if (c.kind == PROJECT_FILE_DATABASE) {
      // A longer database, framed down to its records' small chunks side by
      // side, is read whole in one call too.
      EXPECT_EQ(read.reads, 1u);
      EXPECT_EQ(read.bytesRead, c.bytes.size());
    } else {
      // A longer map file: the first read, then at most one small window per chunk header.
      EXPECT_LE(read.reads, pure.chunks + 2);
      EXPECT_LE(read.bytesRead, 64u * 1024u + read.reads * 256u);
    }
    EXPECT_EQ(disk.openStreamCount(), 0);
  }
}

// A map file the first read holds whole is framed in one pass over those
// bytes: every outcome as the walk over the whole file tells it.
TEST(ProjectFileFraming, AMapFileReadWholeFramesAsTheWalkDoes) {
  const ProjectFileLayout map = mapFileLayout(2 * 1024);
  const std::string& m = map.bytes;
  const std::string paddedId = m.substr(0, map.chunkStarts[3]) + '\x80' + m.substr(map.chunkStarts[3]);
  const std::string paddedBanner = '\x80' + m;
  const std::vector<std::pair<const char*, std::string>> files = {
      {"sound", m},
      {"a byte more after the end mark", m + 'x'},
      {"an end mark more", m + std::string(1, '\0')},
      {"no end mark", m.substr(0, m.size() - 1)},
      {"cut inside a chunk", m.substr(0, m.size() - 10)},
      {"cut inside a length", m.substr(0, map.lengthAt[6] + 1)},
      {"a chunk id padded", paddedId},
      {"the banner's length padded", paddedBanner},
      {"the banner alone", m.substr(0, map.chunkStarts[0])},
      {"an end mark in the middle", zeroedFrom(m, map.chunkStarts[4])},
      {"nearly 64 KiB, still one read",
       framedFile("LcfMapUnit", {1, 71}, {1, 64 * 1024 - 21}, true).bytes},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    const FileFraming pure = frameBytes(bytes, PROJECT_FILE_MAP);
    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\Map0001.lmu", bytes);
    const ScopedFileSystem installed(disk);
    const FileFraming read = frameFile("C:\\Juego\\Map0001.lmu", PROJECT_FILE_MAP);
    EXPECT_EQ(read.state, pure.state);
    EXPECT_EQ(read.broken, pure.broken);
    EXPECT_EQ(read.brokenAt, pure.brokenAt);
    EXPECT_EQ(read.size, pure.size);
    EXPECT_EQ(read.chunks, pure.chunks);
    EXPECT_EQ(read.bytesRead, bytes.size());
  }
  EXPECT_EQ(frameBytes(m, PROJECT_FILE_MAP).state, FRAMING_SOUND);
  EXPECT_EQ(frameBytes(paddedId, PROJECT_FILE_MAP).state, FRAMING_SOUND);
}

// A file longer than the first read (64 KiB) is read on by its chunk headers alone.
TEST(ProjectFileFraming, ALargeMapFileIsReadOnByItsChunkHeadersOnly) {
  const ProjectFileLayout map = mapFileLayout(100 * 1024);
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\Map0001.lmu", map.bytes);
  const ScopedFileSystem installed(disk);
  const FileFraming framing = frameFile("C:\\Juego\\Map0001.lmu", PROJECT_FILE_MAP);
  EXPECT_EQ(framing.state, FRAMING_SOUND);
  EXPECT_EQ(framing.chunks, 8u);
  // The first read holds the chunks up to the events; their header and the end byte cost one more each.
  EXPECT_EQ(framing.reads, 3u);
  EXPECT_LT(disk.counts().bytesRead, 64u * 1024u + 512u);
  EXPECT_EQ(disk.counts().open, 1);
}

TEST(ProjectFileFraming, AFileThatCannotBeReadIsNeverCalledDamaged) {
  // Longer than the first read: read on after it, and asked for its size.
  const std::string bytes = mapFileLayout(100 * 1024).bytes;
  const std::string path = "C:\\Juego\\Map0001.lmu";
  struct Failure {
    const char* what;
    FileSystemCall call;
    int n;
  } failures[] = {{"the open", FileSystemCall::Open, 1},
                  {"the first read", FileSystemCall::Read, 1},
                  {"a later read", FileSystemCall::Read, 2},
                  {"the size", FileSystemCall::Tell, 1}};
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    MemoryFileSystem disk;
    disk.addFile(path, bytes);
    FaultingFileSystem faulty(disk);
    faulty.failNthCall(f.call, f.n);
    const ScopedFileSystem installed(faulty);
    EXPECT_EQ(frameFile(path, PROJECT_FILE_MAP).state, FRAMING_UNREADABLE);
    EXPECT_TRUE(faulty.faultInjected());
    EXPECT_EQ(disk.openStreamCount(), 0);
  }
  MemoryFileSystem disk;
  const ScopedFileSystem installed(disk);
  EXPECT_EQ(frameFile(path, PROJECT_FILE_DATABASE).state, FRAMING_MISSING);
}

// A name of the folder's listing, framed as the listing found it, frames as
// its path does: sound, damaged, empty, and gone since the listing (twins in
// case, which only a system that tells case apart holds, are the POSIX file
// system's test's).
TEST(ProjectFileFraming, AListedNameFramesAsItsPath) {
  TemporaryFolder folder;
  const std::string map = mapFileLayout(2 * 1024).bytes;
  const std::vector<std::pair<const char*, std::string>> files = {
      {"Map0001.lmu", map}, {"Map0002.lmu", map.substr(0, map.size() - 10)}, {"Map0003.lmu", ""},
      {"Map0004.lmu", map}, {"Map0005.lmu", map}, {"Map0006.lmu", map}};
  for (const auto& [name, bytes] : files) folder.writeFile(name, bytes);
  FileSystem& fs = fileSystem();
  const std::string path = folder.windowsPath();
  const FolderReadScope oneReading;
  std::vector<std::string> names;
  ASSERT_TRUE(fs.listFolderNames(path, names));
  ASSERT_EQ(names.size(), files.size());
  ASSERT_EQ(std::remove(folder.pathOf("Map0006.lmu").c_str()), 0);  // outside the seam
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const FileFraming listed = frameListedFile(fs, path, name, PROJECT_FILE_MAP);
    const FileFraming byPath = frameFile(fs, joinPath(path, name), PROJECT_FILE_MAP);
    EXPECT_EQ(listed.state, byPath.state);
    EXPECT_EQ(listed.broken, byPath.broken);
    EXPECT_EQ(listed.brokenAt, byPath.brokenAt);
    EXPECT_EQ(listed.size, byPath.size);
    EXPECT_EQ(listed.chunks, byPath.chunks);
    EXPECT_EQ(listed.systemSays, byPath.systemSays);
  }
  EXPECT_EQ(frameListedFile(fs, path, "Map0001.lmu", PROJECT_FILE_MAP).state, FRAMING_SOUND);
  EXPECT_EQ(frameListedFile(fs, path, "Map0002.lmu", PROJECT_FILE_MAP).state, FRAMING_DAMAGED);
  EXPECT_NE(frameListedFile(fs, path, "Map0006.lmu", PROJECT_FILE_MAP).state, FRAMING_SOUND);
}

}  // namespace

// A database laid out as a project's own, its lists of records nested two
// levels down, is read whole in one call and framed to the same findings
// from the bytes at hand and through the seam: sound, and where it breaks.
TEST(ProjectFileFraming, ANestedDatabaseFramesToTheSameFindingsReadWhole) {
  const std::string db = nestedDatabase(300 * 1024);
  // The first section: its id, its length (a compact number), its count.
  std::size_t at = 13;
  std::uint64_t firstLength = 0;
  std::uint8_t padding = 0;
  ASSERT_TRUE(readCompactNumber(reinterpret_cast<const unsigned char*>(db.data()), db.size(), at, 5, firstLength,
                                padding));
  const std::size_t countAt = at;
  const auto secondSection = static_cast<std::int64_t>(at + firstLength);
  ASSERT_LT(static_cast<unsigned char>(db[countAt]), 0x7F);
  std::string moreRecords = db;
  moreRecords[countAt] = static_cast<char>(db[countAt] + 1);
  const auto lastSection = static_cast<std::int64_t>(db.size() - 66);  // 0x21, 64 bytes
  const FramingCase cases[] = {
      {"sound", PROJECT_FILE_DATABASE, db, FRAMING_SOUND, FRAMING_BREAK_NONE, -1},
      {"a byte more at its end", PROJECT_FILE_DATABASE, db + '\x07', FRAMING_DAMAGED, FRAMING_BREAK_PAST_END,
       static_cast<std::int64_t>(db.size())},
      {"its last byte gone", PROJECT_FILE_DATABASE, db.substr(0, db.size() - 1), FRAMING_DAMAGED,
       FRAMING_BREAK_PAST_END, lastSection},
      {"a list that counts a record more than it holds", PROJECT_FILE_DATABASE, moreRecords, FRAMING_DAMAGED,
       FRAMING_BREAK_RECORDS, secondSection},
  };
  for (const FramingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FileFraming pure = frameBytes(c.bytes, c.kind);
    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\RPG_RT.ldb", c.bytes);
    const ScopedFileSystem installed(disk);
    const FileFraming read = frameFile("C:\\Juego\\RPG_RT.ldb", c.kind);
    for (const FileFraming& framing : {pure, read}) {
      EXPECT_EQ(framing.state, c.state);
      EXPECT_EQ(framing.broken, c.broken);
      EXPECT_EQ(framing.brokenAt, c.brokenAt);
      EXPECT_EQ(framing.size, static_cast<std::int64_t>(c.bytes.size()));
    }
    EXPECT_EQ(read.chunks, pure.chunks);
    EXPECT_EQ(read.reads, 1u);
    EXPECT_EQ(read.bytesRead, c.bytes.size());
    EXPECT_EQ(disk.openStreamCount(), 0);
  }
  EXPECT_EQ(frameBytes(db, PROJECT_FILE_DATABASE).chunks, 19u);
}
