// Cost of drawing a 2048-map tree as text: a named tree six levels deep (no
// two lines alike), the plain run's tree (one run of alike lines), and the
// rescue of the plain run's tree cut at 77 % (kept, one name recovered, the
// rest added). Measured in time here; `bash scripts/tree-view-measure.sh`
// counts the drawing's instructions under callgrind.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "report/tree_view.h"
#include "core/tree/map_tree_reader.h"
#include "core/rescue/map_tree_rescue.h"
#include "testing/map_tree_test_builder.h"

namespace {

constexpr std::uint32_t MAPS = 2048;

std::vector<std::int32_t> allMaps() {
  std::vector<std::int32_t> maps;
  for (std::uint32_t m = 1; m <= MAPS; ++m) maps.push_back(static_cast<std::int32_t>(m));
  return maps;
}

// Maps 1 to 2048, each under map m / 4 (the first three under the root), named, the start on map 1.
TreeDrawing namedDrawing() {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "Aventura"), chunk(4, number(0))});
  std::vector<std::vector<std::uint32_t>> children(MAPS + 1);
  std::vector<std::uint32_t> depth(MAPS + 1, 1);
  for (std::uint32_t m = 1; m <= MAPS; ++m) {
    const std::uint32_t parent = m < 4 ? 0 : m / 4;
    depth[m] = parent == 0 ? 1 : depth[parent] + 1;
    children[parent].push_back(m);
    tree.node(m, mapChunks("Mapa del pueblo " + std::to_string(m), parent, depth[m]));
  }
  std::vector<std::uint32_t> stack{0};
  while (!stack.empty()) {
    const std::uint32_t at = stack.back();
    stack.pop_back();
    tree.order.push_back(at);
    for (auto it = children[at].rbegin(); it != children[at].rend(); ++it) stack.push_back(*it);
  }
  tree.startChunks = {chunk(1, number(1)), chunk(2, number(10)), chunk(3, number(12))};
  return planOfTree(readMapTree(tree.bytes()));
}

TreeDrawing plainDrawing() { return planOfTree(readMapTree(plainTreeFile("Aventura", allMaps()))); }

TreeDrawing damagedRescueDrawing() {
  std::string file = plainTreeFile("Aventura", allMaps());
  file.resize(file.size() * 77 / 100);
  const TreeRecord tree = readMapTree(file);
  return planOfRescue(tree, rescueMapTree(tree, mapIdListOf(allMaps()), "Aventura"), {});
}

void draw(benchmark::State& state, const TreeDrawing& drawing) {
  // Building the drawing freed thousands of small blocks: the C library sorts
  // them at the next large request, which is this one, not the drawing's.
  std::string large;
  large.reserve(1 << 20);
  benchmark::DoNotOptimize(large.data());
  for (auto _ : state) benchmark::DoNotOptimize(treeText(drawing, false));
  state.counters["lines"] = static_cast<double>(drawing.lines.size());
}

void BM_DrawNamed2048(benchmark::State& state) { draw(state, namedDrawing()); }
void BM_DrawPlain2048(benchmark::State& state) { draw(state, plainDrawing()); }
void BM_DrawDamagedRescue2048(benchmark::State& state) { draw(state, damagedRescueDrawing()); }
BENCHMARK(BM_DrawNamed2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPlain2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawDamagedRescue2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
