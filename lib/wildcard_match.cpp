#include "lib/wildcard_match.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/ascii_case.h"

namespace {

bool onlyWildcardsFrom(const std::string& pattern, std::size_t from) {
  for (std::size_t i = from; i < pattern.size(); ++i) {
    if (pattern[i] != '*' && pattern[i] != '?') return false;
  }
  return true;
}

// Dynamic programming over (pattern index, name index), so '*' never costs
// exponential backtracking. `reach` has n + 1 positions: reach[j] is set when
// pattern[0, i) can consume exactly name[0, j). Reach is a set of positions
// kept in a Positions type: a 64-bit mask for the names a folder normally
// holds, so that a listing matches its names without allocating, or a vector
// for longer names.
struct MaskPositions {
  std::uint64_t bits = 0;
  void clear(std::size_t) { bits = 0; }
  void set(std::size_t j) { bits |= std::uint64_t{1} << j; }
  bool test(std::size_t j) const { return (bits >> j) & 1; }
  bool empty() const { return bits == 0; }
  // The lowest set position at or after j, or `end` when none.
  std::size_t next(std::size_t j, std::size_t end) const {
    if (j >= 64) return end;
    const std::uint64_t rest = bits >> j;
    if (rest == 0) return end;
    return j + static_cast<std::size_t>(__builtin_ctzll(rest));
  }
  void swap(MaskPositions& other) { std::swap(bits, other.bits); }
};

struct VectorPositions {
  std::vector<char> bits;
  explicit VectorPositions(std::size_t size) : bits(size, 0) {}
  void clear(std::size_t) { std::fill(bits.begin(), bits.end(), 0); }
  void set(std::size_t j) { bits[j] = 1; }
  bool test(std::size_t j) const { return bits[j] != 0; }
  bool empty() const {
    for (char b : bits) {
      if (b) return false;
    }
    return true;
  }
  std::size_t next(std::size_t j, std::size_t end) const {
    while (j < end && !bits[j]) ++j;
    return j;
  }
  void swap(VectorPositions& other) { bits.swap(other.bits); }
};

template <typename Positions>
bool matchWith(const std::string& pattern, const std::string& name, Positions reach, Positions next) {
  const std::size_t n = name.size();
  const std::size_t end = n + 1;
  reach.set(0);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    next.clear(end);
    for (std::size_t j = reach.next(0, end); j < end; j = reach.next(j + 1, end)) {
      if (p == '*') {
        for (std::size_t k = j; k <= n; ++k) next.set(k);
        break;  // every later j is covered already
      }
      if (p == '?') {
        if (j == n || name[j] == '.') {
          next.set(j);
        } else {
          next.set(j + 1);
        }
      } else if (p == '.') {
        if (j < n && name[j] == '.') next.set(j + 1);
        if (j == n && onlyWildcardsFrom(pattern, i + 1)) next.set(j);
      } else if (j < n && foldAsciiCase(name[j]) == foldAsciiCase(p)) {
        next.set(j + 1);
      }
    }
    if (next.empty()) return false;
    reach.swap(next);
  }
  return reach.test(n);
}

// Without '*' every pattern character takes the name one way only, so one
// position is followed instead of a set; this is the map pattern's case.
bool matchWithoutStar(const std::string& pattern, const std::string& name) {
  const std::size_t n = name.size();
  std::size_t j = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    if (p == '?') {
      if (j < n && name[j] != '.') ++j;
    } else if (p == '.') {
      if (j < n && name[j] == '.') {
        ++j;
      } else if (j != n || !onlyWildcardsFrom(pattern, i + 1)) {
        return false;
      }
    } else if (j < n && foldAsciiCase(name[j]) == foldAsciiCase(p)) {
      ++j;
    } else {
      return false;
    }
  }
  return j == n;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) {
  if (pattern.find('*') == std::string::npos) return matchWithoutStar(pattern, name);
  if (name.size() < 64) return matchWith(pattern, name, MaskPositions{}, MaskPositions{});
  return matchWith(pattern, name, VectorPositions(name.size() + 1), VectorPositions(name.size() + 1));
}
