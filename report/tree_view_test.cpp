/*
 * Checks the map tree's drawing end to end: trees are built as file bytes with TreeFileBuilder or
 * plainTreeFile, read with readMapTree, turned into a TreeDrawing by planOfTree or planOfRescue,
 * and treeText's output is compared whole or searched for one line. expectLines checks each line's
 * number, depth, fate and former parent, and the text is checked under the Spanish default and
 * under an English catalog. A sweep damages one nested tree file in many ways and, for every copy,
 * compares each drawn line with the tree the rescue writes as the strict reader reads it back. The
 * last tests build lines by hand to check how runs of alike plain lines are joined in the text
 * only.
 */
#include "report/tree_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "report/translation.h"
#include "core/rescue/map_tree_merge.h"
#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"
#include "core/tree/map_tree_writer.h"
#include "core/writing/outcome_texts.h"
#include "testing/strict_map_tree_reader.h"

namespace {

using Numbers = std::vector<std::int32_t>;

// number, depth, fate, moved from: what a line must say.
struct ExpectedLine {
  std::uint32_t number;
  std::uint32_t depth;
  NodeFate fate;
  // -1 when the node keeps its place; 0 when it was on the first level; otherwise the number of
  // the parent it had, which the text then names.
  std::int32_t movedFrom;
};

// The size check is an ASSERT so the loop below never indexes past either vector; SCOPED_TRACE
// tags each failure with the line's index.
void expectLines(const TreeDrawing& drawing, const std::vector<ExpectedLine>& expected) {
  ASSERT_EQ(drawing.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(drawing.lines[i].number, expected[i].number);
    EXPECT_EQ(drawing.lines[i].depth, expected[i].depth);
    EXPECT_EQ(drawing.lines[i].fate, expected[i].fate);
    EXPECT_EQ(drawing.lines[i].movedFrom, expected[i].movedFrom);
  }
}

// Lines come in the tree's depth-first order: Cueva (4) sits under Casa (2) and so comes before
// Plaza (3), Casa's sibling.
TEST(TreeView, NestedTreeIsDrawnAsTheEditorShowsIt) {
  const TreeRecord tree = readMapTree(nestedTree().bytes());
  const TreeDrawing drawing = planOfTree(tree);
  expectLines(drawing, {{0, 0, FATE_NONE, -1},
                        {1, 1, FATE_NONE, -1},
                        {2, 2, FATE_NONE, -1},
                        {4, 3, FATE_NONE, -1},
                        {3, 2, FATE_NONE, -1},
                        {200, 1, FATE_NONE, -1}});
  // Nothing is changed here, so every line takes the fast plain path: maps get four digits
  // (Map0200), the area its bare number.
  EXPECT_EQ(treeText(drawing, false),
            "Demo\n"
            "  Pueblo (Map0001)\n"
            "    Casa (Map0002)\n"
            "      Cueva (Map0004)\n"
            "    Plaza (área 3)\n"
            "  Lejos (Map0200)\n"
            "«Nueva partida» empieza en: Pueblo (mapa 1)\n");
  // ScopedLanguage swaps the catalog for the rest of the scope; Labels are built on each call, so
  // the same drawing comes out in English.
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(treeText(drawing, false),
            "Demo\n"
            "  Pueblo (Map0001)\n"
            "    Casa (Map0002)\n"
            "      Cueva (Map0004)\n"
            "    Plaza (area 3)\n"
            "  Lejos (Map0200)\n"
            "New Game starts on: Pueblo (map 1)\n");
  // counts.maps is 4 (1, 2, 4, 200) while the area is counted apart; nested is 3, the nodes below
  // the first level: Casa, Cueva and Plaza.
  const TreeCounts& counts = drawing.counts;
  EXPECT_EQ(counts.maps, 4u);
  EXPECT_EQ(counts.areas, 1u);
  EXPECT_EQ(counts.nested, 3u);
  EXPECT_EQ(counts.named, 4u);
}

// A tree of a Traditional Chinese project (Big5 bytes): the root, 世界地圖 with
// 森林 under it, then 客棧.
std::string big5Tree() {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "\xB5\xB4\xA5N\xC2\xF9\xC5\xBA"), chunk(4, number(0))});  // 絕代雙驕
  // The literal is split so the 'a' after \xA6 is not read as one more hex digit of that escape.
  tree.node(1, mapChunks("\xA5@\xAC\xC9\xA6" "a\xB9\xCF", 0, 1));                 // 世界地圖
  tree.node(2, mapChunks("\xB4\xCB\xAAL", 1, 2));                                   // 森林
  tree.node(9, mapChunks("\xAB\xC8\xB4\xCC", 0, 1));                               // 客棧
  // The order list puts 2 right after 1, so it is drawn under it, and 9 last on the first level.
  tree.order = {0, 1, 2, 9};
  tree.startChunks = {chunk(1, number(9))};
  return tree.bytes();
}

