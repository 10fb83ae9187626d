#pragma once
// A table keyed by node number, for the check and the rescue of a map tree.
// Node numbers are at most TREE_NODE_NUMBER_LIMIT, so the usual ones (up to
// the table's dense size) are held in a vector indexed by number; any other key (a parent or an order list
// entry that is no node number, a number in a record made by hand) goes to a
// small ordered map, so the table answers like one ordered map of every key.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/map_tree_record.h"

template <typename T>
class NumberTable {
 public:
  // empty: the value of a key never set (never stored in the table).
  // denseSize: the keys below it are held in the vector (at most every node number).
  explicit NumberTable(T empty = T(), std::size_t denseSize = TREE_NODE_NUMBER_LIMIT + 1)
      : empty_(empty), dense_(denseSize < TREE_NODE_NUMBER_LIMIT + 1 ? denseSize : TREE_NODE_NUMBER_LIMIT + 1, empty) {}

  bool has(std::int64_t key) const {
    if (isDense(key)) return !(dense_[static_cast<std::size_t>(key)] == empty_);
    return sparse_.count(key) != 0;
  }

  // The value at `key`, `empty` when it has none.
  T get(std::int64_t key) const {
    if (isDense(key)) return dense_[static_cast<std::size_t>(key)];
    const auto it = sparse_.find(key);
    return it == sparse_.end() ? empty_ : it->second;
  }

  void set(std::int64_t key, T value) {
    if (isDense(key)) {
      dense_[static_cast<std::size_t>(key)] = value;
    } else {
      sparse_[key] = value;
    }
  }

  // Sets `value` only where `key` has none; true when it was set.
  bool setFirst(std::int64_t key, T value) {
    if (has(key)) return false;
    set(key, value);
    return true;
  }

  // Calls f(key, value) for every key that has a value, by rising key.
  template <typename F>
  void forEach(F&& f) const {
    auto sparse = sparse_.begin();
    for (; sparse != sparse_.end() && sparse->first < 0; ++sparse) f(sparse->first, sparse->second);
    for (std::size_t k = 0; k < dense_.size(); ++k) {
      if (!(dense_[k] == empty_)) f(static_cast<std::int64_t>(k), dense_[k]);
    }
    for (; sparse != sparse_.end(); ++sparse) f(sparse->first, sparse->second);
  }

 private:
  bool isDense(std::int64_t key) const { return key >= 0 && key < static_cast<std::int64_t>(dense_.size()); }

  T empty_;
  std::vector<T> dense_;
  std::map<std::int64_t, T> sparse_;
};
