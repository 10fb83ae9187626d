// Speed of the map tree reader and writer on a 2048-map tree with nesting, of
// reading it damaged, and of a --rescue of a 2048-map project end to end, on
// the in-memory disk and in a real temporary folder.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "core/rescue/map_tree_rescue.h"
#include "testing/map_tree_test_builder.h"
#include "core/writing/project_rescue.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

constexpr int MAPS = 2048;

std::string mapFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "Map%04d.lmu", number);
  return name;
}

// Maps 1 to 2048, each under map m / 4 (the first three under the root), so
// the tree is six levels deep; every map carries music, encounters and an
// area rectangle like an edited project's, and the start block places the party.
std::string nestedTreeFile() {
  TreeFileBuilder tree;
  // The root is node 0 with kind 0 and its own name chunk. Its music chunk 12 ends with a single
  // zero byte, because that layout requires the inner chunks to stop at a 0 exactly at the chunk's
  // end.
  tree.node(0, {chunk(1, "Benchmark"), chunk(4, number(0)), chunk(7, number(1)), chunk(11, number(0)),
                chunk(12, chunk(1, "(OFF)") + std::string(1, '\0'))});
  // Both vectors are indexed by map number, so slot 0 is the root; depth starts at 1 and is
  // overwritten for every map below.
  std::vector<std::vector<int>> children(MAPS + 1);
  std::vector<int> depth(MAPS + 1, 1);
  // Music holds a name and the numbers 2 to 5, then the closing 0, matching the layout chunk 12
  // must fit.
  const std::string music = chunk(1, "Town2") + chunk(2, number(0)) + chunk(3, number(100)) + chunk(4, number(100)) +
                            chunk(5, number(50)) + std::string(1, '\0');
  // An encounter list of one entry: count 1, index 1, chunk 1 holding the number 3, then the 0
  // that ends the entry.
  const std::string encounters = number(1) + number(1) + chunk(1, number(3)) + std::string(1, '\0');
  for (int m = 1; m <= MAPS; ++m) {
    // Since m / 4 < m, the parent's depth is already set. For example, 2048 goes to 512, 128, 32,
    // 8, 2 and then the root, which gives depth 6.
    const int parent = m < 4 ? 0 : m / 4;
    depth[m] = parent == 0 ? 1 : depth[parent] + 1;
    children[parent].push_back(m);
    std::vector<std::string> chunks = mapChunks("Mapa del pueblo " + std::to_string(m), parent, depth[m]);
    chunks.push_back(chunk(5, number(m % 20)));
    chunks.push_back(chunk(6, number(m % 15)));
    chunks.push_back(chunk(11, number(2)));
    chunks.push_back(chunk(12, music));
    chunks.push_back(chunk(21, number(0)));
    chunks.push_back(chunk(31, number(1)));
    chunks.push_back(chunk(32, number(1)));
    chunks.push_back(chunk(33, number(1)));
    chunks.push_back(chunk(41, encounters));
    chunks.push_back(chunk(44, number(25)));
    // The area chunk 51 must be exactly 16 bytes, or the reader records a chunk fault.
    chunks.push_back(chunk(51, std::string(16, '\0')));
    tree.node(static_cast<std::uint32_t>(m), chunks);
  }
  // This walk is depth-first pre-order from the root. Children are pushed in reverse so the
  // smallest number pops first, giving an order list of 0, 1, 4, 16, 64 and so on.
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    tree.order.push_back(static_cast<std::uint32_t>(at));
    for (auto it = children[at].rbegin(); it != children[at].rend(); ++it) stack.push_back(*it);
  }
  tree.selected = 1;
  tree.startChunks = {chunk(1, number(1)), chunk(2, number(10)), chunk(3, number(12))};
  return tree.bytes();
}

// The same file with eight bursts of garbage spread over it.
std::string damagedTreeFile() {
  std::string file = nestedTreeFile();
  // Each burst overwrites 12 bytes in place, so the size is unchanged. For a 9000-byte file the
  // bursts start at 1000, 2000 and so on up to 8000.
  for (std::size_t k = 1; k <= 8; ++k) file.replace(file.size() * k / 9, 12, std::string(12, '\xFF'));
  return file;
}