TEST(TreeView, NamesAreDrawnInTheProjectsCodePage) {
  TreeDrawing drawing = planOfTree(readMapTree(big5Tree()));
  // The names are not ASCII, so each line leaves the fast path and is converted through the code
  // page set on the drawing.
  drawing.codePage = {950, CODE_PAGE_DETECTED, true};
  EXPECT_EQ(treeText(drawing, false),
            "絕代雙驕\n"
            "  世界地圖 (Map0001)\n"
            "    森林 (Map0002)\n"
            "  客棧 (Map0009)\n"
            "«Nueva partida» empieza en: 客棧 (mapa 9)\n");
}

// Read in another code page, the same bytes give other names, and a byte that
// holds no character there shows as such.
TEST(TreeView, BytesOfNoCharacterAreDrawnOneByOne) {
  TreeDrawing drawing = planOfTree(readMapTree(big5Tree()));
  // The same bytes read in another code page, this time chosen rather than detected.
  drawing.codePage = {932, CODE_PAGE_CHOSEN, true};
  const std::string text = treeText(drawing, false);
  EXPECT_NE(text.find("  \xEF\xBD\xB4\xEF\xBE\x8B\xEF\xBD\xAAL (Map0002)\n"), std::string::npos) << text;  // ｴﾋｪL
  // F9 C5, a pair of Shift-JIS's user-defined area, is no character a maker wrote.
  EXPECT_NE(text.find("\\xF9\\xC5"), std::string::npos) << text;
}

TEST(TreeView, OrderListGivesTheChildrenTheirOrderAndStrayNodesComeLast) {
  TreeFileBuilder builder;
  builder.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  builder.node(1, mapChunks("Uno", 0, 1));
  builder.node(2, mapChunks("Dos", 0, 1));
  builder.node(3, mapChunks("Tres", 1, 2));
  builder.node(5, mapChunks("Huérfano", 9, 2));  // its parent is no node
  builder.node(6, mapChunks("Bucle", 6, 2));     // its own parent
  // Dos comes before Uno because the order list says so; 5 and 6 are in no list and have no usable
  // parent, so they are drawn last, on the first level.
  builder.order = {0, 2, 1, 3};
  const TreeDrawing drawing = planOfTree(readMapTree(builder.bytes()));
  expectLines(drawing, {{0, 0, FATE_NONE, -1},
                        {2, 1, FATE_NONE, -1},
                        {1, 1, FATE_NONE, -1},
                        {3, 2, FATE_NONE, -1},
                        {5, 1, FATE_NONE, -1},
                        {6, 1, FATE_NONE, -1}});
  // No start chunks were given, so the start is absent and the text says New Game has nowhere to
  // begin.
  EXPECT_EQ(drawing.startMap, NODE_FIELD_ABSENT);
  EXPECT_NE(treeText(drawing, false).find("«Nueva partida» no tiene dónde empezar"), std::string::npos);
}

struct RescueCase {
  const char* what;
  Numbers maps;
  std::vector<ExpectedLine> lines;
  // Both readings are checked by expectLines; the text only where one is given.
  const char* text;  // the drawing; nullptr: not compared
};

