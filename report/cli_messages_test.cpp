/*
 * Tests that pin the exact command-line texts, in the Spanish catalog the tests otherwise run in:
 * the regeneration report, the dry-run plan, the code-page line, each failure cause with the line
 * about the previous map tree file, the undo instructions and the outcome of --undo. Each test
 * fills a RegenerationReport, RegenerationPlan or UndoReport by hand, calls one text function and
 * compares the whole result or looks for a substring in it. One test switches to the English
 * catalog to show that the same line follows the language.
 */
#include "report/cli_messages.h"

#include <gtest/gtest.h>

#include "lib/file_names.h"

#include <cstdint>
#include <string>

#include "report/translation.h"
#include "ui/regeneration_message.h"

namespace {

// The command line speaks its own sentences; the dialog keeps its texts as they are.
TEST(CliMessages, OutcomeIsToldInTheToolsOwnWordsNotTheDialogs) {
  // The result 7 is neither of the two named values, and its expected first line is still chosen
  // only by whether it equals REGEN_OK, so the sentence depends on report.ok alone.
  for (const std::uint8_t result : {REGEN_OK, REGEN_FAILED, std::uint8_t{7}}) {
    RegenerationReport report;
    report.ok = result == REGEN_OK;
    // A failed report is given a cause so the text has a cause line after the sentence, and the
    // first-line comparison still has something to cut.
    report.cause = result == REGEN_OK ? CAUSE_NONE : CAUSE_NO_TITLE;
    const std::string text = regenerationText(report);
    // Only the text up to the first '\n' is compared, because the lines after it vary with the
    // cause.
    EXPECT_EQ(text.substr(0, text.find('\n')), result == REGEN_OK
                                                   ? "El árbol de mapas se ha regenerado a partir de los archivos de mapa."
                                                   : "No se ha podido regenerar el árbol de mapas.")
        << int(result);
    // The dialog's message for the same result must not appear anywhere in the command-line text.
    EXPECT_EQ(text.find(regenerationMessage(result).text), std::string::npos) << int(result);
    // The outcome text from outcome_texts.h is still the dialog's own message, so the dialog's
    // wording stays unchanged while the tool speaks its own.
    EXPECT_EQ(outcomeMessage(result), regenerationMessage(result).text) << int(result);
  }
  // A known cause is never told as an unknown error.
  RegenerationReport failed;
  // Only the cause is set on this report; the check is that the text for a known cause never
  // contains the word for "unknown".
  failed.cause = CAUSE_FOLDER_MISSING;
  EXPECT_EQ(regenerationText(failed).find("desconocido"), std::string::npos);
}

// The backup line changes with backupKept, olderBackupKept and previousTree, while the title and
// the count of mapIds stay the same.
TEST(CliMessages, SuccessTellsTitleMapCountAndBackup) {
  RegenerationReport report;
  report.ok = true;
  report.plan.title = "Demo";
  mapIdListAppend(report.plan.mapIds, 1);
  mapIdListAppend(report.plan.mapIds, 2);
  // With the backup kept, the line names RPG_RT.lmt.bak as holding the previous RPG_RT.lmt.
  report.backupKept = 1;
  EXPECT_EQ(regenerationText(report),
            "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  // With no backup kept and previousTree left at its default, the line says there was no
  // RPG_RT.lmt.
  report.backupKept = 0;
  EXPECT_EQ(regenerationText(report),
            "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n");
  // olderBackupKept adds a fifth line saying that the RPG_RT.lmt.bak already there was kept.
  report.olderBackupKept = 1;
  EXPECT_EQ(regenerationText(report),
            "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n"
            "El RPG_RT.lmt.bak que ya había se ha conservado.\n");
  // A backup that the disk did not show as the run left it is not claimed.
  report.olderBackupKept = 0;
  // The first three lines, shared by the two cases below, which differ only in their backup line.
  const std::string head = "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\nTítulo: Demo\nMapas: 2\n";
  // When the disk no longer shows the previous tree where the run left it, no backup is claimed;
  // the line says the .bak was changed or deleted.
  report.previousTree = PREVIOUS_GONE;
  EXPECT_EQ(regenerationText(report), head +
                                          "Copia de seguridad: ninguna; RPG_RT.lmt.bak no es lo que esta ejecución "
                                          "dejó en él: se ha cambiado o borrado mientras tanto.\n");
  // When the .bak could not be read, the line says it could not be checked rather than naming a
  // backup.
  report.previousTree = PREVIOUS_UNKNOWN;
  EXPECT_EQ(regenerationText(report),
            head + "Copia de seguridad: no se pudo leer RPG_RT.lmt.bak para comprobar lo que guarda.\n");
}

// A map file left out gets one line after the map count, in the report and in the plan alike.
TEST(CliMessages, SuccessAndPlanNameTheMapFilesLeftOut) {
  RegenerationReport report;
  report.ok = true;
  report.plan.title = "Demo";
  mapIdListAppend(report.plan.mapIds, 1);
  // Each entry holds the file left out, the map number it claims and the file that gives that
  // number; the wording changes when that file is Map0001.lmu, the name the game opens.
  report.plan.leftOutMapFiles = {{"map0001.lmu", 1, "Map0001.lmu"}, {"Map  01.lmu", 1, "Map 001.lmu"}};
  const std::string leftOut =
      "Omitido: map0001.lmu (el mapa 1 es Map0001.lmu, el archivo que abre el juego; un árbol no repite un número)\n"
      "Omitido: Map  01.lmu (el mapa 1 ya lo da Map 001.lmu; un árbol no repite un número)\n";
  // In the report, the left-out lines fall between "Mapas" and the backup line.
  EXPECT_EQ(regenerationText(report), "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\nTítulo: Demo\nMapas: 1\n" + leftOut +
                                          "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n");
  RegenerationPlan plan;
  plan.ok = true;
  plan.title = "Demo";
  mapIdListAppend(plan.mapIds, 1);
  // fileSize is printed as a plain count of bytes on its own line.
  plan.fileSize = 146;
  plan.leftOutMapFiles = report.plan.leftOutMapFiles;
  // The plan also lists each map by name, indented two spaces, before the left-out lines; with
  // hasMapTreeFile unset it ends with the no-backup sentence.
  EXPECT_EQ(planText(plan), "Simulación: no se cambia ningún archivo.\nTítulo: Demo\nMapas: 1\n  Map0001\n" + leftOut +
                                "Tamaño del nuevo RPG_RT.lmt: 146 bytes\n"
                                "No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n");
}

// The line about the previous map tree file says where the disk showed it
// after the run, whatever the cause.
TEST(CliMessages, FailureTellsTheCauseAndWhereThePreviousFileWasSeen) {
  // One failure: its cause, where the previous map tree file was seen, and the full text expected.
  struct Case {
    RunCause cause;
    PreviousTreePlace previousTree;
    const char* text;
  };
  // PREVIOUS_NOT_SAID adds no third line; each other place adds its own, and CAUSE_WRITE_FAILED
  // appears with three places to show that the line follows previousTree, not the cause.
  const Case cases[] = {
      {CAUSE_NO_TITLE, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.\n"},
      {CAUSE_NO_MAP_FILES, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.\n"},
      {CAUSE_TOO_MANY_MAP_FILES, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: Hay más de 2048 archivos de mapa en la carpeta del proyecto.\n"},
      {CAUSE_BACKUP_NOT_POSSIBLE, PREVIOUS_AT_MAP_TREE,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo mover RPG_RT.lmt a RPG_RT.lmt.bak.\n"
       "El RPG_RT.lmt anterior sigue en su sitio.\n"},
      {CAUSE_CANNOT_OPEN, PREVIOUS_AT_MAP_TREE,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo crear el nuevo RPG_RT.lmt.\n"
       "El RPG_RT.lmt anterior sigue en su sitio.\n"},
      {CAUSE_WRITE_FAILED, PREVIOUS_AT_BACKUP,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
       "El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n"},
      {CAUSE_WRITE_FAILED, PREVIOUS_GONE,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
       "Ni RPG_RT.lmt ni RPG_RT.lmt.bak guardan ya el RPG_RT.lmt anterior: se han cambiado mientras tanto.\n"},
      {CAUSE_WRITE_FAILED, PREVIOUS_UNKNOWN,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
       "No se pudo comprobar dónde está el RPG_RT.lmt anterior: RPG_RT.lmt o RPG_RT.lmt.bak no se pudo leer.\n"},
      {CAUSE_TEMPORARY_IS_FOLDER, PREVIOUS_AT_MAP_TREE,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo crear el nuevo RPG_RT.lmt: hay una carpeta llamada RPG_RT.lmt.tmp en la carpeta del "
       "proyecto, donde se escribe primero. Quítela o cámbiele el nombre y pruebe de nuevo.\n"
       "El RPG_RT.lmt anterior sigue en su sitio.\n"},
      {CAUSE_LOCK_REFUSED, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: El sistema no deja bloquear la carpeta del proyecto (con el archivo RPG_RT.lmt.lock) para que otra "
       "ejecución no la cambie a la vez, así que no se ha tocado nada. Pasa en discos de red o sistemas de "
       "archivos sin bloqueos: copie el proyecto a un disco local y regenérelo allí.\n"},
      {CAUSE_LISTING_FAILED, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: No se pudo leer la lista completa de archivos de la carpeta del proyecto; no se ha cambiado "
       "nada.\n"},
      {CAUSE_FOLDER_MISSING, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: La carpeta del proyecto no existe.\n"},
      {CAUSE_NOT_A_PROJECT, PREVIOUS_NOT_SAID,
       "No se ha podido regenerar el árbol de mapas.\n"
       "Causa: La ruta indicada no es una carpeta ni el RPG_RT.EXE de un proyecto.\n"},
  };
  // Each case gets a fresh report, so no field carries over from the one before; the cause is
  // printed as an int when a comparison fails.
  for (const Case& c : cases) {
    RegenerationReport report;
    report.ok = false;
    report.cause = c.cause;
    report.previousTree = c.previousTree;
    EXPECT_EQ(regenerationText(report), c.text) << static_cast<int>(c.cause);
  }
}

// Map ids are listed in the order they were appended (2, 1, 128), not sorted, each padded to four
// digits as Map0128.
TEST(CliMessages, PlanListsTitleMapsSizeAndBackup) {
  RegenerationPlan plan;
  plan.ok = true;
  plan.title = "Demo";
  for (const std::int32_t number : {2, 1, 128}) mapIdListAppend(plan.mapIds, number);
  plan.fileSize = 273;
  // With an RPG_RT.lmt present, the last line says it would become RPG_RT.lmt.bak; cleared, the
  // no-backup sentence takes its place.
  plan.hasMapTreeFile = 1;
  EXPECT_EQ(planText(plan),
            "Simulación: no se cambia ningún archivo.\n"
            "Título: Demo\n"
            "Mapas: 3\n"
            "  Map0002\n"
            "  Map0001\n"
            "  Map0128\n"
            "Tamaño del nuevo RPG_RT.lmt: 273 bytes\n"
            "El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n");
  plan.hasMapTreeFile = 0;
  EXPECT_NE(planText(plan).find("No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n"), std::string::npos);
}

// The title's bytes are shown converted from code page 932, and the line naming that code page
// follows the title directly.
TEST(CliMessages, PlanShowsTheTitleInTheProjectsCodePageAndSaysWhichItIs) {
  RegenerationPlan plan;
  plan.ok = true;
  plan.title = "\x83h\x83\x89\x83S\x83\x93";  // ドラゴン in Shift-JIS
  mapIdListAppend(plan.mapIds, 1);
  // No `replaced` text; the code page is given as its number, how it was decided and a true third
  // field, the one that is false for plain ASCII.
  const std::string text = planText(plan, "", {932, CODE_PAGE_DETECTED, true});
  EXPECT_NE(text.find("Título: ドラゴン\n"
                      "Página de códigos del título y los nombres: 932 (Shift-JIS, japonés), deducida de sus bytes.\n"),
            std::string::npos)
      << text;
}

// Each way of deciding ends the line differently: chosen, told from the bytes, or the system's
// because the bytes were not enough.
TEST(CliMessages, SaysHowTheCodePageWasDecided) {
  EXPECT_EQ(codePageText({950, CODE_PAGE_CHOSEN, true}),
            "Página de códigos del título y los nombres: 950 (Big5, chino tradicional), la elegida.\n");
  EXPECT_EQ(codePageText({1251, CODE_PAGE_DETECTED, true}),
            "Página de códigos del título y los nombres: 1251 (Windows-1251, cirílico), deducida de sus bytes.\n");
  EXPECT_EQ(codePageText({1252, CODE_PAGE_FROM_SYSTEM, true}),
            "Página de códigos del título y los nombres: 1252 (Windows-1252, Europa occidental), la del sistema: sus "
            "bytes no bastan para deducirla.\n");
  // Plain ASCII reads alike in every code page: nothing to say.
  EXPECT_EQ(codePageText({1252, CODE_PAGE_FROM_SYSTEM, false}), "");
  // UTF-8's label carries only its name in parentheses, with no script or region.
  EXPECT_EQ(codePageLabel(CODE_PAGE_UTF8), "65001 (UTF-8)");
  // From here on the test runs in the English catalog, and the same line comes out in English.
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(codePageText({949, CODE_PAGE_DETECTED, true}),
            "Code page of the title and the names: 949 (UHC, Korean), told from their bytes.\n");
}

// A plan that cannot run gives its own sentence, then the same cause line as a failed report.
TEST(CliMessages, PlanThatCannotRunTellsTheCause) {
  RegenerationPlan plan;
  plan.ok = false;
  plan.cause = CAUSE_NO_MAP_FILES;
  EXPECT_EQ(planText(plan),
            "No se puede regenerar el mapa.\n"
            "Causa: No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.\n");
}

// The version line, the short usage after an error, and the start of the help text.
TEST(CliMessages, VersionAndUsage) {
  EXPECT_EQ(versionText(), "quorvel 1.0.0\n");
  EXPECT_EQ(usageErrorText("falta la carpeta del proyecto"),
            "quorvel: falta la carpeta del proyecto\n"
            "Uso: quorvel [--dry-run] PROYECTO (más información con --help)\n");
  // rfind from position 0 can only match at the start, so this checks that the help begins with
  // the usage line.
  EXPECT_EQ(helpText().rfind("Uso: quorvel [--dry-run] PROYECTO\n", 0), 0u);
}

}  // namespace

namespace {

// Every run that wrote ends with how to undo it, as the disk showed the files after it.
TEST(CliMessages, UndoTellsWhichFileHoldsWhatWasThereAndHowToPutItBack) {
  // The expected path is built with joinPath so its separator matches the platform's, inside
  // double quotes.
  const std::string tree = "\"" + joinPath("juego", "RPG_RT.lmt") + "\"";
  // The --undo command names the project folder in double quotes after the tool's command.
  const std::string undo = std::string(TOOL_COMMAND) + " --undo \"juego\"";
  struct Case {
    MapTreeReplacement replacement;
    std::uint8_t backupKept;
    std::uint8_t backupKnewMore;
    PreviousTreePlace previous;
    std::string undo;
  };
  // Rotate with the backup kept and the previous file at the backup; keep-backup when the backup
  // knew more; a new file gives the platform's delete command; nothing written or the previous
  // file gone gives no text.
  const std::vector<Case> cases = {
      {REPLACE_ROTATE, 1, 0, PREVIOUS_AT_BACKUP,
       "Para deshacerlo, escriba:\n  " + undo +
           "\no, sin esta herramienta a mano, borre RPG_RT.lmt y cambie el nombre de RPG_RT.lmt.bak, el anterior, a "
           "RPG_RT.lmt.\n"},
      {REPLACE_KEEP_BACKUP, 0, 1, PREVIOUS_NOT_SAID,
       "Para deshacerlo, escriba:\n  " + undo +
           "\no, sin esta herramienta a mano, borre RPG_RT.lmt y cambie el nombre de RPG_RT.lmt.bak, que guarda todo "
           "lo que sabía el anterior, a RPG_RT.lmt.\n"},
      {REPLACE_NEW_FILE, 0, 0, PREVIOUS_NOT_SAID,
       "Para deshacerlo: borre RPG_RT.lmt (antes no había); o escriba:\n  " + std::string(QUORVEL_TEST_DELETE_COMMAND) +
           " " + tree + "\n"},
      // Nothing written, or the previous file not where the run left it (said on the line before): no undo.
      {REPLACE_NOTHING, 0, 0, PREVIOUS_NOT_SAID, ""},
      {REPLACE_ROTATE, 0, 0, PREVIOUS_GONE, ""},
  };
  // SCOPED_TRACE attaches the expected text, so a failure shows which case broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undo);
    EXPECT_EQ(undoText(c.replacement, c.backupKept, c.backupKnewMore, c.previous, "juego"), c.undo);
  }
}

// A rescue that wrote RPG_RT.lmt.bak back as it was, the previous file knowing
// nothing more: an undo would change nothing, and the text says so rather than
// give a command that finds nothing to do.
TEST(CliMessages, NoUndoIsOfferedWhenTheNewTreeIsTheBackupItself) {
  // writtenIsBackup: the new file equals the backup, so the text says there is nothing to undo
  // instead of giving a command.
  EXPECT_EQ(undoText(REPLACE_KEEP_BACKUP, 0, 1, PREVIOUS_NOT_SAID, "juego", true),
            "No hay nada que deshacer: el RPG_RT.lmt anterior no sabía nada que no guarde RPG_RT.lmt.bak, y el nuevo "
            "RPG_RT.lmt es igual que RPG_RT.lmt.bak.\n");
}

// A rescue that made RPG_RT.lmt where there was none, and marked it: --undo
// takes it away, and says where it keeps it.
TEST(CliMessages, TheUndoOfATreeMadeWhereThereWasNoneIsTheToolsOwn) {
  const std::string undo = std::string(TOOL_COMMAND) + " --undo \"juego\"";
  // madeTreeMarked turns the new-file case from a delete command into the tool's own --undo, which
  // moves the file to RPG_RT.lmt.bak.
  EXPECT_EQ(undoText(REPLACE_NEW_FILE, 0, 0, PREVIOUS_NOT_SAID, "juego", false, true),
            "Para deshacerlo, escriba:\n  " + undo +
                "\nque quita RPG_RT.lmt (antes no había) y lo guarda en RPG_RT.lmt.bak.\n");
  // Both flags together give the sentence that the made tree was taken away and is now kept in
  // RPG_RT.lmt.bak.
  UndoReport undone;
  undone.tookAwayMadeTree = true;
  undone.previousAtBackup = true;
  EXPECT_EQ(undoOutcomeText(undone), "Deshecho: antes del rescate no había RPG_RT.lmt, y ya no lo hay. El árbol que "
                                     "se quitó está en RPG_RT.lmt.bak; otro --undo lo vuelve a poner.\n");
}

// --undo: a failure gives its cause and, when the undo stopped half way, where the backup's bytes are.
TEST(CliMessages, AFailedUndoTellsTheCauseAndTheCopyThatHoldsTheBackup) {
  // A failed undo is the sentence followed by causeText for the cause, unchanged.
  UndoReport undone;
  undone.cause = CAUSE_BUSY;
  EXPECT_EQ(undoOutcomeText(undone), "No se ha podido deshacer.\n" + causeText(CAUSE_BUSY));
  undone.cause = CAUSE_WRITE_FAILED;
  // A non-empty backupCopy adds a line naming that copy in «», where the backup's bytes are kept.
  undone.backupCopy = "RPG_RT (copia de seguridad anterior).lmt";
  EXPECT_EQ(undoOutcomeText(undone), "No se ha podido deshacer.\n" + causeText(CAUSE_WRITE_FAILED) +
                                         "Lo que iba a volver a RPG_RT.lmt está guardado como «RPG_RT (copia de "
                                         "seguridad anterior).lmt».\n");
}

}  // namespace
