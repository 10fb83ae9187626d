/*
 * Checks the texts of cli/cli_messages.h against whole expected strings, so any change to a word,
 * a space or a line end of a report fails here. Each test builds a RegenerationReport or
 * RegenerationPlan by hand and sets only the fields the text reads. It then compares the output of
 * regenerationText, planText, causeMessage or the help, version and usage texts. No file or
 * console is involved, because these functions only build strings.
 */
#include "cli/cli_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// STREQ compares byte for byte, so the runs of spaces inside both dialog messages are checked
// along with the words.
TEST(CliMessages, OutcomeUsesTheDialogsExactTexts) {
  EXPECT_STREQ(outcomeMessage(REGEN_OK), "El mapa se ha regenerado           .");
  EXPECT_STREQ(outcomeMessage(REGEN_FAILED), "Error desconocido  .");
}

// One report is reused and changed step by step. backupKept chooses between the two backup lines,
// and olderBackupKept later adds a fifth line.
TEST(CliMessages, SuccessTellsTitleMapCountAndBackup) {
  RegenerationReport report;
  report.result = REGEN_OK;
  report.title = "Demo";
  report.mapCount = 2;
  report.backupKept = 1;
  EXPECT_EQ(regenerationText(report),
            "El mapa se ha regenerado           .\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  report.backupKept = 0;
  EXPECT_EQ(regenerationText(report),
            "El mapa se ha regenerado           .\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n");
  // backupKept is still 0 here, so the extra line about the earlier RPG_RT.lmt.bak is shown to
  // follow the "ninguna" line as well.
  report.olderBackupKept = 1;
  EXPECT_EQ(regenerationText(report),
            "El mapa se ha regenerado           .\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n"
            "El RPG_RT.lmt.bak que ya había se ha conservado.\n");
}

TEST(CliMessages, FailureTellsTheCauseAndWhereThePreviousFileLies) {
  struct Case {
    RegenerationCause cause;
    std::uint8_t backupKept;
    const char* text;
  };
  // The no-title, no-map-files and too-many-maps causes give only the message and the cause. The
  // three later causes add a line about the previous file, and backupKept picks which one: 0 says
  // it is still in place, 1 says it is in RPG_RT.lmt.bak.
  const Case cases[] = {
      {REGEN_CAUSE_NO_TITLE, 0,
       "Error desconocido  .\n"
       "Causa: No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.\n"},
      {REGEN_CAUSE_NO_MAP_FILES, 0,
       "Error desconocido  .\n"
       "Causa: No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.\n"},
      {REGEN_CAUSE_TOO_MANY_MAP_FILES, 0,
       "Error desconocido  .\n"
       "Causa: Hay más de 2048 archivos de mapa en la carpeta del proyecto.\n"},
      {REGEN_CAUSE_BACKUP_NOT_POSSIBLE, 0,
       "Error desconocido  .\n"
       "Causa: No se pudo mover RPG_RT.lmt a RPG_RT.lmt.bak; RPG_RT.lmt no se ha tocado.\n"
       "El RPG_RT.lmt anterior sigue en su sitio.\n"},
      {REGEN_CAUSE_CANNOT_OPEN, 0,
       "Error desconocido  .\n"
       "Causa: No se pudo crear el nuevo RPG_RT.lmt.\n"
       "El RPG_RT.lmt anterior sigue en su sitio.\n"},
      {REGEN_CAUSE_WRITE_FAILED, 1,
       "Error desconocido  .\n"
       "Causa: No se pudo escribir el nuevo RPG_RT.lmt en el disco.\n"
       "El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n"},
  };
  for (const Case& c : cases) {
    RegenerationReport report;
    report.result = REGEN_FAILED;
    report.cause = c.cause;
    report.backupKept = c.backupKept;
    // Streaming the cause number names the case that failed, since every case reports from this
    // same line.
    EXPECT_EQ(regenerationText(report), c.text) << static_cast<int>(c.cause);
  }
}

TEST(CliMessages, EveryCauseHasItsOwnSentence) {
  EXPECT_EQ(causeMessage(REGEN_CAUSE_NONE), "");
  // The loop walks the causes as integers from REGEN_CAUSE_NO_TITLE to REGEN_CAUSE_WRITE_FAILED,
  // so it relies on them being consecutive. The inner loop starts at a + 1, so each pair is
  // compared once: for three causes a, b and c it compares a–b, a–c and b–c.
  for (int a = REGEN_CAUSE_NO_TITLE; a <= REGEN_CAUSE_WRITE_FAILED; ++a) {
    EXPECT_FALSE(causeMessage(static_cast<RegenerationCause>(a)).empty());
    for (int b = a + 1; b <= REGEN_CAUSE_WRITE_FAILED; ++b) {
      EXPECT_NE(causeMessage(static_cast<RegenerationCause>(a)), causeMessage(static_cast<RegenerationCause>(b)));
    }
  }
}

TEST(CliMessages, PlanListsTitleMapsSizeAndBackup) {
  RegenerationPlan plan;
  plan.result = REGEN_OK;
  plan.title = "Demo";
  // The ids are given out of order, and the expected text keeps that order. Each id is padded to
  // four digits, so 2 becomes Map0002 and 128 becomes Map0128.
  plan.mapIds = {2, 1, 128};
  plan.fileSize = 273;
  // hasMapTreeFile picks the last line: 1 says the current RPG_RT.lmt would become RPG_RT.lmt.bak,
  // and 0 says no backup would remain.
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
  // Only the backup line is looked up with find, so the lines above it need not be repeated.
  EXPECT_NE(planText(plan).find("No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n"), std::string::npos);
}

TEST(CliMessages, PlanThatCannotRunTellsTheCause) {
  RegenerationPlan plan;
  plan.result = REGEN_FAILED;
  plan.cause = REGEN_CAUSE_NO_MAP_FILES;
  // A plan that cannot run prints only a heading and the cause, with no title, maps or size.
  EXPECT_EQ(planText(plan),
            "No se puede regenerar el mapa.\n"
            "Causa: No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.\n");
}

TEST(CliMessages, VersionAndUsage) {
  EXPECT_EQ(versionText(), "quorvel 1.0.0\n");
  EXPECT_EQ(usageErrorText("falta la carpeta del proyecto"),
            "quorvel: falta la carpeta del proyecto\n"
            "Uso: quorvel [--dry-run] PROYECTO (más información con --help)\n");
  // rfind from position 0 only checks that the help begins with the usage line, so the rest of the
  // help may change freely.
  EXPECT_EQ(helpText().rfind("Uso: quorvel [--dry-run] PROYECTO\n", 0), 0u);
}

}  // namespace
