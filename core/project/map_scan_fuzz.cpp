// libFuzzer target: the map scan over arbitrary sets of names, listed either
// as given (any bytes, any order) or through the in-memory file system and its
// wildcard matcher. Checks the map ID list against the names.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/project/map_scan.h"
#include "lib/ascii_case.h"
#include "lib/wildcard_match.h"
#include "testing/memory_file_system.h"

namespace {

// Yields the given names for any pattern, as a listing would.
class NamesAsGiven : public MemoryFileSystem {
 public:
  explicit NamesAsGiven(const std::vector<std::string>& names) : names_(names) {}
  bool listFolder(const std::string&, const std::function<bool(const std::string&)>& onName) override {
    for (const std::string& name : names_) {
      if (!onName(name)) break;
    }
    return true;
  }

 private:
  const std::vector<std::string>& names_;
};

// The input as names: split at line feeds; the first byte chooses the listing.
std::vector<std::string> namesOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> names(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      names.emplace_back();
    } else {
      names.back().push_back(static_cast<char>(data[i]));
    }
  }
  return names;
}

// The matcher's rules followed position set by position set, without the
// shortcuts of wildcardMatch, to check it against.
bool referenceMatch(const std::string& pattern, const std::string& name) {
  const std::size_t n = name.size();
  const auto fold = foldAsciiCase;
  std::vector<char> reach(n + 1, 0);
  reach[0] = 1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    bool onlyWildcardsAfter = true;
    for (std::size_t k = i + 1; k < pattern.size(); ++k) onlyWildcardsAfter &= pattern[k] == '*' || pattern[k] == '?';
    std::vector<char> next(n + 1, 0);
    for (std::size_t j = 0; j <= n; ++j) {
      if (!reach[j]) continue;
      if (p == '*') {
        for (std::size_t k = j; k <= n; ++k) next[k] = 1;
      } else if (p == '?') {
        next[(j == n || name[j] == '.') ? j : j + 1] = 1;
      } else if (p == '.') {
        if (j < n && name[j] == '.') next[j + 1] = 1;
        if (j == n && onlyWildcardsAfter) next[j] = 1;
      } else if (j < n && fold(name[j]) == fold(p)) {
        next[j + 1] = 1;
      }
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}

bool hasSeparator(const std::string& name) {
  return name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> names = namesOf(data, size);
  for (const std::string& name : names) {
    for (const char* pattern : {"map????.lmu", "*.lmu", "map*", "?.*", "rpg_rt.lmt"}) {
      if (wildcardMatch(pattern, name) != referenceMatch(pattern, name)) std::abort();
    }
  }

  // Listed as given, or through a folder of the in-memory file system, whose
  // listing yields the matching names in the order they were made.
  MemoryFileSystem disk;
  disk.addFolder("C:\\Juego");
  NamesAsGiven asGiven(names);
  FileSystem* listing = &asGiven;
  if ((data[0] & 1) != 0) {
    std::vector<std::string> listed;
    for (const std::string& name : names) {
      // One entry per name, without separators; the first of names equal without regard to case.
      if (name.empty() || hasSeparator(name) || disk.exists("C:\\Juego\\" + name)) continue;
      disk.addFile("C:\\Juego\\" + name, "");
      if (wildcardMatch("map????.lmu", name)) listed.push_back(name);
    }
    names = listed;
    listing = &disk;
  }

  ScopedFileSystem installed(*listing);
  MapIdList mapIds{};
  std::vector<LeftOutMapFile> leftOut;
  const std::int32_t count = scanMapFiles("C:\\Juego", mapIds, &leftOut);

  // The expected outcome, straight from the rules.
  // The map of a number is its first name spelled exactly MapNNNN.lmu, else its first name.
  std::map<std::int32_t, std::string> mapOfNumber;
  for (const std::string& name : names) {
    const std::int32_t number = mapNumberOfName(name);
    if (number <= 0) continue;
    const auto found = mapOfNumber.find(number);
    if (found == mapOfNumber.end()) {
      mapOfNumber.emplace(number, name);
    } else if (isExactMapFileName(name) && !isExactMapFileName(found->second)) {
      found->second = name;
    }
  }
  std::set<std::int32_t> seen;
  std::vector<std::int32_t> expectedIds;
  std::vector<std::string> expectedLeftOut;
  bool tooMany = false;
  for (const std::string& name : names) {
    const std::int32_t number = mapNumberOfName(name);
    if (number < 0 || number > MAP_NUMBER_MAX) std::abort();
    if (number == 0) continue;
    if (seen.count(number)) continue;
    if (expectedIds.size() == static_cast<std::size_t>(MAP_ID_LIMIT)) {
      tooMany = true;
      break;
    }
    seen.insert(number);
    expectedIds.push_back(number);
  }
  // Every other name of a number is left out (a name listed twice, once as the map).
  std::set<std::int32_t> mapMet;
  for (const std::string& name : names) {
    const std::int32_t number = mapNumberOfName(name);
    if (number <= 0) continue;
    if (mapOfNumber[number] == name && mapMet.insert(number).second) continue;
    expectedLeftOut.push_back(name);
  }
  if (tooMany) {
    if (count != MAP_SCAN_TOO_MANY) std::abort();
    return 0;
  }
  if (count != static_cast<std::int32_t>(expectedIds.size())) std::abort();
  if (std::vector<std::int32_t>(mapIds.begin(), mapIds.begin() + count) != expectedIds) std::abort();
  // The names left out, in any order, each with its number's map.
  std::vector<std::string> leftOutNames;
  for (const LeftOutMapFile& file : leftOut) {
    if (file.number != mapNumberOfName(file.name) || file.mapName != mapOfNumber[file.number]) std::abort();
    leftOutNames.push_back(file.name);
  }
  std::sort(leftOutNames.begin(), leftOutNames.end());
  std::sort(expectedLeftOut.begin(), expectedLeftOut.end());
  if (leftOutNames != expectedLeftOut) std::abort();
  return 0;
}
