/*
 * Tests the file records against an in-memory disk installed for each test, plus one test on the
 * real disk. The opening tests cover unknown kinds, a full table, missing files and each kind. The
 * transfer tests cover byte order, positions, lines and random records. The lifecycle tests cover
 * closed records, reopening, close failures, copies and destroy. FaultingFileSystem injects
 * failures, and the last test fails each call of a file write in turn to show that every failure
 * is either reported or does no harm.
 */
#include "lib/file_object.h"

#include <gtest/gtest.h>

#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_table.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

class FileObjectTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
  // Declared after disk, so the disk is built before it is installed and outlives it; file table
  // calls in the test reach this disk.
  ScopedFileSystem installed{disk};
};

using FileObjectOpen = FileObjectTest;
using FileObjectTransfer = FileObjectTest;
using FileObjectLifecycle = FileObjectTest;

// Checks the state fileOpen leaves after failing: every field cleared except the number it took.
void expectClosedAndEmpty(const FileObject& file, std::int32_t fileNumber) {
  EXPECT_EQ(file.fileNumber, fileNumber);
  EXPECT_EQ(file.path, "");
  EXPECT_EQ(file.kind, 0);
  EXPECT_EQ(file.isOpen, 0);
  EXPECT_EQ(file.recordLength, 0);
}

}  // namespace

