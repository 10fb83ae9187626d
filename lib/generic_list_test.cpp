/*
 * Typed tests check the generic doubly linked list for eight integer types plus float and double.
 * A new list's first and last point back at the list record itself, and nodes form a ring through
 * that record. The tests check that pushing, inserting, erasing, assigning, removing and walking
 * keep that ring sound. CountingHooks replaces the element and node hooks so tests can count
 * copies, destroys and releases and see the order in which nodes were allocated, while ScopedList
 * pairs listInit with listDestroy around each list. Helpers read a list back as values, node
 * addresses or raw bits, expectSoundRing checks every prev/next pair, and death tests cover a
 * refused node and, in debug builds, erasing or reading at the end position.
 */
#include "lib/generic_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Hooks that count what the list does with elements and node blocks, and can
// refuse a node. They differ from the instances' hooks only by the counting.
template <typename T>
struct CountingHooks {
  // The counters are static, so they total over every list that uses these hooks for T. The
  // fixture's SetUp, and tests that call reset just before the step under test, start them from
  // zero.
  static inline int copies = 0;
  static inline int destroys = 0;
  static inline int releases = 0;
  // Blocks in the order nodeAllocate handed them out, so a test can tell which node came from
  // which allocation.
  static inline std::vector<void*> allocated;
  // While set, nodeAllocate returns nullptr without calling malloc.
  static inline bool refuseNodes = false;

  static void reset() {
    copies = destroys = releases = 0;
    allocated.clear();
    refuseNodes = false;
  }
  // Counts the copy, then defers to the default element copy, so stored values match those of the
  // uncounted hooks.
  static void elemCopy(T& destination, const T& source) {
    ++copies;
    listElemCopy(destination, source);
  }
  static void elemDestroy(T& element) {
    ++destroys;
    listElemDestroy(element);
  }
  static void* nodeAllocate(std::size_t size) {
    if (refuseNodes) return nullptr;
    void* block = std::malloc(size);
    allocated.push_back(block);
    return block;
  }
  // Releasing does not remove the block from allocated. That vector therefore lists every block
  // handed out since the last reset, including those released.
  static void nodeRelease(void* block) {
    ++releases;
    std::free(block);
  }
};

// A list made empty on construction and destroyed at the end of the test.
template <typename L>
struct ScopedList {
  L list;
  ScopedList() { listInit(list); }
  ScopedList(std::initializer_list<int> values) {
    listInit(list);
    for (int v : values) {
      // decltype only reads the type of listFront's result; it does not call it on the still empty
      // list. This lets the same braces fill a List<T> or a counted list of any T, with each int
      // converted to the element type.
      const auto value = static_cast<std::remove_pointer_t<decltype(listFront(list))>>(v);
      listPushBack(list, value);
    }
  }
  // Copies are deleted, since a copy would hold the same nodes and destroy them a second time.
  ScopedList(const ScopedList&) = delete;
  ScopedList& operator=(const ScopedList&) = delete;
  ~ScopedList() { listDestroy(list); }
};

// The record's own address. An empty list's first and last must equal it, because the record
// stands as the ring's end node.
template <typename T, typename H>
const void* recordAddress(const List<T, H>& list) {
  return &list;
}

// Values front to back, walked with the iterator operations.
template <typename T, typename H>
std::vector<long long> contents(const List<T, H>& list) {
  // Widening to long long lets every element type, float included, compare against one Values
  // vector.
  std::vector<long long> values;
  for (ListIterator<T> it = listBegin(list); listIterNotEqual(it, listEnd(list)); listIterNext(it))
    values.push_back(static_cast<long long>(*listIterElem(it)));
  return values;
}

template <typename T, typename H>
std::vector<long long> contentsBackwards(const List<T, H>& list) {
  std::vector<long long> values;
  ListIterator<T> it = listEnd(list);
  // The first step back from end reaches the last element, and stepping back from the first
  // element reaches end again, which stops the loop. On an empty list the first step already lands
  // on end, giving an empty vector.
  for (listIterPrev(it); listIterNotEqual(it, listEnd(list)); listIterPrev(it))
    values.push_back(static_cast<long long>(*listIterElem(it)));
  return values;
}

// Node addresses front to back, for checking which nodes an operation kept, reused or replaced.
template <typename T, typename H>
std::vector<const void*> nodes(const List<T, H>& list) {
  std::vector<const void*> result;
  for (ListIterator<T> it = listBegin(list); listIterNotEqual(it, listEnd(list)); listIterNext(it))
    result.push_back(it.node);
  return result;
}

// Every link of the ring, the record's included, is matched by the link back.
template <typename T, typename H>
void expectSoundRing(const List<T, H>& list) {
  const ListNode<T>* const record = listEnd(list).node;
  const ListNode<T>* node = record;
  std::size_t steps = 0;
  do {
    // A failed ASSERT returns from this helper only, so the calling test goes on but is marked
    // failed.
    ASSERT_EQ(node->next->prev, node) << "after " << steps << " steps";
    ASSERT_EQ(node->prev->next, node) << "after " << steps << " steps";
    node = node->next;
    // The limit of 100000 steps turns a ring that never comes back to the record into a failure
    // instead of an endless loop.
    ASSERT_LT(++steps, 100000u) << "the ring does not close";
  } while (node != record);
}

