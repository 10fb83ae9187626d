/*
 * Tests FaultingFileSystem, a wrapper that passes calls on to a MemoryFileSystem while counting
 * them by kind and failing the calls it was told to fail. A clean run checks the counts. The other
 * tests plan one of these: a single failure, failures from the Nth call on, two failures of
 * different kinds, or a stop after N calls. Each then drives the wrapper through writeThreeBytes
 * or through direct calls, and checks both the reported results and what reached the in-memory
 * disk.
 */
#include "lib/faulting_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "lib/memory_file_system.h"

namespace {

// Writes "abc" to J\f in three one-byte writes; true when every step worked.
bool writeThreeBytes(FileSystem& system) {
  FileStream* stream = system.open("J\\f", StreamMode::WriteTruncate);
  if (stream == nullptr) return false;
  bool ok = true;
  // The call comes before `&& ok`, so a failed byte does not stop the later writes, and each
  // failed write shows as one missing byte.
  for (char c : std::string("abc")) ok = system.write(*stream, &c, 1) == 1 && ok;
  ok = system.flush(*stream) && ok;
  // Close runs even after a failure, which is why the tests can expect no stream left open.
  return system.close(*stream) && ok;
}

}  // namespace

TEST(FaultingFileSystem, CountsEveryKindInACleanRun) {
  MemoryFileSystem disk;
  disk.addFolder("J");
  // With no planned failure the wrapper only counts: open 1, write 3, flush 1, close 1.
  FaultingFileSystem counting(disk);
  EXPECT_TRUE(writeThreeBytes(counting));
  EXPECT_EQ(counting.calls(FileSystemCall::Open), 1);
  EXPECT_EQ(counting.calls(FileSystemCall::Write), 3);
  EXPECT_EQ(counting.calls(FileSystemCall::Flush), 1);
  EXPECT_EQ(counting.calls(FileSystemCall::Close), 1);
  EXPECT_EQ(counting.calls(FileSystemCall::Read), 0);
  EXPECT_FALSE(counting.faultInjected());
}

TEST(FaultingFileSystem, FailsExactlyTheNthCallOfAKind) {
  for (int n = 1; n <= 3; ++n) {
    MemoryFileSystem disk;
    disk.addFolder("J");
    FaultingFileSystem faulty(disk);
    // Only the nth write fails, so byte n-1 of "abc" is missing: n = 2 leaves "ac".
    faulty.failNthCall(FileSystemCall::Write, n);
    EXPECT_FALSE(writeThreeBytes(faulty)) << n;
    EXPECT_EQ(faulty.faultsInjected(), 1) << n;
    std::string expected = "abc";
    expected.erase(static_cast<std::size_t>(n - 1), 1);
    EXPECT_EQ(disk.fileContents("J\\f"), expected) << n;
    EXPECT_EQ(disk.openStreamCount(), 0) << n;
  }
}

TEST(FaultingFileSystem, FailsFromTheNthCallOnWhenAsked) {
  MemoryFileSystem disk;
  disk.addFolder("J");
  FaultingFileSystem faulty(disk);
  // The third argument keeps failing from the second write on: writes 2 and 3 fail, two faults are
  // counted, and "a" stays.
  faulty.failNthCall(FileSystemCall::Write, 2, true);
  EXPECT_FALSE(writeThreeBytes(faulty));
  EXPECT_EQ(faulty.faultsInjected(), 2);
  EXPECT_EQ(disk.fileContents("J\\f"), "a");
}

