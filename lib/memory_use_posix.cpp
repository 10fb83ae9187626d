// glibc raises its threshold for blocks of their own each time such a block is
// freed, so later large buffers land in the heap and stay there after being
// freed; a fixed threshold keeps them apart. Other C libraries keep theirs.

#include "lib/memory_use.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
  constexpr int LARGE_BLOCK = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
#endif
}