TEST_F(FileObjectOpen, UnknownKindTakesTheLowestFreeNumberButOpensNothing) {
  disk.addFile("J\\f", "abc");
  FileObject first;
  // This record holds number 1, so each failed open below takes 2.
  fileOpen(first, "J\\f", FILE_KIND_BINARY, 1);
  for (std::int32_t kind : {0, 6, -1}) {
    FileObject file;
    fileOpen(file, "J\\f", kind, 7);
    expectClosedAndEmpty(file, 2);
    // Nothing was opened on 2, so it is still the lowest free number.
    EXPECT_EQ(fileTableFreeNumber(), 2) << kind;
    fileDestroy(file);
  }
  fileDestroy(first);
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST_F(FileObjectOpen, NoFreeNumberLeavesNumberZero) {
  disk.addFolder("J");
  // Fills every slot directly through the table so that fileOpen finds no free number.
  for (std::int32_t number = 1; number <= FILE_TABLE_SIZE; ++number) {
    fileTableOpen("J\\f" + std::to_string(number), FILE_MODE_OUTPUT, number, 0);
  }
  FileObject file;
  fileOpen(file, "J\\x", FILE_KIND_BINARY, 1);
  expectClosedAndEmpty(file, 0);
  // fileOpen returns before any open, so the file is not created.
  EXPECT_FALSE(disk.exists("J\\x"));
  fileDestroy(file);
  // Releases the slots opened outside any record so that later tests find free numbers.
  fileTableCloseAll();
}

TEST_F(FileObjectOpen, MissingInputFileOrEmptyPathLeavesTheRecordClosed) {
  struct Case {
    const char* path;
    std::int32_t kind;
  } cases[] = {{"J\\missing", FILE_KIND_INPUT}, {"", FILE_KIND_INPUT}, {"", FILE_KIND_BINARY},
               {"", FILE_KIND_OUTPUT},          {"", FILE_KIND_RANDOM}, {"", FILE_KIND_APPEND}};
  for (const Case& c : cases) {
    FileObject file;
    // Every failure keeps number 1, since no open slot holds it.
    fileOpen(file, c.path, c.kind, 4);
    expectClosedAndEmpty(file, 1);
    fileDestroy(file);
  }
}

TEST_F(FileObjectOpen, SuccessKeepsPathKindAndRecordLengthOfEveryKind) {
  disk.addFile("J\\f", "abc");
  for (std::int32_t kind = FILE_KIND_OUTPUT; kind <= FILE_KIND_BINARY; ++kind) {
    FileObject file;
    // Record length 9 is kept for every kind, though only the random kind passes it to the table.
    fileOpen(file, "J\\f", kind, 9);
    EXPECT_EQ(file.fileNumber, 1);
    EXPECT_EQ(file.path, "J\\f");
    EXPECT_EQ(file.kind, kind);
    EXPECT_EQ(file.isOpen, 1);
    EXPECT_EQ(file.recordLength, 9);
    EXPECT_EQ(fileClose(file), 0);
    fileDestroy(file);
  }
}

TEST_F(FileObjectOpen, BinaryKeepsWhatIsThereCreatesWhatIsNotAndFallsBackToReading) {
  disk.addFile("J\\kept", "ABCDEFGHIJKLMNOPQRST");
  disk.addFile("J\\locked", "locked", {.readOnly = true});
  FileObject kept;
  fileOpen(kept, "J\\kept", FILE_KIND_BINARY, 1);
  const std::string ten = "0123456789";
  // Ten bytes written at position 1 over twenty show that a binary open does not truncate: the
  // last ten remain.
  fileTableWrite(kept.fileNumber, 1, ten.data(), ten.size());
  EXPECT_EQ(fileClose(kept), 0);
  EXPECT_EQ(disk.fileContents("J\\kept"), "0123456789KLMNOPQRST");

  FileObject made;
  // A missing file is created empty for binary use.
  fileOpen(made, "J\\made", FILE_KIND_BINARY, 1);
  EXPECT_EQ(made.isOpen, 1);
  EXPECT_EQ(fileLength(made), 0);

  FileObject locked;
  fileOpen(locked, "J\\locked", FILE_KIND_BINARY, 1);
  EXPECT_EQ(locked.isOpen, 1);
  EXPECT_EQ(fileGetByte(locked, 1), 'l');
  // The read-only file still opens and reads, but a write fails with FILE_ERR_IO and the file
  // stays unchanged.
  EXPECT_EQ(filePutByte(locked, 'X', 1), FILE_ERR_IO);
  for (FileObject* file : {&kept, &made, &locked}) fileDestroy(*file);
  EXPECT_EQ(disk.fileContents("J\\made"), "");
  EXPECT_EQ(disk.fileContents("J\\locked"), "locked");
}

TEST_F(FileObjectLifecycle, ClosedRecordGivesFixedValuesAndTouchesNothing) {
  disk.addFile("J\\f", "abcd");
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_BINARY, 1);
  EXPECT_EQ(fileClose(file), 0);
  disk.resetCounts();
  // Sets the table's last error so the test can see that no closed-record call below overwrites
  // it.
  fileTableOpen("J\\missing", FILE_MODE_INPUT, 1, 0);  // error 2, which must stay
  disk.resetCounts();
  EXPECT_EQ(fileClose(file), -1);
  EXPECT_EQ(filePrintLine(file, "x", 1), -1);
  EXPECT_EQ(fileReadLine(file), "");
  EXPECT_EQ(fileAtEnd(file), -1);
  EXPECT_EQ(filePutByte(file, 1, 1), -1);
  EXPECT_EQ(fileGetByte(file, 1), 0);
  EXPECT_EQ(filePutInt32(file, 1, 1), -1);
  EXPECT_EQ(fileGetInt32(file, 1), 0);
  EXPECT_EQ(filePosition(file), -1);
  fileSeek(file, 2);
  EXPECT_EQ(fileLength(file), -1);
  EXPECT_EQ(fileReopen(file), -1);
  EXPECT_EQ(fileTableLastError(), FILE_ERR_OPEN_FAILED);
  const MemoryFileSystem::Counts& counts = disk.counts();
  // The counts were reset after the failed open, so any disk call from a closed record would show
  // here.
  EXPECT_EQ(counts.open + counts.read + counts.write + counts.seek + counts.tell + counts.flush + counts.close, 0);
  EXPECT_EQ(disk.fileContents("J\\f"), "abcd");
  fileDestroy(file);
}