void BM_ReadNested2048(benchmark::State& state) {
  const std::string file = nestedTreeFile();
  for (auto _ : state) benchmark::DoNotOptimize(readMapTree(file));
  // Bytes per iteration times iterations lets the report show throughput as well as time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["fileBytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadNested2048)->Unit(benchmark::kMicrosecond);

// The healthy nested tree damaged three ways, each read at most three times
// as slowly as the healthy tree: 0 one trailing byte, 1 sixteen zero bytes in
// the middle, 2 cut at 60 %.
std::string nestedDamaged(std::int64_t how) {
  std::string file = nestedTreeFile();
  if (how == 0) file.push_back('\x01');
  if (how == 1) file.replace(file.size() / 2, 16, std::string(16, '\0'));
  // Keeping 60 % drops the trailer that ends the file, so the reader must look for it from the end
  // and keep cut nodes. For example, 10000 bytes becomes 6000.
  if (how == 2) file.resize(file.size() * 6 / 10);
  return file;
}

void BM_ReadNestedDamaged2048(benchmark::State& state) {
  const std::string file = nestedDamaged(state.range(0));
  // The labels are indexed by the argument, so the Args registered below must stay 0 to 2.
  const char* const labels[] = {"one trailing byte", "16 zero bytes in the middle", "cut at 60 %"};
  state.SetLabel(labels[state.range(0)]);
  std::size_t nodes = 0;
  for (auto _ : state) {
    const TreeRecord record = readMapTree(file);
    // Only the last iteration's count is reported, since every iteration reads the same file.
    nodes = record.nodes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["nodesKept"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ReadNestedDamaged2048)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WriteNested2048(benchmark::State& state) {
  const std::string file = nestedTreeFile();
  const TreeRecord record = readMapTree(file);
  // The write is timed only on a record that read whole and writes back the identical bytes.
  // Otherwise the run is marked as an error.
  if (!record.damage.empty() || writeMapTree(record) != file) state.SkipWithError("the fixture does not round-trip");
  for (auto _ : state) benchmark::DoNotOptimize(writeMapTree(record));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_WriteNested2048)->Unit(benchmark::kMicrosecond);

void BM_ReadDamaged2048(benchmark::State& state) {
  const std::string file = damagedTreeFile();
  std::size_t nodes = 0;
  std::size_t damage = 0;
  for (auto _ : state) {
    const TreeRecord record = readMapTree(file);
    nodes = record.nodes.size();
    damage = record.damage.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["nodesKept"] = static_cast<double>(nodes);
  state.counters["damage"] = static_cast<double>(damage);
}
BENCHMARK(BM_ReadDamaged2048)->Unit(benchmark::kMicrosecond);

// The worst case for resynchronisation: nothing after the banner parses.
void BM_ReadGarbage128KiB(benchmark::State& state) {
  std::string file(TREE_BANNER, TREE_BANNER_SIZE);
  // The file is filled past the banner up to 131072 bytes (128 << 10) with bytes derived from i.
  for (std::size_t i = 0; file.size() < (128u << 10); ++i) file.push_back(static_cast<char>((i * 7919) >> 3));
  for (auto _ : state) benchmark::DoNotOptimize(readMapTree(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadGarbage128KiB)->Unit(benchmark::kMicrosecond);

void BM_CheckAndRescueRecord2048(benchmark::State& state) {
  // The damaged file is read once outside the loop, so only the check and the rescue are timed.
  const TreeRecord record = readMapTree(damagedTreeFile());
  std::vector<std::int32_t> maps;
  // All 2048 map numbers are given as present, so the map list matches every node in the tree.
  for (int m = 1; m <= MAPS; ++m) maps.push_back(m);
  for (auto _ : state) {
    benchmark::DoNotOptimize(checkMapTree(record, mapIdListOf(maps)));
    benchmark::DoNotOptimize(rescueMapTree(record, mapIdListOf(maps), "Benchmark"));
  }
}
BENCHMARK(BM_CheckAndRescueRecord2048)->Unit(benchmark::kMicrosecond);

void BM_Rescue2048MapsInMemory(benchmark::State& state) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  // The map files are empty; only their names, Map0001.lmu to Map2048.lmu, are placed on the disk.
  for (int m = 1; m <= MAPS; ++m) disk.addFile("C:\\Juego\\" + mapFileName(m), "");
  const std::string damaged = damagedTreeFile();
  for (auto _ : state) {
    // Timing is paused while the damaged tree is put back, so each iteration starts from the same
    // file and only the rescue is measured.
    state.PauseTiming();
    disk.addFile("C:\\Juego\\RPG_RT.lmt", damaged);  // every run rescues the damaged tree
    {
      ScopedFileSystem installed(disk);
      state.ResumeTiming();
      if (!rescueProject("C:\\Juego", "", false).ok) state.SkipWithError("rescue failed");
      // The scope closes while timing is still paused, so the destruction of `installed` is not
      // measured.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Rescue2048MapsInMemory)->Unit(benchmark::kMillisecond);

void BM_Rescue2048MapsInRealFolder(benchmark::State& state) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  for (int m = 1; m <= MAPS; ++m) folder.writeFile(mapFileName(m), "");
  const std::string damaged = damagedTreeFile();
  for (auto _ : state) {
    state.PauseTiming();
    // The damaged tree is rewritten outside the timed span before each rescue, as in the in-memory
    // case.
    folder.writeFile("RPG_RT.lmt", damaged);
    state.ResumeTiming();
    if (!rescueProject(folder.windowsPath(), "", false).ok) state.SkipWithError("rescue failed");
  }
}
BENCHMARK(BM_Rescue2048MapsInRealFolder)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
