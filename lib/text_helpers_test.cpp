/*
 * Tests chooseText, toWideText and wideTextBlockSize, with the fixture installing a recording heap
 * over malloc and free for each test, so every allocation and release toWideText makes is logged
 * in order and one allocation can be made to fail. Results are compared as hex strings so zero
 * bytes and high byte values show plainly in failure messages. wideTextBuffer is global and
 * outlives each test, so a test's first toWideText may release a block left by an earlier test;
 * tests therefore clear the log first or look only at its last entry.
 */
#include "lib/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Units up to and including the terminator, as "0041 00F1 0000".
std::string hexUnits(const char16_t* units) {
  std::string out;
  // A space, four hex digits and the terminator fit in the 8 bytes.
  char part[8];
  // No bound: the loop ends only after formatting the zero unit, so the input must be terminated.
  for (std::size_t i = 0;; ++i) {
    std::snprintf(part, sizeof part, "%s%04X", i == 0 ? "" : " ", static_cast<unsigned>(units[i]));
    out += part;
    if (units[i] == u'\0') return out;
  }
}

std::string hexBytes(const std::string& bytes) {
  std::string out;
  // A space, two hex digits and the terminator fill all 4 bytes.
  char part[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Through unsigned char, so a byte such as F1 prints as F1 rather than a sign-extended value.
    std::snprintf(part, sizeof part, "%s%02X", i == 0 ? "" : " ",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    out += part;
  }
  return out;
}

// A heap over std::malloc/std::free that logs what toWideText asks of it and can
// be told to fail the next allocation.
struct HeapEvent {
  char kind;  // 'a' allocate, 'r' release
  void* block;
  std::size_t size;
};
std::vector<HeapEvent> heapLog;
bool failNextAllocation = false;

void* recordingAllocate(std::size_t size) {
  // The flag covers a single allocation: it is cleared whether or not this call failed.
  void* block = failNextAllocation ? nullptr : std::malloc(size);
  failNextAllocation = false;
  // Failed allocations are logged as well, with a null block.
  heapLog.push_back({'a', block, size});
  return block;
}

void recordingRelease(void* block) {
  heapLog.push_back({'r', block, 0});
  std::free(block);
}

class TextHelpers : public ::testing::Test {
 protected:
  // The heap is already installed by recording_ when SetUp runs; SetUp only resets the log and the
  // flag an earlier test left behind.
  void SetUp() override {
    heapLog.clear();
    failNextAllocation = false;
  }

 private:
  // Installed for each test and restored when the fixture is destroyed; the braces build the
  // WideTextHeap from its two function pointers.
  ScopedWideTextHeap recording_{{recordingAllocate, recordingRelease}};
};

TEST_F(TextHelpers, ChooseTextCopiesFirstForAnyNonZeroFlag) {
  // Explicit lengths keep the zero bytes inside the texts, to show chooseText copies whole texts.
  const std::string first("one\0first", 9);
  const std::string second("two\0\xF1", 5);
  struct Case {
    std::uint8_t flag;
    const std::string* expected;
  };
  // 128 and 255 check that a set high bit still counts as non-zero.
  const Case cases[] = {{0, &second}, {1, &first}, {2, &first}, {128, &first}, {255, &first}};
  for (const Case& c : cases) {
    const std::string chosen = chooseText(c.flag, first, second);
    EXPECT_EQ(hexBytes(chosen), hexBytes(*c.expected)) << "flag " << int{c.flag};
    EXPECT_NE(static_cast<const void*>(chosen.data()), static_cast<const void*>(c.expected->data()))
        << "the result is a copy";
  }
  EXPECT_EQ(hexBytes(first), hexBytes(std::string("one\0first", 9)));
  EXPECT_EQ(hexBytes(second), hexBytes(std::string("two\0\xF1", 5)));
}

TEST_F(TextHelpers, ChooseTextOfEmptyTexts) {
  EXPECT_EQ(chooseText(1, "", "x"), "");
  EXPECT_EQ(chooseText(0, "x", ""), "");
}

TEST_F(TextHelpers, ToWideTextMapsEachByteToTheUnitOfTheSameValue) {
  struct Case {
    std::string text;
    std::string units;  // hex, terminator included
  };
  const Case cases[] = {
      {std::string(), "0000"},
      {std::string("\x41\xF1\x6F"), "0041 00F1 006F 0000"},
      {std::string("\x80\x81\x9F\xFF\x01\x7F"), "0080 0081 009F 00FF 0001 007F 0000"},
      {std::string("Demo"), "0044 0065 006D 006F 0000"},
      // A zero byte at position k ends the wide text after k units.
      {std::string("ab\0cd", 5), "0061 0062 0000"},
      {std::string("\0", 1), "0000"},
      {std::string("\0\0xyz", 5), "0000"},
      {std::string("xyz\0", 4), "0078 0079 007A 0000"},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the last entry is this case's allocation; a release of the previous
    // case's block comes before it.
    heapLog.clear();
    const char16_t* wide = toWideText(c.text);
    ASSERT_NE(wide, nullptr) << hexBytes(c.text);
    EXPECT_EQ(wide, wideTextBuffer);
    EXPECT_EQ(hexUnits(wide), c.units) << "text " << hexBytes(c.text);
    // The block is sized from the whole text, zero bytes included.
    ASSERT_FALSE(heapLog.empty());
    const HeapEvent& allocation = heapLog.back();
    EXPECT_EQ(allocation.kind, 'a');
    EXPECT_EQ(allocation.block, static_cast<void*>(wideTextBuffer));
    EXPECT_EQ(allocation.size, 2 * c.text.size() + 2) << "text " << hexBytes(c.text);
  }
}

TEST_F(TextHelpers, ToWideTextOfEmptyTextIsTwoBytesHoldingTheTerminator) {
  const char16_t* wide = toWideText(std::string());
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide[0], u'\0');
  ASSERT_FALSE(heapLog.empty());
  // 2 x 0 + 2 bytes: room for the terminator alone.
  EXPECT_EQ(heapLog.back().size, 2u);
}

