// The check's look at the rest of a 2048-map project whose map files hold
// 100 KiB each (200 MiB in all): the framing of RPG_RT.ldb and of every map
// file, and the search for copies of the map tree. Reads, bytes read and time,
// on the in-memory disk and in a real temporary folder (the second run on
// files the system already holds in memory).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "testing/project_file_test_builder.h"
#include "core/project/project_reading.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

constexpr int MAP_FILES = 2048;
constexpr std::size_t MAP_FILE_SIZE = 100 * 1024;

std::string mapFileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "Map%04d.lmu", number);
  return name;
}

void report(benchmark::State& state, const ProjectReading& reading) {
  state.counters["filesFramed"] = reading.mapFilesFramed + 1.0;
  state.counters["readsPerFile"] = static_cast<double>(reading.framingReads) / (reading.mapFilesFramed + 1.0);
  state.counters["framingBytesRead"] = static_cast<double>(reading.framingBytesRead);
  state.counters["damaged"] = static_cast<double>(reading.mapFileTrouble.size());
}

void BM_ProjectFiles2048MapsOf100KiBInMemory(benchmark::State& state) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  disk.addFile("C:\\Juego\\RPG_RT.ldb", databaseLayout(1 << 20).bytes);
  const std::string map = mapFileLayout(MAP_FILE_SIZE).bytes;
  for (int m = 1; m <= MAP_FILES; ++m) disk.addFile("C:\\Juego\\" + mapFileName(m), map);
  ScopedFileSystem installed(disk);
  ProjectReading reading = readProject("C:\\Juego");
  for (auto _ : state) {
    readProjectFiles(reading);
    benchmark::DoNotOptimize(reading.mapFileTrouble.data());
  }
  report(state, reading);
}
BENCHMARK(BM_ProjectFiles2048MapsOf100KiBInMemory)->Unit(benchmark::kMillisecond);

void BM_ProjectFiles2048MapsOf100KiBInRealFolder(benchmark::State& state) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Benchmark\r\n");
  folder.writeFile("RPG_RT.ldb", databaseLayout(1 << 20).bytes);
  const std::string map = mapFileLayout(MAP_FILE_SIZE).bytes;
  for (int m = 1; m <= MAP_FILES; ++m) folder.writeFile(mapFileName(m), map);
  ProjectReading reading = readProject(folder.windowsPath());
  for (auto _ : state) {
    readProjectFiles(reading);
    benchmark::DoNotOptimize(reading.mapFileTrouble.data());
  }
  report(state, reading);
}
BENCHMARK(BM_ProjectFiles2048MapsOf100KiBInRealFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
