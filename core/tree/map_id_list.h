#pragma once
// The map ID list: a project's map numbers in the order in which they are
// written to the map tree file. One record serves the map scan, the
// regeneration, the plan of a dry run, the map tree file's size, and the check
// and rescue of a map tree file: a fixed
// array, so scanning a folder allocates nothing, and the count of entries in use.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::int32_t MAP_ID_LIMIT = 2048;

struct MapIdList {
  // Not an aggregate: a braced list of numbers must not fill the array and
  // leave the count at 0.
  MapIdList() = default;

  std::array<std::int32_t, MAP_ID_LIMIT> ids{};
  std::int32_t count = 0;  // entries in use, 0 to MAP_ID_LIMIT

  // The entries in use, for range-for loops.
  const std::int32_t* begin() const { return ids.data(); }
  const std::int32_t* end() const { return ids.data() + count; }
};

// Puts `number` after the last entry in use; the caller keeps count below MAP_ID_LIMIT.
inline void mapIdListAppend(MapIdList& list, std::int32_t number) {
  list.ids[static_cast<std::size_t>(list.count++)] = number;
}
