/*
 * Drives the numbered file table through its public functions and checks the last file error,
 * positions, the end test and the bytes left on the disk. Most tests use the fixture's in-memory
 * disk; some put a fresh disk, a faulting wrapper or the real file system in an inner scope, and
 * those close their files before that scope ends. The table is shared by the whole process, so
 * every test frees the slots it opened, either one by one or with fileTableCloseAll. Several tests
 * loop over cases that reuse slot numbers, which only works because each case closes before the
 * next opens.
 */
#include "lib/file_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/project/project_file_names.h"
#include "lib/file_names.h"
#include "lib/stdio_file_system.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

// Every test runs on an in-memory disk unless it installs another, and closes
// what it opens (the shared test main fails a test that leaves a slot open).
class FileTable : public ::testing::Test {
 protected:
  // Opens `path` on the lowest free number and returns the number.
  std::int32_t open(const std::string& path, std::int32_t mode, std::int32_t recordLength = 0) {
    // Asking does not reserve the number, so it is taken by opening at once; when all 254 slots
    // are used this is 0, the open fails with error 1 and the expectation below reports the path.
    const std::int32_t number = fileTableFreeNumber();
    fileTableOpen(path, mode, number, recordLength);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE) << path;
    return number;
  }

  // fileTableRead already zero-fills the unread tail, and the resize then cuts the string to the
  // bytes actually read; reading 5 bytes at the end of a 3-byte file gives a 3-byte string.
  std::string readBytes(std::int32_t number, std::int64_t position, std::size_t count) {
    std::string bytes(count, '\x55');
    bytes.resize(fileTableRead(number, position, bytes.data(), count));
    return bytes;
  }

  // Sets the last file error without checking it; each test inspects fileTableLastError itself
  // where the outcome matters.
  void write(std::int32_t number, std::int64_t position, const std::string& bytes) {
    fileTableWrite(number, position, bytes.data(), bytes.size());
  }

  // Members are built in declaration order, so the disk exists before `installed` is built from it
  // and is destroyed after it.
  MemoryFileSystem disk;
  ScopedFileSystem installed{disk};
};

}  // namespace

TEST_F(FileTable, FreeNumberIsTheLowestFreeSlot) {
  disk.addFolder("J");
  EXPECT_EQ(fileTableFreeNumber(), 1);
  EXPECT_EQ(fileTableFreeNumber(), 1);  // asking does not reserve
  // Fills every slot from 1 to FILE_TABLE_SIZE with an output file, each one created in folder J.
  for (std::int32_t number = 1; number <= FILE_TABLE_SIZE; ++number) {
    fileTableOpen("J\\f" + std::to_string(number), FILE_MODE_OUTPUT, number, 0);
    ASSERT_EQ(fileTableLastError(), FILE_ERR_NONE) << number;
  }
  EXPECT_EQ(fileTableFreeNumber(), 0);
  // Closing 7 before 3 shows the answer depends only on which slots are free, not on the order
  // they were freed.
  fileTableClose(7);
  fileTableClose(3);
  EXPECT_EQ(fileTableFreeNumber(), 3);
  fileTableCloseAll();
}

TEST_F(FileTable, OpenRefusesBadNumbersUsedSlotsAndUnknownModes) {
  disk.addFile("J\\f", "x");
  // Slot 5 is taken first so that the case with number 5 tests a used slot rather than a bad
  // number.
  fileTableOpen("J\\f", FILE_MODE_INPUT, 5, 0);
  struct Case {
    std::int32_t number;
    std::int32_t mode;
  } cases[] = {{0, FILE_MODE_INPUT}, {-1, FILE_MODE_INPUT}, {255, FILE_MODE_INPUT}, {5, FILE_MODE_INPUT},
               {6, 0},               {6, 6},               {6, -1}};
  for (const Case& c : cases) {
    fileTableOpen("J\\f", c.mode, c.number, 0);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL) << c.number << " " << c.mode;
  }
  // None of the refused calls took a slot, and the count below shows they opened no stream either,
  // because the checks come before the stream is opened.
  EXPECT_EQ(fileTableFreeNumber(), 1);
  EXPECT_EQ(disk.openStreamCount(), 1);
  fileTableCloseAll();
}

