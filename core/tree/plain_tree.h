#pragma once
// What the plain regeneration writes, recognised: its whole file, one of its
// nodes, its fixed order list. Everything it writes comes again with the next
// plain run, so what matches here holds nothing worth keeping. The bytes
// themselves are composed in one place, core/tree/map_tree_format.h; this unit only
// compares against them. Pure.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/tree/map_tree_record.h"

// Whether `bytes` are exactly the plain run's file for their own root name and
// map numbers.
bool isPlainTreeFile(const std::string& bytes);

// The node the plain run writes for `number`: a map named MapNNNN with its
// default chunks, or for 0 the root named `rootName`.
TreeNode plainNode(std::uint32_t number, std::string_view rootName = std::string_view());

// Whether a node is exactly what the plain run writes for its number (the root
// for its own name).
bool nodeIsPlain(const TreeNode& node);

// Whether a map node is the plain run's node but for its name: one the maker
// renamed after a plain run, whose name alone is of the maker's.
bool nodeIsRenamedPlain(const TreeNode& node);

// Whether the order list is the plain run's fixed one (0 to 4).
bool orderListIsPlain(const TreeRecord& record);
