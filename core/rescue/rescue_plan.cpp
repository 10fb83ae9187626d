#include "core/rescue/rescue_plan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/rescue/number_index.h"
#include "core/tree/map_tree_reader.h"

bool isPlainName(std::string_view name, std::uint32_t number) {
  if (number > 9999 || name.size() != 7 || name[0] != 'M' || name[1] != 'a' || name[2] != 'p') return false;
  // The four digits at once: each byte less '0' must be 0 to 9.
  std::uint32_t digits = 0;
  std::memcpy(&digits, name.data() + 3, 4);
  digits -= 0x30303030U;  // a byte below '0' borrows, and its high bit or the one above shows it
  if (((digits | (digits + 0x76767676U)) & 0x80808080U) != 0) return false;
  const auto digit = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[3 + i])) - '0'; };
  return ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 10 + digit(3) == number;
}

namespace {

// A node's parent as the tree shows it: the root's number for none.
std::uint32_t parentShown(const TreeNode& node) {
  return node.parent > 0 ? static_cast<std::uint32_t>(node.parent) : 0;
}

// The index in the tree's nodes of the first node of each number: a table by
// number when the numbers are few enough for one (a tree's numbers mostly run
// from 1 to about its count), else a sorted index.
class FirstOfEachNumber {
 public:
  explicit FirstOfEachNumber(const TreeRecord& tree) {
    std::uint32_t top = 0;
    for (const TreeNode& node : tree.nodes) top = std::max(top, node.number.value);
    if (top <= 4 * tree.nodes.size() + 4096) {
      table_.assign(static_cast<std::size_t>(top) + 1, NONE);
      for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        std::uint32_t& first = table_[tree.nodes[i].number.value];
        if (first == NONE) first = static_cast<std::uint32_t>(i);
      }
      return;
    }
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) index_.add(tree.nodes[i].number.value, i);
    index_.seal();
  }
  // The first node of `number`, or SIZE_MAX.
  std::size_t find(std::uint32_t number) const {
    if (table_.empty()) return index_.find(number);
    return number < table_.size() && table_[number] != NONE ? table_[number] : SIZE_MAX;
  }

 private:
  static constexpr std::uint32_t NONE = UINT32_MAX;
  std::vector<std::uint32_t> table_;  // node indices: a file of at most 16 MiB holds fewer than 2^32 nodes
  NumberIndex index_;
};

template <typename Number>
NumberIndex indexOf(const std::vector<Number>& numbers) {
  NumberIndex index;
  for (const Number n : numbers) index.add(static_cast<std::uint32_t>(n), 0);
  index.seal();
  return index;
}

// Fills `line`, as made, with a node of the tree at `depth`. `plainFile`:
// the tree is the plain run's file read as such, whose maps are named MapNNNN.
void putLineOf(TreeLine& line, const TreeNode& node, std::uint32_t depth, bool plainFile) {
  const std::string_view name = node.name();
  line.number = node.number.value;
  line.name = name;
  line.depth = depth;
  line.area = node.number.value != 0 && node.kind == NODE_KIND_AREA;
  line.plainName = (plainFile && line.number != 0) || isPlainName(name, line.number);
}


