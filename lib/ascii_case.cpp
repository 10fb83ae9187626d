/*
 * Compares texts byte by byte as unsigned values after folding ASCII capitals to small letters;
 * the order breaks folded ties by length, then by raw bytes.
 */
#include "lib/ascii_case.h"

#include <algorithm>
#include <cstddef>

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
  }
  return true;
}

bool lessIgnoringAsciiCase(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(foldAsciiCase(a[i]));
    const auto y = static_cast<unsigned char>(foldAsciiCase(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal length and equal when folded: raw bytes decide, so "A" (0x41) sorts before "a" (0x61).
  return a < b;  // std::string compares as unsigned bytes
}
