#include "ui/rescue_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/project/project_reading.h"
#include "core/rescue/folded_runs.h"
#include "report/translation.h"
#include "report/tree_view.h"
#include "core/tree/map_tree_format.h"
#include "testing/map_tree_test_builder.h"
#include "testing/project_file_test_builder.h"
#include "testing/memory_file_system.h"

namespace {

TreeLine lineOf(std::uint32_t number, const std::string& name, std::uint32_t depth, NodeFate fate,
                std::int32_t movedFrom = -1) {
  TreeLine line;
  line.number = number;
  line.name = name;
  line.depth = depth;
  line.fate = fate;
  line.movedFrom = movedFrom;
  line.plainName = name.size() == 7 && name.compare(0, 3, "Map") == 0;
  return line;
}

TEST(RescueIcon, EachFateHasItsOwnIcon) {
  struct Case {
    TreeLine line;
    RescueIcon icon;
  };
  TreeLine fromCopy = lineOf(5, "Bosque", 1, FATE_FROM_COPY);
  fromCopy.takenFrom = "copia\\RPG_RT.lmt";
  const std::vector<Case> cases = {
      {lineOf(1, "Pueblo", 1, FATE_KEPT), ICON_KEPT},
      {lineOf(2, "Casa", 2, FATE_SALVAGED), ICON_SALVAGED},
      {lineOf(3, "Cueva", 1, FATE_FROM_BACKUP), ICON_FROM_BACKUP},
      {fromCopy, ICON_FROM_COPY},
      {lineOf(7, "Map0007", 1, FATE_ADDED), ICON_ADDED},
      {lineOf(0, "Demo", 0, FATE_NEW_ROOT), ICON_NEW_ROOT},
      {lineOf(4, "Torre", 1, FATE_KEPT, 2), ICON_MOVED},
      {lineOf(9, "Ruinas", 1, FATE_DROPPED, 2), ICON_DROPPED},
  };
  for (const Case& c : cases) EXPECT_EQ(iconOfLine(c.line), c.icon) << c.line.name;
}

TEST(RescueWord, SaysTheFateAndWhyANodeIsLeftOut) {
  EXPECT_EQ(fateWord(lineOf(1, "Pueblo", 1, FATE_KEPT), ProjectCodePage()), "se conserva");
  EXPECT_EQ(fateWord(lineOf(7, "Map0007", 1, FATE_ADDED), ProjectCodePage()), "añadido");
  EXPECT_EQ(fateWord(lineOf(3, "Cueva", 1, FATE_FROM_BACKUP), ProjectCodePage()), "de RPG_RT.lmt.bak");
  EXPECT_EQ(fateWord(lineOf(9, "Ruinas", 1, FATE_DROPPED), ProjectCodePage()), "se quita: Map0009.lmu ya no está");
  TreeLine twice = lineOf(9, "Ruinas", 1, FATE_DROPPED);
  twice.dropReason = DROP_NUMBER_IN_TREE;
  EXPECT_EQ(fateWord(twice, ProjectCodePage()), "se quita: otro mapa del árbol tiene su número");
  TreeLine moved = lineOf(4, "Torre", 2, FATE_KEPT, 2);
  moved.movedFromName = "Casa";
  EXPECT_EQ(fateWord(moved, ProjectCodePage()), "movido: estaba bajo Casa");
}

// The window shows the names in the project's code page, whatever the system's.
TEST(RescueItems, ShowTheNamesInTheProjectsCodePage) {
  TreeDrawing drawing;
  drawing.lines = {lineOf(0, "\xB5\xB4\xA5N", 0, FATE_KEPT),                 // 絕代, Big5
                   lineOf(1, "\xA5@\xAC\xC9\xA6" "a\xB9\xCF", 1, FATE_KEPT),  // 世界地圖
                   lineOf(2, "\xB4\xCB\xAAL", 2, FATE_KEPT, 9)};                // 森林, moved from 客棧
  drawing.lines[2].movedFromName = "\xAB\xC8\xB4\xCC";
  drawing.startMap = 1;
  drawing.codePage = {950, CODE_PAGE_DETECTED, true};
  const std::vector<RescueItem> items = rescueItems(drawing);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "絕代 — se conserva");
  EXPECT_EQ(items[1].text, "世界地圖 (Map0001) — se conserva — aquí empieza «Nueva partida»");
  EXPECT_EQ(items[2].text, "森林 (Map0002) — movido: estaba bajo 客棧");
}