TEST_F(FileObjectTransfer, Int32IsWrittenLeastSignificantByteFirst) {
  disk.addFolder("J");
  FileObject file;
  fileOpen(file, "J\\n.bin", FILE_KIND_BINARY, 1);
  // Four bytes at position 1 leave the position at 5, where the next integer goes.
  EXPECT_EQ(filePutInt32(file, 0x01020304, 1), 0);
  EXPECT_EQ(filePosition(file), 5);
  EXPECT_EQ(filePutInt32(file, -2, FILE_POSITION_CURRENT), 0);
  EXPECT_EQ(fileGetInt32(file, 5), -2);
  EXPECT_EQ(fileGetInt32(file, 1), 0x01020304);
  fileDestroy(file);
  // -2 is stored as FE FF FF FF, two's complement with the lowest byte first.
  EXPECT_TRUE(sameBytes(std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8), *disk.fileContents("J\\n.bin")));
}

TEST_F(FileObjectTransfer, Int32ReadNearTheEndKeepsMissingBytesZero) {
  disk.addFile("J\\n.bin", std::string("\x01\x02\x03\x04", 4));
  FileObject file;
  fileOpen(file, "J\\n.bin", FILE_KIND_BINARY, 1);
  // From position 3 only bytes 03 and 04 exist, giving 0x0403; at position 9 nothing is read,
  // giving 0.
  EXPECT_EQ(fileGetInt32(file, 3), 0x00000403);
  EXPECT_EQ(fileGetInt32(file, 9), 0);
  fileDestroy(file);
}

TEST_F(FileObjectTransfer, PositionsBelowCurrentAreRefused) {
  disk.addFile("J\\f", "abc");
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_BINARY, 1);
  fileSeek(file, 2);
  // Negative positions other than FILE_POSITION_CURRENT are refused, and reads at them give 0.
  EXPECT_EQ(filePutByte(file, 'X', -2), FILE_ERR_BAD_CALL);
  EXPECT_EQ(filePutInt32(file, 1, -5), FILE_ERR_BAD_CALL);
  EXPECT_EQ(fileGetByte(file, -2), 0);
  EXPECT_EQ(fileGetInt32(file, -2), 0);
  // FILE_POSITION_CURRENT and 0 both mean the current position.
  EXPECT_EQ(fileGetByte(file, FILE_POSITION_CURRENT), 'b');
  // The read at position 2 gave 'b' and moved on, so position 0 now reads 'c'; the two writes then
  // extend the file to "abcde".
  EXPECT_EQ(fileGetByte(file, 0), 'c');
  EXPECT_EQ(filePutByte(file, 'd', 0), 0);
  EXPECT_EQ(filePutByte(file, 'e', FILE_POSITION_CURRENT), 0);
  fileDestroy(file);
  EXPECT_EQ(disk.fileContents("J\\f"), "abcde");
}

TEST_F(FileObjectTransfer, PrintLineEndsTheLineOnlyWhenAsked) {
  struct Case {
    std::uint8_t endLine;
    const char* written;
  } cases[] = {{1, "abc\r\n"}, {0, "abc"}, {255, "abc\r\n"}};
  // Any nonzero endLine, 255 included, ends the line with CR LF.
  for (const Case& c : cases) {
    disk.addFolder("J");
    FileObject file;
    fileOpen(file, "J\\t.txt", FILE_KIND_OUTPUT, 0);
    EXPECT_EQ(filePrintLine(file, "abc", c.endLine), 0);
    fileDestroy(file);
    EXPECT_TRUE(sameBytes(c.written, *disk.fileContents("J\\t.txt"))) << int{c.endLine};
  }
}

TEST_F(FileObjectTransfer, ReadLineOverABinaryFile) {
  disk.addFile("J\\t", "a\r\nb");
  FileObject file;
  fileOpen(file, "J\\t", FILE_KIND_BINARY, 1);
  EXPECT_EQ(fileAtEnd(file), 0);
  // CR LF ends a line and is not returned, and the last line needs no ending.
  EXPECT_EQ(fileReadLine(file), "a");
  EXPECT_EQ(fileReadLine(file), "b");
  // At the end fileAtEnd gives -1, the same value a closed record gives.
  EXPECT_EQ(fileAtEnd(file), -1);
  EXPECT_EQ(fileReadLine(file), "");
  fileDestroy(file);
}

