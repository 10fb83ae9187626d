#pragma once
// The library's sequence container: a circular doubly-linked list closed by its
// own record, written once over the element type and compiled into the library
// for ten numeric element types (the instances at the end of this header). Every
// element lives in a heap block of its own that holds the two links and the value.
//
// Positions are ListIterator values; the end position designates the List record,
// which is the ring's sentinel, so inserting and erasing never need a special
// case. No element count is stored: listSize walks the ring.
//
// The list checks no argument. Callers never erase the end position, pop from an
// empty list or read an element there; debug builds assert on the cases the list
// can see (listErase, the pops, listFront, listBack). An iterator alone does not
// know its list, so listIterElem at the end position cannot be caught.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// One element's heap block: exactly the two links and the value. The List record
// is read and written through ListNode pointers as the ring's sentinel, so accesses
// through this type must not be assumed apart from List accesses by type-based
// alias analysis: may_alias tells the compiler so.
template <typename T>
struct [[gnu::may_alias]] ListNode {
  ListNode* prev;  // towards the front; the List record for the first node
  ListNode* next;  // towards the back; the List record for the last node
  T value;
};

// Element hooks. Every instance copies an element as its bits at its width (a
// negative zero or a NaN payload is stored unchanged) and does nothing to destroy
// one. listElemSpare is part of the surface but no list operation calls it.
template <typename T>
void listElemCopy(T& destination, const T& source) {
  std::memcpy(&destination, &source, sizeof(T));
}

template <typename T>
void listElemDestroy(T& /*element*/) {}

template <typename T>
void listElemSpare(T& /*destination*/, const T& /*source*/) {}

// What an instance does with single elements and with node blocks. The ten
// instances use these; a test instantiates the list with hooks that count or fail.
template <typename T>
struct ListElemHooks {
  static void elemCopy(T& destination, const T& source) { listElemCopy(destination, source); }
  static void elemDestroy(T& element) { listElemDestroy(element); }
  static void* nodeAllocate(std::size_t size) { return std::malloc(size); }
  static void nodeRelease(void* block) { std::free(block); }
};

// The list record and the ring's sentinel: it has the layout of a node's links,
// `last` in the place of `prev` and `first` in the place of `next`, and nothing
// else. Aligned like a node, since it is addressed as one.
template <typename T, typename Hooks = ListElemHooks<T>>
struct alignas(ListNode<T>) List {
  ListNode<T>* last;
  ListNode<T>* first;
};

// A position in a list; the end position designates the List record.
template <typename T>
struct ListIterator {
  ListNode<T>* node;
};

// The predicate of listRemoveIf: non-zero erases the element.
template <typename T>
using ListPredicate = std::int32_t (*)(T& element);

// Truth values of the iterator comparisons.
constexpr std::int32_t LIST_TRUE = -1;
constexpr std::int32_t LIST_FALSE = 0;

namespace list_detail {

template <typename T, typename Hooks>
inline ListNode<T>* sentinel(const List<T, Hooks>& list) {
  return reinterpret_cast<ListNode<T>*>(const_cast<List<T, Hooks>*>(&list));
}

// Overwriting a node's value: a plain assignment of the bits, without the element
// hooks. memmove, since a list assigned to itself overwrites a value by itself.
template <typename T>
inline void assignBits(T& destination, const T& source) {
  std::memmove(&destination, &source, sizeof(T));
}

// Ends the process with a message on the standard error stream: a list that
// cannot get a node has no way to report it and must not link a null block.
[[noreturn]] void nodeAllocationFailed();

}  // namespace list_detail

// --- iterators

template <typename T>
inline void listIterMake(ListIterator<T>& iterator, ListNode<T>* node) {
  iterator.node = node;
}

template <typename T>
inline T* listIterElem(const ListIterator<T>& iterator) {
  return &iterator.node->value;
}

template <typename T>
inline void listIterNext(ListIterator<T>& iterator) {
  iterator.node = iterator.node->next;
}

template <typename T>
inline void listIterPrev(ListIterator<T>& iterator) {
  iterator.node = iterator.node->prev;
}

template <typename T>
inline ListIterator<T> listIterPostNext(ListIterator<T>& iterator) {
  const ListIterator<T> before = iterator;
  listIterNext(iterator);
  return before;
}