TEST(TreeView, RescueMarksEachNodeWithItsFate) {
  const TreeRecord nested = readMapTree(nestedTree().bytes());
  // In the first case the dropped Cueva keeps its place and the new map 7 is added last on the
  // first level; marked and unmarked lines side by side bring the legend line.
  const std::vector<RescueCase> cases{
      {"map 4 gone, map 7 new",
       {1, 2, 200, 7},
       {{0, 0, FATE_KEPT, -1},
        {1, 1, FATE_KEPT, -1},
        {2, 2, FATE_KEPT, -1},
        {4, 3, FATE_DROPPED, -1},
        {3, 2, FATE_KEPT, -1},
        {200, 1, FATE_KEPT, -1},
        {7, 1, FATE_ADDED, -1}},
       "Demo\n"
       "  Pueblo (Map0001)\n"
       "    Casa (Map0002)\n"
       "      Cueva (Map0004)  [se quita: Map0004.lmu ya no está]\n"
       "    Plaza (área 3)\n"
       "  Lejos (Map0200)\n"
       "  Map0007  [añadido: Map0007.lmu no estaba en el árbol]\n"
       "Las líneas sin marca se conservan tal como están.\n"
       "«Nueva partida» empieza en: Pueblo (mapa 1)\n"},
      {"map 2 gone: its child moves up",
       {1, 4, 200},
       {{0, 0, FATE_KEPT, -1},
        {1, 1, FATE_KEPT, -1},
        {4, 2, FATE_KEPT, 2},
        {3, 2, FATE_KEPT, -1},
        {2, 2, FATE_DROPPED, -1},
        {200, 1, FATE_KEPT, -1}},
       "Demo\n"
       "  Pueblo (Map0001)\n"
       "    Cueva (Map0004)  [cambia de sitio: estaba bajo Casa (Map0002)]\n"
       "    Plaza (área 3)\n"
       "    Casa (Map0002)  [se quita: Map0002.lmu ya no está]\n"
       "  Lejos (Map0200)\n"
       "Las líneas sin marca se conservan tal como están.\n"
       "«Nueva partida» empieza en: Pueblo (mapa 1)\n"},
      {"map 1 gone: its area goes with it",
       {2, 4, 200},
       {{0, 0, FATE_KEPT, -1},
        {2, 1, FATE_KEPT, 1},
        {4, 2, FATE_KEPT, -1},
        {200, 1, FATE_KEPT, -1},
        {1, 1, FATE_DROPPED, -1},
        {3, 1, FATE_DROPPED, -1}},
       nullptr},
  };
  for (const RescueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // "Demo" is the title a rescue gives a root it has to make.
    const TreeRescue rescue = rescueMapTree(nested, mapIdListOf(c.maps), "Demo");
    const TreeDrawing drawing = planOfRescue(nested, rescue, {});
    expectLines(drawing, c.lines);
    if (c.text != nullptr) {
      EXPECT_EQ(treeText(drawing, false), c.text);
    }
    // Once the rescue is done the tree read is gone; the drawing says the same.
    const TreeDrawing done = planOfRescue(rescue.tree, rescue, {});
    expectLines(done, c.lines);
    EXPECT_EQ(treeText(done, false), treeText(drawing, false));
  }
}

