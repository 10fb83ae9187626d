#include "lib/text_helpers.h"

#include <cstdint>
#include <cstdlib>

char16_t* wideTextBuffer = nullptr;


std::string chooseText(std::uint8_t flag, const std::string& first, const std::string& second) {
  return flag != 0 ? first : second;
}

std::size_t wideTextBlockSize(std::size_t length) {
  if (length > (SIZE_MAX - 2) / 2) return 0;
  return 2 * length + 2;
}

char16_t* toWideText(const std::string& text) {
  const WideTextHeap heap = WideTextHeapSlot::current();  // {nullptr, nullptr}: the runtime heap
  if (wideTextBuffer != nullptr) (heap.release ? heap.release : std::free)(wideTextBuffer);
  wideTextBuffer = nullptr;

  // A length whose block size would wrap around is refused like a failed
  // allocation, rather than allocating a short block and writing past it.
  const std::size_t size = wideTextBlockSize(text.size());
  if (size == 0) return nullptr;
  wideTextBuffer = static_cast<char16_t*>((heap.allocate ? heap.allocate : std::malloc)(size));
  if (wideTextBuffer == nullptr) return nullptr;

  std::size_t units = 0;
  for (char byte : text) {
    if (byte == '\0') break;
    wideTextBuffer[units++] = static_cast<char16_t>(static_cast<unsigned char>(byte));
  }
  wideTextBuffer[units] = u'\0';
  return wideTextBuffer;
}