TEST_F(FileTable, OpenThatCannotReachTheFileIsError2) {
  disk.addFolder("J");
  disk.addFile("J\\locked", "x", {.readOnly = true});
  struct Case {
    const char* path;
    std::int32_t mode;
  } cases[] = {{"J\\missing", FILE_MODE_INPUT}, {"", FILE_MODE_INPUT},         {"", FILE_MODE_BINARY},
               {"Nowhere\\f", FILE_MODE_OUTPUT}, {"Nowhere\\f", FILE_MODE_RANDOM}, {"J\\locked", FILE_MODE_OUTPUT},
               {"J\\locked", FILE_MODE_APPEND},  {"J", FILE_MODE_INPUT}};
  // Every case reuses number 1, which works only because each failed open leaves the slot free;
  // the random case on a missing folder fails all three attempts of read-write, create and read
  // only.
  for (const Case& c : cases) {
    fileTableOpen(c.path, c.mode, 1, 0);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_OPEN_FAILED) << c.path << " " << c.mode;
    EXPECT_EQ(fileTableFreeNumber(), 1);
  }
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST_F(FileTable, OutputTruncatesAndAppendWritesAtTheEnd) {
  disk.addFile("J\\out", "old contents");
  disk.addFile("J\\log", "abc");
  const std::int32_t out = open("J\\out", FILE_MODE_OUTPUT);
  write(out, 0, "new");
  const std::int32_t log = open("J\\log", FILE_MODE_APPEND);
  // The append stream starts at the end of the 3-byte file, offset 3, which is position 4.
  EXPECT_EQ(fileTablePosition(log), 4);
  write(log, 1, "d");  // an append file writes at its end wherever asked
  EXPECT_EQ(fileTablePosition(log), 5);
  fileTableClose(out);
  fileTableClose(log);
  EXPECT_EQ(disk.fileContents("J\\out"), "new");
  EXPECT_EQ(disk.fileContents("J\\log"), "abcd");

  const std::int32_t created = open("J\\new.log", FILE_MODE_APPEND);
  write(created, 0, "x");
  fileTableClose(created);
  EXPECT_EQ(disk.fileContents("J\\new.log"), "x");
}

TEST_F(FileTable, BinaryAndRandomKeepCreateOrFallBackToReading) {
  // A fresh disk per mode keeps the files of the first pass from changing the second; the record
  // length 10 has effect only in random mode, since binary slots keep a length of 1.
  for (std::int32_t mode : {FILE_MODE_BINARY, FILE_MODE_RANDOM}) {
    MemoryFileSystem fresh;
    ScopedFileSystem here(fresh);
    fresh.addFile("J\\kept", "ABCDEFGHIJKLMNOPQRST");
    fresh.addFile("J\\locked", "locked", {.readOnly = true});
    const std::int32_t kept = open("J\\kept", mode, 10);
    // Overwrites the first 10 of 20 bytes and leaves the rest, because these modes open without
    // truncating; in random mode 10 bytes is one record, so there is no error.
    write(kept, 1, "0123456789");
    EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
    const std::int32_t made = open("J\\made", mode, 10);
    EXPECT_EQ(fileTableLength(made), 0);
    // The read-only file only opens through the last fallback, reading; with records of 6 bytes,
    // reading 6 at record 1 is exactly one record.
    const std::int32_t locked = open("J\\locked", mode, 6);
    EXPECT_EQ(readBytes(locked, 1, 6), "locked");
    write(locked, 1, "LOCKED");
    EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
    fileTableCloseAll();
    EXPECT_EQ(fresh.fileContents("J\\kept"), "0123456789KLMNOPQRST") << mode;
    EXPECT_EQ(fresh.fileContents("J\\made"), "") << mode;
    EXPECT_EQ(fresh.fileContents("J\\locked"), "locked") << mode;
  }
}

TEST_F(FileTable, PositionsAreOneBasedAndZeroMeansHere) {
  disk.addFile("J\\f", "");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  // A binary slot keeps a record length of 1, so positions count bytes. Trace: "abc" at 1 leaves
  // position 4; "de" at 0 gives "abcde" and position 6; "X" at 2 gives "aXcde" and position 3.
  EXPECT_EQ(fileTablePosition(f), 1);
  write(f, 1, "abc");
  EXPECT_EQ(fileTablePosition(f), 4);
  write(f, 0, "de");
  write(f, 2, "X");
  EXPECT_EQ(fileTablePosition(f), 3);
  EXPECT_EQ(readBytes(f, 0, 2), "cd");
  EXPECT_EQ(readBytes(f, 1, 5), "aXcde");
  fileTableSeek(f, 5);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(readBytes(f, 0, 1), "e");
  fileTableClose(f);
  EXPECT_EQ(disk.fileContents("J\\f"), "aXcde");
}

