#include "core/project/map_scan.h"

#include <bitset>
#include <cstddef>
#include <utility>
#include <vector>

#include "lib/ascii_case.h"

#include "lib/file_names.h"
#include "lib/file_system.h"

std::int32_t mapNumberOfName(const std::string& name) {
  // Characters 4 to 7, counting from 1: fewer when the name is shorter.
  const std::size_t end = name.size() < 7 ? name.size() : 7;
  std::size_t i = 3;
  while (i < end && name[i] == ' ') ++i;
  // Only plain digits: signs, fractions, exponents and &H/&O/&B forms would
  // give numbers that the map tree file cannot carry.
  std::int32_t number = 0;
  while (i < end && name[i] >= '0' && name[i] <= '9') {
    number = number * 10 + (name[i] - '0');
    ++i;
  }
  return number;
}

namespace {

bool fourDigitsAt(const std::string& name, std::size_t at) {
  for (std::size_t i = at; i < at + 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

// "Map0007.lmu", as the editor names map 7.
std::string editorSpelling(std::int32_t number) {
  std::string name = "Map0000.lmu";
  for (std::size_t i = 6; number > 0; --i, number /= 10) name[i] = static_cast<char>('0' + number % 10);
  return name;
}

}  // namespace

bool isExactMapFileName(const std::string& name) {
  static const char map[] = "map";
  static const char lmu[] = ".lmu";
  if (name.size() != 11 || !fourDigitsAt(name, 3)) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (foldAsciiCase(name[i]) != map[i]) return false;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (foldAsciiCase(name[7 + i]) != lmu[i]) return false;
  }
  return true;
}

std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) {
  mapIds.count = 0;
  bool tooMany = false;
  std::bitset<MAP_NUMBER_MAX + 1> seen;
  std::bitset<MAP_NUMBER_MAX + 1> exact;  // the number's map is named exactly MapNNNN.lmu
  // The name of each number's map where it cannot be told from the number:
  // one not exact, or exact but not spelled as the editor writes it. A folder
  // of Map0001.lmu, Map0002.lmu... allocates nothing.
  // (A short list looked through: such names are few, and the dialog's program stays small.)
  std::vector<std::pair<std::int32_t, std::string>> mapOfNumber;
  auto nameOf = [&](std::int32_t number) -> std::string* {
    for (auto& entry : mapOfNumber) {
      if (entry.first == number) return &entry.second;
    }
    return nullptr;
  };
  const bool listed = fileSystem().listFolder(joinPath(projectFolder, "map????.lmu"), [&](const std::string& name) {
    const std::int32_t number = mapNumberOfName(name);
    if (number == 0) return true;
    const auto at = static_cast<std::size_t>(number);
    // Spelled as the editor writes it (the common case, told at once), or exact in another case.
    const bool editorSpelled = name.size() == 11 && name.compare(0, 3, "Map") == 0 && name.compare(7, 4, ".lmu") == 0 &&
                               fourDigitsAt(name, 3);
    const bool isExact = editorSpelled || isExactMapFileName(name);
    if (seen[at]) {
      if (leftOut == nullptr) return true;
      std::string* mapName = nameOf(number);
      if (mapName == nullptr) {
        mapOfNumber.push_back({number, editorSpelling(number)});
        mapName = &mapOfNumber.back().second;
      }
      if (isExact && !exact[at]) {
        // The file the game opens takes the number; the earlier name is left out.
        leftOut->push_back({*mapName, number, ""});
        *mapName = name;
        exact[at] = true;
      } else {
        leftOut->push_back({name, number, ""});
      }
      return true;
    }
    if (mapIds.count == MAP_ID_LIMIT) {
      tooMany = true;
      return false;
    }
    seen[at] = true;
    exact[at] = isExact;
    if (leftOut != nullptr && !editorSpelled) mapOfNumber.push_back({number, name});
    mapIdListAppend(mapIds, number);
    return true;
  });
  if (tooMany) return MAP_SCAN_TOO_MANY;
  if (leftOut != nullptr) {
    for (LeftOutMapFile& file : *leftOut) {
      const std::string* mapName = nameOf(file.number);
      file.mapName = mapName != nullptr ? *mapName : editorSpelling(file.number);
    }
  }
  return listed ? mapIds.count : MAP_SCAN_LISTING_FAILED;
}