// What the plan's nodes count: each map of the tree once, by where it comes from.
TreeCounts countsOf(const RescuePlan& plan) {
  TreeCounts counts;
  for (const TreeLine& line : plan.lines) {
    // Most lines: a map kept as the tree holds it, told in a few steps.
    if (line.fate == FATE_KEPT && line.movedFrom == -1 && !line.nameCut && !line.area && line.number != 0) {
      ++counts.maps;
      ++counts.kept;
      if (line.depth >= 2) ++counts.nested;
      if (!line.plainName) ++counts.named;
      continue;
    }
    if (lineIsChanged(line)) ++counts.changed;
    if (line.movedFrom != -1) ++counts.moved;
    if (line.fate == FATE_DROPPED) {
      ++counts.dropped;
      continue;
    }
    if (line.number == 0) continue;
    if (line.depth >= 2) ++counts.nested;
    if (line.fate == FATE_FROM_BACKUP && line.depth >= 2) ++counts.nestedFromBackup;
    if (line.area) {
      ++counts.areas;
      if (line.fate == FATE_FROM_BACKUP) ++counts.areasFromBackup;
      continue;
    }
    ++counts.maps;
    if (!line.plainName) ++counts.named;
    switch (line.fate) {
      case FATE_FROM_BACKUP:
        ++counts.fromBackup;
        if (!line.plainName) ++counts.namedFromBackup;
        break;
      case FATE_FROM_COPY:
        ++counts.fromCopies;
        break;
      case FATE_SALVAGED:
        ++counts.salvaged;
        break;
      case FATE_ADDED:
        ++counts.added;
        break;
      case FATE_NONE:
      case FATE_KEPT:
      case FATE_NEW_ROOT:
      case FATE_DROPPED:
        ++counts.kept;
        break;
    }
  }
  return counts;
}

// planOfTree without its counts, which the caller makes.
RescuePlan planOfTreeUncounted(const TreeRecord& tree) {
  RescuePlan drawing;
  const FirstOfEachNumber first(tree);
  // For each node: whether it is the first of its number, and that number's first place in the order list.
  std::vector<char> isFirst(tree.nodes.size(), 0);
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) isFirst[i] = first.find(tree.nodes[i].number.value) == i;
  std::vector<std::uint32_t> orderPlace(tree.nodes.size(), UINT32_MAX);
  for (std::size_t i = 0; i < tree.order.size(); ++i) {
    const std::size_t node = first.find(tree.order[i].value);
    if (node != SIZE_MAX && orderPlace[node] == UINT32_MAX) orderPlace[node] = static_cast<std::uint32_t>(i);
  }
  // The first node of each number, grouped by parent: the order list's first, then the rest in file order.
  struct Shown {
    std::uint32_t parent;
    std::uint32_t place;  // in the order list; UINT32_MAX when it misses the node
    std::uint32_t node;   // in file order
  };
  std::vector<Shown> children;
  std::vector<std::size_t> shown;  // first of each number, in file order
  children.reserve(tree.nodes.size());
  shown.reserve(tree.nodes.size());
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const TreeNode& node = tree.nodes[i];
    if (!isFirst[i]) continue;
    shown.push_back(i);
    if (node.number.value != 0) children.push_back({parentShown(node), orderPlace[i], static_cast<std::uint32_t>(i)});
  }
  const auto byParent = [](const Shown& a, const Shown& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.place != b.place ? a.place < b.place : a.node < b.node;
  };
  if (!std::is_sorted(children.begin(), children.end(), byParent)) std::sort(children.begin(), children.end(), byParent);
  // Where each shown node's children lie in `children`, looked up once per parent.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> childRange(tree.nodes.size(), {0, 0});
  for (std::size_t from = 0; from < children.size();) {
    std::size_t to = from + 1;
    while (to < children.size() && children[to].parent == children[from].parent) ++to;
    const std::size_t parent = first.find(children[from].parent);
    if (parent != SIZE_MAX) childRange[parent] = {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)};
    from = to;
  }
  auto childrenOf = [&](std::size_t index) {
    const auto [from, to] = childRange[index];
    return std::make_pair(children.begin() + from, children.begin() + to);
  };
  std::vector<char> visited(tree.nodes.size(), 0);
  // Depth first without recursion: a deep chain of parents must not overflow the stack.
  std::vector<std::pair<std::size_t, std::uint32_t>> stack;
  stack.reserve(children.size() + 1);  // each node is pushed at most once as a child, and the top once
  auto walk = [&](std::size_t top, std::uint32_t depth) {
    stack.assign(1, {top, depth});
    while (!stack.empty()) {
      const auto [index, at] = stack.back();
      stack.pop_back();
      if (visited[index] != 0) continue;
      visited[index] = 1;
      const TreeNode& node = tree.nodes[index];
      putLineOf(drawing.lines.emplace_back(), node, at, tree.plainFileRead);
      const auto [begin, end] = childrenOf(index);
      for (auto it = end; it != begin;) stack.push_back({(--it)->node, at + 1});
    }
  };
  drawing.lines.reserve(shown.size());
  const std::size_t root = first.find(0);
  if (root != SIZE_MAX) {
    walk(root, 0);
  } else {
    const auto begin = std::lower_bound(children.begin(), children.end(), 0U,
                                        [](const Shown& c, std::uint32_t p) { return c.parent < p; });
    auto end = begin;
    while (end != children.end() && end->parent == 0) ++end;
    std::vector<std::size_t> top;
    for (auto it = begin; it != end; ++it) top.push_back(it->node);
    for (const std::size_t node : top) walk(node, 1);
  }
  // Nodes whose parents lead nowhere or loop: at the top level.
  for (const std::size_t node : shown) {
    if (visited[node] == 0) walk(node, 1);
  }
  drawing.startMap = startPartyMap(tree);
  if (drawing.startMap > 0) {
    const std::size_t start = first.find(static_cast<std::uint32_t>(drawing.startMap));
    if (start != SIZE_MAX) drawing.startMapName = std::string(tree.nodes[start].name());
  }
  drawing.startSource = tree.startChunks.empty() ? SOURCE_NONE : SOURCE_TREE_FILE;
  return drawing;
}

}  // namespace