TEST_F(FileTable, RandomPositionsCountRecords) {
  disk.addFile("J\\r", "");
  const std::int32_t r = open("J\\r", FILE_MODE_RANDOM, 4);
  // Record 3 starts at byte 8, so the 4-byte file grows to 12 with zero bytes in front, and the
  // position after is 12 / 4 + 1 = 4.
  write(r, 3, "wxyz");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(fileTablePosition(r), 4);
  write(r, 1, "abcd");
  EXPECT_EQ(fileTablePosition(r), 2);
  EXPECT_EQ(readBytes(r, 3, 4), "wxyz");
  fileTableSeek(r, 2);
  EXPECT_EQ(fileTablePosition(r), 2);
  fileTableClose(r);
  EXPECT_TRUE(sameBytes(std::string("abcd\0\0\0\0wxyz", 12), *disk.fileContents("J\\r")));
}

TEST_F(FileTable, RandomRecordLengthBelowOneIsTheDefault) {
  for (std::int32_t given : {0, -5}) {
    disk.addFile("J\\r", "");
    // Both 0 and -5 fall back to DEFAULT_RECORD_LENGTH, so record 2 starts at byte 128 and one
    // record written there makes the file 256 bytes long.
    const std::int32_t r = open("J\\r", FILE_MODE_RANDOM, given);
    fileTableSeek(r, 2);
    write(r, 0, std::string(DEFAULT_RECORD_LENGTH, 'x'));
    EXPECT_EQ(fileTableLength(r), 2 * DEFAULT_RECORD_LENGTH) << given;
    fileTableClose(r);
  }
}

TEST_F(FileTable, RandomTransferOfOtherThanOneRecordIsError3AndMovesToTheNextRecord) {
  struct Case {
    const char* what;
    bool isWrite;
    std::size_t count;
    std::int64_t byteOffsetAfter;  // from the start of record 2 (offset 4)
  } cases[] = {
      {"write 1 byte", true, 1, 8},  {"write 3 bytes", true, 3, 8},  {"write 8 bytes", true, 8, 12},
      {"write 5 bytes", true, 5, 12}, {"read 1 byte", false, 1, 8},  {"read 6 bytes", false, 6, 12},
  };
  // The transfer starts at byte 4 and moves on by (4 - transferred % 4) % 4. Writing 1 byte ends
  // at 5, plus 3 gives 8; writing 8 ends at 12, plus 0 stays 12, yet it is still error 3 since 8
  // is not one record; reading 6 ends at 10, plus 2 gives 12.
  for (const Case& c : cases) {
    disk.addFile("J\\r", "0123456789ABCDEFGHIJ");
    const std::int32_t r = open("J\\r", FILE_MODE_RANDOM, 4);
    if (c.isWrite) {
      write(r, 2, std::string(c.count, 'w'));
    } else {
      EXPECT_EQ(readBytes(r, 2, c.count), std::string("456789AB").substr(0, c.count)) << c.what;
    }
    EXPECT_EQ(fileTableLastError(), FILE_ERR_IO) << c.what;
    // Subtracting 1 and multiplying by the record length turns the record position back into the
    // byte offset where that record starts.
    EXPECT_EQ((fileTablePosition(r) - 1) * 4, c.byteOffsetAfter) << c.what;
    fileTableClose(r);
  }
}

TEST_F(FileTable, RandomShortReadAtTheEndMovesByWhatWasTransferred) {
  disk.addFile("J\\r", "0123456");  // the second record has 3 bytes
  const std::int32_t r = open("J\\r", FILE_MODE_RANDOM, 4);
  char buffer[4] = {9, 9, 9, 9};
  // Four bytes were asked for, one whole record, so the short transfer at the end is no error; the
  // missing fourth byte is set to zero.
  EXPECT_EQ(fileTableRead(r, 2, buffer, 4), 3u);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);  // a whole record was asked for
  EXPECT_TRUE(sameBytes(std::string("456\0", 4), std::string(buffer, 4)));
  // Two bytes is not one record: error 3, and from offset 6 the rule moves 2 more to offset 8,
  // which is record 3.
  EXPECT_EQ(readBytes(r, 2, 2), "45");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  EXPECT_EQ(fileTablePosition(r), 3);
  fileTableCloseAll();
}

TEST_F(FileTable, NegativePositionsAreBadCallsThatChangeNothing) {
  disk.addFile("J\\f", "abc");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  // Moving to position 2 first lets the final position check show that none of the negative calls
  // moved the stream.
  fileTableSeek(f, 2);
  write(f, -1, "X");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL);
  char buffer[2] = {7, 7};
  EXPECT_EQ(fileTableRead(f, -2, buffer, 2), 0u);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL);
  EXPECT_TRUE(sameBytes(std::string(2, '\0'), std::string(buffer, 2)));
  fileTableSeek(f, -1);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL);
  EXPECT_EQ(fileTablePosition(f), 2);
  fileTableClose(f);
  EXPECT_EQ(disk.fileContents("J\\f"), "abc");
}

