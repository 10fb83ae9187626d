#include "lib/wildcard_match.h"

#include <cstddef>
#include <vector>

#include "lib/project_file_names.h"

namespace {

bool onlyWildcardsFrom(const std::string& pattern, std::size_t from) {
  for (std::size_t i = from; i < pattern.size(); ++i) {
    if (pattern[i] != '*' && pattern[i] != '?') return false;
  }
  return true;
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) {
  // Dynamic programming over (pattern index, name index), so '*' never costs
  // exponential backtracking. reach[j] is true when pattern[0, i) can consume
  // exactly name[0, j).
  const std::size_t n = name.size();
  std::vector<char> reach(n + 1, 0);
  reach[0] = 1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    std::vector<char> next(n + 1, 0);
    for (std::size_t j = 0; j <= n; ++j) {
      if (!reach[j]) continue;
      if (p == '*') {
        for (std::size_t k = j; k <= n; ++k) next[k] = 1;
        break;  // every later j is covered already
      }
      if (p == '?') {
        if (j == n || name[j] == '.') {
          next[j] = 1;
        } else {
          next[j + 1] = 1;
        }
      } else if (p == '.') {
        if (j < n && name[j] == '.') next[j + 1] = 1;
        if (j == n && onlyWildcardsFrom(pattern, i + 1)) next[j] = 1;
      } else if (j < n && foldAsciiCase(name[j]) == foldAsciiCase(p)) {
        next[j + 1] = 1;
      }
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}
