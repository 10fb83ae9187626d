/*
 * Builds the console texts of the plain regeneration run: the report after writing a new tree, the
 * dry-run plan, the help, the version line and the usage error. Each function only assembles
 * strings from a report or plan. Titles go through readableText and failure causes through
 * causeMessage, the same texts the rescue messages reuse.
 */
#include "cli/cli_messages.h"

#include <vector>

#include "cli/check_messages.h"

namespace {

// Only the failures that come after the previous map tree file was touched
// say where it is now.
bool touchedPreviousFile(RegenerationCause cause) {
  return cause == REGEN_CAUSE_BACKUP_NOT_POSSIBLE || cause == REGEN_CAUSE_CANNOT_OPEN ||
         cause == REGEN_CAUSE_WRITE_FAILED;
}

// One line per map file left out of the tree, saying why.
std::string leftOutText(const std::vector<LeftOutMapFile>& leftOut) {
  std::string text;
  for (const LeftOutMapFile& file : leftOut) {
    // A map file is left out when another file already gives its number, because a tree holds each
    // number once; each left-out file gets its own line.
    text += "Omitido: " + file.name + " (el mapa " + std::to_string(file.number) +
            " ya lo da otro archivo; un árbol no repite un número)\n";
  }
  return text;
}

}  // namespace

std::string regenerationText(const RegenerationReport& report) {
  std::string text = outcomeMessage(report.result);
  text += "\n";
  // On failure, only the cause is printed, plus, for causes that touched the old file, where that
  // file is; the title, map and backup lines are skipped.
  if (report.result != REGEN_OK) {
    text += "Causa: " + causeMessage(report.cause) + "\n";
    if (touchedPreviousFile(report.cause)) {
      text += report.backupKept ? "El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n"
                                : "El RPG_RT.lmt anterior sigue en su sitio.\n";
    }
    return text;
  }
  // readableText passes a UTF-8 title through unchanged and reads any other title as Windows-1252.
  text += "Título: " + readableText(report.title) + "\n";
  text += "Mapas: " + std::to_string(report.mapCount) + "\n";
  text += leftOutText(report.leftOutMapFiles);
  text += report.backupKept ? "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n"
                            : "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n";
  // Without a map tree file to take its place, a backup may be the only copy of an earlier tree.
  if (report.olderBackupKept) text += "El RPG_RT.lmt.bak que ya había se ha conservado.\n";
  return text;
}

std::string planText(const RegenerationPlan& plan) {
  if (plan.result != REGEN_OK) {
    return "No se puede regenerar el mapa.\nCausa: " + causeMessage(plan.cause) + "\n";
  }
  std::string text = "Simulación: no se cambia ningún archivo.\n";
  text += "Título: " + readableText(plan.title) + "\n";
  text += "Mapas: " + std::to_string(plan.mapIds.count) + "\n";
  // Each map found is listed through mapName, one per line, before any left-out files.
  for (std::int32_t mapNumber : plan.mapIds) text += "  " + mapName(mapNumber) + "\n";
  text += leftOutText(plan.leftOutMapFiles);
  text += "Tamaño del nuevo RPG_RT.lmt: " + std::to_string(plan.fileSize) + " bytes\n";
  text += plan.hasMapTreeFile ? "El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n"
                              : "No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n";
  return text;
}

std::string helpText() {
  return "Uso: quorvel [--dry-run] PROYECTO\n"
         "\n"
         "Regenera el árbol de mapas (RPG_RT.lmt) de un proyecto a partir de sus\n"
         "archivos de mapa (Map0001.lmu, ...). El RPG_RT.lmt anterior se guarda como\n"
         "RPG_RT.lmt.bak. No se recuperan los nombres de los mapas, ni el orden, las\n"
         "músicas predefinidas, los grupos de encuentro ni las áreas.\n"
         "\n"
         "PROYECTO es la carpeta del proyecto o la ruta de su RPG_RT.EXE.\n"
         "\n"
         "Opciones:\n"
         "  --dry-run   muestra el título, los mapas y el tamaño del archivo sin cambiar nada\n"
         "  --help      muestra esta ayuda\n"
         "  --version   muestra la versión\n"
         "\n"
         "Salida: 0 si se regeneró, 1 si falló la regeneración, 2 si la orden es incorrecta.\n";
}

// QUORVEL_VERSION must expand to a string literal, since it is joined to the other literals at
// compile time.
std::string versionText() { return "quorvel " QUORVEL_VERSION "\n"; }

std::string usageErrorText(const std::string& error) {
  // The error text comes right after the tool's name, followed by the short usage line.
  return "quorvel: " + error + "\nUso: quorvel [--dry-run] PROYECTO (más información con --help)\n";
}
