#include "cli/tree_view.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "cli/check_messages.h"
#include "cli/translation.h"
#include "core/map_tree_reader.h"
#include "core/outcome_texts.h"

namespace {

// A node's parent as the tree shows it: the root's number for none.
std::uint32_t parentShown(const TreeNode& node) {
  return node.parent > 0 ? static_cast<std::uint32_t>(node.parent) : 0;
}

// The first node of each number.
std::unordered_map<std::uint32_t, const TreeNode*> firstOfEachNumber(const TreeRecord& tree) {
  std::unordered_map<std::uint32_t, const TreeNode*> first;
  for (const TreeNode& node : tree.nodes) first.emplace(node.number.value, &node);
  return first;
}

TreeLine lineOf(const TreeNode& node, std::uint32_t depth) {
  TreeLine line;
  line.number = node.number.value;
  line.name = std::string(node.name());
  line.depth = depth;
  line.area = node.number.value != 0 && node.kind == NODE_KIND_AREA;
  return line;
}

std::string nameShown(const std::string& name) { return name.empty() ? tr("(sin nombre)") : readableText(name); }

// "Casa (Map0002)", "Map0002" when the name is the number's, "Plaza (área 3)".
std::string nodeLabel(std::uint32_t number, const std::string& name, bool area) {
  if (number == 0) return nameShown(name);
  if (area) return tr("{1} (área {2})", nameShown(name), number);
  const std::string file = mapName(number);
  return name == file ? file : tr("{1} ({2})", nameShown(name), file);
}

std::string fateMark(const TreeLine& line, bool numberInTree) {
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
    case FATE_ADDED:
      marks.push_back(tr("añadido: {1}.lmu no tenía nodo", mapName(line.number)));
      break;
    case FATE_NEW_ROOT:
      marks.push_back(tr("nuevo, con el título del proyecto"));
      break;
    case FATE_DROPPED:
      if (line.fromBackup) marks.push_back(tr("tomado de RPG_RT.lmt.bak"));
      marks.push_back(line.area         ? tr("se quita: el mapa en que estaba ya no está")
                      : numberInTree    ? tr("se quita: otro nodo tiene su número")
                                        : tr("se quita: {1}.lmu ya no está", mapName(line.number)));
      break;
  }
  if (line.movedFrom >= 0) {
    marks.push_back(line.movedFrom == 0
                        ? tr("cambia de sitio: estaba en el primer nivel")
                        : tr("cambia de sitio: estaba bajo {1}",
                             nodeLabel(static_cast<std::uint32_t>(line.movedFrom), line.movedFromName, false)));
  }
  if (marks.empty()) return "";
  std::string text = "  [";
  for (std::size_t i = 0; i < marks.size(); ++i) text += (i ? "; " : "") + marks[i];
  return text + "]";
}

}  // namespace

