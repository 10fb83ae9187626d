#pragma once
// Reads a whole map tree file into a tree record and writes a record back.
// Pure: bytes in, record out; no I/O.
//
// The reader never trusts a length or a count: each is checked against the
// bytes left, and nothing is allocated beyond what the file holds. Where the
// bytes stop making sense it records the damage and reads on from the nearest
// offset at which a whole, plausible node parses, or at which the order list,
// the selected node and the start block parse to exactly the end of the file.
// A node is kept only when it parsed whole.
//
// The decoded fields (name, parent, depth, kind) come from the first chunk of
// their id. A compact number here has at most 4 bytes (values below 2^28); a longer one
// is damage. A node is plausible when its number is at most 9999, it has a
// name chunk, its parent, depth and kind chunks each hold exactly one compact
// number, and its kind is 0, 1 or 2. Where a node is looked for after damage
// it must also start with its name chunk, keep its chunk ids rising and have
// at most 64 chunks, and have a kind (and a depth unless it is the root);
// that bounds the work at each offset, so resynchronising costs a fixed
// amount per byte. A file with damage is read a second time refusing, where
// the structure puts a node, one of an unusual shape that has a node of the
// usual shape inside it (a damaged length made it swallow the nodes after
// it); the reading that keeps more nodes is taken. The trailer looked for after damage
// must start its order list with the root and list at least the nodes read,
// unless it is the plain regeneration's own fixed trailer.

#include <cstdint>
#include <string>

#include "core/map_tree_record.h"

constexpr std::uint32_t TREE_NODE_NUMBER_LIMIT = 9999;

TreeRecord readMapTree(const std::string& bytes);

// The file of `record`: a record read from a well-formed file gives back the
// very bytes read. The banner is always written whole; the node count and the
// order list's count are those of the record's vectors.
std::string writeMapTree(const TreeRecord& record);

std::string encodeTreeNumber(const TreeNumber& number);

// The chunk with `id`, nullptr when the node has none.
const TreeChunk* findNodeChunk(const TreeNode& node, std::uint32_t id);

// Sets the value of a number chunk (parent, depth) and its decoded field,
// adding the chunk before the first chunk of a higher id when it is missing.
// A node with the id repeated gets every one of them set, so no reader of the
// file can take another value. The chunk's length padding is kept; every other
// chunk is left as it is.
void setNodeNumberChunk(TreeNode& node, std::uint32_t id, std::int32_t value);

// The value of a chunk that holds exactly one compact number.
bool decodeChunkNumber(const std::string& bytes, std::int32_t& value);

// The party's start map of the start block, NODE_FIELD_ABSENT when none.
std::int32_t startPartyMap(const TreeRecord& record);