template <typename T>
inline ListIterator<T> listIterPostPrev(ListIterator<T>& iterator) {
  const ListIterator<T> before = iterator;
  listIterPrev(iterator);
  return before;
}

template <typename T>
inline std::int32_t listIterEqual(const ListIterator<T>& a, const ListIterator<T>& b) {
  return a.node == b.node ? LIST_TRUE : LIST_FALSE;
}

template <typename T>
inline std::int32_t listIterNotEqual(const ListIterator<T>& a, const ListIterator<T>& b) {
  return a.node != b.node ? LIST_TRUE : LIST_FALSE;
}

// --- the list

template <typename T, typename Hooks>
inline void listInit(List<T, Hooks>& list) {
  list.last = list_detail::sentinel(list);
  list.first = list_detail::sentinel(list);
}

// Allocates one node and copies `value` into it; the links are left unset.
template <typename T, typename Hooks = ListElemHooks<T>>
inline ListNode<T>* listNodeNew(const T& value) {
  void* block = Hooks::nodeAllocate(sizeof(ListNode<T>));
  if (block == nullptr) list_detail::nodeAllocationFailed();
  ListNode<T>* node = ::new (block) ListNode<T>;
  Hooks::elemCopy(node->value, value);
  return node;
}

template <typename T, typename Hooks>
inline std::uint32_t listSize(const List<T, Hooks>& list) {
  std::uint32_t count = 0;
  const ListNode<T>* const end = list_detail::sentinel(list);
  for (const ListNode<T>* node = list.first; node != end; node = node->next) ++count;
  return count;
}

template <typename T, typename Hooks>
inline ListIterator<T> listBegin(const List<T, Hooks>& list) {
  return ListIterator<T>{list.first};
}

template <typename T, typename Hooks>
inline ListIterator<T> listEnd(const List<T, Hooks>& list) {
  return ListIterator<T>{list_detail::sentinel(list)};
}

template <typename T, typename Hooks>
inline T* listFront(List<T, Hooks>& list) {
  assert(list.first != list_detail::sentinel(list) && "listFront of an empty list");
  return &list.first->value;
}

template <typename T, typename Hooks>
inline T* listBack(List<T, Hooks>& list) {
  assert(list.last != list_detail::sentinel(list) && "listBack of an empty list");
  return &list.last->value;
}

template <typename T, typename Hooks>
inline ListIterator<T> listInsert(List<T, Hooks>& /*list*/, ListIterator<T> position, const T& value) {
  ListNode<T>* const node = listNodeNew<T, Hooks>(value);
  ListNode<T>* const at = position.node;
  node->prev = at->prev;
  node->next = at;
  node->prev->next = node;
  at->prev = node;
  ListIterator<T> result;
  listIterMake(result, node);
  return result;
}

template <typename T, typename Hooks>
inline ListIterator<T> listErase(List<T, Hooks>& list, ListIterator<T> position) {
  assert(position.node != list_detail::sentinel(list) && "erasing the end position of a list");
  (void)list;
  ListNode<T>* const node = position.node;
  ListNode<T>* const following = node->next;
  node->prev->next = following;
  following->prev = node->prev;
  Hooks::elemDestroy(node->value);
  Hooks::nodeRelease(node);
  return ListIterator<T>{following};
}

template <typename T, typename Hooks>
inline void listPushFront(List<T, Hooks>& list, const T& value) {
  listInsert(list, listBegin(list), value);
}

template <typename T, typename Hooks>
inline void listPushBack(List<T, Hooks>& list, const T& value) {
  listInsert(list, listEnd(list), value);
}

template <typename T, typename Hooks>
inline void listPopFront(List<T, Hooks>& list) {
  listErase(list, listBegin(list));
}

template <typename T, typename Hooks>
inline void listPopBack(List<T, Hooks>& list) {
  listErase(list, ListIterator<T>{list.last});
}

// Each copy goes in front of the one inserted just before it.
template <typename T, typename Hooks>
void listInsertFill(List<T, Hooks>& list, ListIterator<T> position, std::uint32_t count, const T& value) {
  for (; count > 0; --count) position = listInsert(list, position, value);
}

// The position stays fixed, so the copies keep their source order.
template <typename T, typename Hooks>
void listInsertRange(List<T, Hooks>& list, ListIterator<T> position, ListIterator<T> first,
                     ListIterator<T> last) {
  while (listIterNotEqual(first, last)) {
    listInsert(list, position, *listIterElem(first));
    listIterNext(first);
  }
}