TEST_F(FileTable, UnreachablePositionsAreError3) {
  disk.addFile("J\\r", "abc");
  const std::int32_t r = open("J\\r", FILE_MODE_RANDOM, 1000);
  // With records of 1000 bytes, position 0 maps to an index of -1, so byteOffsetOf refuses it.
  fileTableSeek(r, 0);  // byte offset -1
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  // The index 2^62 - 1 exceeds INT64_MAX / 1000, so the multiplication is refused before it could
  // overflow; the write and the read stop at the same check and leave the file as it was.
  const std::int64_t huge = INT64_C(1) << 62;  // its byte offset does not fit in 64 bits
  fileTableSeek(r, huge);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  write(r, huge, "x");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  EXPECT_EQ(readBytes(r, huge, 1), "");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  fileTableClose(r);
  EXPECT_EQ(disk.fileContents("J\\r"), "abc");
}

TEST_F(FileTable, ReadFillsTheRestOfTheBufferWithZeroBytes) {
  disk.addFile("J\\f", "abc");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  char buffer[8];
  std::memset(buffer, 'Z', sizeof buffer);
  EXPECT_EQ(fileTableRead(f, 1, buffer, sizeof buffer), 3u);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);  // meeting the end is no error
  EXPECT_TRUE(sameBytes(std::string("abc\0\0\0\0\0", 8), std::string(buffer, 8)));
  std::memset(buffer, 'Z', sizeof buffer);
  // The slot is free, so nothing is read and only the first 4 bytes, the count asked for, are
  // zeroed; the last 4 keep their 'Z'.
  EXPECT_EQ(fileTableRead(200, 0, buffer, 4), 0u);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL);
  EXPECT_TRUE(sameBytes(std::string("\0\0\0\0ZZZZ", 8), std::string(buffer, 8)));
  fileTableCloseAll();
}

TEST_F(FileTable, InputReadsCrLfAsOneLineFeed) {
  struct Case {
    std::string stored;
    std::string read;
  } cases[] = {
      {"a\r\nb", "a\nb"},         {"a\rb", "a\rb"},           {"a\r", "a\r"},
      {"\r\r\n", "\r\n"},         {"\n\r", "\n\r"},           {"x\r\n\r\ny", "x\n\ny"},
      {"\r\n\r\n\r\n", "\n\n\n"}, {"12\r\n45\r\n", "12\n45\n"}, {"", ""},
  };
  for (const Case& c : cases) {
    // Each stored text is read in several chunk sizes so that a CR can fall at the end of a chunk,
    // where readText reads one more byte. With chunk 1 and "a\rb", the CR is followed by 'b', so
    // the stream is moved back one byte and the CR is kept.
    for (std::size_t chunk : {1, 2, 3, 100}) {
      disk.addFile("J\\t", c.stored);
      const std::int32_t t = open("J\\t", FILE_MODE_INPUT);
      std::string got;
      // The guard caps the loop at 100 reads in case the end test never turns to -1.
      for (int guard = 0; guard < 100 && fileTableAtEnd(t) == 0; ++guard) got += readBytes(t, 0, chunk);
      EXPECT_TRUE(sameBytes(c.read, got)) << hexBytes(c.stored) << " in chunks of " << chunk;
      fileTableClose(t);
    }
  }
}

TEST_F(FileTable, BinaryAndRandomReadEveryByteAsStored) {
  disk.addFile("J\\b", "a\r\nb");
  const std::int32_t b = open("J\\b", FILE_MODE_BINARY);
  // The same file is open on two numbers at once, and neither binary nor random turns the CR LF
  // pair into a line feed.
  EXPECT_TRUE(sameBytes("a\r\nb", readBytes(b, 1, 10)));
  const std::int32_t r = open("J\\b", FILE_MODE_RANDOM, 4);
  EXPECT_TRUE(sameBytes("a\r\nb", readBytes(r, 1, 4)));
  fileTableCloseAll();
}