TEST_F(FileObjectTransfer, RandomRecordsAndTheRecordRule) {
  disk.addFolder("J");
  FileObject file;
  fileOpen(file, "J\\r", FILE_KIND_RANDOM, 4);
  // With records of four bytes, position 3 is record 3, bytes 9 to 12, and the position then moves
  // to record 4.
  EXPECT_EQ(filePutInt32(file, 0x44434241, 3), 0);
  EXPECT_EQ(filePosition(file), 4);
  // A single byte is not a whole record of four, and the test expects FILE_ERR_IO for it.
  EXPECT_EQ(filePutByte(file, 'Z', 1), FILE_ERR_IO);
  EXPECT_EQ(filePosition(file), 2);  // one byte written and three skipped
  EXPECT_EQ(fileLength(file), 12);
  EXPECT_EQ(fileGetInt32(file, 3), 0x44434241);
  fileDestroy(file);
  // Record 1 holds 'Z' and three zeros, record 2 holds zeros, and record 3 holds "ABCD".
  EXPECT_TRUE(sameBytes(std::string("Z\0\0\0\0\0\0\0ABCD", 12), *disk.fileContents("J\\r")));
}

TEST_F(FileObjectLifecycle, ReopenOfOutputKeepsWhatWasWrittenAndAppends) {
  disk.addFolder("J");
  FileObject file;
  fileOpen(file, "J\\out.txt", FILE_KIND_OUTPUT, 0);
  filePrintLine(file, "one", 1);
  EXPECT_EQ(fileReopen(file), 0);
  EXPECT_EQ(file.isOpen, 1);
  EXPECT_EQ(file.kind, FILE_KIND_OUTPUT);
  // Append mode keeps "one" and its CR LF, five bytes, so the position is 6.
  EXPECT_EQ(filePosition(file), 6);
  filePutByte(file, 'x', 1);  // lands at the end all the same
  filePrintLine(file, "two", 1);
  fileDestroy(file);
  EXPECT_TRUE(sameBytes("one\r\nxtwo\r\n", *disk.fileContents("J\\out.txt")));
}

TEST_F(FileObjectLifecycle, ReopenComesBackToTheSamePlace) {
  struct Case {
    std::int32_t kind;
    std::int32_t recordLength;
    std::int64_t seekTo;
    std::int64_t expected;
  } cases[] = {{FILE_KIND_BINARY, 1, 3, 3}, {FILE_KIND_INPUT, 0, 4, 4}, {FILE_KIND_RANDOM, 2, 2, 2}};
  // Each kind's position survives the close and reopen; the random case counts in records of two.
  for (const Case& c : cases) {
    disk.addFile("J\\f", "abcdef");
    FileObject file;
    fileOpen(file, "J\\f", c.kind, c.recordLength);
    fileSeek(file, c.seekTo);
    EXPECT_EQ(fileReopen(file), 0) << c.kind;
    EXPECT_EQ(filePosition(file), c.expected) << c.kind;
    EXPECT_EQ(file.fileNumber, 1);
    fileDestroy(file);
  }
}

TEST_F(FileObjectLifecycle, FailedReopenLeavesTheRecordClosedWithItsFields) {
  disk.addFile("J\\f", "abc");
  FaultingFileSystem faulty(disk);
  ScopedFileSystem here(faulty);
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_INPUT, 0);
  // Open call 1 was fileOpen, so call 2 is the reopen.
  faulty.failNthCall(FileSystemCall::Open, 2);
  EXPECT_EQ(fileReopen(file), FILE_ERR_OPEN_FAILED);
  EXPECT_EQ(file.isOpen, 0);
  EXPECT_EQ(file.path, "J\\f");
  EXPECT_EQ(file.kind, FILE_KIND_INPUT);
  EXPECT_EQ(file.fileNumber, 1);
  // The failed reopen leaves number 1 free in the table, though the record still names it.
  EXPECT_EQ(fileTableFreeNumber(), 1);
  // The record is now closed, so a second reopen gives -1 without touching the table.
  EXPECT_EQ(fileReopen(file), -1);
  fileDestroy(file);
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST_F(FileObjectLifecycle, ReopenAfterACloseThatLostDataSaysSo) {
  disk.addFolder("J");
  FaultingFileSystem faulty(disk);
  ScopedFileSystem here(faulty);
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_BINARY, 1);
  filePutByte(file, 'a', 1);
  // The close inside the reopen flushes; failing that flush makes the reopen report FILE_ERR_IO
  // while the file is open again at position 2.
  faulty.failNthCall(FileSystemCall::Flush, 1);
  EXPECT_EQ(fileReopen(file), FILE_ERR_IO);
  EXPECT_EQ(file.isOpen, 1);
  EXPECT_EQ(filePosition(file), 2);
  fileDestroy(file);
}