TEST(RescueCodePage, TheChoiceOffersAutomaticThenEachKnownCodePage) {
  const std::vector<std::string> before = codePageChoices(nullptr);
  ASSERT_EQ(before.size(), KNOWN_CODE_PAGE_COUNT + 1);
  EXPECT_EQ(before[0], "Página de códigos automática");
  EXPECT_EQ(codePageOfChoice(0), CODE_PAGE_NONE);
  for (std::size_t i = 1; i < before.size(); ++i) {
    EXPECT_EQ(before[i].rfind(std::to_string(codePageOfChoice(i)) + " (", 0), 0u) << before[i];
  }
  const ProjectCodePage big5{950, CODE_PAGE_DETECTED, true};
  EXPECT_EQ(codePageChoices(&big5)[0], "Automática: 950 (Big5)");
}

TEST(RescueItems, FoldsARunOfAddedMapsByItsEndsAndMarksTheStart) {
  TreeDrawing drawing;
  drawing.lines.push_back(lineOf(0, "Demo", 0, FATE_KEPT));
  drawing.lines.push_back(lineOf(1, "Pueblo", 1, FATE_KEPT));
  drawing.lines.push_back(lineOf(2, "Casa", 2, FATE_FROM_BACKUP));
  for (std::uint32_t n = 10; n < 15; ++n) {
    drawing.lines.push_back(lineOf(n, "Map00" + std::to_string(n), 1, FATE_ADDED));
  }
  drawing.lines.push_back(lineOf(3, "Cueva", 1, FATE_DROPPED));
  drawing.startMap = 1;
  drawing.startMapName = "Pueblo";

  const std::vector<RescueItem> items = rescueItems(drawing);
  // The root, Pueblo, Casa, the fold and its five maps, Cueva.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].text, "Demo \xE2\x80\x94 se conserva");
  EXPECT_TRUE(items[1].start);
  EXPECT_EQ(items[1].text, "Pueblo (Map0001) \xE2\x80\x94 se conserva \xE2\x80\x94 aquí empieza «Nueva partida»");
  EXPECT_EQ(items[2].icon, ICON_FROM_BACKUP);
  EXPECT_EQ(items[2].depth, 2u);
  EXPECT_EQ(items[3].icon, ICON_ADDED);
  EXPECT_EQ(items[3].line, -1);
  EXPECT_EQ(items[3].depth, 1u);
  EXPECT_EQ(items[3].text, "Map0010\xE2\x80\x93Map0014: 5 mapas añadidos");
  for (std::size_t i = 4; i < 9; ++i) {
    EXPECT_EQ(items[i].depth, 2u);
    EXPECT_EQ(items[i].icon, ICON_ADDED);
    EXPECT_EQ(items[i].line, static_cast<std::int32_t>(i - 1));
  }
  EXPECT_EQ(items[4].text, "Map0010 \xE2\x80\x94 añadido");
  EXPECT_EQ(items[9].text, "Cueva (Map0003) \xE2\x80\x94 se quita: Map0003.lmu ya no está");
  EXPECT_FALSE(items[9].start);
}

