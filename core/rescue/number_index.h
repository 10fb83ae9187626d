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
  // Calls f(number, value) for each number, in rising order.
  template <typename F>
  void forEach(F f) const {
    for (const Entry& entry : entries_) f(entry.number, entry.value);
  }

 private:
  struct Entry {
    std::uint32_t number;
    std::size_t value;
  };
  std::vector<Entry> entries_;
};
