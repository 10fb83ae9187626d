#pragma once
// Two helpers on the library's byte texts: pick one of two texts by a flag, and
// widen a text into a zero-terminated UTF-16 text, byte value for code unit value,
// without any code page table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/scoped_override.h"

// The block that the latest toWideText allocated: null before the first call and
// after a failed allocation. The library owns it; each call releases it before
// allocating the next one, so callers copy a wide text they need for longer.
extern char16_t* wideTextBuffer;

// A copy of `first` when `flag` is not 0, otherwise a copy of `second`.
std::string chooseText(std::uint8_t flag, const std::string& first, const std::string& second);

// Replaces wideTextBuffer with a block of 2 x n + 2 bytes (n = the text's length)
// holding the text's bytes up to its first zero byte as code units, then a zero
// unit. Returns wideTextBuffer: null when the block could not be allocated.
char16_t* toWideText(const std::string& text);

// Size in bytes of the block for a text of `length` bytes (2 x length + 2), or 0
// when that does not fit in a size_t; toWideText treats 0 as a failed allocation.
std::size_t wideTextBlockSize(std::size_t length);

// The heap toWideText draws its block from: std::malloc and std::free unless a
// test installs a pair that records or fails. A null member stands for the
// runtime heap's procedure. The block in place when the heap is swapped is later
// released by the new pair, so a replacement must hand out blocks std::free can
// release.
struct WideTextHeap {
  void* (*allocate)(std::size_t size);
  void (*release)(void* block);
  friend bool operator==(const WideTextHeap&, const WideTextHeap&) = default;
};

// Where a test installs another heap ({nullptr, nullptr}: the runtime heap); see
// lib/scoped_override.h.
using WideTextHeapSlot = OverrideSlot<WideTextHeap>;

// Installs a heap for the lifetime of a scope.
using ScopedWideTextHeap = ScopedOverride<WideTextHeapSlot>;
