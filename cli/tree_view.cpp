/*
 * Draws a map tree as indented lines of text. drawingOfTree puts the first node of each number
 * into depth-first order, with children sorted by the tree's order list. drawingOfRescue starts
 * from that drawing of the tree a rescue writes, gives each line a fate from the rescue's number
 * lists, and slots the dropped nodes back under their old parents. treeText turns any drawing into
 * console text, optionally folding unchanged lines, and countsOf tallies the same lines. Every
 * number lookup goes through NumberIndex, a sorted vector searched by binary search.
 */
#include "cli/tree_view.h"

#include <algorithm>
#include <utility>

#include "cli/console_text.h"
#include "cli/translation.h"
#include "core/map_tree_reader.h"
#include "core/outcome_texts.h"

namespace {

// A node's parent as the tree shows it: the root's number for none.
std::uint32_t parentShown(const TreeNode& node) {
  // Zero and negative parents both map to 0, the root's number, so such nodes are drawn as
  // children of the root or at the top level.
  return node.parent > 0 ? static_cast<std::uint32_t>(node.parent) : 0;
}

// Numbers looked up by binary search in one sorted vector: a tree of
// thousands of nodes is drawn without a hash table or a node per entry.
class NumberIndex {
 public:
  // Each number with the first value given for it.
  void add(std::uint32_t number, std::size_t value) { entries_.push_back({number, value}); }
  // Must run after the last add and before any find. stable_sort keeps equal numbers in the order
  // they were added, so unique keeps the first value: add(5, 2) then add(5, 7) gives find(5) == 2.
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
    // The binary search is only valid on sealed, sorted entries; a number that is absent returns
    // `none`.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const Entry& e, std::uint32_t n) { return e.number < n; });
    return at != entries_.end() && at->number == number ? at->value : none;
  }
  // SIZE_MAX is the sentinel, so a number stored with the value SIZE_MAX would read as absent.
  bool has(std::uint32_t number) const { return find(number) != SIZE_MAX; }

 private:
  struct Entry {
    std::uint32_t number;
    std::size_t value;
  };
  std::vector<Entry> entries_;
};

// The index in the tree's nodes of the first node of each number.
NumberIndex firstOfEachNumber(const TreeRecord& tree) {
  NumberIndex first;
  // When several nodes share a number, the lowest index wins, because seal keeps the first value
  // added.
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) first.add(tree.nodes[i].number.value, i);
  first.seal();
  return first;
}

template <typename Number>
NumberIndex indexOf(const std::vector<Number>& numbers) {
  NumberIndex index;
  // Every value is 0; these indexes are only asked whether they hold a number.
  for (const Number n : numbers) index.add(static_cast<std::uint32_t>(n), 0);
  index.seal();
  return index;
}

// Whether `name` is the plain run's name of map `number` (Map0007), told without making that name.
bool isPlainName(const std::string& name, std::uint32_t number) {
  // Numbers above 9999 do not fit in four digits. For "Map0007" and 7, the loop checks index 6
  // against '7', then divides to 0 and finds '0' at indexes 5, 4 and 3.
  if (number > 9999 || name.size() != 7 || name.compare(0, 3, "Map") != 0) return false;
  for (int i = 6; i >= 3; --i, number /= 10) {
    if (name[static_cast<std::size_t>(i)] != static_cast<char>('0' + number % 10)) return false;
  }
  return true;
}

TreeLine lineOf(const TreeNode& node, std::uint32_t depth) {
  TreeLine line;
  line.number = node.number.value;
  line.name = std::string(node.name());
  line.depth = depth;
  // Number 0 is the root, so it never counts as an area, whatever its kind says.
  line.area = node.number.value != 0 && node.kind == NODE_KIND_AREA;
  line.plainName = isPlainName(line.name, line.number);
  return line;
}

// The words of a line, translated once for a whole tree.
struct Labels {
  std::string noName = translated(N_("(sin nombre)"));
  std::string area = translated(N_("{1} (área {2})"));
  std::string map = translated(N_("{1} ({2})"));
};

std::string nameShown(const std::string& name, const Labels& labels) {
  // An empty name shows as the "(sin nombre)" label; any other name passes through readableText
  // first.
  return name.empty() ? labels.noName : readableText(name);
}

