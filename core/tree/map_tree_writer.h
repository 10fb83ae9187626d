#pragma once
// Turns a tree record back into the bytes of a map tree file, and edits the
// number chunks of a node. Pure: no I/O.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/tree/map_tree_record.h"

// The file of `record`: a record read from a well-formed file gives back the
// very bytes read. The banner is always written whole; the node count and the
// order list's count are those of the record's vectors.
std::string writeMapTree(const TreeRecord& record);

// A compact number with its padding (see TreeNumber).
std::string encodeTreeNumber(const TreeNumber& number);

// Sets the value of a number chunk (parent, depth) and its decoded field,
// adding the chunk before the first chunk of a higher id when it is missing.
// A node with the id repeated gets every one of them set, so no reader of the
// file can take another value. The chunk's length padding is kept; every other
// chunk is left as it is.
void setNodeNumberChunk(TreeNode& node, std::uint32_t id, std::int32_t value);

// Sets the value of every chunk `id` of the node (their paddings kept), or
// adds the chunk before the first chunk of a higher id when it has none; the
// decoded field of that id follows.
void setNodeChunk(TreeNode& node, std::uint32_t id, std::string_view bytes);

// Appends a chunk to the node (the decoded field follows when it is the
// first of its id).
void appendNodeChunk(TreeNode& node, std::uint32_t id, std::string_view bytes);