TEST_F(FileObjectLifecycle, CloseReportsAFileThatDidNotReachTheDisk) {
  disk.addFolder("J");
  FaultingFileSystem faulty(disk);
  ScopedFileSystem here(faulty);
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_BINARY, 1);
  faulty.failNthCall(FileSystemCall::Flush, 1);
  // A close whose flush fails still closes: isOpen drops and a second close gives -1.
  EXPECT_EQ(fileClose(file), FILE_ERR_IO);
  EXPECT_EQ(file.isOpen, 0);
  EXPECT_EQ(fileClose(file), -1);
  fileDestroy(file);
}

TEST_F(FileObjectLifecycle, CopyNamesTheSameSlotUntilOneCloses) {
  disk.addFile("J\\f", "abc");
  FileObject source;
  fileOpen(source, "J\\f", FILE_KIND_RANDOM, 1);
  FileObject copy;
  copy.path = "old";
  fileCopy(copy, source);
  EXPECT_EQ(copy.fileNumber, source.fileNumber);
  EXPECT_EQ(copy.path, "J\\f");
  EXPECT_EQ(copy.kind, FILE_KIND_RANDOM);
  EXPECT_EQ(copy.isOpen, 1);
  EXPECT_EQ(copy.recordLength, 1);
  // Changing the source's path leaves the copy's path as it was, so the path is not shared even
  // though the slot is.
  source.path[0] = 'K';
  EXPECT_EQ(copy.path, "J\\f");  // an independent copy
  EXPECT_EQ(fileGetByte(copy, 2), 'b');
  // Both records share one position: reading 'b' through the copy at position 2 leaves the
  // source's current read at 'c'.
  EXPECT_EQ(fileGetByte(source, 0), 'c');
  EXPECT_EQ(fileClose(source), 0);
  EXPECT_EQ(copy.isOpen, 1);
  // Closing the source freed the slot, but the copy still says it is open, so its close reaches a
  // free slot.
  EXPECT_EQ(fileClose(copy), FILE_ERR_BAD_CALL);  // the slot is already free
  fileDestroy(source);
  fileDestroy(copy);

  FileObject closed;
  // Copying a never-opened record gives its default zeros.
  fileCopy(copy, closed);
  EXPECT_EQ(copy.fileNumber, 0);
  EXPECT_EQ(copy.isOpen, 0);
}

TEST_F(FileObjectLifecycle, DestroyClosesAndReleasesThePathOnly) {
  disk.addFile("J\\f", "abc");
  FileObject file;
  fileOpen(file, "J\\f", FILE_KIND_RANDOM, 3);
  // Destroy closes the file and empties the path but keeps number, kind and record length.
  fileDestroy(file);
  EXPECT_EQ(file.isOpen, 0);
  EXPECT_EQ(file.path, "");
  EXPECT_EQ(file.fileNumber, 1);
  EXPECT_EQ(file.kind, FILE_KIND_RANDOM);
  EXPECT_EQ(file.recordLength, 3);
  EXPECT_EQ(fileTableFreeNumber(), 1);
  EXPECT_EQ(disk.openStreamCount(), 0);
  fileDestroy(file);  // a second time changes nothing
}

