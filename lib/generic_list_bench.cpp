// The generic list against std::list on the same work: appending, walking,
// erasing from the middle and assigning over existing nodes, for one 32-bit and
// one 64-bit element type.

#include "lib/generic_list.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <list>

namespace {

// Each benchmark receives this as state.range(0). It is the number of elements filled, walked or
// assigned, and the length the erase benchmarks start from.
constexpr std::int64_t kElements = 4096;

// Appends count values 0, 1, 2, ... converted to T. A 4096-long list therefore ends with 4095,
// which fits even in uint32_t.
template <typename T>
void fillGeneric(List<T>& list, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) listPushBack(list, static_cast<T>(i));
}

template <typename T>
void fillStd(std::list<T>& list, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) list.push_back(static_cast<T>(i));
}

// The list record is initialized once, outside the loop. Each timed pass appends range(0) elements
// and clears them again, so every iteration pays for both creating and releasing the nodes.
template <typename T>
void GenericPushBack(benchmark::State& state) {
  List<T> list;
  listInit(list);
  for (auto _ : state) {
    fillGeneric(list, state.range(0));
    // ClobberMemory makes the appended nodes count as written before the clear, so the compiler
    // cannot drop the appends.
    benchmark::ClobberMemory();
    listClear(list);
  }
  listDestroy(list);
  // Items are the appended elements, so the reported rate is per element: 4096 per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Same work as GenericPushBack, with std::list::clear releasing the nodes inside the timed loop.
template <typename T>
void StdPushBack(benchmark::State& state) {
  std::list<T> list;
  for (auto _ : state) {
    fillStd(list, state.range(0));
    benchmark::ClobberMemory();
    list.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The list is filled once before the loop, so only the walk and the summing are timed.
template <typename T>
void GenericIterate(benchmark::State& state) {
  List<T> list;
  listInit(list);
  fillGeneric(list, state.range(0));
  for (auto _ : state) {
    // The sum exists only to feed DoNotOptimize, which keeps the walk from being removed.
    T sum = 0;
    // end is taken once before the walk rather than recomputed at every step.
    const ListIterator<T> end = listEnd(list);
    for (ListIterator<T> it = listBegin(list); listIterNotEqual(it, end); listIterNext(it))
      sum += *listIterElem(it);
    benchmark::DoNotOptimize(sum);
  }
  listDestroy(list);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename T>
void StdIterate(benchmark::State& state) {
  std::list<T> list;
  fillStd(list, state.range(0));
  for (auto _ : state) {
    T sum = 0;
    for (const T& value : list) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Erases the middle half one element at a time; refilling is not timed.
template <typename T>
void GenericEraseMiddle(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  List<T> list;
  listInit(list);
  for (auto _ : state) {
    state.PauseTiming();
    // listAssignFill refills the list to count elements of value 1, including the half erased in
    // the previous iteration. Timing is paused, so this refill costs nothing in the result.
    listAssignFill(list, static_cast<std::uint32_t>(count), T(1));
    ListIterator<T> it = listBegin(list);
    for (std::int64_t i = 0; i < count / 4; ++i) listIterNext(it);
    state.ResumeTiming();
    // With count 4096, the iterator was moved 1024 steps to index 1024. Each of the 2048 erasures
    // then takes the position the previous one returned, leaving indices 0 to 1023 and 3072 to
    // 4095.
    for (std::int64_t i = 0; i < count / 2; ++i) it = listErase(list, it);
    benchmark::DoNotOptimize(it);
  }
  listDestroy(list);
  // Only the count / 2 erasures are counted as items.
  state.SetItemsProcessed(state.iterations() * (count / 2));
}

template <typename T>
void StdEraseMiddle(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  std::list<T> list;
  for (auto _ : state) {
    state.PauseTiming();
    // std::list counterpart of the untimed refill: assign restores count copies of 1, and
    // std::next walks count / 4 nodes to the starting position.
    list.assign(static_cast<std::size_t>(count), T(1));
    auto it = std::next(list.begin(), count / 4);
    state.ResumeTiming();
    for (std::int64_t i = 0; i < count / 2; ++i) it = list.erase(it);
    benchmark::DoNotOptimize(it);
  }
  state.SetItemsProcessed(state.iterations() * (count / 2));
}

// Two lists of the same length: every assignment overwrites nodes in place.
template <typename T>
void GenericAssignReusingNodes(benchmark::State& state) {
  List<T> source;
  List<T> destination;
  listInit(source);
  listInit(destination);
  fillGeneric(source, state.range(0));
  fillGeneric(destination, state.range(0));
  for (auto _ : state) {
    // Both lists hold range(0) elements, so each assignment has a destination node for every
    // source value.
    listAssign(destination, source);
    benchmark::ClobberMemory();
  }
  listDestroy(source);
  listDestroy(destination);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename T>
void StdAssignReusingNodes(benchmark::State& state) {
  std::list<T> source;
  std::list<T> destination;
  fillStd(source, state.range(0));
  fillStd(destination, state.range(0));
  for (auto _ : state) {
    // The std::list side of the same comparison, measured through copy assignment.
    destination = source;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Benchmarks are registered in Generic/Std pairs, first for uint32_t and then for uint64_t, all at
// kElements, so each pair reports side by side.
BENCHMARK_TEMPLATE(GenericPushBack, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdPushBack, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericPushBack, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdPushBack, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericIterate, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdIterate, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericIterate, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdIterate, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericEraseMiddle, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdEraseMiddle, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericEraseMiddle, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdEraseMiddle, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericAssignReusingNodes, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdAssignReusingNodes, std::uint32_t)->Arg(kElements);
BENCHMARK_TEMPLATE(GenericAssignReusingNodes, std::uint64_t)->Arg(kElements);
BENCHMARK_TEMPLATE(StdAssignReusingNodes, std::uint64_t)->Arg(kElements);

}  // namespace

BENCHMARK_MAIN();
