/*
 * Pins the exact texts of the check and rescue reports and of the yes/no reply, in Spanish and,
 * through ScopedLanguage, in English. checkWith builds one baseline ProjectCheck that each case
 * extends with findings, rescue figures or backup details. The title, map and node lines are
 * therefore the same in every check report. The expected strings double as worked examples of the
 * formatting: offsets in decimal and hex, runs capped at 20, and lists given with their count.
 */
#include "cli/check_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/cli_messages.h"
#include "cli/translation.h"

namespace {

// Title Demo, maps 1 and 2, three nodes read from a 209-byte file: the source of the "Título:
// Demo", "Mapas: 2" and "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)" lines the reports below expect.
ProjectCheck checkWith(const std::vector<TreeFinding>& findings) {
  ProjectCheck check;
  check.title = "Demo";
  for (const std::int32_t number : {1, 2}) mapIdListAppend(check.mapNumbers, number);
  check.hasMapTreeFile = 1;
  check.fileSize = 209;
  check.record.nodes.resize(3);
  check.findings = findings;
  return check;
}

TEST(CheckMessages, PlainRegenerationTreeIsHealthyWithRemarksOnly) {
  // Both findings are remarks, so the tree still reads as healthy: there is no trouble, no rescue
  // preview and only an "Observaciones" section.
  const ProjectCheck check = checkWith({{FINDING_PLAIN_ORDER_LIST, 0, 0, 0}, {FINDING_NO_START_POSITION, 0, 0, 0}});
  EXPECT_FALSE(checkFoundTrouble(check));
  EXPECT_EQ(checkText(check),
            "El árbol de mapas está sano.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Observaciones:\n"
            "  - La lista de orden es la fija de cinco entradas (0 a 4) que escribe la regeneración simple.\n"
            "  - El bloque de inicio no sitúa al grupo: «Nueva partida» no tiene mapa de inicio.\n");
}

TEST(CheckMessages, ProblemsComeFirstThenWarningsThenWhatARescueWouldKeep) {
  // The damage sits at 118 (0x76), expects a whole node and resumes at 137 (0x89); the depth
  // misfit's b = -1 gives "no tiene profundidad", with 2 expected from the parent.
  ProjectCheck check = checkWith({{FINDING_DAMAGE, 118, TREE_EXPECTED_NODE, 137},
                                  {FINDING_NODE_WITHOUT_MAP, 2, 0, 0},
                                  {FINDING_DEPTH_MISFIT, 4, -1, 2}});
  // Only the figures the preview prints are set: three nodes kept, node 2 dropped and the start
  // block kept.
  check.rescue.kept = {0, 1, 4};
  check.rescue.dropped = {2};
  check.rescue.startKept = 1;
  EXPECT_TRUE(checkFoundTrouble(check));
  EXPECT_EQ(checkText(check),
            "El árbol de mapas tiene problemas: el proyecto no se abrirá o no se jugará como antes.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Nodos leídos: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Problemas:\n"
            "  - Dañado en el byte 118 (0x76): se esperaba un nodo entero; la lectura sigue en el byte 137 (0x89).\n"
            "  - El nodo del mapa 2 no tiene archivo de mapa (Map0002.lmu).\n"
            "Avisos:\n"
            "  - El nodo 4 no tiene profundidad; por su padre le corresponde 2.\n"
            "Con --rescue se conservarían 3 nodos; mapas añadidos: 0; nodos quitados: 1 (2); el bloque de inicio "
            "se conservaría.\n");
}

TEST(CheckMessages, TheSameReportInEnglish) {
  ProjectCheck check = checkWith({{FINDING_DAMAGE, 118, TREE_EXPECTED_NODE, 137},
                                  {FINDING_NODE_WITHOUT_MAP, 2, 0, 0},
                                  {FINDING_DEPTH_MISFIT, 4, -1, 2},
                                  {FINDING_ORDER_CHILD_FIRST, 5, 3, 0}});
  check.rescue.kept = {0, 1, 4};
  check.rescue.dropped = {2};
  check.rescue.startKept = 1;
  // Switches the translation catalog to English until the end of this scope, so the same calls
  // must give the English text.
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(checkText(check),
            "The map tree has problems: the project will not open or will not play as before.\n"
            "Title: Demo\n"
            "Maps: 2\n"
            "Nodes read: 3 (RPG_RT.lmt, 209 bytes)\n"
            "Problems:\n"
            "  - Damaged at byte 118 (0x76): expected a whole node; reading goes on at byte 137 (0x89).\n"
            "  - The node of map 2 has no map file (Map0002.lmu).\n"
            "Warnings:\n"
            "  - Node 4 has no depth; its parent gives it 2.\n"
            "  - The order list shows node 5 before its parent, node 3.\n"
            "With --rescue 3 nodes would be kept; maps added: 0; nodes dropped: 1 (2); the start block would be "
            "kept.\n");
  // A failed write with no backup kept must say the old file is still in its place.
  RescueReport report;
  report.result = REGEN_FAILED;
  report.cause = REGEN_CAUSE_WRITE_FAILED;
  EXPECT_EQ(rescueText(report),
            "The map tree could not be rescued.\n"
            "Cause: The new RPG_RT.lmt could not be written to the disk.\n"
            "The previous RPG_RT.lmt is still in its place.\n");
}

TEST(CheckMessages, ManyFindingsOfOneKindAreCounted) {
  std::vector<TreeFinding> findings;
  // 25 findings of one kind in a row: maps 1 to 20 are listed and the other 5 are only counted.
  for (int m = 1; m <= 25; ++m) findings.push_back({FINDING_MAP_WITHOUT_NODE, m, 0, 0});
  const std::string text = checkText(checkWith(findings));
  EXPECT_NE(text.find("Map0020.lmu no tiene nodo"), std::string::npos);
  EXPECT_EQ(text.find("Map0021.lmu"), std::string::npos);
  EXPECT_NE(text.find("  ... y 5 más del mismo tipo.\n"), std::string::npos);
}

TEST(CheckMessages, RescueOutcomes) {
  RescueReport report;
  report.result = REGEN_OK;
  report.sourceFound = 1;
  // One damaged zone in a source that was found adds "(1 zona(s) dañada(s))" to the source line.
  report.damageCount = 1;
  report.rescue.kept = {0, 1, 4};
  report.rescue.added = {7};
  report.rescue.dropped = {2};
  report.rescue.moved = {4};
  report.rescue.startKept = 1;
  report.backupKept = 1;
  EXPECT_EQ(rescueText(report),
            "El árbol de mapas se ha rescatado.\n"
            "Leído de: RPG_RT.lmt (1 zona(s) dañada(s))\n"
            "Nodos conservados: 3\n"
            "Mapas añadidos: 1 (7)\n"
            "Nodos quitados: 1 (2)\n"
            "Nodos con otro padre: 1 (4)\n"
            "Bloque de inicio: conservado\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  // The same report is turned into a failure: the success figures stay set but must not show.
  report.result = REGEN_FAILED;
  report.cause = REGEN_CAUSE_WRITE_FAILED;
  report.backupKept = 0;
  EXPECT_EQ(rescueText(report),
            "No se ha podido rescatar el árbol de mapas.\n"
            "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
            "El RPG_RT.lmt anterior sigue en su sitio.\n");
}

TEST(CheckMessages, OnlyAYesAnswerStartsTheRescueAfterADrop) {
  for (const char* yes : {"s", "S", " si ", "Sí", "s?", "y", "YES"}) EXPECT_TRUE(answerIsYes(yes)) << yes;
  // The whole trimmed word must match, so "sin", "ss" and "s,si" are refused even though they
  // start with s.
  for (const char* no : {"", " ", "n", "no", "sin", "x", "ss", "s,si", ","}) EXPECT_FALSE(answerIsYes(no)) << no;
  // In English the question asks for "y/n".
  const ScopedLanguage english{catalogOfLanguage("en")};
  for (const char* yes : {"y", "Y", " yes ", "YES"}) EXPECT_TRUE(answerIsYes(yes)) << yes;
  // Under English, the Spanish "s" and "si" no longer count as yes.
  for (const char* no : {"", "n", "no", "s", "si", "ye"}) EXPECT_FALSE(answerIsYes(no)) << no;
  EXPECT_STREQ(translated(RESCUE_QUESTION_TEXT),
               "Rescue the map tree now? The current RPG_RT.lmt will become RPG_RT.lmt.bak. (y/n): ");
}

}  // namespace

namespace {

// After a plain run the backup holds the named tree: the check's first lines
// say so with figures and give the command that gets it back.
TEST(CheckMessages, BackupThatKnowsMoreComesFirstWithTheCommandToGetItBack) {
  // A healthy plain-regeneration tree whose backup holds more: the notice with the backup's
  // figures and the rescue command must come before the verdict line.
  ProjectCheck check = checkWith({{FINDING_PLAIN_ORDER_LIST, 0, 0, 0}, {FINDING_NO_START_POSITION, 0, 0, 0}});
  check.projectFolder = "/juegos/Mi juego";
  check.backupHelps = 1;
  check.backupMerge.nodesFromBackup = 72;
  check.backupMerge.namedFromBackup = 70;
  check.backupMerge.parentedFromBackup = 55;
  check.backupMerge.areasFromBackup = 3;
  check.backupMerge.orderFromBackup = 1;
  check.backupMerge.startFromBackup = 1;
  check.backupMerge.startPlacesParty = 1;
  // Such a notice is advice, not trouble, so the exit status stays clean.
  EXPECT_FALSE(checkFoundTrouble(check)) << "a healthy plain tree is still no failure";
  const std::string text = checkText(check);
  EXPECT_EQ(text.substr(0, text.find("El árbol de mapas está sano.")),
            "¡Atención! RPG_RT.lmt.bak guarda lo que le falta a RPG_RT.lmt:\n"
            "  - 72 nodos: 70 mapas con nombre, 55 bajo otro nodo, 3 áreas\n"
            "  - la lista de orden\n"
            "  - el bloque de inicio, que sitúa al grupo\n"
            "Para recuperarlo: " + std::string(TOOL_COMMAND) + " --rescue \"/juegos/Mi juego\"\n");
  // When the rescue would keep the backup, the question asked is the backup-keeping one.
  check.rescueReplacement = REPLACE_KEEP_BACKUP;
  EXPECT_STREQ(rescueQuestionText(check), RESCUE_KEEPING_BACKUP_QUESTION_TEXT);
  // Without backupHelps the notice is empty.
  check.backupHelps = 0;
  EXPECT_EQ(backupNoticeText(check), "");
}

}  // namespace