TEST(TreeView, NodesTakenFromTheBackupAreMarkedSo) {
  const std::string backupFile = nestedTree().bytes();
  // The current file holds the four maps plainly, without names or the area, so the merge takes
  // all six nodes, root and area included, from the backup.
  const TreeRecord current = readMapTree(plainTreeFile("Demo", {1, 2, 4, 200}));
  const TreeMerge merge = mergeWithBackup(current, readMapTree(backupFile));
  EXPECT_EQ(merge.fromBackup, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 200}));
  const TreeRescue rescue = rescueMapTree(merge.tree, mapIdListOf({1, 2, 4, 200}), "Demo");
  const TreeDrawing drawing = planOfRescue(merge.tree, rescue, merge.fromBackup);
  for (const TreeLine& line : drawing.lines) EXPECT_EQ(line.fate, FATE_FROM_BACKUP) << line.number;
  // Every line carries a mark and none stands unmarked, so no legend line comes before the start
  // line.
  EXPECT_EQ(treeText(drawing, false),
            "Demo  [tomado de RPG_RT.lmt.bak]\n"
            "  Pueblo (Map0001)  [tomado de RPG_RT.lmt.bak]\n"
            "    Casa (Map0002)  [tomado de RPG_RT.lmt.bak]\n"
            "      Cueva (Map0004)  [tomado de RPG_RT.lmt.bak]\n"
            "    Plaza (área 3)  [tomado de RPG_RT.lmt.bak]\n"
            "  Lejos (Map0200)  [tomado de RPG_RT.lmt.bak]\n"
            "«Nueva partida» empieza en: Pueblo (mapa 1)\n");
  // A node taken from the backup and then left out is marked as both, and counted as left out.
  const TreeRescue without4 = rescueMapTree(merge.tree, mapIdListOf({1, 2, 200}), "Demo");
  const TreeDrawing dropped = planOfRescue(merge.tree, without4, merge.fromBackup);
  EXPECT_NE(treeText(dropped, false).find(
                "      Cueva (Map0004)  [tomado de RPG_RT.lmt.bak; se quita: Map0004.lmu ya no está]\n"),
            std::string::npos)
      << treeText(dropped, false);
  // The dropped map is counted as dropped, not as taken from the backup, and the area is counted
  // apart from the maps.
  EXPECT_EQ(dropped.counts.fromBackup, 3u);  // Pueblo, Casa, Lejos: maps of the tree
  EXPECT_EQ(dropped.counts.areasFromBackup, 1u);
  EXPECT_EQ(dropped.counts.dropped, 1u);
  // With kept, copies, salvaged and added at 0 and fromBackup at 3, this holds only if counts.maps
  // leaves the dropped map out: 3 = 3.
  EXPECT_EQ(dropped.counts.kept + dropped.counts.fromBackup + dropped.counts.fromCopies + dropped.counts.salvaged +
                dropped.counts.added,
            dropped.counts.maps);
}

TEST(TreeView, LongTreeOnATerminalShowsTheChangesWithTheirParents) {
  TreeFileBuilder builder;
  builder.node(0, {chunk(1, "Demo"), chunk(4, number(0))});
  builder.order = {0};
  Numbers maps;
  // Odd k sit on the first level, even k under k − 1 at depth 2; map 30 is left out of the present
  // maps, so it is dropped under 29.
  for (std::uint32_t k = 1; k <= 60; ++k) {
    // Maps 1 to 60, each of 2 to 60 under the one before it when k is even.
    const std::uint32_t parent = k % 2 == 0 ? k - 1 : 0;
    builder.node(k, mapChunks("Mapa " + std::to_string(k), parent, parent == 0 ? 1 : 2));
    builder.order.push_back(k);
    if (k != 30) maps.push_back(static_cast<std::int32_t>(k));
  }
  const TreeRecord tree = readMapTree(builder.bytes());
  const TreeDrawing drawing = planOfRescue(tree, rescueMapTree(tree, mapIdListOf(maps), "Demo"), {});
  const std::string whole = treeText(drawing, false);
  // Without fold the whole tree is drawn, so no "..." appears.
  EXPECT_EQ(whole.find("..."), std::string::npos);
  EXPECT_NE(whole.find("\n  Mapa 59 (Map0059)\n    Mapa 60 (Map0060)\n"), std::string::npos);
  // 61 lines exceed 40 and there is a change, so folding starts: the root (depth 0), the dropped
  // map 30 and its parent 29 show; 1–28 and 31–60 each fold to one "...", 28 + 30 = 58 lines
  // counted.
  EXPECT_EQ(treeText(drawing, true),
            "Demo\n"
            "  ...\n"
            "  Mapa 29 (Map0029)\n"
            "    Mapa 30 (Map0030)  [se quita: Map0030.lmu ya no está]\n"
            "  ...\n"
            "(... 58 líneas sin cambios no se muestran; --all muestra el árbol entero)\n"
            "Las líneas sin marca se conservan tal como están.\n"
            "«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n");
  // A short tree, or one without changes, is shown whole.
  EXPECT_EQ(treeText(planOfTree(tree), true), treeText(planOfTree(tree), false));
}