TEST_F(FileTable, HandedBackBytesAreReadFirstAndHideTheEnd) {
  disk.addFile("J\\f", "xyz");
  for (std::int32_t mode : {FILE_MODE_INPUT, FILE_MODE_BINARY}) {
    const std::int32_t f = open("J\\f", mode);
    // Reading the last byte of the 3-byte file leaves the stream at offset 3, the length found at
    // opening, so the end test is -1.
    EXPECT_EQ(readBytes(f, 3, 1), "z");
    EXPECT_EQ(fileTableAtEnd(f), -1);
    fileTableUnread(f, "z", 1);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
    EXPECT_EQ(fileTableAtEnd(f), 0);
    // The stream is at offset 3 with one byte handed back, so the offset reported is 3 - 1 = 2,
    // which is position 3.
    EXPECT_EQ(fileTablePosition(f), 3);
    EXPECT_EQ(readBytes(f, 0, 1), "z");
    EXPECT_EQ(fileTableAtEnd(f), -1);
    fileTableClose(f);
  }
}

TEST_F(FileTable, HandBackHoldsFourBytesInFrontOfEachOther) {
  disk.addFile("J\\f", "tail");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  // Each unread goes in front of the bytes already handed back, so "ab" then "cd" are read in that
  // order.
  fileTableUnread(f, "cd", 2);
  fileTableUnread(f, "ab", 2);
  // The stream is at offset 0 with four bytes handed back, giving offset -4; -4 divides evenly by
  // the record length 1, so no rounding down, and -4 + 1 = -3.
  EXPECT_EQ(fileTablePosition(f), -3);  // four bytes in front of position 1
  fileTableUnread(f, "e", 1);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  // The five-byte total was refused whole, so the read gets "abcd" from the hand-back area and
  // then "ta" from the stream.
  EXPECT_EQ(readBytes(f, 0, 6), "abcdta");
  fileTableUnread(f, "", 0);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  fileTableUnread(f, "12345", 5);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  // The stream is now at offset 2 of "tail", and nothing was handed back by the refused call.
  EXPECT_EQ(readBytes(f, 0, 2), "il");
  fileTableUnread(41, "a", 1);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL);
  fileTableCloseAll();
}

TEST_F(FileTable, WriteSeekOrReadAtAPositionThrowHandBackAway) {
  disk.addFile("J\\f", "0123");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string then;  // the next two bytes read at the current position
  } cases[] = {
      {"write", [&] { write(f, 2, "X"); }, "23"},
      {"write text", [&] { fileTableWriteText(f, "Y", false); }, "X2"},
      {"seek", [&] { fileTableSeek(f, 2); }, "X2"},
      {"read at a position", [&] { readBytes(f, 3, 0); }, "23"},
  };
  // The cases share one file and run in order: the first write turns "0123" into "0X23", and the
  // text write then puts "Y" at offset 0. Each case seeks to 1 and hands back "ab", so reading
  // "ab" afterwards would mean the bytes were kept.
  for (const Case& c : cases) {
    fileTableSeek(f, 1);
    fileTableUnread(f, "ab", 2);
    c.act();
    EXPECT_EQ(readBytes(f, 0, 2), c.then) << c.what;
  }
  fileTableCloseAll();
}

TEST_F(FileTable, EndTestFollowsTheModeAndTheLengthAtOpening) {
  disk.addFile("J\\f", "ab");
  // Binary and input are opened on the same 2-byte file; output and append open new, empty files.
  const std::int32_t binary = open("J\\f", FILE_MODE_BINARY);
  const std::int32_t input = open("J\\f", FILE_MODE_INPUT);
  const std::int32_t output = open("J\\o", FILE_MODE_OUTPUT);
  const std::int32_t append = open("J\\f2", FILE_MODE_APPEND);
  fileTableOpen("J\\missing", FILE_MODE_INPUT, 9, 0);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_OPEN_FAILED);
  EXPECT_EQ(fileTableAtEnd(binary), 0);
  EXPECT_EQ(fileTableAtEnd(input), 0);
  EXPECT_EQ(fileTableAtEnd(output), 0);
  EXPECT_EQ(fileTableAtEnd(append), 0);
  // Slot 9 stayed free after the failed open and 0 is out of range, and both give -1.
  EXPECT_EQ(fileTableAtEnd(9), -1);
  EXPECT_EQ(fileTableAtEnd(0), -1);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_OPEN_FAILED);  // the end test sets no error
  EXPECT_EQ(readBytes(input, 0, 5), "ab");
  EXPECT_EQ(fileTableAtEnd(input), -1);
  // Position 3 is offset 2, equal to the length at opening, so the end test is -1 without any
  // read.
  fileTableSeek(binary, 3);
  EXPECT_EQ(fileTableAtEnd(binary), -1);
  fileTableSeek(binary, 9);
  EXPECT_EQ(fileTableAtEnd(binary), -1);
  fileTableSeek(binary, 1);
  write(binary, 0, "abcd");  // growing the file does not move the end that was found at opening
  fileTableSeek(binary, 3);
  EXPECT_EQ(fileTableAtEnd(binary), -1);
  fileTableCloseAll();
}

