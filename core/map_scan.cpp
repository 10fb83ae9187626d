#include "core/map_scan.h"

#include <bitset>
#include <cstddef>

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

std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) {
  mapIds.count = 0;
  bool tooMany = false;
  std::bitset<MAP_NUMBER_MAX + 1> seen;
  const bool listed = fileSystem().listFolder(joinPath(projectFolder, "map????.lmu"), [&](const std::string& name) {
    const std::int32_t number = mapNumberOfName(name);
    if (number == 0) return true;
    if (seen[static_cast<std::size_t>(number)]) {
      if (leftOut != nullptr) leftOut->push_back({name, number});
      return true;
    }
    if (mapIds.count == MAP_ID_LIMIT) {
      tooMany = true;
      return false;
    }
    seen[static_cast<std::size_t>(number)] = true;
    mapIdListAppend(mapIds, number);
    return true;
  });
  if (tooMany) return MAP_SCAN_TOO_MANY;
  return listed ? mapIds.count : MAP_SCAN_LISTING_FAILED;
}
