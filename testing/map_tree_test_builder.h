#pragma once
// Test support (header only): builds map tree files byte by byte, so that
// fixtures of any shape (nesting, areas, long chunks, unknown ids, damage) are
// made in the test itself.
//
// Usage:
//   TreeFileBuilder tree;
//   tree.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
//   tree.node(1, mapChunks("Pueblo", 0, 1));
//   tree.order = {0, 1};
//   const std::string file = tree.bytes();

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_record.h"

// A compact number in its shortest form.
inline std::string number(std::uint32_t value) { return encodeCompactNumber(value); }

inline std::string chunk(std::uint32_t id, const std::string& value) {
  return number(id) + number(static_cast<std::uint32_t>(value.size())) + value;
}

// Name, parent (none when 0), depth and kind 1, as the editor writes a map.
inline std::vector<std::string> mapChunks(const std::string& name, std::uint32_t parent, std::uint32_t depth,
                                          std::uint32_t kind = 1) {
  std::vector<std::string> chunks{chunk(1, name)};
  if (parent != 0) chunks.push_back(chunk(2, number(parent)));
  chunks.push_back(chunk(3, number(depth)));
  chunks.push_back(chunk(4, number(kind)));
  return chunks;
}

// The chunks of a node as a list, each value copied (for tests that index them).
inline std::vector<TreeChunk> chunkList(const TreeNode& node) {
  std::vector<TreeChunk> list;
  for (const TreeChunkView& view : nodeChunks(node)) list.push_back({view.id, view.lengthPadding, std::string(view.bytes)});
  return list;
}

struct TreeFileBuilder {
  std::vector<std::string> nodes;  // each a whole node, end byte included
  std::vector<std::uint32_t> order;
  std::uint32_t selected = 0;
  std::vector<std::string> startChunks;

  // Adds a node and returns its bytes.
  std::string node(std::uint32_t nodeNumber, const std::vector<std::string>& chunks) {
    std::string bytes = number(nodeNumber);
    for (const std::string& c : chunks) bytes += c;
    bytes.push_back('\0');
    nodes.push_back(bytes);
    return bytes;
  }

  std::string bytes() const {
    std::string file(TREE_BANNER, TREE_BANNER_SIZE);
    file += number(static_cast<std::uint32_t>(nodes.size()));
    for (const std::string& n : nodes) file += n;
    file += number(static_cast<std::uint32_t>(order.size()));
    for (std::uint32_t entry : order) file += number(entry);
    file += number(selected);
    for (const std::string& c : startChunks) file += c;
    file.push_back('\0');
    return file;
  }
};

// The map ID list holding `numbers` in their order.
inline MapIdList mapIdListOf(const std::vector<std::int32_t>& numbers) {
  MapIdList list;
  for (const std::int32_t number : numbers) mapIdListAppend(list, number);
  return list;
}

// The file that the plain regeneration writes for `title` and `maps`.
inline std::string plainTreeFile(const std::string& title, const std::vector<std::int32_t>& maps) {
  std::string file = buildHeaderBlock(title, static_cast<std::int32_t>(maps.size()));
  for (std::int32_t m : maps) file += buildMapRecord(m);
  return file + TREE_TRAILER;
}