TEST_F(FileTable, InputThatRanIntoTheEndStaysAtTheEndUntilASeek) {
  disk.addFile("J\\f", "ab");
  const std::int32_t f = open("J\\f", FILE_MODE_INPUT);
  EXPECT_EQ(readBytes(f, 0, 4), "ab");
  EXPECT_EQ(fileTableAtEnd(f), -1);
  // The seek clears the flag the input read had set, and offset 0 is below the length 2, so the
  // end test becomes 0 again.
  fileTableSeek(f, 1);
  EXPECT_EQ(fileTableAtEnd(f), 0);
  fileTableCloseAll();
}

TEST_F(FileTable, ReadLineCutsAtLineFeedsAndDropsOneCarriageReturn) {
  struct Case {
    std::string stored;
    std::vector<std::string> lines;  // then an empty line at the end
    bool binaryOnly = false;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb\r", {"a", "b"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n\nx", {"", "", "x"}},
      {"a\r\r\nb", {"a\r", "b"}, true},  // an input file reads the pair as a line feed
      {"a\rb\n", {"a\rb"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  // In input mode "a\r\r\nb" first becomes "a\r\nb", so the first line would be "a"; in binary
  // mode the bytes up to the LF are "a\r\r", less one CR, giving "a\r".
  for (std::int32_t mode : {FILE_MODE_BINARY, FILE_MODE_INPUT}) {
    for (const Case& c : cases) {
      if (c.binaryOnly && mode != FILE_MODE_BINARY) continue;
      disk.addFile("J\\t", c.stored);
      const std::int32_t t = open("J\\t", mode);
      for (const std::string& line : c.lines) {
        EXPECT_TRUE(sameBytes(line, fileTableReadLine(t))) << hexBytes(c.stored) << " mode " << mode;
        EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
      }
      // An empty line and the end of the file both return an empty string, so only the end test
      // tells them apart.
      EXPECT_EQ(fileTableReadLine(t), "") << hexBytes(c.stored);
      EXPECT_EQ(fileTableAtEnd(t), -1);
      fileTableClose(t);
    }
  }
}

TEST_F(FileTable, WriteTextEndsTheLineWithCarriageReturnAndLineFeed) {
  disk.addFolder("J");
  const std::int32_t f = open("J\\t", FILE_MODE_OUTPUT);
  fileTableWriteText(f, "abc", true);
  fileTableWriteText(f, "de", false);
  // An empty text without a line end writes nothing at all.
  fileTableWriteText(f, "", false);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  const int writes = disk.counts().write;
  // An empty text with a line end is one write of the two bytes CR LF.
  fileTableWriteText(f, "", true);
  EXPECT_EQ(disk.counts().write, writes + 1);
  fileTableClose(f);
  EXPECT_TRUE(sameBytes("abc\r\nde\r\n", *disk.fileContents("J\\t")));
}

TEST_F(FileTable, EmptyWriteWritesNothingAndIsNoError) {
  disk.addFile("J\\f", "abc");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  // Resetting after the open counts only the calls made by the empty write.
  disk.resetCounts();
  fileTableWrite(f, 2, "", 0);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(disk.counts().write, 0);
  // The seek to position 2 still happened, even though nothing was written afterwards.
  EXPECT_EQ(fileTablePosition(f), 2);
  fileTableCloseAll();
}

TEST_F(FileTable, WritingAnInputFileIsError3) {
  disk.addFile("J\\f", "abc");
  const std::int32_t f = open("J\\f", FILE_MODE_INPUT);
  // An input stream is opened for reading only, so the write transfers less than asked and gives
  // error 3.
  write(f, 1, "X");
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  fileTableWriteText(f, "X", true);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_IO);
  fileTableClose(f);
  EXPECT_EQ(disk.fileContents("J\\f"), "abc");
}

TEST_F(FileTable, OperationsOnAFreeSlotAreBadCalls) {
  const std::int32_t numbers[] = {0, 3, 255, -7};
  for (std::int32_t number : numbers) {
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"close", [&] { fileTableClose(number); }},
        {"write", [&] { write(number, 0, "x"); }},
        {"read", [&] { readBytes(number, 0, 1); }},
        {"unread", [&] { fileTableUnread(number, "x", 1); }},
        {"write text", [&] { fileTableWriteText(number, "x", true); }},
        {"read line", [&] { EXPECT_EQ(fileTableReadLine(number), ""); }},
        {"position", [&] { EXPECT_EQ(fileTablePosition(number), 0); }},
        {"seek", [&] { fileTableSeek(number, 1); }},
        {"length", [&] { EXPECT_EQ(fileTableLength(number), 0); }},
    };
    for (const auto& [what, operation] : operations) {
      // The failing open puts error 2 in place first, so error 1 afterwards can only have come
      // from the operation itself.
      fileTableOpen("J\\missing", FILE_MODE_INPUT, 1, 0);  // error 2, to see it replaced
      operation();
      EXPECT_EQ(fileTableLastError(), FILE_ERR_BAD_CALL) << what << " on " << number;
    }
  }
}

