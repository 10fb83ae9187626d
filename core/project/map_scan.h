#pragma once
// Turns the map files of a project folder (map0001.lmu, map0002.lmu, ...) into
// the map ID list: their numbers in the order in which the listing yields them.
// Only names are used; no map file is opened.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

// Returned by scanMapFiles when a name would need entry 2049.
constexpr std::int32_t MAP_SCAN_TOO_MANY = -1;
// Returned by scanMapFiles when the folder could not be listed whole: a list
// made of part of the names would drop maps from the tree unnoticed.
constexpr std::int32_t MAP_SCAN_LISTING_FAILED = -2;
// Map numbers run from 1 to this: the highest node number of a map tree.
constexpr std::int32_t MAP_NUMBER_MAX = static_cast<std::int32_t>(TREE_NODE_NUMBER_LIMIT);

// A map file left out of the list because another name gives the same
// number (Map0001.lmu beside map0001.lmu, or Map 001.lmu): a map tree never
// holds a number twice. The map is the file the game opens, the one named
// exactly MapNNNN.lmu (four digits, in any case) where there is one, else the
// name listed first.
struct LeftOutMapFile {
  std::string name;
  std::int32_t number = 0;
  std::string mapName;  // the file that is the map of that number
};

// Whether `name` is exactly "map", four digits and ".lmu", in any case: the
// name the game opens for a map.
bool isExactMapFileName(const std::string& name);

// The map number that a listed name gives: the four characters after "map",
// read as decimal digits after leading spaces, up to the first non-digit.
// 0 when they hold no digit. Never negative and never above 9999.
std::int32_t mapNumberOfName(const std::string& name);

// Lists projectFolder + "\map????.lmu" and fills mapIds afresh with every
// non-zero map number not given before, in listing order; of several names
// giving one number, all but the map (see LeftOutMapFile) are left out (added
// to *leftOut when given, as each is found out) and do not count toward the
// limit; the number keeps the place its first name gave it. Returns mapIds.count (0 to MAP_ID_LIMIT), MAP_SCAN_TOO_MANY when
// more than MAP_ID_LIMIT names give distinct numbers, or MAP_SCAN_LISTING_FAILED.
std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds,
                          std::vector<LeftOutMapFile>* leftOut = nullptr);

// For each of `names`, its map number (mapNumberOfName) where "map????.lmu"
// matches it, else -1.
std::vector<std::int32_t> mapNumbersOfNames(const std::vector<std::string>& names);

// As scanMapFiles, from the names of one listing of the whole folder (every
// plain, visible file, in listing order; `listed` false when the listing
// failed) and their numbers (mapNumbersOfNames): those that "map????.lmu"
// matches are taken.
std::int32_t scanMapFileNames(const std::vector<std::string>& names, const std::vector<std::int32_t>& numbers,
                              bool listed, MapIdList& mapIds, std::vector<LeftOutMapFile>* leftOut = nullptr);
