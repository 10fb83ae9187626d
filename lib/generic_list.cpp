#include "lib/generic_list.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace list_detail {

void nodeAllocationFailed() {
  std::fputs("quorvel: out of memory for a list node\n", stderr);
  std::abort();
}

}  // namespace list_detail

namespace {

constexpr std::size_t roundUp(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

// A node is the two links then the value, nothing more; the List record is a
// node's link part, so it can stand in for a node as the ring's sentinel.
template <typename T>
constexpr bool hasListLayout() {
  using Node = ListNode<T>;
  constexpr std::size_t link = sizeof(Node*);
  return std::is_standard_layout_v<Node> && std::is_trivially_copyable_v<Node> &&
         offsetof(Node, prev) == 0 && offsetof(Node, next) == link &&
         offsetof(Node, value) == roundUp(2 * link, alignof(T)) &&
         sizeof(Node) == roundUp(roundUp(2 * link, alignof(T)) + sizeof(T), alignof(Node)) &&
         std::is_standard_layout_v<List<T>> && offsetof(List<T>, last) == offsetof(Node, prev) &&
         offsetof(List<T>, first) == offsetof(Node, next) && sizeof(List<T>) == 2 * link &&
         alignof(List<T>) == alignof(Node) && sizeof(ListIterator<T>) == link;
}

static_assert(hasListLayout<std::uint8_t>());
static_assert(hasListLayout<std::uint16_t>());
static_assert(hasListLayout<std::uint32_t>());
static_assert(hasListLayout<std::uint64_t>());
static_assert(hasListLayout<std::int8_t>());
static_assert(hasListLayout<std::int16_t>());
static_assert(hasListLayout<std::int32_t>());
static_assert(hasListLayout<std::int64_t>());
static_assert(hasListLayout<float>());
static_assert(hasListLayout<double>());

// The floating-point instances are IEEE 754 binary32 and binary64.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

}  // namespace

QUORVEL_LIST_INSTANCES()