TEST(RescueItems, AShortRunIsNotFolded) {
  TreeDrawing drawing;
  drawing.lines.push_back(lineOf(0, "Demo", 0, FATE_KEPT));
  for (std::uint32_t n = 1; n < FOLDED_RUN; ++n) drawing.lines.push_back(lineOf(n, "Mapa", 1, FATE_KEPT));
  const std::vector<RescueItem> items = rescueItems(drawing);
  ASSERT_EQ(items.size(), drawing.lines.size());
  for (const RescueItem& item : items) EXPECT_NE(item.line, -1);
}

// The runs a drawing's items fold, as the window shows them: each fold and
// the lines under it.
std::vector<FoldedRun> foldsOf(const std::vector<RescueItem>& items) {
  std::vector<FoldedRun> runs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].line != -1) continue;
    FoldedRun run{static_cast<std::size_t>(items[i + 1].line), 0};
    for (std::size_t k = i + 1; k < items.size() && items[k].line != -1 && items[k].depth == items[i].depth + 1; ++k) {
      EXPECT_EQ(static_cast<std::size_t>(items[k].line), run.first + run.count);
      ++run.count;
    }
    runs.push_back(run);
  }
  return runs;
}

// A rescue of mixed fates: runs of each, a run broken by a map with children,
// by another copy and by the start map, and a run too short for the window.
TreeDrawing mixedDrawing() {
  TreeDrawing drawing;
  drawing.lines.push_back(lineOf(0, "Demo", 0, FATE_KEPT));
  for (std::uint32_t n = 1; n <= 4; ++n) drawing.lines.push_back(lineOf(n, "Map000" + std::to_string(n), 1, FATE_KEPT));
  drawing.lines.push_back(lineOf(5, "Map0005", 1, FATE_KEPT));  // with children
  for (std::uint32_t n = 10; n <= 16; ++n) {
    TreeLine line = lineOf(n, "Map00" + std::to_string(n), 2, n <= 13 ? FATE_ADDED : FATE_FROM_COPY);
    line.source = n <= 13 ? SOURCE_MAP_FILES : SOURCE_COPY;
    if (n > 13) line.takenFrom = n == 16 ? "otra.lmt" : "copia.lmt";
    drawing.lines.push_back(line);
  }
  for (std::uint32_t n = 20; n <= 28; ++n) {
    TreeLine line = lineOf(n, "Map00" + std::to_string(n), 1, FATE_FROM_BACKUP);
    line.source = SOURCE_BACKUP;
    drawing.lines.push_back(line);
  }
  for (std::uint32_t n = 30; n <= 32; ++n) drawing.lines.push_back(lineOf(n, "Map00" + std::to_string(n), 1, FATE_DROPPED));
  drawing.startMap = 24;
  drawing.startMapName = "Map0024";
  return drawing;
}

// The window folds only runs of maps added with their plain name, each of
// them one of core's runs; the text folds core's runs of every fate.
TEST(RescueItems, TheWindowFoldsOnlyAddedRunsOfCoresRuns) {
  const TreeDrawing drawing = mixedDrawing();
  const std::vector<FoldedRun> window = windowRuns(drawing);
  const std::vector<FoldedRun> text = foldedRuns(drawing, TEXT_FOLD);
  EXPECT_EQ(foldsOf(rescueItems(drawing)), window);
  EXPECT_EQ(window, (std::vector<FoldedRun>{{6, 4}}));
  EXPECT_EQ(text, (std::vector<FoldedRun>{{1, 4}, {6, 4}, {13, 9}, {22, 3}}));

  const std::string drawn = treeText(drawing, false);
  std::size_t joined = 0;
  for (std::size_t at = drawn.find("\xE2\x80\x93"); at != std::string::npos; at = drawn.find("\xE2\x80\x93", at + 1)) ++joined;
  EXPECT_EQ(joined, text.size()) << drawn;
  for (const FoldedRun& run : text) {
    const std::string line = std::string(2 * drawing.lines[run.first].depth, ' ') + drawing.lines[run.first].name +
                             "\xE2\x80\x93" + drawing.lines[run.first + run.count - 1].name + ": ";
    EXPECT_NE(drawn.find("\n" + line), std::string::npos) << line << "\n" << drawn;
  }
  // Every run of the window is one of the text's; every run of the text of
  // added maps, long enough for the window and without the start map, is one of the window's.
  for (const FoldedRun& run : window) EXPECT_NE(std::find(text.begin(), text.end(), run), text.end()) << run.first;
  for (const FoldedRun& run : text) {
    bool startIn = false;
    for (std::size_t i = run.first; i < run.first + run.count; ++i) {
      startIn = startIn || static_cast<std::int32_t>(drawing.lines[i].number) == drawing.startMap;
    }
    if (run.count < FOLDED_RUN || startIn || drawing.lines[run.first].fate != FATE_ADDED) continue;
    EXPECT_NE(std::find(window.begin(), window.end(), run), window.end()) << run.first;
  }
}

