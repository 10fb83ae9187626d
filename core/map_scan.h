#pragma once
// Turns the map files of a project folder (map0001.lmu, map0002.lmu, ...) into
// the map ID list: their numbers in the order in which the listing yields them.
// Only names are used; no map file is opened.

#include <array>
#include <cstdint>
#include <string>

constexpr std::int32_t MAP_ID_LIMIT = 2048;
// Returned by scanMapFiles when a name would need entry 2049.
constexpr std::int32_t MAP_SCAN_TOO_MANY = -1;

using MapIdList = std::array<std::int32_t, MAP_ID_LIMIT>;

// The map number that a listed name gives: the four characters after "map",
// read as decimal digits after leading spaces, up to the first non-digit.
// 0 when they hold no digit. Never negative and never above 9999.
std::int32_t mapNumberOfName(const std::string& name);

// Lists projectFolder + "\map????.lmu" and fills mapIds from index 0 with every
// non-zero map number. Returns mapCount (0 to MAP_ID_LIMIT), or
// MAP_SCAN_TOO_MANY when more than MAP_ID_LIMIT names give a number.
std::int32_t scanMapFiles(const std::string& projectFolder, MapIdList& mapIds);
