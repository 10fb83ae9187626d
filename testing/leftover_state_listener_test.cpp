/*
 * Checks that LeftoverStateListener reports and clears an open file-table slot and each override
 * left installed, and that ScopedFileSystem scopes nest. failuresAtTestEnd runs a fresh listener
 * inside a fake result reporter, so the failures it adds are captured as text instead of failing
 * the test that provoked them. Each test first builds one leftover, compares the captured text
 * with the expected message, and then checks that the real piece is back in place.
 */
#include "testing/leftover_state_listener.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "lib/clock.h"
#include "lib/file_system.h"
#include "lib/file_table.h"
#include "lib/processor_probe.h"
#include "lib/text_helpers.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_clock_source.h"
#include "testing/scripted_processor.h"

namespace {

// The failures the listener adds at the end of the running test, as one text
// (without ADD_FAILURE's "Failed" line).
std::string failuresAtTestEnd() {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // Called directly with the running test's info while the fake reporter is in scope, so every
    // ADD_FAILURE lands in `failures` and this test itself stays green.
    LeftoverStateListener listener;
    listener.OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
  }
  std::string text;
  for (int index = 0; index < failures.size(); ++index) {
    std::string message = failures.GetTestPartResult(index).message();
    // "Failed\n" is 7 characters (six letters and the newline), so erasing 7 leaves only the
    // listener's own words.
    if (message.starts_with("Failed\n")) message.erase(0, 7);
    text += message + "\n";
  }
  return text;
}

// Always yields null; it only serves as a function pointer, so that the installed heap differs
// from the default pair of nulls the listener restores.
void* failingAllocate(std::size_t) { return nullptr; }

TEST(LeftoverStateListener, PassesATestThatLeftNothingBehind) { EXPECT_EQ(failuresAtTestEnd(), ""); }

TEST(LeftoverStateListener, FailsATestThatLeftAFileOpenAndFreesTheSlot) {
  MemoryFileSystem disk;
  disk.addFile("J\\f", "x");
  {
    // The file-system scope ends before the listener runs, so only the open slot is left over and
    // the expected text names nothing else.
    ScopedFileSystem installed{disk};
    fileTableOpen("J\\f", FILE_MODE_INPUT, 3, 0);
    ASSERT_EQ(fileTableOpenCount(), 1);
  }
  EXPECT_EQ(failuresAtTestEnd(), "the test left 1 file-table slot(s) open\n");
  EXPECT_EQ(fileTableOpenCount(), 0);
  // After fileTableAbandonAll the slot is free again, so the free number is 1 as it was before the
  // open.
  EXPECT_EQ(fileTableFreeNumber(), 1);
}

// Each override is left installed on purpose (the scope object is leaked), as a
// test that forgot to restore it would.
TEST(LeftoverStateListener, FailsATestThatLeftAnOverrideInstalledAndRestoresTheRealOne) {
  MemoryFileSystem disk;
  ScriptedClockSource clocks;
  ScriptedProcessor processor;
  // A bare exchange skips ScopedOverride's restore, so the override stays installed until the
  // listener exchanges in a default Value.
  FileSystemSlot::exchange(&disk);
  EXPECT_EQ(failuresAtTestEnd(), "the test left a file system installed\n");
  // fileSystem() refers to the real file system again once the listener has run.
  EXPECT_EQ(&fileSystem(), &realFileSystem());

  ClockSourceSlot::exchange(&clocks);
  EXPECT_EQ(failuresAtTestEnd(), "the test left a clock source installed\n");
  EXPECT_EQ(&clockSource(), &realClockSource());

  ProcessorBackendSlot::exchange(&processor);
  EXPECT_EQ(failuresAtTestEnd(), "the test left a processor backend installed\n");
  EXPECT_EQ(&processorBackend(), &realProcessorBackend());

  WideTextHeapSlot::exchange({failingAllocate, nullptr});
  EXPECT_EQ(failuresAtTestEnd(), "the test left a wide-text heap installed\n");
  // The restored value is a default-constructed WideTextHeap, the pair of nulls.
  EXPECT_EQ(WideTextHeapSlot::current(), (WideTextHeap{nullptr, nullptr}));
}

TEST(ScopedOverride, InstallsForTheScopeAndRestoresThePreviousOne) {
  MemoryFileSystem outer;
  MemoryFileSystem inner;
  EXPECT_FALSE(ScopedFileSystem::overridden());
  {
    ScopedFileSystem first{outer};
    EXPECT_EQ(&fileSystem(), &outer);
    {
      // On leaving this scope the previous override, `outer`, comes back rather than the real file
      // system.
      ScopedFileSystem second{inner};
      EXPECT_EQ(&fileSystem(), &inner);
    }
    EXPECT_EQ(&fileSystem(), &outer);
    EXPECT_TRUE(ScopedFileSystem::overridden());
  }
  EXPECT_EQ(&fileSystem(), &realFileSystem());
  EXPECT_FALSE(ScopedFileSystem::overridden());
}

}  // namespace