template <typename T, typename Hooks>
ListIterator<T> listEraseRange(List<T, Hooks>& list, ListIterator<T> first, ListIterator<T> last) {
  while (listIterNotEqual(first, last)) first = listErase(list, first);
  return first;
}

template <typename T, typename Hooks>
void listClear(List<T, Hooks>& list) {
  listEraseRange(list, listBegin(list), listEnd(list));
}

template <typename T, typename Hooks>
void listDestroy(List<T, Hooks>& list) {
  listClear(list);
}

// Overwrites the list's first nodes in place, then erases its surplus or appends
// the rest of the range: no node is allocated or released for the common part.
template <typename T, typename Hooks>
void listAssignRange(List<T, Hooks>& list, ListIterator<T> first, ListIterator<T> last) {
  ListIterator<T> d = listBegin(list);
  const ListIterator<T> e = listEnd(list);
  while (listIterNotEqual(d, e) && listIterNotEqual(first, last)) {
    list_detail::assignBits(*listIterElem(d), *listIterElem(first));
    listIterNext(d);
    listIterNext(first);
  }
  if (listIterEqual(first, last)) {
    listEraseRange(list, d, e);
  } else {
    listInsertRange(list, e, first, last);
  }
}

template <typename T, typename Hooks>
void listAssign(List<T, Hooks>& destination, const List<T, Hooks>& source) {
  listAssignRange(destination, listBegin(source), listEnd(source));
}

template <typename T, typename Hooks>
void listAssignFill(List<T, Hooks>& list, std::uint32_t count, const T& value) {
  ListIterator<T> d = listBegin(list);
  const ListIterator<T> e = listEnd(list);
  std::uint32_t remaining = count;
  while (listIterNotEqual(d, e) && remaining > 0) {
    list_detail::assignBits(*listIterElem(d), value);
    listIterNext(d);
    --remaining;
  }
  if (remaining > 0) {
    listInsertFill(list, d, remaining, value);
  } else {
    listEraseRange(list, d, e);
  }
}

// Erases every element equal to `value`: integers by value, floating point as
// numbers, so 0.0 and -0.0 are equal and a NaN equals nothing (a NaN value
// removes nothing and NaN elements are never removed; listRemoveIf removes them).
// The value is copied first, so it may be the value of a node this pass erases.
template <typename T, typename Hooks>
void listRemove(List<T, Hooks>& list, const T& value) {
  T wanted{};
  list_detail::assignBits(wanted, value);
  ListIterator<T> it = listBegin(list);
  const ListIterator<T> e = listEnd(list);
  while (listIterNotEqual(it, e)) {
    ListIterator<T> following = it;
    listIterNext(following);
    if (*listIterElem(it) == wanted) listErase(list, it);
    it = following;
  }
}

// Calls the predicate exactly once per element, front to back.
template <typename T, typename Hooks>
void listRemoveIf(List<T, Hooks>& list, std::type_identity_t<ListPredicate<T>> predicate) {
  ListIterator<T> it = listBegin(list);
  const ListIterator<T> e = listEnd(list);
  while (listIterNotEqual(it, e)) {
    ListIterator<T> following = it;
    listIterNext(following);
    if (predicate(*listIterElem(it)) != 0) listErase(list, it);
    it = following;
  }
}

// Two further entry points of whole-list assignment; no list operation calls them.
template <typename T, typename Hooks>
void listAssignAliasA(List<T, Hooks>& destination, const List<T, Hooks>& source) {
  listAssign(destination, source);
}

template <typename T, typename Hooks>
void listAssignAliasB(List<T, Hooks>& destination, const List<T, Hooks>& source) {
  listAssign(destination, source);
}

// --- the ten instances, compiled once in generic_list.cpp

using ListU8 = List<std::uint8_t>;
using ListU16 = List<std::uint16_t>;
using ListU32 = List<std::uint32_t>;
using ListU64 = List<std::uint64_t>;
using ListI8 = List<std::int8_t>;
using ListI16 = List<std::int16_t>;
using ListI32 = List<std::int32_t>;
using ListI64 = List<std::int64_t>;
using ListF32 = List<float>;
using ListF64 = List<double>;