TreeDrawing drawingOfTree(const TreeRecord& tree) {
  TreeDrawing drawing;
  const auto first = firstOfEachNumber(tree);
  std::unordered_map<std::uint32_t, std::size_t> orderPlace;
  for (std::size_t i = 0; i < tree.order.size(); ++i) orderPlace.emplace(tree.order[i].value, i);
  // Children of each number, the order list's first, then the rest in file order.
  std::map<std::uint32_t, std::vector<const TreeNode*>> children;
  std::vector<const TreeNode*> shown;  // first of each number, in file order
  for (const TreeNode& node : tree.nodes) {
    if (first.at(node.number.value) != &node) continue;
    shown.push_back(&node);
    if (node.number.value != 0) children[parentShown(node)].push_back(&node);
  }
  for (auto& entry : children) {
    std::stable_sort(entry.second.begin(), entry.second.end(), [&](const TreeNode* a, const TreeNode* b) {
      const auto pa = orderPlace.find(a->number.value);
      const auto pb = orderPlace.find(b->number.value);
      const std::size_t ia = pa == orderPlace.end() ? SIZE_MAX : pa->second;
      const std::size_t ib = pb == orderPlace.end() ? SIZE_MAX : pb->second;
      return ia < ib;
    });
  }
  std::unordered_set<std::uint32_t> visited;
  // Depth first without recursion: a deep chain of parents must not overflow the stack.
  auto walk = [&](const TreeNode* top, std::uint32_t depth) {
    std::vector<std::pair<const TreeNode*, std::uint32_t>> stack{{top, depth}};
    while (!stack.empty()) {
      const auto [node, at] = stack.back();
      stack.pop_back();
      if (!visited.insert(node->number.value).second) continue;
      drawing.lines.push_back(lineOf(*node, at));
      const auto below = children.find(node->number.value);
      if (below == children.end()) continue;
      for (auto it = below->second.rbegin(); it != below->second.rend(); ++it) stack.push_back({*it, at + 1});
    }
  };
  const auto root = first.find(0);
  if (root != first.end()) {
    walk(root->second, 0);
  } else if (children.count(0) != 0) {
    for (const TreeNode* node : children[0]) walk(node, 1);
  }
  // Nodes whose parents lead nowhere or loop: at the top level.
  for (const TreeNode* node : shown) {
    if (visited.count(node->number.value) == 0) walk(node, 1);
  }
  drawing.startMap = startPartyMap(tree);
  if (drawing.startMap != NODE_FIELD_ABSENT) {
    const auto start = first.find(static_cast<std::uint32_t>(drawing.startMap));
    if (start != first.end() && drawing.startMap > 0) drawing.startMapName = std::string(start->second->name());
  }
  return drawing;
}