// "Casa (Map0002)", "Map0002" when the name is the number's, "Plaza (área 3)".
std::string nodeLabel(std::uint32_t number, const std::string& name, bool area, bool plain, const Labels& labels) {
  // The root shows only its name, an area shows its number, a plain name stands alone, and every
  // other map adds its MapNNNN name in brackets.
  if (number == 0) return nameShown(name, labels);
  if (area) return formatText(labels.area, {nameShown(name, labels), std::to_string(number)});
  if (plain) return name;
  return formatText(labels.map, {nameShown(name, labels), mapName(number)});
}

// The same, put at the end of `text`: a tree of thousands of plain names is written without a copy of each.
void appendNodeLabel(std::string& text, const TreeLine& line, const Labels& labels) {
  // This takes the same branches as nodeLabel, but a plain map name is appended directly instead
  // of being built as a new string.
  if (line.plainName && !line.area && line.number != 0) {
    text += line.name;
  } else {
    text += nodeLabel(line.number, line.name, line.area, line.plainName, labels);
  }
}

std::string fateMark(const TreeLine& line, bool numberInTree, const Labels& labels) {
  // Marks are joined with "; " inside "  [...]", and a line without marks gets an empty string.
  std::vector<std::string> marks;
  switch (line.fate) {
    case FATE_NONE:
    case FATE_KEPT:
      break;
    case FATE_SALVAGED:
      marks.push_back(tr("nombre recuperado tras el daño"));
      break;
    case FATE_FROM_BACKUP:
      marks.push_back(tr("tomado de RPG_RT.lmt.bak"));
      break;
    case FATE_FROM_COPY:
      marks.push_back(tr("tomado de {1}", readableText(line.takenFrom)));
      break;
    case FATE_ADDED:
      marks.push_back(tr("añadido: {1}.lmu no tenía nodo", mapName(line.number)));
      break;
    case FATE_NEW_ROOT:
      marks.push_back(tr("nuevo, con el título del proyecto"));
      break;
    case FATE_DROPPED:
      if (line.fromBackup) marks.push_back(tr("tomado de RPG_RT.lmt.bak"));
      // The reasons are tried in order. An area is dropped with the map it was in; otherwise the
      // number held by another line; otherwise the missing file. A dropped node that came from the
      // backup gets both marks.
      marks.push_back(line.area         ? tr("se quita: el mapa en que estaba ya no está")
                      : numberInTree    ? tr("se quita: otro nodo tiene su número")
                                        : tr("se quita: {1}.lmu ya no está", mapName(line.number)));
      break;
  }
  if (line.nameCut) marks.push_back(tr("nombre cortado donde empezaba el daño"));
  if (line.movedFrom >= 0) {
    // A movedFrom of 0 means the node used to sit at the top level, directly under the root.
    marks.push_back(line.movedFrom == 0
                        ? tr("cambia de sitio: estaba en el primer nivel")
                        : tr("cambia de sitio: estaba bajo {1}",
                             nodeLabel(static_cast<std::uint32_t>(line.movedFrom), line.movedFromName, false,
                                       isPlainName(line.movedFromName, static_cast<std::uint32_t>(line.movedFrom)), labels)));
  }
  if (marks.empty()) return "";
  std::string text = "  [";
  for (std::size_t i = 0; i < marks.size(); ++i) text += (i ? "; " : "") + marks[i];
  return text + "]";
}

}  // namespace