struct TypeNames {
  template <typename T>
  static std::string GetName(int) {
    if (std::is_same_v<T, float>) return "f32";
    if (std::is_same_v<T, double>) return "f64";
    // Integer names come from signedness and bit width: int16_t becomes i16 and uint8_t becomes
    // u8.
    return (std::is_signed_v<T> ? "i" : "u") + std::to_string(8 * sizeof(T));
  }
};

using ElementTypes = ::testing::Types<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t, std::int8_t,
                                      std::int16_t, std::int32_t, std::int64_t, float, double>;

template <typename T>
class GenericList : public ::testing::Test {
 protected:
  using Hooks = CountingHooks<T>;
  using Counted = List<T, CountingHooks<T>>;
  // The hooks' counters are static, so each test starts them from zero here.
  void SetUp() override { Hooks::reset(); }
};
TYPED_TEST_SUITE(GenericList, ElementTypes, TypeNames);

using Values = std::vector<long long>;

TYPED_TEST(GenericList, NewListIsEmptyAndLinkedToItself) {
  using T = TypeParam;
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  EXPECT_EQ(static_cast<const void*>(list.first), recordAddress(list));
  EXPECT_EQ(static_cast<const void*>(list.last), recordAddress(list));
  EXPECT_EQ(listSize(list), 0u);
  // The comparison operations report true as -1 and false as 0.
  EXPECT_EQ(listIterEqual(listBegin(list), listEnd(list)), -1);

  // A static local, so the captureless lambda can count its calls without capturing anything.
  static int predicateCalls;
  predicateCalls = 0;
  // On an empty list, each of these calls must leave first and last on the record and must never
  // call the predicate.
  listClear(list);
  listRemove(list, T(0));
  listRemoveIf(list, [](T&) -> std::int32_t {
    ++predicateCalls;
    return 1;
  });
  const ListIterator<T> erased = listEraseRange(list, listBegin(list), listEnd(list));
  EXPECT_EQ(listIterEqual(erased, listEnd(list)), -1);
  EXPECT_EQ(predicateCalls, 0);
  EXPECT_EQ(static_cast<const void*>(list.first), recordAddress(list));
  EXPECT_EQ(static_cast<const void*>(list.last), recordAddress(list));
  EXPECT_EQ(listSize(list), 0u);
}

TYPED_TEST(GenericList, PushBackAndPushFrontKeepFrontToBackOrder) {
  using T = TypeParam;
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  // Three pushBacks followed by a pushFront give 0, 1, 2, 3. Reading the list in both directions
  // checks the prev links as well as the next links.
  for (int v : {1, 2, 3}) listPushBack(list, T(v));
  listPushFront(list, T(0));
  expectSoundRing(list);
  EXPECT_EQ(contents(list), (Values{0, 1, 2, 3}));
  EXPECT_EQ(contentsBackwards(list), (Values{3, 2, 1, 0}));
  EXPECT_EQ(listSize(list), 4u);
  EXPECT_EQ(*listFront(list), T(0));
  EXPECT_EQ(*listBack(list), T(3));
  EXPECT_EQ(listFront(list), &list.first->value);
  EXPECT_EQ(listBack(list), &list.last->value);
}

TYPED_TEST(GenericList, IteratorsWrapAroundTheListRecord) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 2, 3};
  List<T>& list = s.list;

  // end's next is the first node and end's prev is the last node, so stepping past either end
  // wraps through the record.
  ListIterator<T> it = listEnd(list);
  listIterNext(it);
  EXPECT_EQ(listIterEqual(it, listBegin(list)), -1);

  it = listEnd(list);
  listIterPrev(it);
  EXPECT_EQ(it.node, list.last);
  EXPECT_EQ(*listIterElem(it), T(3));

  listIterNext(it);
  EXPECT_EQ(listIterEqual(it, listEnd(list)), -1);

  it = listBegin(list);
  listIterPrev(it);
  EXPECT_EQ(listIterEqual(it, listEnd(list)), -1);
}

TYPED_TEST(GenericList, PostNextAndPostPrevReturnThePositionBeforeTheMove) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 2, 3};
  List<T>& list = s.list;
  const std::vector<const void*> n = nodes(list);

  ListIterator<T> it = listBegin(list);
  const ListIterator<T> before = listIterPostNext(it);
  EXPECT_EQ(static_cast<const void*>(before.node), n[0]);
  EXPECT_EQ(static_cast<const void*>(it.node), n[1]);

  const ListIterator<T> again = listIterPostPrev(it);
  EXPECT_EQ(static_cast<const void*>(again.node), n[1]);
  EXPECT_EQ(static_cast<const void*>(it.node), n[0]);

  // Post-stepping back from the first node returns that node and leaves the iterator on end.
  const ListIterator<T> atFirst = listIterPostPrev(it);
  EXPECT_EQ(static_cast<const void*>(atFirst.node), n[0]);
  EXPECT_EQ(listIterEqual(it, listEnd(list)), -1);
}

