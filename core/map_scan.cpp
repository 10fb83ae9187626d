#include "core/map_scan.h"

#include "lib/file_system.h"

std::int32_t mapNumberOfName(const std::string& name) {
  // Characters 4 to 7, counting from 1: fewer when the name is shorter.
  const std::string digits = name.size() > 3 ? name.substr(3, 4) : std::string();
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  // Only plain digits: signs, fractions, exponents and &H/&O/&B forms would
  // give numbers that the map tree file cannot carry.
  std::int32_t number = 0;
  while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') {
    number = number * 10 + (digits[i] - '0');
    ++i;
  }
  return number;
}

std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds) {
  std::int32_t mapCount = 0;
  bool tooMany = false;
  fileSystem().listFolder(projectFolder + "\\map????.lmu", [&](const std::string& name) {
    const std::int32_t number = mapNumberOfName(name);
    if (number == 0) return true;
    if (mapCount == MAP_ID_LIMIT) {
      tooMany = true;
      return false;
    }
    mapIds[static_cast<std::size_t>(mapCount++)] = number;
    return true;
  });
  return tooMany ? MAP_SCAN_TOO_MANY : mapCount;
}