TreeDrawing drawingOfTree(const TreeRecord& tree) {
  TreeDrawing drawing;
  const NumberIndex first = firstOfEachNumber(tree);
  NumberIndex orderPlace;
  // Each number's first place in the order list; when a number is listed twice, the earlier place
  // wins.
  for (std::size_t i = 0; i < tree.order.size(); ++i) orderPlace.add(tree.order[i].value, i);
  orderPlace.seal();
  // The first node of each number, grouped by parent: the order list's first, then the rest in file order.
  struct Shown {
    std::uint32_t parent;
    std::size_t place;  // in the order list; SIZE_MAX when it misses the node
    std::size_t node;   // in file order
  };
  std::vector<Shown> children;
  std::vector<std::size_t> shown;  // first of each number, in file order
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const TreeNode& node = tree.nodes[i];
    // Only the first node of each number is drawn, so a duplicate numbered node never gets a line.
    if (first.find(node.number.value) != i) continue;
    shown.push_back(i);
    // The root is never anyone's child. Its children and its place in the walk are handled apart.
    if (node.number.value != 0) children.push_back({parentShown(node), orderPlace.find(node.number.value), i});
  }
  const auto byParent = [](const Shown& a, const Shown& b) {
    // A node missing from the order list has place SIZE_MAX, so it sorts after its listed
    // siblings, and file order breaks the tie.
    return a.parent != b.parent ? a.parent < b.parent : a.place != b.place ? a.place < b.place : a.node < b.node;
  };
  if (!std::is_sorted(children.begin(), children.end(), byParent)) std::sort(children.begin(), children.end(), byParent);
  auto childrenOf = [&](std::uint32_t parent) {
    // children is sorted by parent, so one parent's children form a contiguous run: lower_bound
    // finds its start and the scan finds its end.
    const auto begin = std::lower_bound(children.begin(), children.end(), parent,
                                        [](const Shown& c, std::uint32_t p) { return c.parent < p; });
    auto end = begin;
    while (end != children.end() && end->parent == parent) ++end;
    return std::make_pair(begin, end);
  };
  std::vector<bool> visited(tree.nodes.size(), false);
  // Depth first without recursion: a deep chain of parents must not overflow the stack.
  std::vector<std::pair<std::size_t, std::uint32_t>> stack;
  auto walk = [&](std::size_t top, std::uint32_t depth) {
    stack.assign(1, {top, depth});
    while (!stack.empty()) {
      const auto [index, at] = stack.back();
      stack.pop_back();
      // Marking visited nodes stops a parent loop from being walked forever, and no node is drawn
      // twice.
      if (visited[index]) continue;
      visited[index] = true;
      const TreeNode& node = tree.nodes[index];
      drawing.lines.push_back(lineOf(node, at));
      const auto [begin, end] = childrenOf(node.number.value);
      // Children are pushed last to first, so the first child is popped first. Children A, B, C
      // are pushed C, B, A and drawn A, B, C.
      for (auto it = end; it != begin;) stack.push_back({(--it)->node, at + 1});
    }
  };
  drawing.lines.reserve(shown.size());
  // With a root, the walk starts from it at depth 0. Without one, the root's would-be children are
  // drawn at depth 1.
  const std::size_t root = first.find(0);
  if (root != SIZE_MAX) {
    walk(root, 0);
  } else {
    const auto [begin, end] = childrenOf(0);
    std::vector<std::size_t> top;
    for (auto it = begin; it != end; ++it) top.push_back(it->node);
    for (const std::size_t node : top) walk(node, 1);
  }
  // Nodes whose parents lead nowhere or loop: at the top level.
  for (const std::size_t node : shown) {
    if (!visited[node]) walk(node, 1);
  }
  drawing.startMap = startPartyMap(tree);
  // A start map with no node in the tree keeps an empty startMapName, and treeText reports such a
  // map as not in the tree.
  if (drawing.startMap > 0) {
    const std::size_t start = first.find(static_cast<std::uint32_t>(drawing.startMap));
    if (start != SIZE_MAX) drawing.startMapName = std::string(tree.nodes[start].name());
  }
  return drawing;
}