TEST_F(FileTable, LengthCountsPendingWritesAndKeepsThePosition) {
  // On the real disk, where the writes wait in the stream's buffer.
  ScopedFileSystem real(realFileSystem());
  TemporaryFolder folder;
  // On the real disk the missing data.bin is created by the read-write-create attempt.
  const std::int32_t f = open(joinPath(folder.windowsPath(), "data.bin"), FILE_MODE_BINARY);
  write(f, 1, "0123456789");
  fileTableSeek(f, 4);
  // The stream is at offset 3 with two bytes handed back, so after the length call the position
  // must still be 3 - 2 + 1 = 2.
  fileTableUnread(f, "ab", 2);
  EXPECT_EQ(fileTableLength(f), 10);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(fileTablePosition(f), 2);
  EXPECT_EQ(readBytes(f, 0, 3), "ab3");
  fileTableClose(f);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(folder.readFile("data.bin"), "0123456789");
}

TEST_F(FileTable, RealFilesKeepEveryByteThroughMixedReadsAndWrites) {
  ScopedFileSystem real(realFileSystem());
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.lmt", std::string("\x0A" "LcfMapTree\0\r\n", 14));
  // The file was written as RPG_RT.lmt and is opened as rpg_rt.lmt; the final list of names shows
  // no second file was made.
  const std::int32_t f = open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), FILE_MODE_BINARY);
  EXPECT_TRUE(sameBytes(std::string("\x0A" "Lcf", 4), readBytes(f, 1, 4)));
  // After reading 4 bytes the stream is at offset 4, so "X" replaces the fifth byte and the next
  // two bytes read come from offsets 5 and 6.
  write(f, 0, "X");
  EXPECT_EQ(readBytes(f, 0, 2), "ap");
  // The block spans more than three stream buffers and is written at position 15, offset 14, which
  // is the end of the 14-byte file.
  std::string big(3 * FILE_BUFFER_SIZE + 5, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  write(f, 15, big);
  EXPECT_EQ(fileTableLength(f), 14 + static_cast<std::int64_t>(big.size()));
  EXPECT_TRUE(sameBytes(big.substr(0, 100), readBytes(f, 15, 100)));
  fileTableClose(f);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_TRUE(sameBytes(std::string("\x0A" "LcfXap", 7) + std::string("Tree\0\r\n", 7) + big,
                        *folder.readFile("RPG_RT.lmt")));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"RPG_RT.lmt"});
}

TEST_F(FileTable, RealInputFilesReadCrLfAsOneLineFeedAcrossTheBuffer) {
  ScopedFileSystem real(realFileSystem());
  TemporaryFolder folder;
  // The pair straddles the edge of the stream's buffer.
  const std::string stored = std::string(FILE_BUFFER_SIZE - 1, 'a') + "\r\nb";
  folder.writeFile("RPG_RT.ini", stored);
  // The CR sits at offset FILE_BUFFER_SIZE - 1 and its LF at offset FILE_BUFFER_SIZE.
  const std::int32_t f = open(joinPath(folder.windowsPath(), "rpg_rt.ini"), FILE_MODE_INPUT);
  EXPECT_EQ(fileTableReadLine(f), std::string(FILE_BUFFER_SIZE - 1, 'a'));
  // The line ends after the LF at offset FILE_BUFFER_SIZE, so the stream is at FILE_BUFFER_SIZE +
  // 1, position FILE_BUFFER_SIZE + 2, showing that looking past the CR lost and repeated no byte.
  EXPECT_EQ(fileTablePosition(f), static_cast<std::int64_t>(FILE_BUFFER_SIZE) + 2);
  EXPECT_EQ(readBytes(f, 0, 2), "b");
  EXPECT_EQ(fileTableAtEnd(f), -1);
  fileTableClose(f);  // before the folder goes
}