TYPED_TEST(GenericList, IteratorComparisonsAreMinusOneOrZero) {
  using T = TypeParam;
  ScopedList<List<T>> s{4, 5};
  List<T>& list = s.list;
  ListIterator<T> a = listBegin(list);
  ListIterator<T> b = listBegin(list);
  ListIterator<T> c = listEnd(list);
  // Two iterators compare equal when they designate the same node, whichever way each was
  // obtained.
  EXPECT_EQ(listIterEqual(a, b), -1);
  EXPECT_EQ(listIterNotEqual(a, b), 0);
  EXPECT_EQ(listIterEqual(a, c), 0);
  EXPECT_EQ(listIterNotEqual(a, c), -1);
  listIterNext(b);
  EXPECT_EQ(listIterEqual(a, b), 0);
  EXPECT_EQ(listIterNotEqual(a, b), -1);
}

TYPED_TEST(GenericList, IterMakeDesignatesTheNodeAndIterElemAddressesItsValue) {
  using T = TypeParam;
  ScopedList<List<T>> s{6, 7};
  List<T>& list = s.list;
  ListIterator<T> it{};
  // listIterMake takes a node pointer directly, here the last node, without walking from begin.
  listIterMake(it, list.last);
  EXPECT_EQ(it.node, list.last);
  EXPECT_EQ(listIterElem(it), &list.last->value);
  EXPECT_EQ(*listIterElem(it), T(7));
  *listIterElem(it) = T(9);
  EXPECT_EQ(contents(list), (Values{6, 9}));
}

TYPED_TEST(GenericList, NodeNewCopiesTheValueIntoANodeOfItsOwn) {
  using T = TypeParam;
  const T value = T(42);
  ListNode<T>* node = listNodeNew<T>(value);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, T(42));
  EXPECT_NE(static_cast<const void*>(&node->value), static_cast<const void*>(&value));
  // These nodes are in no list, so the test releases them itself. The counted one came from the
  // hooks' malloc, matching free.
  std::free(node);

  using Hooks = typename TestFixture::Hooks;
  ListNode<T>* counted = listNodeNew<T, Hooks>(value);
  EXPECT_EQ(Hooks::copies, 1);
  ASSERT_EQ(Hooks::allocated.size(), 1u);
  EXPECT_EQ(Hooks::allocated[0], static_cast<void*>(counted));
  std::free(counted);
}

TYPED_TEST(GenericList, InsertReturnsTheNewNodeAndThePositionFollowsIt) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 3};
  List<T>& list = s.list;
  ListIterator<T> position = listBegin(list);
  listIterNext(position);
  ListNode<T>* const three = position.node;

  const ListIterator<T> inserted = listInsert(list, position, T(2));
  EXPECT_EQ(*listIterElem(inserted), T(2));
  // The position still designates 3 after the insert, and the new node is linked just before it.
  EXPECT_EQ(position.node, three);
  EXPECT_EQ(inserted.node->next, three);
  EXPECT_EQ(three->prev, inserted.node);
  EXPECT_EQ(contents(list), (Values{1, 2, 3}));
  expectSoundRing(list);
}

TYPED_TEST(GenericList, InsertIntoAnEmptyListLinksTheRecordOnBothSides) {
  using T = TypeParam;
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  // Inserting at end in an empty list makes the record both neighbours of the new node, and the
  // new node both first and last.
  const ListIterator<T> inserted = listInsert(list, listEnd(list), T(8));
  EXPECT_EQ(list.first, inserted.node);
  EXPECT_EQ(list.last, inserted.node);
  EXPECT_EQ(static_cast<const void*>(inserted.node->prev), recordAddress(list));
  EXPECT_EQ(static_cast<const void*>(inserted.node->next), recordAddress(list));
  EXPECT_EQ(listSize(list), 1u);
}

TYPED_TEST(GenericList, EraseReturnsThePositionThatFollowed) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> s{1, 2, 3};
  auto& list = s.list;
  const std::vector<const void*> n = nodes(list);

  ListIterator<T> middle = listBegin(list);
  listIterNext(middle);
  const ListIterator<T> afterMiddle = listErase(list, middle);
  EXPECT_EQ(static_cast<const void*>(afterMiddle.node), n[2]);
  EXPECT_EQ(contents(list), (Values{1, 3}));
  EXPECT_EQ(Hooks::destroys, 1);
  EXPECT_EQ(Hooks::releases, 1);

  // Erasing the last node returns end. Each erase calls the destroy hook and the release hook
  // once.
  const ListIterator<T> afterLast = listErase(list, afterMiddle);
  EXPECT_EQ(listIterEqual(afterLast, listEnd(list)), -1);
  EXPECT_EQ(contents(list), (Values{1}));
  EXPECT_EQ(Hooks::destroys, 2);
  expectSoundRing(list);
}

