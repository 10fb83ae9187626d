// The heap a check and a rescue take: at most four times the map tree file
// read, plus a small constant, from reading the bytes to writing the new tree;
// a file of nothing but the smallest nodes at most 15 times.
// The executable counts its own allocations, so it holds no other test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "core/rescue/map_tree_rescue.h"
#include "testing/map_tree_test_builder.h"
#include "core/tree/map_tree_writer.h"

namespace {

// Bytes in use and the most in use since the last reset. Each block carries
// its size in front of it.
std::size_t inUse = 0;
std::size_t mostInUse = 0;
constexpr std::size_t HEADER = alignof(std::max_align_t);

void* counted(std::size_t size) {
  void* block = std::malloc(size + HEADER);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  inUse += size;
  mostInUse = std::max(mostInUse, inUse);
  return static_cast<char*>(block) + HEADER;
}

void release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - HEADER;
  inUse -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

constexpr int MAPS = 2048;
constexpr std::size_t SMALL_CONSTANT = 1u << 20;
// A file of nothing but the smallest nodes (4 bytes each): each costs its
// node record beside its bytes, up to 15 times the file (as the README says).
constexpr std::size_t SMALLEST_NODES_BOUND = 15;

// 2048 maps, each under map m / 4, with names, music and an unknown chunk of
// `extra` bytes, so that the file is large.
std::string bigTree(std::size_t extra) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Grande"), chunk(4, number(0))});
  std::vector<std::uint32_t> order{0};
  for (int m = 1; m <= MAPS; ++m) {
    const int parent = m < 4 ? 0 : m / 4;
    std::vector<std::string> chunks = mapChunks("Mapa " + std::to_string(m), parent, 1);
    chunks.push_back(chunk(12, chunk(1, "Tema") + chunk(3, number(90)) + std::string(1, '\0')));
    chunks.push_back(chunk(90, std::string(extra, static_cast<char>('a' + m % 26))));
    tree.node(static_cast<std::uint32_t>(m), chunks);
    order.push_back(static_cast<std::uint32_t>(m));
  }
  tree.order = order;
  tree.selected = 1;
  tree.startChunks = {chunk(1, number(1)), chunk(2, number(3)), chunk(3, number(4))};
  return tree.bytes();
}

// Many small nodes whose numbers repeat, as damage or another program may
// leave them: each node costs the reader more beside its bytes than a large one.
std::string manySmallNodes(int count) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Grande"), chunk(4, number(0))});
  for (int k = 0; k < count; ++k) {
    const int m = k % MAPS + 1;
    std::vector<std::string> chunks = mapChunks("Mapa " + std::to_string(m), 0, 1);
    chunks.push_back(chunk(90, std::string(30, 'x')));
    tree.node(static_cast<std::uint32_t>(m), chunks);
  }
  tree.order = {0};
  tree.startChunks = {chunk(1, number(1))};
  return tree.bytes();
}

// Sixteen zero bytes every 4 KiB.
std::string zeroedEvery4KiB(std::string file) {
  for (std::size_t at = 4096; at + 16 < file.size(); at += 4096) std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), 16, '\0');
  return file;
}

std::string randomBytes(std::size_t size) {
  std::string file(size, '\0');
  std::uint32_t state = 20261213;
  for (char& byte : file) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return file;
}

MapIdList allMaps() {
  MapIdList maps;
  for (int m = 1; m <= MAPS; ++m) maps.ids[static_cast<std::size_t>(maps.count++)] = m;
  return maps;
}

// The most heap in use, over what was in use before, from reading a copy of
// `file` to writing the rescued tree, the check's findings taken on the way.
std::size_t peakOfCheckAndRescue(const std::string& file, const MapIdList& maps) {
  const std::size_t before = inUse;
  mostInUse = inUse;
  {
    const std::string bytes = file;  // the file as read
    TreeRecord source = readMapTree(bytes);
    const std::vector<TreeFinding> findings = checkMapTree(source, maps);
    TreeRescue rescue = rescueMapTree(std::move(source), maps, "Grande");
    source = TreeRecord();
    const std::string written = writeMapTree(rescue.tree);
    EXPECT_FALSE(written.empty());
  }
  return mostInUse - before;
}

TEST(MapTreeMemory, CheckAndRescueTakeAtMostFourTimesTheFile) {
  const MapIdList maps = allMaps();
  const std::string big = bigTree(2000);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a healthy tree of 2048 maps", big},
      {"the same with 16 zero bytes every 4 KiB", zeroedEvery4KiB(big)},
      {"random bytes", randomBytes(big.size())},
      {"100,000 small nodes with 16 zero bytes every 4 KiB", zeroedEvery4KiB(manySmallNodes(100000))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t peak = peakOfCheckAndRescue(c.file, maps);
    std::printf("%s: %zu bytes, at most %zu bytes of heap in use (%.2f times)\n", c.what, c.file.size(), peak,
                static_cast<double>(peak) / static_cast<double>(c.file.size()));
    EXPECT_LE(peak, 4 * c.file.size() + SMALL_CONSTANT);
  }
}

// The smallest nodes a file can hold: a one-byte number, an empty name chunk
// and the end byte, four bytes each; each costs the reader its node record.
std::string smallestNodes(std::size_t count) {
  std::string file(TREE_BANNER, TREE_BANNER_SIZE);
  file += encodeCompactNumber(static_cast<std::uint32_t>(count));
  for (std::size_t k = 0; k < count; ++k) file += std::string("\x01\x01\x00\x00", 4);
  return file + std::string("\x00\x00\x00", 3);
}

TEST(MapTreeMemory, TheSmallestNodesTakeAtMostTheStatedBound) {
  const MapIdList maps = allMaps();
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "with 16 zero bytes every 4 KiB" : "whole");
    const std::string file = damaged ? zeroedEvery4KiB(smallestNodes(1u << 20)) : smallestNodes(1u << 20);
    const std::size_t peak = peakOfCheckAndRescue(file, maps);
    std::printf("the smallest nodes%s: %zu bytes, at most %zu bytes of heap in use (%.2f times)\n",
                damaged ? ", damaged" : "", file.size(), peak, static_cast<double>(peak) / static_cast<double>(file.size()));
    EXPECT_LE(peak, SMALLEST_NODES_BOUND * file.size() + SMALL_CONSTANT);
  }
}

}  // namespace
