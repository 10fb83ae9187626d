#pragma once
// Numbers looked up by binary search in one sorted vector: a tree of
// thousands of nodes is planned and drawn without a hash table or a node per
// entry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class NumberIndex {
 public:
  // Each number with the first value given for it.
  void add(std::uint32_t number, std::size_t value) { entries_.push_back({number, value}); }
  void seal() {
    const auto byNumber = [](const Entry& a, const Entry& b) { return a.number < b.number; };
    // Trees list their nodes by rising number: most come sorted already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), byNumber)) {
      std::stable_sort(entries_.begin(), entries_.end(), byNumber);
    }
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) { return a.number == b.number; }),
                   entries_.end());
  }
  // The value of `number`, or `none`.
  std::size_t find(std::uint32_t number, std::size_t none = SIZE_MAX) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const Entry& e, std::uint32_t n) { return e.number < n; });
    return at != entries_.end() && at->number == number ? at->value : none;
  }
  bool has(std::uint32_t number) const { return find(number) != SIZE_MAX; }
  // As find, asked in turn with a cursor (0 at first): a number that follows
  // the one found last costs one look, others a search.
  std::size_t findNext(std::uint32_t number, std::size_t& cursor, std::size_t none = SIZE_MAX) const {
    if (cursor >= entries_.size() || entries_[cursor].number != number) {
      cursor = static_cast<std::size_t>(std::lower_bound(entries_.begin(), entries_.end(), number,
                                                         [](const Entry& e, std::uint32_t n) { return e.number < n; }) -
                                        entries_.begin());
      if (cursor == entries_.size() || entries_[cursor].number != number) return none;
    }
    return entries_[cursor++].value;
  }

 private:
  struct Entry {
    std::uint32_t number;
    std::size_t value;
  };
  std::vector<Entry> entries_;
};