TEST_F(FileObjectLifecycle, MapTreeStyleWritesOnTheRealDisk) {
  ScopedFileSystem real(realFileSystem());
  TemporaryFolder folder;
  FileObject file;
  // Runs the same calls on the real file system in a temporary folder.
  fileOpen(file, joinPath(folder.windowsPath(), "rpg_rt.lmt"), FILE_KIND_BINARY, 1);
  ASSERT_EQ(file.isOpen, 1);
  const std::string header("\x0A" "LcfMapTree\0", 12);
  const std::string record("\x01\x02", 2);
  fileTableWrite(file.fileNumber, 1, header.data(), header.size());
  // Position 0 writes the record right after the 12-byte header, making 14 bytes.
  fileTableWrite(file.fileNumber, 0, record.data(), record.size());
  EXPECT_EQ(fileLength(file), 14);
  EXPECT_EQ(fileClose(file), 0);
  fileDestroy(file);
  // Windows keeps the spelling asked for, POSIX takes the runtime's: one file either way.
  const std::vector<std::string> names = folder.names();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(equalIgnoringAsciiCase(names[0], "RPG_RT.lmt")) << names[0];
  EXPECT_TRUE(sameBytes(header + record, *folder.readFile(names[0])));
}

TEST_F(FileObjectLifecycle, NoFailurePointOfWritingAFileGoesUnnoticed) {
  // Open, three writes, close: the way the map tree file is written.
  const auto writeFile = [](bool* reported) {
    FileObject file;
    fileOpen(file, "J\\rpg_rt.lmt", FILE_KIND_BINARY, 1);
    *reported = file.isOpen == 0;
    if (file.isOpen) {
      const std::string blocks[] = {"header", "record", "trailer"};
      std::int64_t position = 1;
      for (const std::string& block : blocks) {
        // The first block goes at position 1, and each later one at the current position.
        fileTableWrite(file.fileNumber, position, block.data(), block.size());
        *reported = *reported || fileTableLastError() != FILE_ERR_NONE;
        position = 0;
      }
      *reported = fileClose(file) != FILE_ERR_NONE || *reported;
    }
    fileDestroy(file);
  };

  MemoryFileSystem clean;
  clean.addFolder("J");
  FaultingFileSystem counting(clean);
  {
    ScopedFileSystem here(counting);
    // Starts true, so the clean run must clear it to pass.
    bool reported = true;
    writeFile(&reported);
    EXPECT_FALSE(reported);
  }
  // The clean run also yields the per-kind call counts that bound the walk below.
  EXPECT_EQ(clean.fileContents("J\\rpg_rt.lmt"), "headerrecordtrailer");

  int walked = 0;
  // Fails each call of each kind once, each time on a fresh disk, so one run's failure cannot
  // affect the next.
  for (std::size_t k = 0; k < FILE_SYSTEM_CALL_KINDS; ++k) {
    const auto kind = static_cast<FileSystemCall>(k);
    for (int n = 1; n <= counting.calls(kind); ++n) {
      MemoryFileSystem fresh;
      fresh.addFolder("J");
      FaultingFileSystem faulty(fresh);
      faulty.failNthCall(kind, n);
      ScopedFileSystem here(faulty);
      bool reported = false;
      writeFile(&reported);
      EXPECT_TRUE(faulty.faultInjected()) << fileSystemCallName(kind) << " #" << n;
      // A failure either shows in a result or did no harm (the first open
      // attempt of a missing file fails anyway and the file is then created).
      EXPECT_TRUE(reported || fresh.fileContents("J\\rpg_rt.lmt") == "headerrecordtrailer")
          << fileSystemCallName(kind) << " #" << n;
      // Whichever call failed, no stream may be left open and number 1 must be free again.
      EXPECT_EQ(fresh.openStreamCount(), 0) << fileSystemCallName(kind) << " #" << n;
      EXPECT_EQ(fileTableFreeNumber(), 1) << fileSystemCallName(kind) << " #" << n;
      ++walked;
    }
  }
  // Guards against a walk that tests almost nothing.
  EXPECT_GT(walked, 5);
}
