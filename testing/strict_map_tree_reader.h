#pragma once
// Test support: a strict reader of the map tree file, written apart from
// core's reader (it shares no code with it) so that tests and fuzz targets can
// ask an outside opinion of every file the tool writes or calls healthy.
//
// It accepts a file only when everything in it is where and what the format
// says: the banner; the node count and exactly that many nodes, each a number
// and chunks `id length bytes` up to a 0, with a name chunk (text: no byte
// below 0x20 nor 0x7F) and no chunk id twice; the inside of every chunk whose layout is known (see
// strictChunkFits); the order list,
// the selected node and the start block, whose end byte is the file's last.
// Across the nodes: numbers are unique, node 0 is there; kind 0 is the root's
// alone, a kind is 0, 1 or 2; every parent is a node and the parents lead to
// the root; an area (kind 2) lies on a map; every order list entry names a
// node (but for the plain regeneration's fixed list 0 to 4). It never stops
// reading on its own: a length or a count beyond the bytes left is refused.

#include <cstdint>
#include <string>
#include <vector>

struct StrictTreeNode {
  std::uint32_t number = 0;
  std::string name;
  std::int64_t parent = -1;  // -1: no parent chunk
  std::int64_t kind = -1;    // -1: no kind chunk
};

struct StrictTree {
  bool accepted = false;
  std::string reason;        // why the file was refused; empty when accepted
  std::int64_t offset = -1;  // where (-1 when it concerns the whole tree)
  std::vector<StrictTreeNode> nodes;
  std::vector<std::uint32_t> order;
  std::uint32_t selected = 0;
  std::string startBlock;    // the start block's bytes before its end byte
};

StrictTree strictReadMapTree(const std::string& bytes);

// Whether a chunk's value fits its id's layout; start: a start block chunk.
bool strictChunkFits(bool start, std::uint32_t id, const std::string& value);
