/*
 * Checks the check and rescue texts against exact expected strings: the check's verdict, tree
 * drawing and details, the rescue report and failure, single findings, project text shown in its
 * code page, file names, and the yes answer after a drop. Most tests build a ProjectCheck in one
 * of two ways. checkWith fills one by hand, while readingOf builds a synthetic project that
 * checkReading turns into a check. Whole outputs are then compared, or substrings searched for.
 * Spanish is the language in force by default, and ScopedLanguage switches to English for the rest
 * of its block, so English expectations come after the Spanish ones in each test.
 */
#include "report/check_messages.h"
#include "report/readable_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "report/cli_messages.h"
#include "report/translation.h"
#include "lib/file_names.h"
#include "report/project_report.h"
#include "testing/hex_bytes.h"
#include "testing/map_tree_test_builder.h"
#include "core/tree/map_tree_writer.h"
#include "core/project/project_reading.h"

namespace {

// A check as if a 209-byte map tree file of three nodes had been read with maps 1 and 2 and the
// title Demo; only the findings vary, so every test built on it shares the details' first three
// lines "Título: Demo", "Mapas: 2" and "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)".
ProjectCheck checkWith(const std::vector<TreeFinding>& findings) {
  ProjectCheck check;
  check.title = "Demo";
  // The map count in the details comes from these two ids, not from the nodes.
  for (const std::int32_t number : {1, 2}) mapIdListAppend(check.mapIds, number);
  // Marks the map tree file as present, which is why the details name it with the size set below.
  check.hasMapTreeFile = 1;
  check.fileSize = 209;
  // Three default nodes give "Nodos leídos: 3"; their contents are never read by the tests that
  // use this helper.
  check.record.nodes.resize(3);
  check.findings = findings;
  return check;
}

// A project as read: a title, maps, the map tree file and its backup.
ProjectReading readingOf(const std::string& tree, const std::vector<std::int32_t>& maps,
                         const std::string& backup = std::string()) {
  // The folder appears quoted in the commands the texts suggest, as in --rescue "/juegos/Demo".
  ProjectReading reading;
  reading.folder = "/juegos/Demo";
  reading.title = "Demo";
  reading.mapIds = mapIdListOf(maps);
  reading.current = treeFileOf(tree);
  // An empty backup string means no backup at all, so an empty backup file cannot be built with
  // this helper.
  if (!backup.empty()) reading.backup = treeFileOf(backup);
  return reading;
}

// A plain regeneration lists every map under the root with no names or start block, so the tree is
// sound and not trouble, yet the verdict still says «Nueva partida» cannot start; the fixed order
// list is only a remark.
TEST(CheckMessages, PlainRegenerationTreeIsSoundButSaysNewGameCannotStart) {
  // The tree's nodes and the folder's maps are both 1 and 2, so no node lacks a file and no file
  // lacks a node.
  const ProjectCheck check = checkReading(readingOf(plainTreeFile("Demo", {1, 2}), {1, 2}));
  EXPECT_FALSE(decideCheck(check).trouble);
  EXPECT_EQ(checkText(check),
            "Su árbol de mapas está sano, pero «Nueva partida» no puede empezar: no hay posición de inicio del grupo. "
            "Póngala en el editor.\n"
            "\n"
            "2 mapas (todos con el nombre MapNNNN).\n"
            "\n"
            "Demo\n"
            "  Map0001\n"
            "  Map0002\n"
            "«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n"
            "\n"
            "Detalles:\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Observaciones:\n"
            "  - La lista de orden es la fija de cinco entradas (0 a 4) que escribe la regeneración simple.\n"
            "  - El bloque de inicio no sitúa al grupo: «Nueva partida» no tiene mapa de inicio.\n");
}

// Traced to the first sentence: maps 1 and 2 keep their names (2 kept), the cut last node 200
// keeps a salvaged name (1 recovered), 7 has a file but no node (1 added as MapNNNN), and 4 has a
// node but no file (1 dropped).
TEST(CheckMessages, DamagedTreeSaysWhatTheRescueDoesThenDrawsItThenTheDetails) {
  // The nested tree without map 4's file, with map 7 new, and its last node (200, Lejos) cut short.
  std::string file = nestedTree().bytes();
  // Cutting the last 40 bytes truncates the final node, and the folder's maps {1, 2, 7, 200} leave
  // out 4 and add 7.
  const ProjectCheck check = checkReading(readingOf(file.substr(0, file.size() - 40), {1, 2, 7, 200}));
  EXPECT_TRUE(decideCheck(check).trouble);
  const std::string text = checkText(check);
  // Only the text before the details is compared whole; the details are tested separately by the
  // line below.
  EXPECT_EQ(text.substr(0, text.find("Detalles:\n")),
            "Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes. Con " +
                std::string(TOOL_COMMAND) +
                " --rescue \"/juegos/Demo\", 2 mapas se conservan, 1 mapa recupera el nombre que el daño cortó, 1 mapa que "
            "faltaba en el árbol se añade como MapNNNN y 1 mapa se quita porque su archivo ya no está; el RPG_RT.lmt actual pasa a "
            "RPG_RT.lmt.bak. Aun así, «Nueva partida» no tendrá dónde empezar: ponga la posición de inicio del grupo "
            "en el editor.\n"
            "\n"
            "4 mapas (3 con nombre propio, 1 con el nombre MapNNNN) y 1 área; 2 de ellos están bajo otro mapa.\n"
            "\n"
            "Demo\n"
            "  Pueblo (Map0001)\n"
            "    Casa (Map0002)\n"
            "      Cueva (Map0004)  [se quita: Map0004.lmu ya no está]\n"
            "    Plaza (área 3)\n"
            "  Map0007  [añadido: Map0007.lmu no estaba en el árbol]\n"
            "  Lejos (Map0200)  [nombre recuperado tras el daño]\n"
            "Las líneas sin marca se conservan tal como están.\n"
            "«Nueva partida» no tiene dónde empezar: no hay posición de inicio.\n"
            "\n");
  // The details count 4 maps, the folder's files, although the tree drawn above shows five lines
  // besides the root.
  EXPECT_NE(text.find("Detalles:\nTítulo: Demo\nMapas: 4\n"), std::string::npos) << text;
}

// Damage and a node without a map file are serious and go under "Problemas"; a depth misfit is
// only a warning. Depth -1 is told as "no depth".
TEST(CheckMessages, ProblemsComeFirstThenWarningsThenWhatARescueWouldKeep) {
  // Offsets are shown in decimal and hex: 118 is 0x76 and 137 is 0x89.
  ProjectCheck check = checkWith({{.kind = FINDING_DAMAGE, .offset = 118, .expectation = TREE_EXPECTED_NODE, .resumedAt = 137},
                                  {.kind = FINDING_NODE_WITHOUT_MAP, .node = 2},
                                  {.kind = FINDING_DEPTH_MISFIT, .node = 4, .depth = -1, .expectedDepth = 2}});
  // A rescue preview is filled so the summary can say what a rescue would keep; node 2 is dropped
  // because its map file is missing.
  check.preview.rescue.kept = {0, 1, 4};
  check.preview.rescue.dropped = {2};
  check.preview.rescue.startKept = true;
  EXPECT_TRUE(decideCheck(check).trouble);
  // rfind with position 0 only succeeds when the text starts with the string, so this checks just
  // the opening words.
  EXPECT_EQ(reportSummary(checkReport(check, REPORT_CHECK)).rfind("Su árbol de mapas está dañado: ", 0), 0u);
  EXPECT_EQ(checkDetailsText(check),
            "Título: Demo\n"
            "Mapas: 2\n"
            "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Problemas:\n"
            "  - Dañado en el byte 118 (0x76): se esperaba un nodo entero; la lectura sigue en el byte 137 (0x89).\n"
            "  - El nodo del mapa 2 no tiene archivo de mapa (Map0002.lmu).\n"
            "Avisos:\n"
            "  - El nodo 4 no tiene profundidad; por su padre le corresponde 2.\n");
}

// The same findings plus an order-list warning (node 5 listed before its parent 3) must give the
// same structure in English, with headings and sentences translated.
TEST(CheckMessages, TheSameReportInEnglish) {
  ProjectCheck check = checkWith({{.kind = FINDING_DAMAGE, .offset = 118, .expectation = TREE_EXPECTED_NODE, .resumedAt = 137},
                                  {.kind = FINDING_NODE_WITHOUT_MAP, .node = 2},
                                  {.kind = FINDING_DEPTH_MISFIT, .node = 4, .depth = -1, .expectedDepth = 2},
                                  {.kind = FINDING_ORDER_CHILD_FIRST, .node = 5, .parent = 3}});
  check.preview.rescue.kept = {0, 1, 4};
  check.preview.rescue.dropped = {2};
  check.preview.rescue.startKept = true;
  // From here to the end of the test every text comes out in English, including the rescue failure
  // below.
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(reportSummary(checkReport(check, REPORT_CHECK)).rfind("Your map tree is damaged: ", 0), 0u);
  EXPECT_EQ(checkDetailsText(check),
            "Title: Demo\n"
            "Maps: 2\n"
            "Nodes read: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Problems:\n"
            "  - Damaged at byte 118 (0x76): expected a whole node; reading goes on at byte 137 (0x89).\n"
            "  - The node of map 2 has no map file (Map0002.lmu).\n"
            "Warnings:\n"
            "  - Node 4 has no depth; its parent gives it 2.\n"
            "  - The order list shows node 5 before its parent, node 3.\n");
  // A failed write with the previous tree still at the map tree's place gives the title line, the
  // cause and where the old file is.
  RescueReport report;
  report.ok = false;
  report.cause = CAUSE_WRITE_FAILED;
  report.previousTree = PREVIOUS_AT_MAP_TREE;
  EXPECT_EQ(rescueText(report),
            "The map tree could not be rescued.\n"
            "Cause: The new RPG_RT.lmt could not be written to the disk.\n"
            "The previous RPG_RT.lmt is still in its place.\n");
}

// Findings of one kind are listed up to 20; 25 order findings therefore show nodes 1 to 20 and
// then a count line with 25 - 20 = 5.
TEST(CheckMessages, ManyFindingsOfOneKindAreCounted) {
  std::vector<TreeFinding> order;
  for (int m = 1; m <= 25; ++m) order.push_back({.kind = FINDING_ORDER_MISSING, .node = m});
  const std::string listed = checkDetailsText(checkWith(order));
  EXPECT_NE(listed.find("La lista de orden no muestra el nodo 20."), std::string::npos);
  // Node 21 is the first one past the cap, so its absence shows the limit is exactly 20.
  EXPECT_EQ(listed.find("el nodo 21."), std::string::npos);
  EXPECT_NE(listed.find("  ... y 5 más del mismo tipo.\n"), std::string::npos);
  // Map files without a node: the fact is told once, with the files it holds for.
  std::vector<TreeFinding> findings;
  // Map files without a node are merged into one plural line that gives the count 25 and only the
  // first 20 file names, followed by "...".
  for (int m = 1; m <= 25; ++m) findings.push_back({.kind = FINDING_MAP_WITHOUT_NODE, .node = m});
  const std::string text = checkDetailsText(checkWith(findings));
  EXPECT_NE(text.find("  - 25 archivos de mapa no tienen nodo en el árbol (Map0001.lmu, Map0002.lmu, "), std::string::npos)
      << text;
  EXPECT_NE(text.find("Map0020.lmu...): el editor no los muestra"), std::string::npos) << text;
  EXPECT_EQ(text.find("Map0021.lmu"), std::string::npos);
  // The singular "no tiene nodo" is not inside the plural "no tienen nodo", so this proves no
  // per-file sentence is written alongside the merged line.
  EXPECT_EQ(text.find("no tiene nodo"), std::string::npos);
  // A single such file is told in its own singular sentence with its file name.
  const std::vector<TreeFinding> one = {{.kind = FINDING_MAP_WITHOUT_NODE, .node = 55}};
  EXPECT_NE(checkDetailsText(checkWith(one)).find("  - El archivo de mapa Map0055.lmu no tiene nodo en el árbol"),
            std::string::npos);
  // Beside the drawing of the tree the rescue writes, which marks each such map, they are not repeated.
  EXPECT_EQ(checkDetailsText(checkWith(findings), true).find("no tiene nodo"), std::string::npos);
  // checkText draws the tree beside its details, so it leaves them out in the same way.
  EXPECT_EQ(checkText(checkWith(findings)).find("no tiene nodo"), std::string::npos);
}

// In the rescue report each list prints its count and its members in parentheses, except the kept
// nodes, which print as a count only (3). One damaged zone uses the singular.
TEST(CheckMessages, RescueOutcomes) {
  RescueReport report;
  report.ok = true;
  report.sourceFound = 1;
  report.damageCount = 1;
  report.rescue.kept = {0, 1, 4};
  report.rescue.added = {7};
  // 7 is both added and plain-added, so it is told on the MapNNNN line.
  report.rescue.plainAdded = {7};
  report.rescue.dropped = {2};
  report.rescue.moved = {4};
  report.rescue.startKept = true;
  // backupKept produces the closing line naming RPG_RT.lmt.bak.
  report.backupKept = 1;
  EXPECT_EQ(rescueText(report),
            "El árbol de mapas se ha rescatado.\n"
            "Leído de: RPG_RT.lmt (1 zona dañada)\n"
            "Nodos conservados: 3\n"
            "Mapas añadidos con el nombre MapNNNN: 1 (7)\n"
            "Nodos quitados: 1 (2)\n"
            "Nodos con otro padre: 1 (4)\n"
            "Bloque de inicio: conservado\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  // The same report turned into a failure shows only the failure lines; none of the counts set
  // above appear.
  report.ok = false;
  report.cause = CAUSE_WRITE_FAILED;
  report.backupKept = 0;
  report.previousTree = PREVIOUS_AT_MAP_TREE;
  EXPECT_EQ(rescueText(report),
            "No se ha podido rescatar el árbol de mapas.\n"
            "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
            "El RPG_RT.lmt anterior sigue en su sitio.\n");
}

// A sound file written back as read is told only when it is written: a map
// tree file that already holds it is left untouched, and the details say that alone.
TEST(CheckMessages, ASoundTreeIsToldAsWrittenOnlyWhenItIsWritten) {
  // A source rewritten as read is told in the details only when a file is actually written.
  // REPLACE_ROTATE writes one and REPLACE_NOTHING leaves the existing file alone.
  RescueReport report;
  report.ok = true;
  report.sourceFound = 1;
  report.plan.writtenAsRead = WRITTEN_SOURCE_AS_READ;
  report.rescue.unchanged = true;
  for (const MapTreeReplacement replacement : {REPLACE_ROTATE, REPLACE_NOTHING}) {
    // SCOPED_TRACE labels any failure with the enum's number, so a failing pass shows which
    // replacement it was.
    SCOPED_TRACE(static_cast<int>(replacement));
    report.plan.replacement = replacement;
    const bool told = rescueDetailsText(report).find("se escribe tal como estaba") != std::string::npos;
    EXPECT_EQ(told, replacement != REPLACE_NOTHING) << rescueDetailsText(report);
  }
}

// Each copy that could not be read gets its own sentence, warning that it may hold what this tree
// lacks.
TEST(CheckMessages, ARescueNamesEachCopyItCouldNotRead) {
  RescueReport report;
  report.ok = true;
  report.sourceFound = 1;
  report.unreadableCopies = {"RPG_RT (1).lmt", "Backup/RPG_RT.lmt"};
  const std::string text = rescueDetailsText(report);
  for (const std::string& copy : report.unreadableCopies) {
    EXPECT_NE(text.find("No se pudo leer " + copy + ": puede guardar nombres, jerarquía, áreas o una posición de "
                        "inicio que a este árbol le falten."),
              std::string::npos)
        << text;
  }
}

// Added maps are split by how they got their name: 4 is only in plainAdded and 5 in salvaged,
// giving one line each. Dropped and moved lists are empty yet still printed as "0".
TEST(CheckMessages, RescueTellsWhatItDroppedRepairedAndWarns) {
  RescueReport report;
  report.ok = true;
  report.sourceFound = 1;
  report.damageCount = 2;
  report.rescue.kept = {0, 1};
  // The root name is in the project's single-byte encoding, and the warning must show it converted
  // so the whole text stays valid UTF-8, as the check below requires.
  report.rescue.rootName = "Otro\xF1o";  // a title in Windows-1252
  report.rescue.added = {4, 5};
  report.rescue.salvaged = {5};
  report.rescue.plainAdded = {4};
  report.rescue.retyped = {1};
  report.rescue.oneCopyKept = {1};
  report.rescue.chunksDropped = 3;
  report.rescue.orderEntriesDropped = 2;
  // A partial start block is kept but told without the party's position.
  report.rescue.startPartial = true;
  report.rescue.rootNameDiffers = true;
  report.backupKept = 1;
  const std::string text = rescueText(report);
  EXPECT_EQ(text,
            "El árbol de mapas se ha rescatado.\n"
            "Leído de: RPG_RT.lmt (2 zonas dañadas)\n"
            "Nodos conservados: 2\n"
            "Mapas añadidos con el nombre MapNNNN: 1 (4)\n"
            "Mapas añadidos con el nombre que el daño cortó: 1 (5)\n"
            "Nodos quitados: 0\n"
            "Nodos con otro padre: 0\n"
            "Nodos con el tipo corregido: 1 (1)\n"
            "Nodos con una parte repetida, de la que se conserva una copia: 1 (1)\n"
            "Partes dañadas quitadas: 3\n"
            "Entradas de la lista de orden quitadas (no eran ningún nodo o lo repetían): 2\n"
            "Bloque de inicio: conservado, pero sin la posición del grupo\n"
            "Aviso: el nombre del nodo raíz («Otroño») no es el título de RPG_RT.ini: puede ser el árbol de "
            "mapas de otro proyecto.\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  EXPECT_TRUE(isValidUtf8(text));
  // Turning the same report into a failure with this cause gives just the title and cause lines.
  report.ok = false;
  report.cause = CAUSE_SOURCE_NOT_A_FILE;
  EXPECT_EQ(rescueText(report),
            "No se ha podido rescatar el árbol de mapas.\n"
            "Causa: Lo que se indicó para rescatar no es un archivo: es una carpeta, una tubería o un "
            "dispositivo.\n");
}

// Each finding kind is told in one sentence; the named parts have a name in parentheses, while
// part 90 has none.
TEST(CheckMessages, NewFindingsInOneSentenceEach) {
  struct Case {
    TreeFinding finding;
    const char* text;
  } cases[] = {
      {{.kind = FINDING_BROKEN_CHUNK, .node = 3, .offset = 200, .chunkId = 12},
       "En el nodo 3, la parte 12 (música) no tiene la forma que le corresponde (dañada en el byte 200 (0xC8))."},
      {{.kind = FINDING_BROKEN_CHUNK, .offset = 16, .chunkId = 21},
       "En el bloque de inicio, la parte 21 (mapa del barco) no tiene la forma que le corresponde (dañada en el "
       "byte 16 (0x10))."},
      {{.kind = FINDING_BROKEN_CHUNK, .node = 7, .offset = 16, .chunkId = 90},
       "En el nodo 7, la parte 90 no tiene la forma que le corresponde (dañada en el byte 16 (0x10))."},
      {{.kind = FINDING_REPEATED_CHUNK, .node = 1, .chunkId = 1, .firstOffset = 27, .laterOffset = 41},
       "El nodo 1 tiene la parte 1 (nombre) dos veces (en el byte 27 (0x1B) y en el byte 41 (0x29))."},
      {{.kind = FINDING_KIND_MISFIT, .node = 0, .nodeKind = 1}, "El nodo raíz (0) tiene el tipo 1; la raíz debe tener el tipo 0."},
      {{.kind = FINDING_KIND_MISFIT, .node = 9, .nodeKind = 0}, "El nodo 9 tiene el tipo 0, que es solo del nodo raíz."},
      {{.kind = FINDING_AREA_PARENT, .node = 9, .parent = 0}, "El área 9 está sobre el nodo 0, que no es un mapa."},
      {{.kind = FINDING_AREA_WITH_MAP_FILE, .node = 9},
       "El nodo 9 es un área, pero el archivo de mapa Map0009.lmu tiene el mismo número: un número no puede ser "
       "de un mapa y de un área a la vez."},
      {{.kind = FINDING_ROOT_NAME_DIFFERS},
       "El nombre del nodo raíz no es el título de RPG_RT.ini: puede ser el árbol de mapas de otro proyecto."},
  };
  for (const Case& c : cases) EXPECT_EQ(findingMessage(c.finding), c.text);
  // findingLevel decides the heading: an unknown order entry is serious, while a root name that
  // differs from the title is only a warning.
  EXPECT_EQ(findingLevel(FINDING_ORDER_UNKNOWN), FINDING_SERIOUS);
  EXPECT_EQ(findingLevel(FINDING_ROOT_NAME_DIFFERS), FINDING_WARNING);
}

// projectText turns project bytes into UTF-8 by the code page. Bytes the page leaves undefined,
// and a lead byte without its pair, come out as a literal \x escape, so nothing is dropped. An
// embedded NUL passes through.
TEST(CheckMessages, TextsFromAProjectAreShownInItsCodePageAsValidUtf8WithoutLoss) {
  struct Case {
    CodePage codePage;
    std::string in;
    std::string out;
  } cases[] = {
      {1252, "", ""},
      {1252, "Demo", "Demo"},
      {1252, "Espa\xF1" "a", "Espa\xC3\xB1" "a"},
      {CODE_PAGE_UTF8, "Espa\xC3\xB1" "a", "Espa\xC3\xB1" "a"},
      {1252, "\x80\x81\x9F\xFF", "\xE2\x82\xAC\\x81\xC5\xB8\xC3\xBF"},  // euro, a byte Windows-1252 leaves undefined, Ÿ, ÿ
      {1252, "\xC3", "\xC3\x83"},
      {950, "\xB4\xCB\xAAL", "\xE6\xA3\xAE\xE6\x9E\x97"},  // 森林 in Big5
      {950, "\xB4", "\\xB4"},                           // a lead byte cut from its pair
      {1252, std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    // Each case is shown as detected in its own code page.
    const ProjectCodePage codePage{c.codePage, CODE_PAGE_DETECTED, true};
    const std::string shown = projectText(c.in, codePage);
    EXPECT_EQ(shown, c.out) << c.codePage << ": " << hexBytes(c.in);
    EXPECT_TRUE(isValidUtf8(shown));
  }
  // In every code page, every byte alone is shown as its own text: nothing is lost.
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) {
    const ProjectCodePage codePage{KNOWN_CODE_PAGES[i], CODE_PAGE_DETECTED, true};
    std::set<std::string> shown;
    for (int b = 0; b < 256; ++b) {
      const std::string text = projectText(std::string(1, static_cast<char>(b)), codePage);
      EXPECT_TRUE(isValidUtf8(text)) << codePage.codePage << ": " << b;
      shown.insert(text);
    }
    // 256 distinct texts in the set means no two bytes share one, so the original bytes can always
    // be told apart.
    EXPECT_EQ(shown.size(), 256u) << codePage.codePage;
  }
}

// A name that is already valid UTF-8 stays as it is; one that is not is read in the project's code
// page. Both spellings here must give the same name.
TEST(CheckMessages, FileNamesInUtf8StayAsTheyAreAndOthersAreReadInTheProjectsCodePage) {
  const ProjectCodePage japanese{932, CODE_PAGE_DETECTED, true};
  EXPECT_EQ(fileNameText("RPG_RT (\xE6\xA3\xAE).lmt", japanese), "RPG_RT (森).lmt");
  EXPECT_EQ(fileNameText("RPG_RT (\x90X).lmt", japanese), "RPG_RT (森).lmt");
}

TEST(CheckMessages, OnlyAYesAnswerStartsTheRescueAfterADrop) {
  // The yes-words of every language the tool speaks count in each of them.
  for (const char* language : {"es", "en"}) {
    const ScopedLanguage chosen{catalogOfLanguage(language)};
    // Case and surrounding spaces are ignored; "s?" is accepted as these cases require.
    for (const char* yes : {"s", "S", " si ", "Sí", "SÍ", "s?", "y", "Y", " yes ", "YES"}) {
      EXPECT_TRUE(answerIsYes(yes)) << language << ": " << yes;
    }
    // Empty input, a longer word starting with a yes word ("sin"), a repeated letter ("ss"), a
    // list ("s,si") and a partial word ("ye") are all rejected.
    for (const char* no : {"", " ", "n", "no", "sin", "x", "ss", "s,si", ",", "ye"}) {
      EXPECT_FALSE(answerIsYes(no)) << language << ": " << no;
    }
  }
  const ScopedLanguage english{catalogOfLanguage("en")};
  // The constant is translated where it is used, so the English catalog gives the English prompt.
  EXPECT_STREQ(translated(RESCUE_QUESTION_TEXT), "Rescue the map tree now? (y/n): ");
}

}  // namespace

namespace {

// After a plain run the backup holds the named tree: the check's first
// sentence says what it holds, in words, and the command that gets it back;
// the tree shows each node taken from it.
TEST(CheckMessages, BackupThatKnowsMoreComesFirstWithTheCommandToGetItBack) {
  // The current file is a plain regeneration while the backup holds the nested, named tree. Each
  // node drawn is therefore marked as taken from the backup, and the verdict leads with what the
  // backup holds.
  const ProjectReading reading = readingOf(plainTreeFile("Demo", {1, 2, 4, 200}), {1, 2, 4, 200}, nestedTree().bytes());
  const ProjectCheck check = checkReading(reading);
  EXPECT_FALSE(decideCheck(check).trouble) << "a healthy plain tree is still no failure";
  const std::string text = checkText(check);
  // Counted from the backup: 4 map names, 3 maps under others, 1 area and the start position, then
  // the command that brings them back.
  EXPECT_EQ(text.substr(0, text.find("Detalles:\n")),
            "Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: los nombres de 4 mapas, 3 mapas colocados "
            "bajo otros, 1 área y la posición de inicio. Para recuperarlo: " +
                std::string(TOOL_COMMAND) +
                " --rescue \"/juegos/Demo\" (no se pierde nada).\n"
                "\n"
                "4 mapas y 1 área; 3 de ellos están bajo otro mapa.\n"
                "\n"
                "Demo  [tomado de RPG_RT.lmt.bak]\n"
                "  Pueblo (Map0001)  [tomado de RPG_RT.lmt.bak]\n"
                "    Casa (Map0002)  [tomado de RPG_RT.lmt.bak]\n"
                "      Cueva (Map0004)  [tomado de RPG_RT.lmt.bak]\n"
                "    Plaza (área 3)  [tomado de RPG_RT.lmt.bak]\n"
                "  Lejos (Map0200)  [tomado de RPG_RT.lmt.bak]\n"
                "«Nueva partida» empieza en: Pueblo (mapa 1)  [tomado de RPG_RT.lmt.bak]\n"
                "\n");
  // A drop asks below what the rescue brings back, and says where the files go.
  const std::string drop = dropWindowText(checkReport(check, REPORT_CHECK));
  // From the last "Detalles:" heading, the first blank line is skipped to reach the drop window's
  // closing part: what the backup holds, what rescuing takes from which file, and the yes/no
  // prompt.
  EXPECT_EQ(drop.substr(drop.rfind("Detalles:\n")).substr(drop.substr(drop.rfind("Detalles:\n")).find("\n\n") + 2),
            "Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: los nombres de 4 mapas, 3 mapas colocados "
            "bajo otros, 1 área y la posición de inicio.\n"
            "Al rescatarlo (a partir de RPG_RT.lmt y RPG_RT.lmt.bak): 4 mapas se toman de RPG_RT.lmt.bak; "
            "RPG_RT.lmt.bak se conserva.\n"
            "¿Rescatar el árbol de mapas ahora? (s/n): ");
  // The same in English, with its plurals.
  const ScopedLanguage english{catalogOfLanguage("en")};
  // The English verdict must use the same counts with English plurals.
  const std::string english_text = checkText(check);
  EXPECT_EQ(english_text.substr(0, english_text.find('\n') + 1),
            "Your map tree lost what RPG_RT.lmt.bak still holds: the names of 4 maps, 3 maps placed under others, 1 "
            "area and the start position. To bring it back: " +
                std::string(TOOL_COMMAND) + " --rescue \"/juegos/Demo\" (nothing is lost).\n");
  EXPECT_NE(english_text.find("\n4 maps and 1 area; 3 of them lie under another map.\n"), std::string::npos);
}

}  // namespace

namespace {

// The rest of the project after a healthy tree: a damaged database stops the
// project (trouble, said right after the tree's verdict), a damaged map file
// is named with its map, empty maps are only noted, and each copy of the map
// tree is told with its time (UTC), what it knows and whether it belongs.
TEST(CheckMessages, TheRestOfTheProjectFollowsTheTreesReport) {
  // The tree is healthy; with projectFilesChecked set, the database and map files are reported
  // after it.
  ProjectCheck check = checkWith({});
  check.projectFilesChecked = 1;
  // A database part reaching past the file's end at byte 4096 (0x1000) makes the project unable to
  // open.
  check.database.state = FRAMING_DAMAGED;
  check.database.broken = FRAMING_BREAK_PAST_END;
  check.database.brokenAt = 4096;
  FileFraming cut;
  cut.state = FRAMING_DAMAGED;
  cut.broken = FRAMING_BREAK_END_MARK;
  cut.brokenAt = 300;
  FileFraming empty;
  empty.state = FRAMING_EMPTY;
  // Map 12 is damaged and map 2 is empty. The damaged one is told with its map, while empty ones
  // are only noted on a separate line.
  check.mapFileTrouble = {{"Map0012.lmu", 12, cut}, {"Map0002.lmu", 2, empty}};
  TreeCopyFinding named;
  named.shownPath = "RPG_RT - copia.lmt";
  named.modified = 1700000000;  // 2023-11-14 22:13:20 UTC
  // The counts follow the order of the text: nodes, named maps, nodes under another, areas,
  // whether the party is placed, and whether the copy is damaged.
  named.knows = {6, 4, 3, 1, 1, 0};
  named.belongs = true;
  TreeCopyFinding other;
  other.shownPath = "otro.lmt";
  other.modified = 951782400;  // 2000-02-29 00:00 UTC
  other.knows = {3, 0, 0, 0, 0, 1};
  TreeCopyFinding link;
  link.shownPath = "enlace.lmt";
  // A symbolic link is named but not read.
  link.reason = TREE_COPY_SYMBOLIC_LINK;
  check.copies = {named, other, link};
  // Candidates beyond those read are told as a count on one line.
  check.copiesSkipped = 2;
  // The project's findings are derived from the database and map file states, so they must be
  // rebuilt whenever those change, as is done again below.
  check.projectFindings = projectFindingsOf(check.database, check.mapFileTrouble, {});
  // A damaged database is trouble even with a sound tree.
  EXPECT_TRUE(decideCheck(check).trouble);
  const std::string text = checkText(check);
  // The project's verdict lines come first, one sentence each, then the tree's own verdict.
  EXPECT_EQ(text.substr(0, text.find("\n\n")),
            "El proyecto no se abrirá: RPG_RT.ldb está dañado.\n"
            "Hay mapas que no se abrirán: archivos de mapa dañados: 1.\n"
            "Su árbol de mapas está sano.");
  // Copies are listed newest first, each with what it knows and whether it belongs to this
  // project; one that does not is only used through --rescue-from.
  EXPECT_EQ(text.substr(text.find("Problemas de los demás")),
            "Problemas de los demás archivos del proyecto:\n"
            "  - RPG_RT.ldb está dañado: el proyecto no se abrirá hasta que se recupere de una copia; esta herramienta "
            "no lo repara.\n"
            "    (dañado en el byte 4096 (0x1000): una parte sigue más allá del final del archivo)\n"
            "  - Map0012.lmu está dañado: ese mapa no se abrirá; el resto del proyecto sí.\n"
            "    (dañado en el byte 300 (0x12C): el archivo sigue tras su marca de final)\n"
            "Archivos de mapa vacíos (0 bytes; es normal en mapas nuevos aún sin guardar): 1 (2)\n"
            "Otras copias del árbol de mapas (la más reciente primero):\n"
            "  - RPG_RT - copia.lmt (2023-11-14 22:13 UTC): 6 nodos: 4 mapas con nombre, 3 bajo otro nodo, 1 áreas; "
            "sitúa al grupo; de este proyecto.\n"
            "  - otro.lmt (2000-02-29 00:00 UTC): 3 nodos: 0 mapas con nombre, 0 bajo otro nodo, 0 áreas; no sitúa al "
            "grupo; dañada; no parece de este proyecto (solo se usa con --rescue-from).\n"
            "  - enlace.lmt (1970-01-01 00:00 UTC): no se lee: es un enlace simbólico.\n"
            "  ... y 2 candidatos más sin leer (se leen como mucho 64).\n");

  // Only empty maps and no database: the project will not open, said first, as a damaged database is.
  check.database.state = FRAMING_MISSING;
  check.mapFileTrouble = {{"Map0002.lmu", 2, empty}};
  check.copies.clear();
  check.copiesSkipped = 0;
  check.projectFindings = projectFindingsOf(check.database, check.mapFileTrouble, {});
  EXPECT_TRUE(decideCheck(check).trouble);
  // checkText is rebuilt on each call, and the same check gives the same text each time.
  EXPECT_EQ(checkText(check).substr(0, checkText(check).find('\n') + 1), "El proyecto no se abrirá: no hay RPG_RT.ldb.\n");
  EXPECT_EQ(checkText(check).substr(checkText(check).find("Problemas de los demás")),
            "Problemas de los demás archivos del proyecto:\n"
            "  - No hay RPG_RT.ldb: sin él el proyecto no se abre.\n"
            "Archivos de mapa vacíos (0 bytes; es normal en mapas nuevos aún sin guardar): 1 (2)\n");
}

}  // namespace

namespace {

// A copy found beside the project whose maps are half here and half not,
// with no node of the map tree file to compare: nothing tells whose tree it
// is, so the rescue takes nothing from it, and the check names it and the
// command that takes it.
TEST(CheckMessages, ACopyWhoseOwnerCannotBeToldIsNamedWithTheCommandThatTakesIt) {
  // The copy's root gets a name other than the title. Against a plain current tree it has no node
  // to compare, and only some of its maps are in the folder, so its owner cannot be told.
  TreeFileBuilder other = nestedTree();
  other.nodes[0] = number(0) + chunk(1, "Otro") + chunk(4, number(0)) + std::string(1, '\0');
  ProjectReading reading = readingOf(plainTreeFile("Demo", {1, 2}), {1, 2});
  TreeCopy& copy = reading.treeCopies.copies.emplace_back();
  copy.path = joinPath("/juegos/Demo", "RPG_RT - copia.lmt");
  copy.shownPath = "RPG_RT - copia.lmt";
  copy.file = treeFileOf(other.bytes());
  const ProjectCheck check = checkReading(reading);
  // Such a copy is listed as unplaced and contributes nothing, so backupHelps stays false.
  EXPECT_EQ(check.preview.unplacedTrees, std::vector<std::string>{"RPG_RT - copia.lmt"});
  EXPECT_FALSE(check.backupHelps) << "nothing is taken from it";
  // The sentence names the copy and the full command, quoting the joined path and the project
  // folder.
  const std::string told = "No se puede saber si RPG_RT - copia.lmt es el árbol de mapas de este proyecto: el rescate "
                           "no toma nada de él. Si lo es, --rescue-from lo toma: " +
                           std::string(TOOL_COMMAND) + " --rescue --rescue-from \"" +
                           joinPath("/juegos/Demo", "RPG_RT - copia.lmt") + "\" \"/juegos/Demo\"\n";
  EXPECT_NE(checkText(check).find(told), std::string::npos) << checkText(check);
  const ScopedLanguage english{catalogOfLanguage("en")};
  // Only the English sentence's opening is checked, since the command that follows is identical in
  // both languages.
  EXPECT_NE(checkText(check).find("Cannot tell whether RPG_RT - copia.lmt is this project's map tree: the rescue takes "
                                  "nothing from it. If it is, --rescue-from takes it: "),
            std::string::npos)
      << checkText(check);
}

}  // namespace