// A nested tree with every kind of chunk worth carrying: a root, a town (1)
// with music, encounters and an unknown chunk, a house (2) inside it, an area
// (3) on the town, a cave (4) inside the house, map 200 (a two-byte number)
// with a 130-byte chunk (two-byte length) and an unknown two-byte chunk id, and
// a start block with the party on map 1 and a boat.
inline TreeFileBuilder nestedTree() {
  TreeFileBuilder tree;
  const std::string music = chunk(1, "Town") + chunk(2, number(0)) + chunk(3, number(100)) + std::string(1, '\0');
  const std::string encounters = number(2) + number(1) + chunk(1, number(7)) + std::string(1, '\0') + number(2) +
                                 chunk(1, number(9)) + std::string(1, '\0');
  tree.node(0, {chunk(1, "Demo"), chunk(4, number(0)), chunk(7, number(1)), chunk(11, number(0)),
                chunk(12, chunk(1, "(OFF)") + std::string(1, '\0'))});
  std::vector<std::string> town = mapChunks("Pueblo", 0, 1);
  town.push_back(chunk(5, number(3)));
  town.push_back(chunk(11, number(2)));
  town.push_back(chunk(12, music));
  town.push_back(chunk(41, encounters));
  town.push_back(chunk(44, number(25)));
  town.push_back(chunk(77, "unknown"));
  tree.node(1, town);
  tree.node(2, mapChunks("Casa", 1, 2));
  std::vector<std::string> area = mapChunks("Plaza", 1, 2, 2);
  area.push_back(chunk(51, std::string("\x01\0\0\0\x02\0\0\0\x05\0\0\0\x06\0\0\0", 16)));
  tree.node(3, area);
  tree.node(4, mapChunks("Cueva", 2, 3));
  std::vector<std::string> distant = mapChunks("Lejos", 0, 1);
  distant.push_back(chunk(22, std::string(130, 'b')));
  distant.push_back(chunk(300, "two-byte id"));
  tree.node(200, distant);
  tree.order = {0, 1, 2, 4, 3, 200};
  tree.selected = 2;
  tree.startChunks = {chunk(1, number(1)), chunk(2, number(10)), chunk(3, number(12)), chunk(11, number(200)),
                      chunk(12, number(3)), chunk(13, number(4))};
  return tree;
}

// A tree as the editor writes it: every node carries every chunk, a map under
// the root included its parent chunk "02 01 00" (with the depth and kind
// chunks after it, which read as a node of their own). A root "Demo Game",
// maps 1 "MAP0001", 2 "Map events" and 3 to 8 (4 under 3, 7 under 6, 8 under
// 7), and the area 9 "Area Test" on map 3; the party starts on map 3.
inline TreeFileBuilder editorTree() {
  const std::string music = chunk(1, "(OFF)") + chunk(2, number(0)) + chunk(3, number(100)) + chunk(4, number(100)) +
                            chunk(5, number(50)) + std::string(1, '\0');
  auto settings = [&](std::vector<std::string> chunks) {
    for (const std::string& c : {chunk(11, number(0)), chunk(12, music), chunk(21, number(0)), chunk(22, ""),
                                 chunk(31, number(0)), chunk(32, number(0)), chunk(33, number(0)),
                                 chunk(41, number(0)), chunk(44, number(25))}) {
      chunks.push_back(c);
    }
    return chunks;
  };
  TreeFileBuilder tree;
  tree.node(0, settings({chunk(1, "Demo Game"), chunk(2, number(0)), chunk(3, number(0)), chunk(4, number(0)),
                         chunk(7, number(1))}));
  const char* const names[] = {"MAP0001", "Map events", "Town", "Inn", "Cave", "Forest", "Castle", "Tower"};
  const std::uint32_t parents[] = {0, 0, 0, 3, 0, 0, 6, 7};
  const std::uint32_t depths[] = {1, 1, 1, 2, 1, 1, 2, 3};
  for (std::uint32_t m = 1; m <= 8; ++m) {
    tree.node(m, settings({chunk(1, names[m - 1]), chunk(2, number(parents[m - 1])), chunk(3, number(depths[m - 1])),
                           chunk(4, number(1)), chunk(5, number(1)), chunk(6, number(0)), chunk(7, number(0))}));
  }
  tree.node(9, {chunk(1, "Area Test"), chunk(2, number(3)), chunk(3, number(2)), chunk(4, number(2)),
                chunk(5, number(0)), chunk(6, number(0)), chunk(7, number(0)),
                chunk(51, std::string("\x02\0\0\0\x03\0\0\0\x06\0\0\0\x07\0\0\0", 16))});
  tree.order = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8};
  tree.selected = 3;
  tree.startChunks = {chunk(1, number(3)), chunk(2, number(9)), chunk(3, number(7))};
  return tree;
}

// Where node `k` of `tree` begins in its file (a count below 128).
inline std::size_t nodeOffset(const TreeFileBuilder& tree, std::size_t k) {
  std::size_t at = TREE_BANNER_SIZE + 1;
  for (std::size_t i = 0; i < k; ++i) at += tree.nodes[i].size();
  return at;
}