// Every operation of one instance. Used with `extern` below, so that users of the
// ten instances call the library's compiled procedures wherever they do not inline
// them, and without it in generic_list.cpp to compile them.
#define QUORVEL_LIST_INSTANCE(EXTERN, T)                                                         \
  EXTERN template void listElemCopy(T&, const T&);                                               \
  EXTERN template void listElemDestroy(T&);                                                      \
  EXTERN template void listElemSpare(T&, const T&);                                              \
  EXTERN template void listIterMake(ListIterator<T>&, ListNode<T>*);                             \
  EXTERN template T* listIterElem(const ListIterator<T>&);                                       \
  EXTERN template void listIterNext(ListIterator<T>&);                                           \
  EXTERN template void listIterPrev(ListIterator<T>&);                                           \
  EXTERN template ListIterator<T> listIterPostNext(ListIterator<T>&);                            \
  EXTERN template ListIterator<T> listIterPostPrev(ListIterator<T>&);                            \
  EXTERN template std::int32_t listIterEqual(const ListIterator<T>&, const ListIterator<T>&);     \
  EXTERN template std::int32_t listIterNotEqual(const ListIterator<T>&, const ListIterator<T>&);  \
  EXTERN template void listInit(List<T>&);                                                       \
  EXTERN template void listDestroy(List<T>&);                                                    \
  EXTERN template void listAssign(List<T>&, const List<T>&);                                     \
  EXTERN template void listAssignRange(List<T>&, ListIterator<T>, ListIterator<T>);              \
  EXTERN template void listAssignFill(List<T>&, std::uint32_t, const T&);                        \
  EXTERN template ListNode<T>* listNodeNew<T>(const T&);                                         \
  EXTERN template std::uint32_t listSize(const List<T>&);                                        \
  EXTERN template ListIterator<T> listBegin(const List<T>&);                                     \
  EXTERN template ListIterator<T> listEnd(const List<T>&);                                       \
  EXTERN template T* listFront(List<T>&);                                                        \
  EXTERN template T* listBack(List<T>&);                                                         \
  EXTERN template void listPushFront(List<T>&, const T&);                                        \
  EXTERN template void listPushBack(List<T>&, const T&);                                         \
  EXTERN template void listPopFront(List<T>&);                                                   \
  EXTERN template void listPopBack(List<T>&);                                                    \
  EXTERN template ListIterator<T> listInsert(List<T>&, ListIterator<T>, const T&);               \
  EXTERN template void listInsertFill(List<T>&, ListIterator<T>, std::uint32_t, const T&);       \
  EXTERN template void listInsertRange(List<T>&, ListIterator<T>, ListIterator<T>,               \
                                       ListIterator<T>);                                         \
  EXTERN template ListIterator<T> listErase(List<T>&, ListIterator<T>);                          \
  EXTERN template ListIterator<T> listEraseRange(List<T>&, ListIterator<T>, ListIterator<T>);    \
  EXTERN template void listClear(List<T>&);                                                      \
  EXTERN template void listRemove(List<T>&, const T&);                                           \
  EXTERN template void listRemoveIf(List<T>&, ListPredicate<T>);                                 \
  EXTERN template void listAssignAliasA(List<T>&, const List<T>&);                               \
  EXTERN template void listAssignAliasB(List<T>&, const List<T>&);

#define QUORVEL_LIST_INSTANCES(EXTERN)         \
  QUORVEL_LIST_INSTANCE(EXTERN, std::uint8_t)  \
  QUORVEL_LIST_INSTANCE(EXTERN, std::uint16_t) \
  QUORVEL_LIST_INSTANCE(EXTERN, std::uint32_t) \
  QUORVEL_LIST_INSTANCE(EXTERN, std::uint64_t) \
  QUORVEL_LIST_INSTANCE(EXTERN, std::int8_t)   \
  QUORVEL_LIST_INSTANCE(EXTERN, std::int16_t)  \
  QUORVEL_LIST_INSTANCE(EXTERN, std::int32_t)  \
  QUORVEL_LIST_INSTANCE(EXTERN, std::int64_t)  \
  QUORVEL_LIST_INSTANCE(EXTERN, float)         \
  QUORVEL_LIST_INSTANCE(EXTERN, double)

QUORVEL_LIST_INSTANCES(extern)