// What the drawing says against what the rescue writes, read by the strict reader.
void expectDrawingAgrees(const TreeRecord& source, const TreeRescue& rescue, const std::vector<std::uint32_t>& fromBackup,
                         std::size_t& compared) {
  const TreeDrawing drawing = planOfRescue(source, rescue, fromBackup);
  // The file the rescue writes, read back (the strict reader where it takes it: a healthy tree is kept as it is).
  const std::string bytes = writeMapTree(rescue.unchanged ? source : rescue.tree);
  StrictTree written = strictReadMapTree(bytes);
  // The strict reader may refuse only a tree kept as it is; then its nodes are taken from the
  // lenient reader instead.
  if (!written.accepted) {
    ASSERT_TRUE(rescue.unchanged) << written.reason;
    written.nodes.clear();
    for (const TreeNode& node : readMapTree(bytes).nodes) {
      written.nodes.push_back({node.number.value, std::string(node.name()), node.parent, node.kind});
    }
  }
  // emplace keeps the first node of a number the written tree holds twice.
  std::map<std::uint32_t, const StrictTreeNode*> now;
  for (const StrictTreeNode& node : written.nodes) now.emplace(node.number, &node);
  // All nodes the read tree holds under each number, in reading order: damage can repeat a number.
  std::map<std::uint32_t, std::vector<const TreeNode*>> before;
  for (const TreeNode& node : source.nodes) before[node.number.value].push_back(&node);
  // path[d] is the number of the last line drawn at depth d; resizing to a line's depth drops the
  // deeper ones before it is pushed.
  std::vector<std::uint32_t> path;  // the line numbers leading to the current line
  std::size_t drawnInTree = 0;
  for (const TreeLine& line : drawing.lines) {
    SCOPED_TRACE("node " + std::to_string(line.number));
    const bool oneCopyKept = std::count(rescue.oneCopyKept.begin(), rescue.oneCopyKept.end(),
                                        static_cast<std::int32_t>(line.number)) != 0;
    if (line.fate == FATE_DROPPED) {
      // Gone from the tree, or a repeat of a number the tree keeps once.
      EXPECT_TRUE(now.count(line.number) == 0 || before[line.number].size() > 1);
      ASSERT_NE(before.count(line.number), 0u);
      // Drawn with the name the tree read gave it, even once that tree is gone.
      if (!oneCopyKept) {
        EXPECT_TRUE(std::any_of(before[line.number].begin(), before[line.number].end(),
                                [&](const TreeNode* n) { return n->name() == line.name; }));
      }
      continue;
    }
    ++drawnInTree;
    path.resize(line.depth);
    const auto it = now.find(line.number);
    ASSERT_NE(it, now.end());
    const StrictTreeNode& node = *it->second;
    EXPECT_EQ(line.name, node.name);
    EXPECT_EQ(line.area, node.kind == NODE_KIND_AREA);
    if (line.depth > 0) {
      // A parent below zero counts as the root, 0, on both sides.
      EXPECT_EQ(std::max<std::int64_t>(node.parent, 0), path[line.depth - 1]);
    }
    path.push_back(line.number);
    const TreeNode* was = before.count(line.number) ? before[line.number].front() : nullptr;
    switch (line.fate) {
      case FATE_KEPT:
      case FATE_FROM_BACKUP:
      case FATE_FROM_COPY:
        // A tree without a node 0 has its root in a node of another number.
        if (line.number == 0) break;
        ASSERT_NE(was, nullptr);
        EXPECT_EQ(std::count(fromBackup.begin(), fromBackup.end(), line.number) != 0,
                  line.fate == FATE_FROM_BACKUP);
        // A node that held its parent chunk twice keeps the copy the rescue chose.
        if (line.movedFrom < 0 && before[line.number].size() == 1 && !oneCopyKept) {
          EXPECT_EQ(std::max<std::int64_t>(node.parent, 0), std::max<std::int64_t>(was->parent, 0));
        }
        break;
      case FATE_ADDED:
        // An added map is written with the plain name built from its number.
        EXPECT_EQ(node.name, mapName(line.number));
        break;
      case FATE_SALVAGED: {
        bool cut = false;
        // Its name up to any control byte (damage), the plain run's when nothing of it is text.
        for (const TreeNode& c : source.cutNodes) {
          const std::string_view text = c.name().substr(0, nameDamageAt(c.name()));
          cut = cut || (c.number.value == line.number && (text == node.name || (text.empty() && line.nameCut)));
        }
        EXPECT_TRUE(cut);
        // nameCut holds exactly when damage shows in the written name or in any cut node of that
        // number.
        EXPECT_EQ(line.nameCut, nameDamageAt(node.name) < node.name.size() ||
                                    std::any_of(source.cutNodes.begin(), source.cutNodes.end(), [&](const TreeNode& c) {
                                      return c.number.value == line.number && nameDamageAt(c.name()) < c.name().size();
                                    }));
        break;
      }
      case FATE_NEW_ROOT:
        EXPECT_EQ(line.number, 0u);
        // "Mundo" is the title the sweep passes to every rescue.
        EXPECT_EQ(node.name, "Mundo");
        break;
      case FATE_NONE:
      case FATE_DROPPED:
        ADD_FAILURE() << "fate " << int(line.fate);
        break;
    }
    if (line.movedFrom >= 0) {
      ASSERT_NE(was, nullptr);
      // A moved node's written parent differs from the one it had.
      EXPECT_NE(std::max<std::int64_t>(node.parent, 0), line.movedFrom);
      // The parent it had, and that parent's name, as the tree read holds them.
      if (before[line.number].size() == 1 && !oneCopyKept) {
        EXPECT_EQ(std::max<std::int64_t>(was->parent, 0), line.movedFrom);
        const auto parent = before.find(static_cast<std::uint32_t>(line.movedFrom));
        if (line.movedFrom > 0 && parent != before.end()) {
          EXPECT_EQ(line.movedFromName, parent->second.front()->name());
        }
      }
    }
    ++compared;
  }
  // Every node of the written tree is drawn once as a line that is not dropped.
  EXPECT_EQ(drawnInTree, now.size());
}