TYPED_TEST(GenericList, IteratorsToOtherNodesSurviveInsertionAndErasure) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 2, 3, 4};
  List<T>& list = s.list;
  ListIterator<T> three = listBegin(list);
  listIterNext(three);
  listIterNext(three);
  ListIterator<T> two = three;
  listIterPrev(two);

  // Trace: 1,2,3,4 becomes 1,3,4 after the erase, then 1,5,3,4, then 0,1,5,3,4, then 0,1,5,3.
  // Through all of it, three keeps designating the value 3.
  listErase(list, two);
  listInsert(list, three, T(5));
  listPushFront(list, T(0));
  listPopBack(list);
  EXPECT_EQ(*listIterElem(three), T(3));
  EXPECT_EQ(contents(list), (Values{0, 1, 5, 3}));
  expectSoundRing(list);
}

TYPED_TEST(GenericList, EraseRangeErasesUpToLastAndReturnsIt) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> s{1, 2, 3, 4, 5};
  auto& list = s.list;

  ListIterator<T> first = listBegin(list);
  listIterNext(first);
  ListIterator<T> last = first;
  listIterNext(last);
  listIterNext(last);

  // An empty range, with first equal to last, erases nothing and returns first.
  const ListIterator<T> none = listEraseRange(list, first, first);
  EXPECT_EQ(listIterEqual(none, first), -1);
  EXPECT_EQ(listSize(list), 5u);
  EXPECT_EQ(Hooks::destroys, 0);

  // The range is half-open: first is at 2 and last is at 4, so 2 and 3 go and last is returned.
  const ListIterator<T> result = listEraseRange(list, first, last);
  EXPECT_EQ(listIterEqual(result, last), -1);
  EXPECT_EQ(contents(list), (Values{1, 4, 5}));
  EXPECT_EQ(Hooks::destroys, 2);
  expectSoundRing(list);
}

TYPED_TEST(GenericList, PopFrontAndPopBackEraseTheEnds) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 2, 3, 4};
  List<T>& list = s.list;
  listPopFront(list);
  EXPECT_EQ(contents(list), (Values{2, 3, 4}));
  listPopBack(list);
  EXPECT_EQ(contents(list), (Values{2, 3}));
  // Popping the last two elements leaves the record linked to itself again.
  listPopBack(list);
  listPopFront(list);
  EXPECT_EQ(listSize(list), 0u);
  EXPECT_EQ(static_cast<const void*>(list.first), recordAddress(list));
  EXPECT_EQ(static_cast<const void*>(list.last), recordAddress(list));
}

TYPED_TEST(GenericList, InsertFillPutsEachCopyInFrontOfThePreviousOne) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> s{5};
  auto& list = s.list;
  const std::vector<const void*> before = nodes(list);
  // Reset after building the list, so the counts cover only the insertions.
  Hooks::reset();

  // A count of zero neither allocates nor relinks anything.
  listInsertFill(list, listBegin(list), 0u, T(9));
  EXPECT_EQ(nodes(list), before);
  EXPECT_TRUE(Hooks::allocated.empty());

  listInsertFill(list, listBegin(list), 2u, T(9));
  EXPECT_EQ(contents(list), (Values{9, 9, 5}));
  EXPECT_EQ(Hooks::copies, 2);
  // The second copy made is the front one.
  ASSERT_EQ(Hooks::allocated.size(), 2u);
  const std::vector<const void*> after = nodes(list);
  EXPECT_EQ(after[0], Hooks::allocated[1]);
  EXPECT_EQ(after[1], Hooks::allocated[0]);
  EXPECT_EQ(after[2], before[0]);
  expectSoundRing(list);
}

TYPED_TEST(GenericList, InsertRangeCopiesInSourceOrderBeforeThePosition) {
  using T = TypeParam;
  ScopedList<List<T>> destination{1, 5};
  ScopedList<List<T>> source{2, 3, 4};
  ListIterator<T> position = listBegin(destination.list);
  listIterNext(position);

  // The source is only read: it keeps its three values and nodes.
  listInsertRange(destination.list, position, listBegin(source.list), listEnd(source.list));
  EXPECT_EQ(contents(destination.list), (Values{1, 2, 3, 4, 5}));
  EXPECT_EQ(contents(source.list), (Values{2, 3, 4}));
  expectSoundRing(destination.list);

  // A range of the list itself, ahead of the position.
  listInsertRange(destination.list, listEnd(destination.list), listBegin(destination.list), position);
  // position still designates 5, so the range from begin up to it is 1, 2, 3, 4. Appending that
  // range gives nine elements, and the range ends before any appended node.
  EXPECT_EQ(contents(destination.list), (Values{1, 2, 3, 4, 5, 1, 2, 3, 4}));
  expectSoundRing(destination.list);
}