TreeDrawing drawingOfRescue(const TreeRecord& source, const TreeRescue& rescue,
                            const std::vector<std::uint32_t>& fromBackup,
                            const std::vector<TreeCopyTaken>& fromCopies) {
  // When the rescue changed nothing, its tree is not used and the source is drawn instead.
  const TreeRecord& written = rescue.unchanged ? source : rescue.tree;
  auto copyOf = [&](std::uint32_t number) -> const std::string* {
    for (const TreeCopyTaken& copy : fromCopies) {
      // The copies are searched in order, so the first copy that lists a number names it.
      if (std::find(copy.numbers.begin(), copy.numbers.end(), number) != copy.numbers.end()) return &copy.shownPath;
    }
    return nullptr;
  };
  TreeDrawing drawn = drawingOfTree(written);
  const NumberIndex added = indexOf(rescue.added);
  const NumberIndex salvaged = indexOf(rescue.salvaged);
  const NumberIndex namesCut = indexOf(rescue.namesCut);
  const NumberIndex backup = indexOf(fromBackup);
  NumberIndex movedFrom;  // each moved node's place in rescue.movedFrom
  // Pairs are made only up to the shorter of the two lists, so an index into rescue.movedFrom is
  // always in range.
  for (std::size_t i = 0; i < rescue.moved.size() && i < rescue.movedFrom.size(); ++i) {
    movedFrom.add(static_cast<std::uint32_t>(rescue.moved[i]), i);
  }
  movedFrom.seal();
  NumberIndex inTree;
  // The fates are tested in a fixed order: new root, salvaged, added, backup, another copy, and
  // otherwise kept. A number in several lists takes the first fate that matches.
  for (TreeLine& line : drawn.lines) {
    inTree.add(line.number, 0);
    if (line.number == 0 && rescue.rootMade) {
      line.fate = FATE_NEW_ROOT;
    } else if (salvaged.has(line.number)) {
      line.fate = FATE_SALVAGED;
    } else if (added.has(line.number)) {
      line.fate = FATE_ADDED;
    } else if (backup.has(line.number)) {
      line.fate = FATE_FROM_BACKUP;
      line.fromBackup = true;
    } else if (const std::string* copy = copyOf(line.number)) {
      line.fate = FATE_FROM_COPY;
      line.takenFrom = *copy;
    } else {
      line.fate = FATE_KEPT;
    }
    line.nameCut = namesCut.has(line.number);
    const std::size_t was = movedFrom.find(line.number);
    if (was != SIZE_MAX) {
      const NodeAsRead& parent = rescue.movedFrom[was];
      line.movedFrom = parent.number;
      // The root's name is not looked up, so a move from the top level leaves movedFromName empty.
      if (parent.number != 0) line.movedFromName = std::string(nameAsRead(rescue, parent));
    }
  }
  // inTree holds the numbers of every drawn line, and is sealed before the dropped nodes are
  // checked against it.
  inTree.seal();
  // The dropped nodes, each at the end of its source parent's children.
  std::vector<std::pair<std::uint32_t, TreeLine>> droppedUnder;  // parent, line
  std::vector<TreeLine> droppedAtTop;
  for (const NodeAsRead& node : rescue.droppedAsRead) {
    const auto key = static_cast<std::uint32_t>(node.number);
    TreeLine line;
    line.number = key;
    line.name = std::string(nameAsRead(rescue, node));
    line.area = node.area != 0;
    line.plainName = isPlainName(line.name, key);
    line.fate = FATE_DROPPED;
    // A dropped node counts as taken from the backup only when the backup had it and no kept line
    // has its number.
    line.fromBackup = backup.has(key) && !inTree.has(key);
    const auto parent = static_cast<std::uint32_t>(node.parent);
    // A dropped node can only be shown under a parent that is still drawn and is not the node
    // itself; all other dropped nodes go to the end, at the top level.
    if (inTree.has(parent) && parent != key) {
      droppedUnder.push_back({parent, line});
    } else {
      droppedAtTop.push_back(line);
    }
  }
  // With nothing dropped, the drawing with fates is already the result.
  if (droppedUnder.empty() && droppedAtTop.empty()) return drawn;
  // Sorting by parent lets close find the nodes dropped under each parent with lower_bound. The
  // stable sort keeps their order as the rescue listed them.
  std::stable_sort(droppedUnder.begin(), droppedUnder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  TreeDrawing out;
  out.startMap = drawn.startMap;
  out.startMapName = drawn.startMapName;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> open;  // number, depth
  // A line at depth d ends the subtree of every open line at depth d or deeper, so those lines'
  // dropped children are written now, one level below them. Take Pueblo (1), Casa (2), Plaza (1):
  // reaching Plaza closes Casa, putting its dropped nodes at depth 3, and then Pueblo, putting its
  // dropped nodes at depth 2 after Casa's subtree.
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
  // close(0) flushes every line still open, the root included.
  close(0);
  for (TreeLine line : droppedAtTop) {
    line.depth = 1;
    out.lines.push_back(line);
  }
  return out;
}

bool lineIsChanged(const TreeLine& line) {
  // A line counts as changed when it has a fate other than none or kept, a recorded move, or a cut
  // name.
  return (line.fate != FATE_NONE && line.fate != FATE_KEPT) || line.movedFrom != -1 || line.nameCut;
}

std::string treeText(const TreeDrawing& drawing, bool fold) {
  const std::vector<TreeLine>& lines = drawing.lines;
  NumberIndex inTree;
  bool fates = false;  // a rescue's tree: its unmarked lines are kept
  bool changes = false;
  bool unchanged = false;
  for (const TreeLine& line : lines) {
    // Dropped lines are left out of inTree, so a dropped line's number is found only when a kept
    // line shares it. That is when its reason becomes "otro nodo tiene su número".
    if (line.fate != FATE_DROPPED) inTree.add(line.number, 0);
    fates = fates || line.fate != FATE_NONE;
    const bool changed = lineIsChanged(line);
    changes = changes || changed;
    unchanged = unchanged || !changed;
  }
  inTree.seal();
  // Which lines show: all, or when folding the changed ones and their parents.
  std::vector<bool> shown(lines.size(), true);
  // Folding needs three things: a request for it, at least one change, and more than
  // TREE_LINES_SHOWN_WHOLE lines. A short tree is always drawn whole.
  if (fold && changes && lines.size() > TREE_LINES_SHOWN_WHOLE) {
    std::vector<std::size_t> ancestors;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      while (!ancestors.empty() && lines[ancestors.back()].depth >= lines[i].depth) ancestors.pop_back();
      // The root and the changed lines show, and so does every ancestor of a shown line.
      shown[i] = lineIsChanged(lines[i]) || lines[i].depth == 0;
      if (shown[i]) {
        for (const std::size_t a : ancestors) shown[a] = true;
      }
      ancestors.push_back(i);
    }
  }
  const Labels labels;
  std::string text;
  text.reserve(lines.size() * 32);
  std::size_t folded = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TreeLine& line = lines[i];
    if (!shown[i]) {
      // One "..." line stands for each run of hidden lines, indented to the depth of the run's
      // first line.
      if (i == 0 || shown[i - 1]) text += std::string(2 * line.depth, ' ') + "...\n";
      ++folded;
      continue;
    }
    const bool numberInTree = inTree.has(line.number);
    text.append(2 * line.depth, ' ');
    appendNodeLabel(text, line, labels);
    if (lineIsChanged(line)) text += fateMark(line, numberInTree, labels);
    text += '\n';
  }
  if (folded > 0) {
    text += tr("(... {1} líneas sin cambios no se muestran; --all muestra el árbol entero)\n", folded);
  }
  // The legend only where marked and unmarked lines stand side by side.
  if (fates && changes && unchanged) text += tr("Las líneas sin marca se conservan tal como están.\n");
  // An absent or non-positive start map means New Game has no start position. A start map whose
  // name is empty is reported as not in the tree.
  if (drawing.startMap == NODE_FIELD_ABSENT || drawing.startMap <= 0) {
    text += tr("«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n");
  } else if (drawing.startMapName.empty()) {
    text += tr("«Nueva partida» empieza en el mapa {1}, que no está en el árbol.\n", drawing.startMap);
  } else {
    text += tr("«Nueva partida» empieza en: {1} (mapa {2})\n", nameShown(drawing.startMapName, labels), drawing.startMap);
  }
  return text;
}

TreeCounts countsOf(const TreeDrawing& drawing) {
  TreeCounts counts;
  for (const TreeLine& line : drawing.lines) {
    if (lineIsChanged(line)) ++counts.changed;
    if (line.movedFrom != -1) ++counts.moved;
    if (line.fromBackup) ++counts.fromBackup;
    if (!line.takenFrom.empty()) ++counts.fromCopies;
    // A dropped line counts only as dropped, moved, or from a source. It adds nothing to the maps,
    // areas or nested counts.
    if (line.fate == FATE_DROPPED) {
      ++counts.dropped;
      continue;
    }
    if (line.fate == FATE_ADDED || line.fate == FATE_SALVAGED) ++counts.added;
    if (line.number == 0) continue;
    if (line.area) {
      ++counts.areas;
    } else {
      ++counts.maps;
      if (!line.plainName) ++counts.named;
    }
    // Depth 2 or more means the node sits under another node than the root.
    if (line.depth >= 2) ++counts.nested;
  }
  return counts;
}
