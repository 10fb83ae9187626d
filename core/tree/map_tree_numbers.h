#pragma once
// A set of node numbers, and a table keyed by node number, for the reader,
// the check and the rescue of a map tree.
// Node numbers are at most TREE_NODE_NUMBER_LIMIT, so the usual ones (up to
// the table's dense size) are held in a vector indexed by number; any other key (a parent or an order list
// entry that is no node number, a number in a record made by hand) goes to a
// small ordered map, so the table answers like one ordered map of every key.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/tree/map_tree_record.h"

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

// A set of node numbers, the one way a set of them is kept. Node numbers (up
// to TREE_NODE_NUMBER_LIMIT) are bits, made on the first insert, so an empty
// set costs nothing; any other key (an order list entry or a parent that is
// no node number, a negative key) goes to a small ordered set.
class NodeNumberSet {
 public:
  bool contains(std::int64_t key) const {
    if (isNodeNumber(key)) {
      const auto k = static_cast<std::size_t>(key);
      return !bits_.empty() && (bits_[k / 64] >> (k % 64) & 1) != 0;
    }
    return others_.count(key) != 0;
  }

  // Adds `key`; true when it was not in the set.
  bool insert(std::int64_t key) {
    if (!isNodeNumber(key)) return others_.insert(key).second;
    if (bits_.empty()) bits_.assign((TREE_NODE_NUMBER_LIMIT + 64) / 64, 0);
    const auto k = static_cast<std::size_t>(key);
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if ((bits_[k / 64] & bit) != 0) return false;
    bits_[k / 64] |= bit;
    return true;
  }

  // Adds every key from `first` to `last`: one call for a whole list of keys.
  template <typename It>
  void insertAll(It first, It last) {
    for (; first != last; ++first) {
      const std::int64_t key = *first;
      if (!isNodeNumber(key)) {
        others_.insert(key);
        continue;
      }
      if (bits_.empty()) bits_.assign((TREE_NODE_NUMBER_LIMIT + 64) / 64, 0);
      const auto k = static_cast<std::size_t>(key);
      bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
  }

  // Removes `key`; true when it was in the set.
  bool erase(std::int64_t key) {
    if (!isNodeNumber(key)) return others_.erase(key) != 0;
    if (!contains(key)) return false;
    const auto k = static_cast<std::size_t>(key);
    bits_[k / 64] &= ~(std::uint64_t{1} << (k % 64));
    return true;
  }

  // Calls f(key) for every key in the set, by rising key.
  template <typename F>
  void forEach(F&& f) const {
    auto other = others_.begin();
    for (; other != others_.end() && *other < 0; ++other) f(*other);
    for (std::size_t word = 0; word < bits_.size(); ++word) {
      for (std::uint64_t rest = bits_[word]; rest != 0; rest &= rest - 1) {
        f(static_cast<std::int64_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(rest))));
      }
    }
    for (; other != others_.end(); ++other) f(*other);
  }

 private:
  static bool isNodeNumber(std::int64_t key) { return key >= 0 && key <= TREE_NODE_NUMBER_LIMIT; }

  std::vector<std::uint64_t> bits_;
  std::set<std::int64_t> others_;
};