// A map with a name of its own is shown by its name, however many stand in a
// row; only maps added with their plain name fold, told by their ends, in the
// user's language with its plural.
TEST(RescueItems, NamedMapsAreNeverFoldedAndAFoldTellsItsEnds) {
  TreeDrawing drawing;
  drawing.lines.push_back(lineOf(0, "Demo", 0, FATE_KEPT));
  const std::vector<std::string> names = {"Pueblo", "Casa", "Plaza", "Cueva", "Torre", "Bosque", "Lago", "Faro"};
  for (std::uint32_t n = 1; n <= names.size(); ++n) drawing.lines.push_back(lineOf(n, names[n - 1], 1, FATE_KEPT));
  for (std::uint32_t n = 9; n <= 16; ++n) drawing.lines.push_back(lineOf(n, "Map" + std::string(n < 10 ? "000" : "00") + std::to_string(n), 1, FATE_KEPT));
  for (std::uint32_t n = 1266; n <= 2048; ++n) drawing.lines.push_back(lineOf(n, "Map" + std::to_string(n), 1, FATE_ADDED));
  const std::vector<RescueItem> items = rescueItems(drawing);
  for (std::uint32_t n = 1; n <= names.size(); ++n) {
    EXPECT_EQ(items[n].text, names[n - 1] + " (" + mapName(n) + ") \xE2\x80\x94 se conserva");
  }
  for (std::size_t i = 1; i <= 16; ++i) EXPECT_NE(items[i].line, -1) << items[i].text;
  ASSERT_EQ(items.size(), drawing.lines.size() + 1);
  EXPECT_EQ(items[17].line, -1);
  EXPECT_EQ(items[17].icon, ICON_ADDED);
  EXPECT_EQ(items[17].text, "Map1266\xE2\x80\x93Map2048: 783 mapas añadidos");
  for (const RescueItem& item : items) EXPECT_EQ(item.text.find("nodo"), std::string::npos) << item.text;

  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(rescueItems(drawing)[17].text, "Map1266\xE2\x80\x93Map2048: 783 maps added");
}

}  // namespace

