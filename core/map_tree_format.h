#pragma once
// The bytes of the map tree file RPG_RT.lmt ("LcfMapTree"): a flat tree whose
// root carries the project title and whose every map hangs directly under it.
// The file is written as three kinds of block, each ending just before a
// node's end byte so that the next block opens with it:
//   header block | one map record per map | TREE_TRAILER

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/map_id_list.h"

// The constant nine bytes after the last map record: the last node's end byte,
// the order list 0 to 4, the selected node 0 and an empty start block.
extern const std::string TREE_TRAILER;

// Groups of 7 bits, most significant first, with the high bit set on every
// byte but the last. One byte below 128, two bytes up to 16383.
std::string encodeCompactNumber(std::uint32_t value);

// Banner, node count (mapCount + 1) and the root node without its end byte.
// The title's bytes are written as they are; its length is a compact number,
// so titles of 128 bytes and more are read back correctly.
std::string buildHeaderBlock(const std::string& title, std::int32_t mapCount);

// The previous node's end byte, then the node of map `mapNumber` (1 to 9999)
// without its own end byte, named "Map" and the number in four digits.
std::string buildMapRecord(std::int32_t mapNumber);
// The same record appended to `out`.
void appendMapRecord(std::string& out, std::int32_t mapNumber);

// The size of the whole file that these blocks make for `title` and the maps.
std::int64_t mapTreeFileSize(const std::string& title, const MapIdList& mapIds);

// A whole map tree file and where each of the blocks it is written in ends.
struct MapTreeBlocks {
  std::string bytes;
  std::vector<std::size_t> blockEnds;
};

// The plain run's file for `title` and the maps: the header block, one record
// per map in the list's order, the trailer.
MapTreeBlocks composeMapTree(const std::string& title, const MapIdList& mapIds);