TEST_F(TextHelpers, EveryByteValueBecomesItsOwnUnit) {
  std::string text;
  // Starts at 1 because a zero byte would end the wide text.
  for (int byte = 1; byte <= 255; ++byte) text.push_back(static_cast<char>(byte));
  const char16_t* wide = toWideText(text);
  ASSERT_NE(wide, nullptr);
  for (int byte = 1; byte <= 255; ++byte) EXPECT_EQ(static_cast<int>(wide[byte - 1]), byte);
  EXPECT_EQ(wide[255], u'\0');
}

TEST_F(TextHelpers, EachCallReleasesThePreviousBlockBeforeAllocating) {
  const char16_t* firstWide = toWideText("first");
  ASSERT_NE(firstWide, nullptr);
  void* const firstBlock = wideTextBuffer;
  heapLog.clear();

  const char16_t* secondWide = toWideText("second");
  ASSERT_NE(secondWide, nullptr);
  EXPECT_EQ(secondWide, wideTextBuffer);
  EXPECT_EQ(hexUnits(secondWide), "0073 0065 0063 006F 006E 0064 0000");

  // The first block is gone (its pointer is no longer valid), and it went before
  // the new block was requested.
  ASSERT_EQ(heapLog.size(), 2u);
  EXPECT_EQ(heapLog[0].kind, 'r');
  EXPECT_EQ(heapLog[0].block, firstBlock);
  EXPECT_EQ(heapLog[1].kind, 'a');
  // 2 x 6 + 2 bytes for the six bytes of "second".
  EXPECT_EQ(heapLog[1].size, 14u);
  EXPECT_EQ(heapLog[1].block, static_cast<void*>(wideTextBuffer));
}

TEST_F(TextHelpers, FailedAllocationReturnsNullAfterReleasingThePreviousBlock) {
  ASSERT_NE(toWideText("kept"), nullptr);
  void* const previousBlock = wideTextBuffer;
  heapLog.clear();

  failNextAllocation = true;
  EXPECT_EQ(toWideText("lost"), nullptr);
  // The previous block was released before the failed request, so nothing is held.
  EXPECT_EQ(wideTextBuffer, nullptr);
  ASSERT_EQ(heapLog.size(), 2u);
  EXPECT_EQ(heapLog[0].kind, 'r');
  EXPECT_EQ(heapLog[0].block, previousBlock);
  EXPECT_EQ(heapLog[1].kind, 'a');
  EXPECT_EQ(heapLog[1].block, nullptr);

  // With nothing held, the next call has nothing to release and works again.
  heapLog.clear();
  const char16_t* wide = toWideText("ok");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(hexUnits(wide), "006F 006B 0000");
  // No release entry, because wideTextBuffer was null.
  ASSERT_EQ(heapLog.size(), 1u);
  EXPECT_EQ(heapLog[0].kind, 'a');
}

TEST_F(TextHelpers, BlockSizeThatWouldWrapAroundIsRefused) {
  struct Case {
    std::size_t length;
    std::size_t size;
  };
  // The largest length whose 2 x length + 2 still fits in a size_t; one more would exceed
  // SIZE_MAX, so 0 is expected.
  const std::size_t largest = (SIZE_MAX - 2) / 2;
  const Case cases[] = {
      {0, 2}, {3, 8}, {5, 12}, {largest, 2 * largest + 2}, {largest + 1, 0}, {SIZE_MAX, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(wideTextBlockSize(c.length), c.size) << "length " << c.length;
}

TEST_F(TextHelpers, RestoringTheRuntimeHeapStillWorks) {
  // Null members bring back malloc and free, so the recording heap logs nothing; a block left by
  // an earlier test was allocated with malloc and is released here by std::free.
  ScopedWideTextHeap runtime({nullptr, nullptr});
  const char16_t* wide = toWideText("\xF1");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(hexUnits(wide), "00F1 0000");
  EXPECT_TRUE(heapLog.empty());
}

}  // namespace