TEST_F(FileTable, CloseFlushesToTheDiskAndReportsAFailureButFreesTheSlot) {
  // Whichever of the flush or the close fails, the close is still attempted, the slot is freed and
  // no stream is left open, and each call is made exactly once.
  for (FileSystemCall failing : {FileSystemCall::Flush, FileSystemCall::Close}) {
    MemoryFileSystem fresh;
    fresh.addFolder("J");
    FaultingFileSystem faulty(fresh);
    ScopedFileSystem here(faulty);
    const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
    write(f, 1, "abc");
    faulty.failNthCall(failing, 1);
    fileTableClose(f);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_IO) << fileSystemCallName(failing);
    EXPECT_EQ(fileTableFreeNumber(), f);
    EXPECT_EQ(fresh.openStreamCount(), 0);
    EXPECT_EQ(faulty.calls(FileSystemCall::Flush), 1);
    EXPECT_EQ(faulty.calls(FileSystemCall::Close), 1);
  }
}

TEST_F(FileTable, StreamFailuresAreError3) {
  struct Case {
    FileSystemCall failing;
    std::function<void(std::int32_t)> act;
  } cases[] = {
      {FileSystemCall::Write, [&](std::int32_t f) { write(f, 1, "abc"); }},
      {FileSystemCall::Write, [&](std::int32_t f) { fileTableWriteText(f, "abc", true); }},
      {FileSystemCall::Seek, [&](std::int32_t f) { fileTableSeek(f, 2); }},
      {FileSystemCall::Seek, [&](std::int32_t f) { write(f, 2, "x"); }},
      {FileSystemCall::Seek, [&](std::int32_t f) { EXPECT_EQ(fileTableLength(f), 0); }},
      {FileSystemCall::Tell, [&](std::int32_t f) { EXPECT_EQ(fileTablePosition(f), 0); }},
      {FileSystemCall::Tell, [&](std::int32_t f) { EXPECT_EQ(fileTableLength(f), 0); }},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fresh;
    fresh.addFile("J\\f", "0123");
    FaultingFileSystem faulty(fresh);
    ScopedFileSystem here(faulty);
    const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
    // Clearing the counts after the open makes the first later call of the chosen kind the one
    // that fails, and faultInjected confirms that call was actually reached.
    faulty.resetCalls();
    faulty.failNthCall(c.failing, 1);
    c.act(f);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_IO) << fileSystemCallName(c.failing);
    EXPECT_TRUE(faulty.faultInjected());
    fileTableCloseAll();
  }
}

TEST_F(FileTable, OpenThatCannotLearnTheLengthFailsWithoutLeavingTheStreamOpen) {
  for (FileSystemCall failing : {FileSystemCall::Seek, FileSystemCall::Tell}) {
    MemoryFileSystem fresh;
    fresh.addFile("J\\f", "0123");
    FaultingFileSystem faulty(fresh);
    ScopedFileSystem here(faulty);
    // The open seeks to the end and tells the length; failing either one must close the stream it
    // just opened and leave slot 1 free.
    faulty.failNthCall(failing, 1);
    fileTableOpen("J\\f", FILE_MODE_INPUT, 1, 0);
    EXPECT_EQ(fileTableLastError(), FILE_ERR_OPEN_FAILED) << fileSystemCallName(failing);
    EXPECT_EQ(fileTableFreeNumber(), 1);
    EXPECT_EQ(fresh.openStreamCount(), 0);
  }
}

TEST_F(FileTable, AnOpenFileStaysWithTheFileSystemThatOpenedIt) {
  disk.addFile("J\\f", "abc");
  const std::int32_t f = open("J\\f", FILE_MODE_BINARY);
  {
    MemoryFileSystem other;
    // The table closes and reads through the file system that opened the file, so the newly
    // installed one sees no close.
    ScopedFileSystem here(other);
    EXPECT_EQ(readBytes(f, 1, 3), "abc");
    fileTableClose(f);
    EXPECT_EQ(other.counts().close, 0);
  }
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST_F(FileTable, ManySmallWritesAllReachTheRealDisk) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  ScopedFileSystem real(realFileSystem());
  TemporaryFolder folder;
  const std::int32_t f = open(joinPath(folder.windowsPath(), "rpg_rt.lmt"), FILE_MODE_BINARY);
  // Five hundred writes of 10 bytes at the current position; reading the file back afterwards must
  // find all 5000 bytes, flushed by the close.
  for (int i = 0; i < 500; ++i) write(f, 0, "0123456789");
  fileTableClose(f);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_NONE);
  EXPECT_EQ(folder.readFile("RPG_RT.lmt")->size(), 5000u);
}