TYPED_TEST(GenericList, AssignToItselfKeepsNodesAndValues) {
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> s{1, 2, 3};
  auto& list = s.list;
  const std::vector<const void*> before = nodes(list);
  // Reset so that any copy, destroy or allocation made by the self-assignment shows up.
  Hooks::reset();

  listAssign(list, list);
  EXPECT_EQ(nodes(list), before);
  EXPECT_EQ(contents(list), (Values{1, 2, 3}));
  EXPECT_EQ(Hooks::copies, 0);
  EXPECT_EQ(Hooks::destroys, 0);
  EXPECT_TRUE(Hooks::allocated.empty());
  expectSoundRing(list);
}

TYPED_TEST(GenericList, AssignShorterSourceReusesTheFirstNodesAndErasesTheRest) {
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> destination{1, 2, 3, 4, 5};
  ScopedList<typename TestFixture::Counted> source{7, 8};
  const std::vector<const void*> before = nodes(destination.list);
  // Expected: nodes one and two take 7 and 8, and nodes three to five are destroyed and released.
  Hooks::reset();

  listAssign(destination.list, source.list);
  EXPECT_EQ(contents(destination.list), (Values{7, 8}));
  EXPECT_EQ(nodes(destination.list), (std::vector<const void*>{before[0], before[1]}));
  EXPECT_EQ(Hooks::destroys, 3);
  EXPECT_EQ(Hooks::releases, 3);
  EXPECT_EQ(Hooks::copies, 0);  // overwriting a node is a plain assignment
  EXPECT_TRUE(Hooks::allocated.empty());
  EXPECT_EQ(contents(source.list), (Values{7, 8}));
  expectSoundRing(destination.list);
}

TYPED_TEST(GenericList, AssignLongerSourceOverwritesThenAppends) {
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> destination{7, 8};
  ScopedList<typename TestFixture::Counted> source{1, 2, 3, 4, 5};
  const std::vector<const void*> before = nodes(destination.list);
  Hooks::reset();

  listAssign(destination.list, source.list);
  EXPECT_EQ(contents(destination.list), (Values{1, 2, 3, 4, 5}));
  const std::vector<const void*> after = nodes(destination.list);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  // Two nodes are overwritten and three are appended. The new nodes follow in the order they were
  // allocated, one copy each.
  ASSERT_EQ(Hooks::allocated.size(), 3u);
  EXPECT_EQ((std::vector<const void*>{after[2], after[3], after[4]}),
            (std::vector<const void*>{Hooks::allocated[0], Hooks::allocated[1], Hooks::allocated[2]}));
  EXPECT_EQ(Hooks::copies, 3);
  EXPECT_EQ(Hooks::destroys, 0);
  expectSoundRing(destination.list);
}

TYPED_TEST(GenericList, AssignFromEmptyEmptiesAndIntoEmptyCopiesEverything) {
  using T = TypeParam;
  ScopedList<List<T>> empty;
  ScopedList<List<T>> full{3, 1, 2};
  ScopedList<List<T>> target;

  listAssign(target.list, full.list);
  EXPECT_EQ(contents(target.list), (Values{3, 1, 2}));
  EXPECT_EQ(contents(full.list), (Values{3, 1, 2}));
  std::vector<const void*> targetNodes = nodes(target.list);
  // Every pair is checked, so no node of full may appear in target.
  for (const void* node : nodes(full.list)) {
    for (const void* copy : targetNodes) EXPECT_NE(node, copy) << "lists never share nodes";
  }

  listAssign(target.list, empty.list);
  EXPECT_EQ(listSize(target.list), 0u);
  EXPECT_EQ(static_cast<const void*>(target.list.first), recordAddress(target.list));
  expectSoundRing(target.list);
}

TYPED_TEST(GenericList, AssignAliasesAssignWithNodeReuse) {
  using T = TypeParam;
  using Assign = void (*)(List<T>&, const List<T>&);
  // Both alias entry points, instantiated with the default hooks, must reuse the first two nodes
  // as listAssign does. They must also leave the list unchanged when it is assigned to itself.
  const Assign entries[] = {listAssignAliasA<T, ListElemHooks<T>>, listAssignAliasB<T, ListElemHooks<T>>};
  for (Assign assign : entries) {
    ScopedList<List<T>> destination{1, 2, 3};
    ScopedList<List<T>> source{4, 5};
    const std::vector<const void*> before = nodes(destination.list);
    assign(destination.list, source.list);
    EXPECT_EQ(contents(destination.list), (Values{4, 5}));
    EXPECT_EQ(nodes(destination.list), (std::vector<const void*>{before[0], before[1]}));
    assign(destination.list, destination.list);
    EXPECT_EQ(contents(destination.list), (Values{4, 5}));
  }
}