// The damage the rescue's sweep makes: truncation at every offset, zero-filled
// blocks, a flipped bit in every byte, a byte inserted and one deleted at
// every offset.
void forEachDamagedCopy(const std::string& file, const std::function<void(const std::string&)>& each) {
  // Every prefix from empty up to one byte short of the whole file.
  for (std::size_t cut = 0; cut < file.size(); ++cut) each(file.substr(0, cut));
  // Zero blocks of 8 and 32 bytes every fifth offset, clipped at the file's end.
  for (const std::size_t length : {8u, 32u}) {
    for (std::size_t at = 0; at < file.size(); at += 5) {
      std::string damaged = file;
      std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(at), std::min(length, file.size() - at), '\0');
      each(damaged);
    }
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    for (const int bit : {0, 3, 7}) {
      std::string flipped = file;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      each(flipped);
    }
    std::string inserted = file;
    // One fixed byte with its high bit set, pushed in at every offset.
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), '\x81');
    each(inserted);
    std::string deleted = file;
    deleted.erase(at, 1);
    each(deleted);
  }
}

TEST(TreeViewSweep, DrawnFatesAgreeWithWhatTheRescueWrites) {
  const std::string file = nestedTree().bytes();
  const TreeRecord original = readMapTree(file);
  // The maps present: all, one gone and one new.
  for (const Numbers& maps : {Numbers{1, 2, 4, 200}, Numbers{1, 4, 7, 200}}) {
    std::size_t compared = 0;
    forEachDamagedCopy(file, [&](const std::string& damaged) {
      const TreeRecord record = readMapTree(damaged);
      expectDrawingAgrees(record, rescueMapTree(record, mapIdListOf(maps), "Mundo"), {}, compared);
      // The same damaged file beside a whole backup, as --rescue merges them.
      const TreeMerge merge = mergeWithBackup(record, original);
      expectDrawingAgrees(merge.tree, rescueMapTree(merge.tree, mapIdListOf(maps), "Mundo"), merge.fromBackup,
                          compared);
    });
    // At least one line of some damaged copy was checked, so the sweep did not pass empty.
    EXPECT_NE(compared, 0u);
  }
}

}  // namespace