TEST(FaultingFileSystem, FailedCallsReturnTheirFailureValues) {
  MemoryFileSystem disk;
  disk.addFile("J\\a", "x");
  disk.addFile("J\\m.lmu", "");
  struct Case {
    FileSystemCall kind;
    std::function<bool(FileSystem&)> fails;  // true when the call reported failure
  } cases[] = {
      {FileSystemCall::Open, [](FileSystem& s) { return s.open("J\\a", StreamMode::Read) == nullptr; }},
      {FileSystemCall::Remove, [](FileSystem& s) { return !s.remove("J\\a"); }},
      {FileSystemCall::Rename, [](FileSystem& s) { return !s.rename("J\\a", "J\\b"); }},
      {FileSystemCall::List,
       [](FileSystem& s) {
         int names = 0;
         // The callback counts each name it is given; no name seen means the listing failed.
         s.listFolder("J\\*.lmu", [&](const std::string&) { return ++names > 0; });
         return names == 0;
       }},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fresh;
    fresh.addFile("J\\a", "x");
    fresh.addFile("J\\m.lmu", "");
    FaultingFileSystem faulty(fresh);
    // Each case gets a fresh disk so that earlier cases leave no files or streams behind.
    faulty.failNthCall(c.kind, 1);
    EXPECT_TRUE(c.fails(faulty)) << fileSystemCallName(c.kind);
    // A second identical call goes through, so a planned failure is spent after one use.
    EXPECT_FALSE(c.fails(faulty)) << fileSystemCallName(c.kind) << " fails only once";
    // For Open, the second, successful call returns a stream that nothing closes, so one stays
    // open.
    EXPECT_EQ(fresh.openStreamCount(), c.kind == FileSystemCall::Open ? 1 : 0);
  }

  FaultingFileSystem faulty(disk);
  FileStream* stream = faulty.open("J\\a", StreamMode::Read);
  ASSERT_NE(stream, nullptr);
  char byte = 0;
  // Each failure is planned just before its call on the open stream, so each kind spends exactly
  // one.
  faulty.failNthCall(FileSystemCall::Read, 1);
  EXPECT_EQ(faulty.read(*stream, &byte, 1), 0u);
  faulty.failNthCall(FileSystemCall::Seek, 1);
  EXPECT_FALSE(faulty.seekToEnd(*stream));
  faulty.failNthCall(FileSystemCall::Tell, 1);
  EXPECT_EQ(faulty.tell(*stream), -1);
  faulty.failNthCall(FileSystemCall::Flush, 1);
  EXPECT_FALSE(faulty.flush(*stream));
  faulty.failNthCall(FileSystemCall::Close, 1);
  EXPECT_FALSE(faulty.close(*stream));
  EXPECT_EQ(disk.openStreamCount(), 0);  // a failed close still releases the stream
}

TEST(FaultingFileSystem, NewKindsFailWithFalse) {
  MemoryFileSystem disk;
  disk.addFile("J\\a", "x");
  disk.addFile("J\\t", "y");
  FaultingFileSystem faulty(disk);
  // Link, replace and syncFolder report failure with false and leave the disk as it was: J\b never
  // appears and J\a keeps "x".
  faulty.failNthCall(FileSystemCall::Link, 1);
  EXPECT_FALSE(faulty.link("J\\a", "J\\b"));
  faulty.failNthCall(FileSystemCall::Replace, 1);
  EXPECT_FALSE(faulty.replace("J\\t", "J\\a"));
  faulty.failNthCall(FileSystemCall::SyncFolder, 1);
  EXPECT_FALSE(faulty.syncFolder("J"));
  EXPECT_FALSE(disk.exists("J\\b"));
  EXPECT_EQ(disk.fileContents("J\\a"), "x");
  EXPECT_EQ(faulty.faultsInjected(), 3);
  EXPECT_STREQ(fileSystemCallName(FileSystemCall::SyncFolder), "syncFolder");
}

TEST(FaultingFileSystem, TwoPlannedFailuresBothHappen) {
  MemoryFileSystem disk;
  disk.addFolder("J");
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(FileSystemCall::Write, 2);
  // alsoFailNthCall adds a plan beside the first one instead of replacing it: write 2 fails,
  // giving "ac", and the flush fails too.
  faulty.alsoFailNthCall(FileSystemCall::Flush, 1);
  EXPECT_FALSE(writeThreeBytes(faulty));
  EXPECT_EQ(faulty.faultsInjected(), 2);
  EXPECT_EQ(disk.fileContents("J\\f"), "ac");
}

// A stop models a killed process: what was done stays, nothing later happens.
TEST(FaultingFileSystem, StopAfterNCallsLetsTheFirstNThrough) {
  for (int n = 0; n <= 6; ++n) {
    MemoryFileSystem disk;
    disk.addFolder("J");
    FaultingFileSystem killed(disk);
    // At n = 0 the open itself is stopped, writeThreeBytes returns at once, and one call is
    // counted. Otherwise all six calls are counted, whether stopped or not.
    killed.stopAfterCalls(n);
    const bool completed = writeThreeBytes(killed);
    EXPECT_EQ(completed, n >= 6) << n;  // open, three writes, flush, close
    EXPECT_EQ(killed.stopped(), n < 6) << n;
    EXPECT_EQ(killed.totalCalls(), n == 0 ? 1 : 6) << n;
    // The first call is the open, so n calls let n - 1 writes through, at most three: n = 3 leaves
    // "ab".
    const std::string expected = std::string("abc").substr(0, static_cast<std::size_t>(std::clamp(n - 1, 0, 3)));
    // n = 0 never opens, so no file exists; n = 1 leaves an empty file.
    EXPECT_EQ(disk.fileContents("J\\f"), n == 0 ? std::nullopt : std::optional<std::string>(expected)) << n;
    EXPECT_EQ(disk.openStreamCount(), 0) << n;
  }
}
