#include "core/project/map_scan.h"

#include <bitset>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "core/project/map_tree_copies.h"
#include "lib/ascii_case.h"
#include "lib/byte_words.h"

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

namespace {

// The map list made from names as a listing yields them, one at a time.
class MapScan {
 public:
  MapScan(MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) : mapIds_(mapIds), leftOut_(leftOut) {
    mapIds_.count = 0;
  }

  // Takes a name matching "map????.lmu"; false when the list is full and the scan stops.
  bool take(const std::string& name) {
    // Spelled as the editor writes it (the common case, told at once)?
    const bool editorSpelled = name.size() == 11 && name[0] == 'M' && name[1] == 'a' && name[2] == 'p' &&
                               name[7] == '.' && name[8] == 'l' && name[9] == 'm' && name[10] == 'u' &&
                               fourDigitsAt(name, 3);
    return take(name, mapNumberOfName(name), editorSpelled);
  }

  // The same, the name's number told, and whether it is spelled as the editor writes it.
  bool take(const std::string& name, std::int32_t number, bool editorSpelled) {
    if (number == 0) return true;
    const auto at = static_cast<std::size_t>(number);
    // Spelled as the editor writes it, or exact in another case.
    const bool isExact = editorSpelled || isExactMapFileName(name);
    if (seen_[at]) {
      if (leftOut_ == nullptr) return true;
      std::string* mapName = nameOf(number);
      if (mapName == nullptr) {
        mapOfNumber_.push_back({number, editorSpelling(number)});
        mapName = &mapOfNumber_.back().second;
      }
      if (isExact && !exact_[at]) {
        // The file the game opens takes the number; the earlier name is left out.
        leftOut_->push_back({*mapName, number, ""});
        *mapName = name;
        exact_[at] = true;
      } else {
        leftOut_->push_back({name, number, ""});
      }
      return true;
    }
    if (mapIds_.count == MAP_ID_LIMIT) {
      tooMany_ = true;
      return false;
    }
    seen_[at] = true;
    exact_[at] = isExact;
    if (leftOut_ != nullptr && !editorSpelled) mapOfNumber_.push_back({number, name});
    mapIdListAppend(mapIds_, number);
    return true;
  }

  std::int32_t finish(bool listed) {
    if (tooMany_) return MAP_SCAN_TOO_MANY;
    if (leftOut_ != nullptr) {
      for (LeftOutMapFile& file : *leftOut_) {
        const std::string* mapName = nameOf(file.number);
        file.mapName = mapName != nullptr ? *mapName : editorSpelling(file.number);
      }
    }
    return listed ? mapIds_.count : MAP_SCAN_LISTING_FAILED;
  }

 private:
  std::string* nameOf(std::int32_t number) {
    for (auto& entry : mapOfNumber_) {
      if (entry.first == number) return &entry.second;
    }
    return nullptr;
  }

  MapIdList& mapIds_;
  std::vector<LeftOutMapFile>* leftOut_;
  bool tooMany_ = false;
  std::bitset<MAP_NUMBER_MAX + 1> seen_;
  std::bitset<MAP_NUMBER_MAX + 1> exact_;  // the number's map is named exactly MapNNNN.lmu
  // The name of each number's map where it cannot be told from the number:
  // one not exact, or exact but not spelled as the editor writes it. A folder
  // of Map0001.lmu, Map0002.lmu... allocates nothing.
  // (A short list looked through: such names are few, and the dialog's program stays small.)
  std::vector<std::pair<std::int32_t, std::string>> mapOfNumber_;
};

}  // namespace

std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) {
  MapScan scan(mapIds, leftOut);
  const bool listed = fileSystem().listFolder(joinPath(projectFolder, "map????.lmu"),
                                              [&](const std::string& name) { return scan.take(name); });
  return scan.finish(listed);
}

namespace {


// The number of a name of eleven bytes spelled "map", four digits and ".lmu"
// in any case (the editor's names, nearly every name of a project folder),
// told at once from two loads; -1 for any other name, which isMapFileName
// then tells.
inline std::int32_t editorMapNumber(const std::string& name) {
  if (name.size() != 11) return -1;
  // "map", four bytes, "." in the first eight, ".lmu" in the last four: a
  // letter's byte with the 0x20 bit set is the small letter in either case.
  const auto head = lowFirst<std::uint64_t>(name.data());
  const auto tail = lowFirst<std::uint32_t>(name.data() + 7);
  if (((head | 0x202020u) & 0xFF00000000FFFFFFu) != 0x2E0000000070616Du || (tail | 0x20202000u) != 0x756D6C2Eu) {
    return -1;
  }
  // The four digits' values, a byte each: a byte below '0' turns its high
  // bit on, and adding 0x76 turns it on in a byte above 9.
  const auto digits = static_cast<std::uint32_t>(head >> 24) - 0x30303030u;
  if (((digits | (digits + 0x76767676u)) & 0x80808080u) != 0) return -1;
  const auto digit = [digits](int shift) { return static_cast<std::int32_t>((digits >> shift) & 0xFF); };
  return ((digit(0) * 10 + digit(8)) * 10 + digit(16)) * 10 + digit(24);
}

// Whether `name` is spelled "Map", four digits and ".lmu", as the editor
// names a map file: told from the same two loads.
inline bool editorSpelledMapName(const std::string& name) {
  if (name.size() != 11) return false;
  const auto head = lowFirst<std::uint64_t>(name.data());
  const auto tail = lowFirst<std::uint32_t>(name.data() + 7);
  if ((head & 0xFF00000000FFFFFFu) != 0x2E0000000070614Du || tail != 0x756D6C2Eu) return false;
  const auto digits = static_cast<std::uint32_t>(head >> 24) - 0x30303030u;
  return ((digits | (digits + 0x76767676u)) & 0x80808080u) == 0;
}

}  // namespace

std::vector<std::int32_t> mapNumbersOfNames(const std::vector<std::string>& names) {
  std::vector<std::int32_t> numbers(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::int32_t number = editorMapNumber(name);
    if (number >= 0) {
      numbers[i] = number;
      continue;
    }
    numbers[i] = isMapFileName(name) ? mapNumberOfName(name) : -1;
  }
  return numbers;
}

std::int32_t scanMapFileNames(const std::vector<std::string>& names, const std::vector<std::int32_t>& numbers,
                              bool listed, MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut) {
  MapScan scan(mapIds, leftOut);
  if (listed) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (numbers[i] >= 0 && !scan.take(names[i], numbers[i], editorSpelledMapName(names[i]))) break;
    }
  }
  return scan.finish(listed);
}
