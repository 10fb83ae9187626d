// What one reading of each clock costs with the real sources.

#include <benchmark/benchmark.h>

#include "lib/clock.h"
#include "lib/stopwatch.h"

namespace {

// Resetting first makes the first iteration pay for choosing a source, and every later one only
// reads the source already chosen.
void BM_TimerSeconds(benchmark::State& state) {
  timerResetChoice();
  for (auto _ : state) benchmark::DoNotOptimize(timerSeconds());
}
BENCHMARK(BM_TimerSeconds);

void BM_CurrentDateSerial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(currentDateSerial());
}
BENCHMARK(BM_CurrentDateSerial);

void BM_StopwatchExpiredWhileRunning(benchmark::State& state) {
  // Started once before the loop, so each iteration only asks whether the same running stopwatch
  // has expired.
  Stopwatch stopwatch{};
  stopwatchStart(stopwatch, 3600.0);
  for (auto _ : state) benchmark::DoNotOptimize(stopwatchExpired(stopwatch));
}
BENCHMARK(BM_StopwatchExpiredWhileRunning);

}  // namespace

BENCHMARK_MAIN();