namespace {

// A project of maps 1 and 2 in memory with a sound database, its map tree
// file `tree` (none when empty).
struct MemoryProject {
  MemoryFileSystem disk;
  explicit MemoryProject(const std::string& tree) {
    disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    disk.addFile("C:\\Juego\\RPG_RT.ldb", databaseLayout(4 * 1024).bytes);
    disk.addFile("C:\\Juego\\Map0001.lmu", mapFileLayout(1024).bytes);
    disk.addFile("C:\\Juego\\Map0002.lmu", mapFileLayout(1024).bytes);
    if (!tree.empty()) disk.addFile("C:\\Juego\\RPG_RT.lmt", tree);
  }
};

// What the window shows of a project it opens: the whole project read once,
// its check, and the check's plan.
RescueView planOf(const char* folder) {
  const ProjectReading reading = readWholeProject(folder, "");
  const ProjectCheck check = checkReading(reading);
  RescueView view = plannedView(check, check.preview);
  view.canUndo = undoWouldChange(reading);
  return view;
}

std::size_t timesIn(const std::string& text, const std::string& part) {
  std::size_t times = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++times;
  return times;
}

TEST(RescueView, RescueIsOutOfUseWithTheReasonWhenNothingWouldChange) {
  MemoryProject project(plainTreeFile("Demo", {1, 2}));
  ScopedFileSystem installed(project.disk);
  const RescueView view = planOf("C:\\Juego");
  EXPECT_FALSE(view.canRescue);
  EXPECT_EQ(view.whyNot, "Nada que rescatar: RPG_RT.lmt ya guarda exactamente este árbol.");
  EXPECT_EQ(view.items.size(), 3u);
  EXPECT_EQ(view.summary.rfind(
                "Aún no se ha cambiado nada: el árbol de mapas está sano y «Rescatar» lo dejaría tal como está.", 0),
            0u)
      << view.summary;
}

// What stops the project besides its map tree is told first, as --check tells it, and in the details.
TEST(RescueView, TheDatabaseDamageIsToldBeforeThePlan) {
  MemoryProject project(plainTreeFile("Demo", {1}));
  project.disk.addFile("C:\\Juego\\RPG_RT.ldb", "LcfDataBase");
  ScopedFileSystem installed(project.disk);
  const RescueView view = planOf("C:\\Juego");
  EXPECT_EQ(view.summary.rfind("El proyecto no se abrirá: RPG_RT.ldb está dañado.\nAún no se ha cambiado nada: ", 0), 0u)
      << view.summary;
  EXPECT_NE(view.details.find("  - RPG_RT.ldb está dañado: el proyecto no se abrirá hasta que se recupere de una copia"),
            std::string::npos)
      << view.details;
}

// The window's first sentence names its button; no command line is in it.
TEST(RescueView, TheFirstSentenceNamesTheButtonNotACommand) {
  MemoryProject project(plainTreeFile("Demo", {1}));
  ScopedFileSystem installed(project.disk);
  const RescueView view = planOf("C:\\Juego");
  EXPECT_EQ(view.summary.rfind("Aún no se ha cambiado nada: con «Rescatar», ", 0), 0u) << view.summary;
  EXPECT_EQ(view.summary.find("quorvel"), std::string::npos) << view.summary;
  EXPECT_EQ(view.summary.find("--"), std::string::npos) << view.summary;
}

TEST(RescueView, AfterTheRescueItTellsWhereThePreviousFileIsAndHowToUndo) {
  MemoryProject project(plainTreeFile("Demo", {1}));
  ScopedFileSystem installed(project.disk);
  const RescueView before = planOf("C:\\Juego");
  ASSERT_TRUE(before.canRescue);
  EXPECT_TRUE(before.whyNot.empty());
  const RescueReport done = rescueProject("C:\\Juego", "", false);
  ASSERT_TRUE(done.ok);
  const RescueView after = rescuedView(done, checkReading(readWholeProject("C:\\Juego", "")));
  EXPECT_FALSE(after.canRescue);
  // Where the previous file is, said once.
  EXPECT_EQ(timesIn(after.summary, "RPG_RT.lmt anterior"), 1u) << after.summary;
  EXPECT_NE(after.summary.find("el RPG_RT.lmt anterior está en RPG_RT.lmt.bak"), std::string::npos) << after.summary;
  EXPECT_NE(after.summary.find("«Deshacer» vuelve a poner RPG_RT.lmt.bak en su sitio.\n"), std::string::npos);
  EXPECT_TRUE(after.canUndo);
  EXPECT_EQ(after.whyNot, "Rescatado. «Deshacer» lo revierte.");
  ASSERT_EQ(after.items.size(), before.items.size());
  for (std::size_t i = 0; i < after.items.size(); ++i) EXPECT_EQ(after.items[i].icon, before.items[i].icon) << i;

  const UndoReport undone = undoLastWrite("C:\\Juego");
  ASSERT_EQ(undone.cause, CAUSE_NONE);
  EXPECT_EQ(undoneText(undone), "Deshecho: RPG_RT.lmt.bak vuelve a ser RPG_RT.lmt (" +
                                    std::to_string(plainTreeFile("Demo", {1}).size()) +
                                    " bytes). El archivo que había está ahora en RPG_RT.lmt.bak; «Deshacer» lo vuelve "
                                    "a poner.\n");
  EXPECT_EQ(project.disk.fileContents("C:\\Juego\\rpg_rt.lmt"), plainTreeFile("Demo", {1}));
}

// A folder without a map tree file: the rescue writes one, and «Deshacer»
// puts the folder back as it was, keeping the tree it takes away as the
// backup, where the next «Deshacer» finds it; each step says so.
TEST(RescueView, AnUndoAfterARescueOfAFolderWithoutATreeLeavesItWithoutOne) {
  MemoryProject project("");
  ScopedFileSystem installed(project.disk);
  const RescueView before = planOf("C:\\Juego");
  ASSERT_TRUE(before.canRescue);
  EXPECT_FALSE(before.canUndo);
  const RescueReport done = rescueProject("C:\\Juego", "", false);
  ASSERT_TRUE(done.ok);
  const RescueView after = rescuedView(done, checkReading(readWholeProject("C:\\Juego", "")));
  EXPECT_TRUE(after.canUndo);
  EXPECT_NE(after.summary.find("«Deshacer» quita este RPG_RT.lmt y deja la carpeta como estaba, sin él.\n"),
            std::string::npos)
      << after.summary;
  EXPECT_EQ(after.summary.find("«Deshacer» vuelve a poner RPG_RT.lmt.bak"), std::string::npos) << after.summary;
  EXPECT_EQ(after.whyNot, "Rescatado. «Deshacer» lo revierte.");
  const std::string made = *project.disk.fileContents("C:\\Juego\\rpg_rt.lmt");

  const UndoReport undone = undoLastWrite("C:\\Juego");
  ASSERT_EQ(undone.cause, CAUSE_NONE);
  EXPECT_EQ(undoneText(undone), "Deshecho: antes del rescate no había RPG_RT.lmt, y ya no lo hay. El árbol que se "
                                "quitó está en RPG_RT.lmt.bak; «Deshacer» lo vuelve a poner.\n");
  EXPECT_FALSE(project.disk.fileContents("C:\\Juego\\rpg_rt.lmt").has_value());
  EXPECT_TRUE(undoWouldChange(readWholeProject("C:\\Juego", "")));
  ASSERT_EQ(undoLastWrite("C:\\Juego").cause, CAUSE_NONE);
  EXPECT_EQ(project.disk.fileContents("C:\\Juego\\rpg_rt.lmt"), made);
}

// A folder without a map tree file whose backup is whole: the rescue puts the
// backup's very bytes back and keeps the backup, so an undo would change
// nothing, and none is promised nor offered; an undo says which fact.
TEST(RescueView, NoUndoIsPromisedAfterARescueThatPutAnIdenticalBackupBack) {
  std::string whole;  // the tree a rescue writes for this project
  {
    MemoryProject first("");
    ScopedFileSystem installed(first.disk);
    ASSERT_TRUE(rescueProject("C:\\Juego", "", false).ok);
    whole = *first.disk.fileContents("C:\\Juego\\rpg_rt.lmt");
  }
  MemoryProject project("");
  project.disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", whole);
  ScopedFileSystem installed(project.disk);
  const RescueReport done = rescueProject("C:\\Juego", "", false);
  ASSERT_TRUE(done.ok);
  ASSERT_EQ(project.disk.fileContents("C:\\Juego\\rpg_rt.lmt"), whole);
  EXPECT_FALSE(done.madeTreeMarked);
  const RescueView after = rescuedView(done, checkReading(readWholeProject("C:\\Juego", "")));
  EXPECT_FALSE(after.canUndo);
  EXPECT_EQ(after.summary.find("Deshacer"), std::string::npos) << after.summary;
  EXPECT_EQ(after.whyNot, "Rescatado.");
  EXPECT_FALSE(undoWouldChange(readWholeProject("C:\\Juego", "")));
  EXPECT_EQ(undoneText(undoLastWrite("C:\\Juego")), "Nada que deshacer: RPG_RT.lmt.bak guarda lo mismo que RPG_RT.lmt.\n");
}

// The database damaged and the map tree sound: the check's sentence comes
// first, «Rescatar» is out of use with the true reason, and the details hold
// the check's finding.
TEST(RescueView, TheRestOfTheProjectIsToldAsTheCheckTellsIt) {
  MemoryProject project(plainTreeFile("Demo", {1, 2}));
  const std::string database = databaseLayout(4 * 1024).bytes;
  project.disk.addFile("C:\\Juego\\RPG_RT.ldb", database.substr(0, database.size() / 2));
  ScopedFileSystem installed(project.disk);
  const RescueView view = planOf("C:\\Juego");
  EXPECT_EQ(view.summary.rfind("El proyecto no se abrirá: RPG_RT.ldb está dañado.\n", 0), 0u) << view.summary;
  EXPECT_FALSE(view.canRescue);
  EXPECT_EQ(view.whyNot, "Nada que rescatar en el árbol de mapas: está sano. Lo que impide abrir el proyecto está en "
                         "otro archivo (ver arriba), que esta herramienta no repara.");
  EXPECT_NE(view.details.find("RPG_RT.ldb está dañado: el proyecto no se abrirá hasta que se recupere de una copia"),
            std::string::npos)
      << view.details;
  EXPECT_EQ(view.details.find("--"), std::string::npos) << view.details;

  // A tree to rescue as well: «Rescatar» mends the tree, and after it the
  // window still tells first what the database stops.
  project.disk.addFile("C:\\Juego\\RPG_RT.lmt", plainTreeFile("Demo", {1}));
  const RescueView both = planOf("C:\\Juego");
  EXPECT_TRUE(both.canRescue);
  EXPECT_EQ(both.summary.rfind("El proyecto no se abrirá: RPG_RT.ldb está dañado.\n", 0), 0u) << both.summary;
  const RescueReport done = rescueProject("C:\\Juego", "", false);
  ASSERT_TRUE(done.ok);
  const RescueView after = rescuedView(done, checkReading(readWholeProject("C:\\Juego", "")));
  EXPECT_EQ(after.summary.rfind("El proyecto no se abrirá: RPG_RT.ldb está dañado.\n", 0), 0u) << after.summary;
  EXPECT_NE(after.details.find("RPG_RT.ldb está dañado"), std::string::npos) << after.details;

  // The database whole again and a map file damaged: the project opens, that map does not.
  project.disk.addFile("C:\\Juego\\RPG_RT.ldb", database);
  const std::string map = mapFileLayout(1024).bytes;
  project.disk.addFile("C:\\Juego\\Map0002.lmu", map.substr(0, map.size() / 2));
  const RescueView mapDamaged = planOf("C:\\Juego");
  EXPECT_EQ(mapDamaged.summary.rfind("Hay mapas que no se abrirán: archivos de mapa dañados: 1.\n", 0), 0u)
      << mapDamaged.summary;
  EXPECT_EQ(mapDamaged.whyNot, "Nada que rescatar en el árbol de mapas: está sano. Los mapas que no se abrirán tienen "
                               "dañado su archivo (ver arriba), que esta herramienta no repara.");

  // Whole again, the sentence and the reason are the map tree's alone.
  project.disk.addFile("C:\\Juego\\Map0002.lmu", map);
  const RescueView sound = planOf("C:\\Juego");
  EXPECT_EQ(sound.summary.find("RPG_RT.ldb"), std::string::npos) << sound.summary;
  EXPECT_EQ(sound.whyNot, "Nada que rescatar: RPG_RT.lmt ya guarda exactamente este árbol.");
}

// The rescue refuses (no map tree file, and no title for the root it would
// make): why, and the check's findings all the same.
TEST(RescueView, ARefusedRescueSaysWhyAndStillTellsTheCheck) {
  MemoryProject project("");
  project.disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\n");
  const std::string database = databaseLayout(4 * 1024).bytes;
  project.disk.addFile("C:\\Juego\\RPG_RT.ldb", database.substr(0, database.size() / 2));
  ScopedFileSystem installed(project.disk);
  const RescueView view = planOf("C:\\Juego");
  EXPECT_FALSE(view.canRescue);
  EXPECT_EQ(view.summary.rfind("El proyecto no se abrirá: RPG_RT.ldb está dañado.\nNo se puede rescatar el árbol de "
                               "mapas.\n",
                               0),
            0u)
      << view.summary;
  EXPECT_NE(view.summary.find("GameTitle"), std::string::npos) << view.summary;
  EXPECT_NE(view.details.find("Título: (no se encontró)"), std::string::npos) << view.details;
  EXPECT_NE(view.details.find("RPG_RT.ldb está dañado"), std::string::npos) << view.details;
  EXPECT_EQ(view.whyNot, "No se puede rescatar: vea el motivo arriba.");
}

// «Deshacer» is offered only when an undo would change something.
TEST(RescueViewUndo, OfferedOnlyWhenTheBackupDiffersFromTheMapTree) {
  struct Case {
    const char* what;
    const char* tree;    // nullptr: none
    const char* backup;  // nullptr: none
    const char* mark;    // RPG_RT.lmt.new, a tree made where there was none; nullptr: none
    bool offered;
    const char* stoppedUndo = nullptr;  // RPG_RT.lmt.undo, left by an undo stopped half-way
  };
  const Case cases[] = {
      {"no backup", "tree", nullptr, nullptr, false},
      {"a backup of the same bytes", "tree", "tree", nullptr, false},
      {"a backup that differs", "tree", "older tree", nullptr, true},
      {"a backup and no map tree file", nullptr, "older tree", nullptr, true},
      {"a tree the rescue made where there was none", "tree", nullptr, "tree", true},
      {"a tree changed since the rescue made one", "tree", nullptr, "older tree", false},
      {"an undo stopped half-way, no backup", "tree", nullptr, nullptr, true, "older tree"},
      {"an empty undo file, no backup", "tree", nullptr, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    disk.addFile("C:\\Juego\\Map0001.lmu", "");
    if (c.tree != nullptr) disk.addFile("C:\\Juego\\RPG_RT.lmt", c.tree);
    if (c.backup != nullptr) disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", c.backup);
    if (c.mark != nullptr) disk.addFile("C:\\Juego\\RPG_RT.lmt.new", c.mark);
    if (c.stoppedUndo != nullptr) disk.addFile("C:\\Juego\\RPG_RT.lmt.undo", c.stoppedUndo);
    ScopedFileSystem installed(disk);
    EXPECT_EQ(undoWouldChange(readWholeProject("C:\\Juego", "")), c.offered) << c.what;
  }
}

TEST(RescueViewUndo, AFailedUndoNamesTheCopyThatHoldsTheBackup) {
  UndoReport undone;
  undone.cause = CAUSE_WRITE_FAILED;
  EXPECT_EQ(undoFailureText(undone).find("guardado como"), std::string::npos);
  undone.backupCopy = "RPG_RT (copia de seguridad anterior).lmt";
  EXPECT_NE(undoFailureText(undone).find(
                "Lo que iba a volver a RPG_RT.lmt está guardado como «RPG_RT (copia de seguridad anterior).lmt».\n"),
            std::string::npos);
}

}  // namespace