RescuePlan planOfTree(const TreeRecord& tree) {
  RescuePlan drawing = planOfTreeUncounted(tree);
  drawing.counts = countsOf(drawing);
  return drawing;
}

RescuePlan planOfRescue(const TreeRecord& source, const TreeRescue& rescue,
                        const std::vector<std::uint32_t>& fromBackup,
                        const std::vector<TreeCopyTaken>& fromCopies, const StartTaken& start) {
  const TreeRecord& written = rescue.unchanged ? source : rescue.tree;
  auto copyOf = [&](std::uint32_t number) -> const std::string* {
    for (const TreeCopyTaken& copy : fromCopies) {
      if (std::find(copy.numbers.begin(), copy.numbers.end(), number) != copy.numbers.end()) return &copy.shownPath;
    }
    return nullptr;
  };
  RescuePlan drawn = planOfTreeUncounted(written);
  const NumberIndex added = indexOf(rescue.added);
  const NumberIndex salvaged = indexOf(rescue.salvaged);
  const NumberIndex namesCut = indexOf(rescue.namesCut);
  const NumberIndex backup = indexOf(fromBackup);
  NumberIndex movedFrom;  // each moved node's place in rescue.movedFrom
  for (std::size_t i = 0; i < rescue.moved.size() && i < rescue.movedFrom.size(); ++i) {
    movedFrom.add(static_cast<std::uint32_t>(rescue.moved[i]), i);
  }
  movedFrom.seal();
  // The numbers in the tree, for the nodes left out (most rescues leave none).
  NumberIndex inTree;
  const bool anyDropped = !rescue.droppedAsRead.empty();
  // Most rescues keep every node: the lookups of an empty list are left out.
  const bool anySalvaged = !rescue.salvaged.empty();
  const bool anyAdded = !rescue.added.empty();
  const bool anyFromBackup = !fromBackup.empty();
  const bool anyFromCopies = !fromCopies.empty();
  const bool anyNamesCut = !rescue.namesCut.empty();
  const bool anyMoved = !rescue.moved.empty() && !rescue.movedFrom.empty();
  const bool anyTaken = anySalvaged || anyAdded || anyFromBackup || anyFromCopies;
  for (TreeLine& line : drawn.lines) {
    if (anyDropped) inTree.add(line.number, 0);
    if (line.number == 0 && rescue.rootMade) {
      line.fate = FATE_NEW_ROOT;
      line.source = SOURCE_MAP_FILES;
    } else if (!anyTaken) {
      line.fate = FATE_KEPT;
    } else if (anySalvaged && salvaged.has(line.number)) {
      line.fate = FATE_SALVAGED;
    } else if (anyAdded && added.has(line.number)) {
      line.fate = FATE_ADDED;
      line.source = SOURCE_MAP_FILES;
    } else if (anyFromBackup && backup.has(line.number)) {
      line.fate = FATE_FROM_BACKUP;
      line.source = SOURCE_BACKUP;
    } else if (const std::string* copy = anyFromCopies ? copyOf(line.number) : nullptr) {
      line.fate = FATE_FROM_COPY;
      line.source = SOURCE_COPY;
      line.takenFrom = *copy;
    } else {
      line.fate = FATE_KEPT;
    }
    if (anyNamesCut) line.nameCut = namesCut.has(line.number);
    if (!anyMoved) continue;
    const std::size_t was = movedFrom.find(line.number);
    if (was != SIZE_MAX) {
      const NodeAsRead& parent = rescue.movedFrom[was];
      line.movedFrom = parent.number;
      if (parent.number != 0) line.movedFromName = std::string(nameAsRead(rescue, parent));
    }
  }
  inTree.seal();
  // The dropped nodes, each at the end of its source parent's children.
  std::vector<std::pair<std::uint32_t, TreeLine>> droppedUnder;  // parent, line
  std::vector<TreeLine> droppedAtTop;
  for (const NodeAsRead& node : rescue.droppedAsRead) {
    const auto key = static_cast<std::uint32_t>(node.number);
    TreeLine line;
    line.number = key;
    line.name = std::string(nameAsRead(rescue, node));
    line.area = node.area;
    line.plainName = isPlainName(line.name, key);
    line.fate = FATE_DROPPED;
    line.dropReason = line.area ? DROP_AREA_MAP_GONE : inTree.has(key) ? DROP_NUMBER_IN_TREE : DROP_MAP_FILE_GONE;
    if (backup.has(key) && !inTree.has(key)) line.source = SOURCE_BACKUP;
    const auto parent = static_cast<std::uint32_t>(node.parent);
    if (inTree.has(parent) && parent != key) {
      droppedUnder.push_back({parent, line});
    } else {
      droppedAtTop.push_back(line);
    }
  }
  drawn.startSource = drawn.startMap == NODE_FIELD_ABSENT && written.startChunks.empty() ? SOURCE_NONE : start.source;
  if (drawn.startSource == SOURCE_COPY) drawn.startTakenFrom = start.takenFrom;
  if (droppedUnder.empty() && droppedAtTop.empty()) {
    drawn.counts = countsOf(drawn);
    return drawn;
  }
  std::stable_sort(droppedUnder.begin(), droppedUnder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  RescuePlan out;
  out.startMap = drawn.startMap;
  out.startMapName = drawn.startMapName;
  out.startSource = drawn.startSource;
  out.startTakenFrom = drawn.startTakenFrom;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> open;  // number, depth
  auto close = [&](std::uint32_t depth) {
    while (!open.empty() && open.back().second >= depth) {
      const auto [number, at] = open.back();
      open.pop_back();
      auto it = std::lower_bound(droppedUnder.begin(), droppedUnder.end(), number,
                                 [](const auto& d, std::uint32_t n) { return d.first < n; });
      for (; it != droppedUnder.end() && it->first == number; ++it) {
        out.lines.push_back(it->second);
        out.lines.back().depth = at + 1;
      }
    }
  };
  for (const TreeLine& line : drawn.lines) {
    close(line.depth);
    out.lines.push_back(line);
    open.push_back({line.number, line.depth});
  }
  close(0);
  for (TreeLine line : droppedAtTop) {
    line.depth = 1;
    out.lines.push_back(line);
  }
  out.counts = countsOf(out);
  return out;
}

bool lineIsChanged(const TreeLine& line) {
  return (line.fate != FATE_NONE && line.fate != FATE_KEPT) || line.movedFrom != -1 || line.nameCut;
}

StartTaken startTakenOf(const TreeMerge& merge, const std::vector<TreeCopyTaken>& fromCopies) {
  for (const TreeCopyTaken& copy : fromCopies) {
    if (copy.start) return {SOURCE_COPY, copy.shownPath};
  }
  return {merge.startFromBackup ? SOURCE_BACKUP : SOURCE_TREE_FILE, std::string()};
}
