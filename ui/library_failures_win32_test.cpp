// The dialog's own allocation (library_failures_win32.cpp), linked into this
// test as into quorvel.exe: what it gives, and how it ends when memory runs out.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// More than a 32-bit process can ever be given at once, read at run time so
// the compiler does not refuse the size itself.
volatile std::size_t neverThereBytes = static_cast<std::size_t>(-1) - 64;
std::size_t neverThere() { return neverThereBytes; }

TEST(DialogAllocation, GivesUsableDistinctBlocksAlsoForNothing) {
  void* none = ::operator new(0);
  void* other = ::operator new(0);
  ASSERT_NE(none, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(none, other);
  char* block = new char[4096];
  std::memset(block, 0x5A, 4096);
  EXPECT_EQ(block[4095], 0x5A);
  delete[] block;
  ::operator delete(other);
  ::operator delete(none);
}

// Callers of the nothrow forms (the library's temporary buffers) go on with
// less when they get nothing: they must get nullptr, never an end.
TEST(DialogAllocation, NothrowFormsGiveNothingWhenMemoryRunsOut) {
  EXPECT_EQ(::operator new(neverThere(), std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](neverThere(), std::nothrow), nullptr);
}

// Where the library threw, with no handler anywhere: the process ends.
TEST(DialogAllocationDeathTest, PlainFormsEndTheProcessWhenMemoryRunsOut) {
  EXPECT_DEATH((void)::operator new(neverThere()), "");
  EXPECT_DEATH((void)::operator new[](neverThere()), "");
}

}  // namespace