TYPED_TEST(GenericList, AssignRangeTakesPartOfAnotherList) {
  using T = TypeParam;
  ScopedList<List<T>> destination{9, 9, 9, 9};
  ScopedList<List<T>> source{1, 2, 3, 4, 5};
  ListIterator<T> first = listBegin(source.list);
  listIterNext(first);
  ListIterator<T> last = listEnd(source.list);
  listIterPrev(last);
  const std::vector<const void*> before = nodes(destination.list);

  // first is at 2 and last at 5, so the half-open range is 2, 3, 4. The first three destination
  // nodes take these values, and the fourth node goes.
  listAssignRange(destination.list, first, last);
  EXPECT_EQ(contents(destination.list), (Values{2, 3, 4}));
  EXPECT_EQ(nodes(destination.list), (std::vector<const void*>{before[0], before[1], before[2]}));
  expectSoundRing(destination.list);
}

TYPED_TEST(GenericList, AssignFillReusesTheFirstNodes) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  struct Case {
    std::vector<int> initial;
    std::uint32_t count;
    int destroys;
    std::size_t allocations;
  };
  // Each case gives the starting values, the fill count, and the expected destroys and
  // allocations. Shrinking 5 to 0 destroys 5, 5 to 3 destroys 2, 2 to 5 allocates 3, 0 to 2
  // allocates 2, and an equal length of 3 does neither.
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, 0, 5, 0},
      {{1, 2, 3, 4, 5}, 3, 2, 0},
      {{1, 2}, 5, 0, 3},
      {{}, 2, 0, 2},
      {{1, 2, 3}, 3, 0, 0},
  };
  for (const Case& c : cases) {
    ScopedList<typename TestFixture::Counted> s;
    auto& list = s.list;
    for (int v : c.initial) listPushBack(list, T(v));
    const std::vector<const void*> before = nodes(list);
    Hooks::reset();

    listAssignFill(list, c.count, T(6));
    const std::string label = "from " + std::to_string(before.size()) + " to " + std::to_string(c.count);
    EXPECT_EQ(contents(list), Values(c.count, 6)) << label;
    const std::vector<const void*> after = nodes(list);
    // Only positions present both before and after are compared; for 5 to 3 that is nodes 0 to 2.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
      EXPECT_EQ(after[i], before[i]) << label << ", node " << i;
    EXPECT_EQ(Hooks::destroys, c.destroys) << label;
    EXPECT_EQ(Hooks::allocated.size(), c.allocations) << label;
    expectSoundRing(list);
  }
}

TYPED_TEST(GenericList, SizeCountsTheNodes) {
  using T = TypeParam;
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  for (std::uint32_t i = 0; i < 300; ++i) {
    EXPECT_EQ(listSize(list), i);
    // i % 100 keeps every value inside int8_t's range. The size is checked before each of the 300
    // pushes, then once more after a fill shrinks the list to 17.
    listPushBack(list, T(i % 100));
  }
  listAssignFill(list, 17u, T(1));
  EXPECT_EQ(listSize(list), 17u);
}

TYPED_TEST(GenericList, RemoveErasesAdjacentEqualElementsInOnePass) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  ScopedList<typename TestFixture::Counted> s{1, 2, 2, 3, 2};
  auto& list = s.list;
  const std::vector<const void*> before = nodes(list);
  Hooks::reset();

  // The two adjacent 2s check that erasing one 2 does not skip the next. The nodes left are the
  // original first and fourth.
  listRemove(list, T(2));
  EXPECT_EQ(contents(list), (Values{1, 3}));
  EXPECT_EQ(nodes(list), (std::vector<const void*>{before[0], before[3]}));
  EXPECT_EQ(Hooks::destroys, 3);

  listRemove(list, T(4));
  EXPECT_EQ(contents(list), (Values{1, 3}));
  expectSoundRing(list);
}

// The value is copied before the pass, so it may live in a node the pass erases.
TYPED_TEST(GenericList, RemoveOfAValueHeldByTheListItself) {
  using T = TypeParam;
  ScopedList<List<T>> s{2, 1, 2, 3, 2};
  List<T>& list = s.list;
  // The value passed is the 2 held by the first node, which the pass erases first.
  listRemove(list, *listFront(list));
  EXPECT_EQ(contents(list), (Values{1, 3}));
}

TYPED_TEST(GenericList, RemoveIfCallsThePredicateOncePerElementFrontToBack) {
  using T = TypeParam;
  ScopedList<List<T>> s{1, 2, 3, 4, 4, 5};
  List<T>& list = s.list;
  static std::vector<long long> seen;
  seen.clear();
  // Any nonzero result removes the element, as the 7 returned for even values shows. seen is
  // static so the captureless lambda can record each call.
  listRemoveIf(list, [](T& element) -> std::int32_t {
    seen.push_back(static_cast<long long>(element));
    return static_cast<long long>(element) % 2 == 0 ? 7 : 0;
  });
  EXPECT_EQ(seen, (Values{1, 2, 3, 4, 4, 5}));
  EXPECT_EQ(contents(list), (Values{1, 3, 5}));
  expectSoundRing(list);
}

