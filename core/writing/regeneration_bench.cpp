// Time of a regeneration of a 2048-map project, and the file-system calls it
// makes, on the in-memory disk and in a real temporary folder.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/writing/regeneration.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

std::string mapFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "Map%04d.lmu", number);
  return name;
}

void BM_Regenerate2048MapsInMemory(benchmark::State& state) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  for (int m = 1; m <= 2048; ++m) disk.addFile("C:\\Juego\\" + mapFileName(m), "");
  ScopedFileSystem installed(disk);
  regenerateMapTree("C:\\Juego");  // from here on every run replaces a map tree and a backup
  disk.resetCounts();
  for (auto _ : state) {
    if (regenerateMapTree("C:\\Juego") != REGEN_OK) state.SkipWithError("regeneration failed");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["writeCalls"] = disk.counts().write / runs;
  state.counters["bytesWritten"] = static_cast<double>(disk.counts().bytesWritten) / runs;
  state.counters["openCalls"] = disk.counts().open / runs;
  state.counters["listCalls"] = disk.counts().list / runs;
}
BENCHMARK(BM_Regenerate2048MapsInMemory)->Unit(benchmark::kMicrosecond);

void BM_Regenerate2048MapsInRealFolder(benchmark::State& state) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  for (int m = 1; m <= 2048; ++m) folder.writeFile(mapFileName(m), "");
  for (auto _ : state) {
    if (regenerateMapTree(folder.windowsPath()) != REGEN_OK) state.SkipWithError("regeneration failed");
  }
}
BENCHMARK(BM_Regenerate2048MapsInRealFolder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