namespace {

// The name is the number's own, and plainName lets the line be drawn bare, as a run needs.
TreeLine plainLine(std::uint32_t number, std::uint32_t depth, NodeFate fate) {
  TreeLine line;
  line.number = number;
  line.name = mapName(number);
  line.depth = depth;
  line.fate = fate;
  line.plainName = true;
  return line;
}

TEST(TreeView, RunsOfAlikePlainLinesAreDrawnAsOne) {
  TreeLine root;
  root.name = "Demo";
  root.fate = FATE_KEPT;
  TreeLine named = plainLine(9, 1, FATE_KEPT);
  named.name = "Casa";
  named.plainName = false;
  struct Case {
    const char* what;
    std::vector<TreeLine> lines;
    std::string drawn;
  };
  // Maps 1–3 kept join into one "3 mapas"; the salvaged map 4 stands alone and breaks them from
  // the added run 5–7.
  const std::vector<Case> cases = {
      {"kept, then added, in runs",
       {root, plainLine(1, 1, FATE_KEPT), plainLine(2, 1, FATE_KEPT), plainLine(3, 1, FATE_KEPT),
        plainLine(4, 1, FATE_SALVAGED), plainLine(5, 1, FATE_ADDED), plainLine(6, 1, FATE_ADDED),
        plainLine(7, 1, FATE_ADDED)},
       "Demo\n"
       "  Map0001\u2013Map0003: 3 mapas\n"
       "  Map0004  [nombre recuperado tras el daño]\n"
       "  Map0005\u2013Map0007: 3 mapas añadidos como MapNNNN\n"},
      {"two alike lines stay two; a named map breaks a run",
       {root, plainLine(1, 1, FATE_ADDED), plainLine(2, 1, FATE_ADDED), named, plainLine(10, 1, FATE_ADDED)},
       "Demo\n"
       "  Map0001  [añadido: Map0001.lmu no estaba en el árbol]\n"
       "  Map0002  [añadido: Map0002.lmu no estaba en el árbol]\n"
       "  Casa (Map0009)\n"
       "  Map0010  [añadido: Map0010.lmu no estaba en el árbol]\n"},
      {"a map with children ends the run before it; its children are not joined with the run",
       {root, plainLine(1, 1, FATE_DROPPED), plainLine(2, 1, FATE_DROPPED), plainLine(3, 1, FATE_DROPPED),
        plainLine(4, 1, FATE_DROPPED), plainLine(5, 2, FATE_KEPT)},
       "Demo\n"
       "  Map0001\u2013Map0003: 3 mapas se quitan: sus archivos ya no están\n"
       "  Map0004  [se quita: Map0004.lmu ya no está]\n"
       "    Map0005\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A drawing built by hand: only the lines and start are set, the code page left as it is made.
    TreeDrawing drawing;
    drawing.lines = c.lines;
    drawing.startMap = 1;
    drawing.startMapName = "Map0001";
    const std::string text = treeText(drawing, false);
    // Only the tree's lines are compared; the legend and start line after them are not.
    EXPECT_EQ(text.substr(0, c.drawn.size()), c.drawn);
    // The drawing's lines stay one a map: only the text joins them.
    EXPECT_EQ(drawing.lines.size(), c.lines.size());
  }
}

// A 2048-map tree cut by damage, as a terminal shows it: three lines, nothing folded away.
TEST(TreeView, ADamagedPlainTreeOfThousandsOfMapsTakesAFewLines) {
  Numbers maps;
  for (std::int32_t m = 1; m <= 2048; ++m) maps.push_back(m);
  std::string file = plainTreeFile("Demo", maps);
  // The file is cut at 77 % of its length, so the rescue keeps a first part, recovers the name cut
  // by the damage and adds the rest.
  file.resize(file.size() * 77 / 100);
  const TreeRecord tree = readMapTree(file);
  const TreeDrawing drawing = planOfRescue(tree, rescueMapTree(tree, mapIdListOf(maps), "Demo"), {});
  const std::string text = treeText(drawing, true);
  // The root, the kept run, the recovered name and the added run, then the legend and the start
  // line: six line ends.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
  EXPECT_NE(text.find("mapas añadidos como MapNNNN\n"), std::string::npos) << text;
  // After runs are joined only a handful of items remain, far under 40, so fold folds nothing.
  EXPECT_EQ(text.find("..."), std::string::npos) << text;
}

}  // namespace