TreeDrawing drawingOfRescue(const TreeRecord& source, const TreeRescue& rescue,
                            const std::vector<std::uint32_t>& fromBackup) {
  const TreeRecord& written = rescue.unchanged ? source : rescue.tree;
  TreeDrawing drawn = drawingOfTree(written);
  const std::set<std::int32_t> moved(rescue.moved.begin(), rescue.moved.end());
  const std::set<std::int32_t> added(rescue.added.begin(), rescue.added.end());
  const std::set<std::int32_t> salvaged(rescue.salvaged.begin(), rescue.salvaged.end());
  const std::set<std::uint32_t> backup(fromBackup.begin(), fromBackup.end());
  const auto before = firstOfEachNumber(source);
  std::unordered_set<std::uint32_t> inTree;
  for (TreeLine& line : drawn.lines) {
    inTree.insert(line.number);
    const auto n = static_cast<std::int32_t>(line.number);
    if (line.number == 0 && rescue.rootMade) {
      line.fate = FATE_NEW_ROOT;
    } else if (salvaged.count(n) != 0) {
      line.fate = FATE_SALVAGED;
    } else if (added.count(n) != 0) {
      line.fate = FATE_ADDED;
    } else if (backup.count(line.number) != 0) {
      line.fate = FATE_FROM_BACKUP;
      line.fromBackup = true;
    } else {
      line.fate = FATE_KEPT;
    }
    const auto was = before.find(line.number);
    if (moved.count(n) != 0 && was != before.end()) {
      const std::uint32_t parent = parentShown(*was->second);
      line.movedFrom = static_cast<std::int32_t>(parent);
      const auto parentNode = before.find(parent);
      if (parent != 0 && parentNode != before.end()) line.movedFromName = std::string(parentNode->second->name());
    }
  }
  // The dropped nodes, each at the end of its old parent's children (the
  // nodes of one number in file order: a repeated number's later ones).
  std::map<std::uint32_t, std::vector<TreeLine>> droppedUnder;
  std::vector<TreeLine> droppedAtTop;
  std::unordered_map<std::uint32_t, std::size_t> seenOfNumber;
  std::unordered_map<std::uint32_t, std::vector<const TreeNode*>> allOfNumber;
  for (const TreeNode& node : source.nodes) allOfNumber[node.number.value].push_back(&node);
  for (const std::int32_t number : rescue.dropped) {
    const auto key = static_cast<std::uint32_t>(number);
    const std::vector<const TreeNode*>& nodes = allOfNumber[key];
    // A number kept in the tree drops one of its later nodes.
    std::size_t& seen = seenOfNumber[key];
    const std::size_t pick = std::min(seen + (inTree.count(key) != 0 ? 1 : 0), nodes.empty() ? 0 : nodes.size() - 1);
    ++seen;
    TreeLine line;
    line.number = key;
    if (!nodes.empty()) line = lineOf(*nodes[pick], 0);
    line.fate = FATE_DROPPED;
    line.fromBackup = backup.count(key) != 0 && inTree.count(key) == 0;
    const std::uint32_t parent = nodes.empty() ? 0 : parentShown(*nodes[pick]);
    if (inTree.count(parent) != 0 && parent != key) {
      droppedUnder[parent].push_back(line);
    } else {
      droppedAtTop.push_back(line);
    }
  }
  if (droppedUnder.empty() && droppedAtTop.empty()) return drawn;
  TreeDrawing out;
  out.startMap = drawn.startMap;
  out.startMapName = drawn.startMapName;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> open;  // number, depth
  auto close = [&](std::uint32_t depth) {
    while (!open.empty() && open.back().second >= depth) {
      const auto [number, at] = open.back();
      open.pop_back();
      const auto lines = droppedUnder.find(number);
      if (lines == droppedUnder.end()) continue;
      for (TreeLine line : lines->second) {
        line.depth = at + 1;
        out.lines.push_back(line);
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
  return out;
}

bool lineIsChanged(const TreeLine& line) {
  return (line.fate != FATE_NONE && line.fate != FATE_KEPT) || line.movedFrom >= 0;
}

std::string treeText(const TreeDrawing& drawing, bool fold) {
  const std::vector<TreeLine>& lines = drawing.lines;
  std::unordered_set<std::uint32_t> inTree;
  bool fates = false;  // a rescue's tree: its unmarked lines are kept
  bool changes = false;
  for (const TreeLine& line : lines) {
    if (line.fate != FATE_DROPPED) inTree.insert(line.number);
    fates = fates || line.fate != FATE_NONE;
    changes = changes || lineIsChanged(line);
  }
  // Which lines show: all, or when folding the changed ones and their parents.
  std::vector<bool> shown(lines.size(), true);
  if (fold && changes && lines.size() > TREE_LINES_SHOWN_WHOLE) {
    std::vector<std::size_t> ancestors;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      while (!ancestors.empty() && lines[ancestors.back()].depth >= lines[i].depth) ancestors.pop_back();
      shown[i] = lineIsChanged(lines[i]) || lines[i].depth == 0;
      if (shown[i]) {
        for (const std::size_t a : ancestors) shown[a] = true;
      }
      ancestors.push_back(i);
    }
  }
  std::string text;
  std::size_t folded = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TreeLine& line = lines[i];
    if (!shown[i]) {
      if (i == 0 || shown[i - 1]) text += std::string(2 * line.depth, ' ') + "...\n";
      ++folded;
      continue;
    }
    const bool numberInTree = inTree.count(line.number) != 0;
    text += std::string(2 * line.depth, ' ') + nodeLabel(line.number, line.name, line.area) +
            fateMark(line, numberInTree) + "\n";
  }
  if (folded > 0) {
    text += tr("(... {1} líneas sin cambios no se muestran; --all muestra el árbol entero)\n", folded);
  }
  if (fates && changes) text += tr("Las líneas sin marca se conservan tal como están.\n");
  if (drawing.startMap == NODE_FIELD_ABSENT || drawing.startMap <= 0) {
    text += tr("«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n");
  } else if (drawing.startMapName.empty()) {
    text += tr("«Nueva partida» empieza en el mapa {1}, que no está en el árbol.\n", drawing.startMap);
  } else {
    text += tr("«Nueva partida» empieza en: {1} (mapa {2})\n", nameShown(drawing.startMapName), drawing.startMap);
  }
  return text;
}

TreeCounts countsOf(const TreeDrawing& drawing) {
  TreeCounts counts;
  for (const TreeLine& line : drawing.lines) {
    if (lineIsChanged(line)) ++counts.changed;
    if (line.movedFrom >= 0) ++counts.moved;
    if (line.fromBackup) ++counts.fromBackup;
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
      if (line.name != mapName(line.number)) ++counts.named;
    }
    if (line.depth >= 2) ++counts.nested;
  }
  return counts;
}
