// The title reader over a 1 MiB settings file whose title is its last line,
// against a plain fgetc loop over the same file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/project/project_title.h"
#include "lib/file_names.h"
#include "testing/temporary_folder.h"

namespace {

// Builds lines of the form "EntryN=Value, more" until the text is 32 bytes short of 1 MiB or
// longer, then appends the title line last. The reader must therefore pass every earlier item, two
// per line because of the comma, before it finds the title.
std::string settingsOfOneMebibyte() {
  std::string contents = "[RPG_RT]\r\n";
  int line = 0;
  while (contents.size() < (1u << 20) - 32) contents += "Entry" + std::to_string(line++) + "=Value, more\r\n";
  return contents + "GameTitle=Benchmark\r\n";
}

void BM_ReadProjectTitleOneMebibyte(benchmark::State& state) {
  TemporaryFolder folder;
  const std::string contents = settingsOfOneMebibyte();
  folder.writeFile("RPG_RT.ini", contents);
  // The path asks for the file in lower case although it was written as RPG_RT.ini, so the lookup
  // has to match the name whatever its case.
  const std::string path = joinPath(folder.windowsPath(), "rpg_rt.ini");
  for (auto _ : state) {
    const std::string title = readProjectTitle(path);
    if (title != "Benchmark") state.SkipWithError("title not found");
    benchmark::DoNotOptimize(title);
  }
  // Both benchmarks count the same file size per iteration, so their throughputs can be compared
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(contents.size()));
}
BENCHMARK(BM_ReadProjectTitleOneMebibyte)->Unit(benchmark::kMillisecond);

void BM_FgetcLoopOneMebibyte(benchmark::State& state) {
  TemporaryFolder folder;
  const std::string contents = settingsOfOneMebibyte();
  folder.writeFile("RPG_RT.ini", contents);
  const std::string path = folder.pathOf("RPG_RT.ini");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      state.SkipWithError("cannot open");
      break;
    }
    std::size_t commas = 0;
    // Counting commas gives the loop a result to pass to DoNotOptimize, so the per-byte reads
    // cannot be dropped.
    for (int c; (c = std::fgetc(file)) != EOF;) commas += c == ',';
    std::fclose(file);
    benchmark::DoNotOptimize(commas);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(contents.size()));
}
BENCHMARK(BM_FgetcLoopOneMebibyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