TYPED_TEST(GenericList, DestroyReleasesEveryNodeAndLeavesTheRecordEmpty) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  // A plain list rather than a ScopedList, so the test destroys it itself and then inspects the
  // record.
  typename TestFixture::Counted list;
  listInit(list);
  for (int v = 0; v < 10; ++v) listPushBack(list, T(v));
  listDestroy(list);
  EXPECT_EQ(Hooks::destroys, 10);
  EXPECT_EQ(Hooks::releases, 10);
  EXPECT_EQ(static_cast<const void*>(list.first), recordAddress(list));
  EXPECT_EQ(static_cast<const void*>(list.last), recordAddress(list));

  // Destroyed is empty, not broken: it may be used again.
  listPushBack(list, T(1));
  EXPECT_EQ(contents(list), (Values{1}));
  listDestroy(list);
}

TYPED_TEST(GenericList, ElementHooksCopyAndDoNothingElse) {
  using T = TypeParam;
  T destination = T(1);
  const T source = T(2);
  listElemCopy(destination, source);
  EXPECT_EQ(destination, T(2));
  listElemDestroy(destination);
  EXPECT_EQ(destination, T(2));
  // Copy assigns the value; destroy and spare leave the element exactly as it was.
  listElemSpare(destination, T(3));
  EXPECT_EQ(destination, T(2));
}

TYPED_TEST(GenericList, NodeIsTheTwoLinksThenTheValue) {
  using T = TypeParam;
  using Node = ListNode<T>;
  // Offsets are measured against the pointer size, so the test holds on 32- and 64-bit targets. On
  // 64-bit, the value sits at 16, and a u8 node grows from 17 bytes to 24 through padding.
  constexpr std::size_t link = sizeof(void*);
  EXPECT_EQ(offsetof(Node, prev), 0u);
  EXPECT_EQ(offsetof(Node, next), link);
  EXPECT_EQ(offsetof(Node, value), 2 * link);
  // The record's last and first sit where a node's prev and next do, which is how expectSoundRing
  // can walk the record as a node.
  EXPECT_EQ(offsetof(List<T>, last), 0u);
  EXPECT_EQ(offsetof(List<T>, first), link);
  EXPECT_EQ(sizeof(List<T>), 2 * link);
  EXPECT_EQ(sizeof(ListIterator<T>), link);
  // Two links and the element, padded to the node's alignment.
  const std::size_t expected = link == 8 ? 24 : (sizeof(T) == 8 ? 16 : 12);
  EXPECT_EQ(sizeof(Node), expected);
}

TYPED_TEST(GenericList, RefusedNodeEndsTheProcessWithTheReason) {
  using T = TypeParam;
  using Hooks = typename TestFixture::Hooks;
  // In threadsafe style, the death statement runs in a freshly started child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // refuseNodes is set inside the statement, so only the child that is expected to die has its
  // nodes refused.
  EXPECT_DEATH(
      {
        typename TestFixture::Counted list;
        listInit(list);
        Hooks::refuseNodes = true;
        listPushBack(list, T(1));
      },
      "out of memory for a list node");
}

template <typename T>
class GenericListDeathTest : public ::testing::Test {};
TYPED_TEST_SUITE(GenericListDeathTest, ElementTypes, TypeNames);

TYPED_TEST(GenericListDeathTest, DebugBuildsStopAtTheEndPosition) {
#ifdef NDEBUG
  // Under NDEBUG these calls are not guarded, so the test is skipped rather than run.
  GTEST_SKIP() << "the end position is guarded in debug builds only";
#else
  using T = TypeParam;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  EXPECT_DEATH(listErase(list, listEnd(list)), "erasing the end position");
  EXPECT_DEATH(listPopFront(list), "erasing the end position");
  EXPECT_DEATH(listPopBack(list), "erasing the end position");
  EXPECT_DEATH(listFront(list), "listFront of an empty list");
  EXPECT_DEATH(listBack(list), "listBack of an empty list");
  // With one element present, erasing at end must still stop the process.
  listPushBack(list, T(1));
  EXPECT_DEATH(listErase(list, listEnd(list)), "erasing the end position");
#endif
}

// --- floating-point instances

template <typename T>
struct Bits;
// Maps each floating type to the unsigned integer of its size, so its bits can be copied out and
// compared exactly.
template <>
struct Bits<float> {
  using Type = std::uint32_t;
};
template <>
struct Bits<double> {
  using Type = std::uint64_t;
};

// Through memory only: on x87 a float passed in a register may lose a signalling NaN.
template <typename T>
void setBits(T& value, typename Bits<T>::Type bits) {
  std::memcpy(&value, &bits, sizeof value);
}

// Takes a pointer, so the bits are read from the element's memory and never pass through a float
// argument.
template <typename T>
typename Bits<T>::Type bitsOf(const T* value) {
  typename Bits<T>::Type bits;
  std::memcpy(&bits, value, sizeof bits);
  return bits;
}

