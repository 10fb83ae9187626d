#pragma once
// Bytes read as one number, for comparing or telling several bytes of a name
// in one step: the first byte the lowest, on any processor.

#include <cstring>

// The first bytes from `p`, as many as a Word holds, as one number, the first byte the lowest.
template <typename Word>
inline Word lowFirst(const char* p) {
  Word word = 0;
  std::memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = sizeof word == 8 ? static_cast<Word>(__builtin_bswap64(word)) : static_cast<Word>(__builtin_bswap32(word));
#endif
  return word;
}
