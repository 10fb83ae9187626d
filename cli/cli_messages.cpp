#include "cli/cli_messages.h"

#include <cstdio>

const char* const REGEN_OK_MESSAGE = "El mapa se ha regenerado           .";
const char* const REGEN_FAILED_MESSAGE = "Error desconocido  .";

namespace {

std::string mapName(std::int32_t mapNumber) {
  char name[16];
  std::snprintf(name, sizeof name, "Map%04d", static_cast<int>(mapNumber));
  return name;
}

// Only the failures that come after the previous map tree file was touched
// say where it is now.
bool touchedPreviousFile(RegenerationCause cause) {
  return cause == REGEN_CAUSE_BACKUP_NOT_POSSIBLE || cause == REGEN_CAUSE_CANNOT_OPEN ||
         cause == REGEN_CAUSE_WRITE_FAILED;
}

}  // namespace

const char* outcomeMessage(std::uint8_t result) {
  return result == REGEN_OK ? REGEN_OK_MESSAGE : REGEN_FAILED_MESSAGE;
}

std::string causeMessage(RegenerationCause cause) {
  switch (cause) {
    case REGEN_CAUSE_NONE:
      return "";
    case REGEN_CAUSE_NO_TITLE:
      return "No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.";
    case REGEN_CAUSE_NO_MAP_FILES:
      return "No hay archivos de mapa (Map0001.lmu, Map0002.lmu...) en la carpeta del proyecto.";
    case REGEN_CAUSE_TOO_MANY_MAP_FILES:
      return "Hay más de 2048 archivos de mapa en la carpeta del proyecto.";
    case REGEN_CAUSE_BACKUP_NOT_POSSIBLE:
      return "No se pudo mover RPG_RT.lmt a RPG_RT.lmt.bak; RPG_RT.lmt no se ha tocado.";
    case REGEN_CAUSE_CANNOT_OPEN:
      return "No se pudo crear el nuevo RPG_RT.lmt.";
    case REGEN_CAUSE_WRITE_FAILED:
      return "No se pudo escribir el nuevo RPG_RT.lmt en el disco.";
  }
  return "";
}

std::string regenerationText(const RegenerationReport& report) {
  std::string text = outcomeMessage(report.result);
  text += "\n";
  if (report.result != REGEN_OK) {
    text += "Causa: " + causeMessage(report.cause) + "\n";
    if (touchedPreviousFile(report.cause)) {
      text += report.backupKept ? "El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n"
                                : "El RPG_RT.lmt anterior sigue en su sitio.\n";
    }
    return text;
  }
  text += "Título: " + report.title + "\n";
  text += "Mapas: " + std::to_string(report.mapCount) + "\n";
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
  text += "Título: " + plan.title + "\n";
  text += "Mapas: " + std::to_string(plan.mapIds.size()) + "\n";
  for (std::int32_t mapNumber : plan.mapIds) text += "  " + mapName(mapNumber) + "\n";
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

std::string versionText() { return "quorvel " QUORVEL_VERSION "\n"; }

std::string usageErrorText(const std::string& error) {
  return "quorvel: " + error + "\nUso: quorvel [--dry-run] PROYECTO (más información con --help)\n";
}