// Bit patterns of every element front to back, so NaNs and negative zero can be compared exactly.
template <typename T, typename H>
std::vector<typename Bits<T>::Type> allBits(const List<T, H>& list) {
  std::vector<typename Bits<T>::Type> result;
  for (ListIterator<T> it = listBegin(list); listIterNotEqual(it, listEnd(list)); listIterNext(it))
    result.push_back(bitsOf(listIterElem(it)));
  return result;
}

template <typename T>
class FloatingList : public ::testing::Test {
 protected:
  using B = typename Bits<T>::Type;
  // Negative zero, a quiet NaN with a payload, a signalling NaN with a payload,
  // a negative NaN, infinity and the smallest subnormal.
  static std::vector<B> specials() {
    // Picks the table by size: a 4-byte float gets the 32-bit patterns, double the 64-bit ones.
    if constexpr (sizeof(T) == 4) {
      return {0x80000000u, 0x7FC12345u, 0x7F800001u, 0xFFC00000u, 0x7F800000u, 0x00000001u};
    } else {
      return {0x8000000000000000u, 0x7FF8000000012345u, 0x7FF0000000000001u,
              0xFFF8000000000000u, 0x7FF0000000000000u, 0x0000000000000001u};
    }
  }
};
using FloatingTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FloatingList, FloatingTypes, TypeNames);

TYPED_TEST(FloatingList, NegativeZeroAndNanPayloadsAreStoredUnchanged) {
  using T = TypeParam;
  using B = typename TestFixture::B;
  const std::vector<B> specials = TestFixture::specials();

  ScopedList<List<T>> pushed;
  for (B bits : specials) {
    T value;
    setBits(value, bits);
    listPushBack(pushed.list, value);
  }
  EXPECT_EQ(allBits(pushed.list), specials);

  // Overwriting reused nodes and appending new ones keep the bits as well.
  ScopedList<List<T>> shorter{1, 2};
  listAssign(shorter.list, pushed.list);
  EXPECT_EQ(allBits(shorter.list), specials);
  ScopedList<List<T>> longer{1, 2, 3, 4, 5, 6, 7, 8};
  listAssign(longer.list, pushed.list);
  EXPECT_EQ(allBits(longer.list), specials);

  for (B bits : specials) {
    T value;
    setBits(value, bits);
    ScopedList<List<T>> filled{1, 2};
    // Per special value: the fill to 4, two inserted copies and one pushFront give 7 elements, all
    // expected to hold the same bits.
    listAssignFill(filled.list, 4u, value);
    listInsertFill(filled.list, listBegin(filled.list), 2u, value);
    listPushFront(filled.list, value);
    EXPECT_EQ(allBits(filled.list), std::vector<B>(7, bits));
  }
}

TYPED_TEST(FloatingList, RemoveTreatsZeroAndNegativeZeroAsEqual) {
  using T = TypeParam;
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  T zero;
  T negativeZero;
  setBits(zero, 0);
  setBits(negativeZero, TestFixture::specials()[0]);
  // With 1 inserted at the front, the list holds 1, zero, negative zero, zero, negative zero, so
  // five elements before removal.
  for (const T* v : {&zero, &negativeZero, &zero, &negativeZero}) listPushBack(list, *v);
  listInsert(list, listBegin(list), T(1));
  EXPECT_EQ(allBits(list).size(), 5u);
  listRemove(list, zero);
  EXPECT_EQ(contents(list), (Values{1}));

  listPushBack(list, zero);
  // Removing negative zero must also remove a plain zero.
  listRemove(list, negativeZero);
  EXPECT_EQ(contents(list), (Values{1}));
}

// A NaN equals nothing, itself included: as the value it removes nothing, and NaN
// elements are never removed by value (listRemoveIf removes them).
TYPED_TEST(FloatingList, NanEqualsNothingInRemove) {
  using T = TypeParam;
  using B = typename TestFixture::B;
  const B nanBits = TestFixture::specials()[1];
  T nan;
  setBits(nan, nanBits);
  ScopedList<List<T>> s;
  List<T>& list = s.list;
  listPushBack(list, nan);
  listPushBack(list, T(1));
  listPushBack(list, nan);
  listPushBack(list, T(2));
  // one and two hold the stored bits of 1 and 2, so whole lists can be compared bitwise despite
  // the NaN elements.
  const B one = bitsOf(listIterElem(ListIterator<T>{list.first->next}));
  const B two = bitsOf(listBack(list));

  listRemove(list, nan);
  EXPECT_EQ(allBits(list), (std::vector<B>{nanBits, one, nanBits, two}));

  listRemove(list, T(1));
  EXPECT_EQ(allBits(list), (std::vector<B>{nanBits, nanBits, two}));

  // The predicate selects NaNs with std::isnan, which matches whatever the payload is.
  listRemoveIf(list, [](T& element) -> std::int32_t { return std::isnan(element) ? 1 : 0; });
  EXPECT_EQ(allBits(list), (std::vector<B>{two}));
}

}  // namespace
