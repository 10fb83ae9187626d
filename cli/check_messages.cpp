#include "cli/check_messages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cli/cli_messages.h"
#include "core/outcome_texts.h"
#include "lib/ascii_case.h"

namespace {

// Findings of one kind shown before the rest are only counted.
constexpr std::size_t LINES_PER_KIND = 20;
constexpr std::size_t NUMBERS_SHOWN = 20;

std::string n(std::int64_t value) { return std::to_string(value); }

// "Map0007.lmu": the number in at least four digits.
std::string mapFile(std::int64_t number) { return mapName(number) + ".lmu"; }

std::string offsetText(std::int64_t offset) {
  static const char hexDigits[] = "0123456789ABCDEF";
  std::string hex;
  auto rest = static_cast<std::uint64_t>(offset);
  do {
    hex.insert(hex.begin(), hexDigits[rest % 16]);
    rest /= 16;
  } while (rest != 0);
  return "byte " + n(offset) + " (0x" + hex + ")";
}

const char* expectationText(std::int64_t expected) {
  switch (expected) {
    case TREE_EXPECTED_BANNER: return "la marca «LcfMapTree» del principio";
    case TREE_EXPECTED_NODE_COUNT: return "el número de nodos";
    case TREE_EXPECTED_NODE: return "un nodo entero";
    case TREE_EXPECTED_ORDER_LIST: return "la lista de orden";
    case TREE_EXPECTED_SELECTED_NODE: return "el nodo seleccionado";
    case TREE_EXPECTED_START_BLOCK: return "el bloque de inicio";
    case TREE_EXPECTED_END_OF_FILE: return "el final del archivo";
    default: return "otra cosa";
  }
}

std::string numberList(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size() && i < NUMBERS_SHOWN; ++i) text += (i ? ", " : "") + n(numbers[i]);
  if (numbers.size() > NUMBERS_SHOWN) text += "...";
  return text;
}

// "3 (1, 2, 7)" or "0".
std::string countWithNumbers(const std::vector<std::int32_t>& numbers) {
  return numbers.empty() ? "0" : n(static_cast<std::int64_t>(numbers.size())) + " (" + numberList(numbers) + ")";
}

void appendSection(std::string& text, const char* heading, const std::vector<TreeFinding>& findings,
                   TreeFindingLevel level) {
  std::string lines;
  std::size_t shownOfKind = 0;
  std::size_t hiddenOfKind = 0;
  auto flushHidden = [&] {
    if (hiddenOfKind > 0) lines += "  ... y " + n(static_cast<std::int64_t>(hiddenOfKind)) + " más del mismo tipo.\n";
    hiddenOfKind = 0;
    shownOfKind = 0;
  };
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const TreeFinding& f = findings[i];
    if (findingLevel(f.kind) != level) continue;
    if (i > 0 && findings[i - 1].kind != f.kind) flushHidden();
    if (shownOfKind++ < LINES_PER_KIND) {
      lines += "  - " + findingMessage(f) + "\n";
    } else {
      ++hiddenOfKind;
    }
  }
  flushHidden();
  if (!lines.empty()) text += std::string(heading) + "\n" + lines;
}

// "1 nodo" or "3 nodos".
std::string counted(std::int64_t count, const char* one, const char* many) {
  return n(count) + " " + (count == 1 ? one : many);
}

// What the backup holds that the map tree file lacks, in one sentence.
std::string backupHoldings(const TreeMerge& m) {
  std::vector<std::string> parts;
  if (m.nodesFromBackup > 0) {
    parts.push_back(counted(m.nodesFromBackup, "nodo", "nodos") + " (" +
                    counted(m.namedFromBackup, "mapa con nombre", "mapas con nombre") + ", " +
                    counted(m.parentedFromBackup, "bajo otro nodo", "bajo otros nodos") + ", " +
                    counted(m.areasFromBackup, "área", "áreas") + ")");
  }
  if (m.orderFromBackup) parts.push_back("la lista de orden");
  if (m.startFromBackup) {
    parts.push_back(m.startPlacesParty ? "el bloque de inicio, que sitúa al grupo"
                                       : "el bloque de inicio, que no sitúa al grupo");
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == parts.size() ? " y " : ", ") + parts[i];
  }
  return text;
}

}  // namespace

std::string backupNoticeText(const ProjectCheck& check) {
  if (!check.backupHelps) return "";
  return "¡Atención! RPG_RT.lmt.bak guarda lo que le falta a RPG_RT.lmt: " + backupHoldings(check.backupMerge) +
         ".\nPara recuperarlo: " + TOOL_COMMAND + " --rescue \"" + check.projectFolder + "\"\n";
}

std::string findingMessage(const TreeFinding& f) {
  switch (f.kind) {
    case FINDING_NO_FILE:
      return "No hay RPG_RT.lmt: el proyecto no tiene árbol de mapas.";
    case FINDING_DAMAGE:
      return "Dañado en el " + offsetText(f.a) + ": se esperaba " + expectationText(f.b) +
             (f.c >= 0 ? "; la lectura sigue en el " + offsetText(f.c) + "." : "; no se puede leer nada más.");
    case FINDING_NODES_LOST:
      return f.a == 1 ? "Se ha perdido 1 nodo de los que anuncia el archivo."
                      : "Se han perdido " + n(f.a) + " nodos de los que anuncia el archivo.";
    case FINDING_NO_ROOT:
      return "Falta el nodo raíz (0), que lleva el título del proyecto.";
    case FINDING_MAP_WITHOUT_NODE:
      return "El archivo de mapa " + mapFile(f.a) + " no tiene nodo en el árbol.";
    case FINDING_NODE_WITHOUT_MAP:
      return "El nodo del mapa " + n(f.a) + " no tiene archivo de mapa (" + mapFile(f.a) + ").";
    case FINDING_REPEATED_NUMBER:
      return "Hay más de un nodo con el número " + n(f.a) + ".";
    case FINDING_MISSING_PARENT:
      return "El nodo " + n(f.a) + " cuelga del nodo " + n(f.b) + ", que no existe.";
    case FINDING_PARENT_LOOP:
      return "Los padres del nodo " + n(f.a) + " forman un bucle y no llegan a la raíz.";
    case FINDING_DEPTH_MISFIT:
      return "El nodo " + n(f.a) + (f.b < 0 ? " no tiene profundidad" : " tiene profundidad " + n(f.b)) +
             "; por su padre le corresponde " + n(f.c) + ".";
    case FINDING_ORDER_MISSING:
      return "La lista de orden no muestra el nodo " + n(f.a) + ".";
    case FINDING_ORDER_REPEATED:
      return "La lista de orden muestra el nodo " + n(f.a) + " más de una vez.";
    case FINDING_ORDER_UNKNOWN:
      return "La lista de orden muestra el nodo " + n(f.a) + ", que no existe.";
    case FINDING_ORDER_CHILD_FIRST:
      return "La lista de orden muestra el nodo " + n(f.a) + " antes que su padre, el nodo " + n(f.b) + ".";
    case FINDING_SELECTED_MISSING:
      return "El nodo seleccionado (" + n(f.a) + ") no existe.";
    case FINDING_START_MAP_MISSING:
      return "El mapa de inicio del grupo (" + n(f.a) + ") no tiene archivo de mapa (" + mapFile(f.a) + ").";
    case FINDING_PLAIN_ORDER_LIST:
      return "La lista de orden es la fija de cinco entradas (0 a 4) que escribe la regeneración simple.";
    case FINDING_NO_START_POSITION:
      return "El bloque de inicio no sitúa al grupo: «Nueva partida» no tiene mapa de inicio.";
  }
  return "";
}

std::string rescueCauseMessage(RescueCause cause) {
  switch (cause) {
    case RESCUE_CAUSE_NONE:
      return "";
    case RESCUE_CAUSE_NO_TITLE:
      return "Hay que hacer un nodo raíz nuevo y no se encontró el título del proyecto (GameTitle) en RPG_RT.ini.";
    case RESCUE_CAUSE_NO_MAP_FILES:
      return causeMessage(REGEN_CAUSE_NO_MAP_FILES);
    case RESCUE_CAUSE_TOO_MANY_MAP_FILES:
      return causeMessage(REGEN_CAUSE_TOO_MANY_MAP_FILES);
    case RESCUE_CAUSE_NO_SOURCE:
      return "No se encontró el archivo del que rescatar.";
    case RESCUE_CAUSE_SOURCE_UNREADABLE:
      return "El árbol de mapas está, pero no se pudo leer entero.";
    case RESCUE_CAUSE_BACKUP_NOT_POSSIBLE:
      return causeMessage(REGEN_CAUSE_BACKUP_NOT_POSSIBLE);
    case RESCUE_CAUSE_CANNOT_OPEN:
      return causeMessage(REGEN_CAUSE_CANNOT_OPEN);
    case RESCUE_CAUSE_WRITE_FAILED:
      return causeMessage(REGEN_CAUSE_WRITE_FAILED);
    case RESCUE_CAUSE_LISTING_FAILED:
      return causeMessage(REGEN_CAUSE_LISTING_FAILED);
    case RESCUE_CAUSE_BUSY:
      return causeMessage(REGEN_CAUSE_BUSY);
    case RESCUE_CAUSE_BACKUP_UNREADABLE:
      return "RPG_RT.lmt.bak está, pero no se pudo leer entero: sin saber lo que guarda no se rescata nada.";
  }
  return "";
}

bool checkFoundTrouble(const ProjectCheck& check) {
  return check.cause != RESCUE_CAUSE_NONE || hasSeriousFinding(check.findings);
}

std::string checkText(const ProjectCheck& check) {
  if (check.cause == RESCUE_CAUSE_SOURCE_UNREADABLE || check.cause == RESCUE_CAUSE_TOO_MANY_MAP_FILES ||
      check.cause == RESCUE_CAUSE_LISTING_FAILED) {
    return "No se puede comprobar el árbol de mapas.\nCausa: " + rescueCauseMessage(check.cause) + "\n";
  }
  const bool serious = hasSeriousFinding(check.findings);
  const bool warned = std::any_of(check.findings.begin(), check.findings.end(),
                                  [](const TreeFinding& f) { return findingLevel(f.kind) == FINDING_WARNING; });
  // What only the backup still knows comes first, where nobody can miss it.
  std::string text = backupNoticeText(check);
  if (serious || check.cause != RESCUE_CAUSE_NONE) {
    text += "El árbol de mapas tiene problemas: el proyecto no se abrirá o no se jugará como antes.\n";
  } else if (warned) {
    text += "El árbol de mapas está sano, con avisos.\n";
  } else {
    text += "El árbol de mapas está sano.\n";
  }
  text += "Título: " + (check.title.empty() ? std::string("(no se encontró)") : check.title) + "\n";
  text += "Mapas: " + n(check.mapNumbers.count) + "\n";
  if (check.cause != RESCUE_CAUSE_NONE) text += "Causa: " + rescueCauseMessage(check.cause) + "\n";
  if (check.hasMapTreeFile) {
    text += "Nodos leídos: " + n(static_cast<std::int64_t>(check.record.nodes.size())) + " (RPG_RT.lmt, " +
            n(check.fileSize) + " bytes)\n";
  }
  appendSection(text, "Problemas:", check.findings, FINDING_SERIOUS);
  appendSection(text, "Avisos:", check.findings, FINDING_WARNING);
  appendSection(text, "Observaciones:", check.findings, FINDING_REMARK);
  if (check.cause == RESCUE_CAUSE_NONE && (serious || warned || check.backupHelps)) {
    const TreeRescue& r = check.rescue;
    text += "Con --rescue se conservarían " + n(static_cast<std::int64_t>(r.kept.size())) + " nodos";
    text += r.rootMade ? " y se haría un nodo raíz nuevo con el título" : "";
    text += "; mapas añadidos: " + countWithNumbers(r.added) + "; nodos quitados: " + countWithNumbers(r.dropped) +
            "; el bloque de inicio " + (r.startKept ? "se conservaría" : "quedaría vacío") + ".\n";
  }
  return text;
}

std::string rescueText(const RescueReport& report) {
  if (!report.ok) {
    std::string text = report.dryRun ? "No se puede rescatar el árbol de mapas.\n"
                                     : "No se ha podido rescatar el árbol de mapas.\n";
    text += "Causa: " + rescueCauseMessage(report.cause) + "\n";
    if (report.cause == RESCUE_CAUSE_BACKUP_NOT_POSSIBLE || report.cause == RESCUE_CAUSE_CANNOT_OPEN ||
        report.cause == RESCUE_CAUSE_WRITE_FAILED) {
      text += report.backupKept ? "El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n"
                                : "El RPG_RT.lmt anterior sigue en su sitio.\n";
    }
    return text;
  }
  const TreeRescue& r = report.rescue;
  std::string text = report.dryRun ? "Simulación del rescate: no se cambia ningún archivo.\n"
                                   : "El árbol de mapas se ha rescatado.\n";
  text += "Leído de: " + (report.sourcePath.empty() ? std::string("RPG_RT.lmt") : report.sourcePath) +
          (!report.sourceFound ? " (no está; se hace un árbol nuevo)"
           : report.damageCount > 0 ? " (" + n(static_cast<std::int64_t>(report.damageCount)) + " zona(s) dañada(s))"
                                    : "") +
          "\n";
  if (report.backupRead && mergeTookFromBackup(report.merge)) {
    text += "Tomado de RPG_RT.lmt: " + counted(report.merge.nodesFromCurrent, "nodo", "nodos") +
            "; de RPG_RT.lmt.bak: " + counted(report.merge.nodesFromBackup, "nodo", "nodos") + "\n";
    std::string parts;
    if (report.merge.orderFromBackup) parts += "la lista de orden";
    if (report.merge.selectedFromBackup) parts += std::string(parts.empty() ? "" : ", ") + "el nodo seleccionado";
    if (report.merge.startFromBackup) parts += std::string(parts.empty() ? "" : ", ") + "el bloque de inicio";
    if (!parts.empty()) text += "También de RPG_RT.lmt.bak: " + parts + "\n";
  }
  text += "Nodos conservados: " + n(static_cast<std::int64_t>(r.kept.size())) + "\n";
  if (r.rootMade) text += "Nodo raíz: nuevo, con el título del proyecto\n";
  text += "Mapas añadidos: " + countWithNumbers(r.added) + "\n";
  text += "Nodos quitados: " + countWithNumbers(r.dropped) + "\n";
  text += "Nodos con otro padre: " + countWithNumbers(r.moved) + "\n";
  text += std::string("Bloque de inicio: ") + (r.startKept ? "conservado" : "vacío") + "\n";
  if (report.dryRun) {
    text += "Tamaño del nuevo RPG_RT.lmt: " + n(report.fileSize) + " bytes\n";
    text += backupPlanText(report.replacement);
  } else {
    text += backupOutcomeText(report.replacement, report.backupKept, report.olderBackupKept, report.backupKnewMore);
  }
  return text;
}

std::string rescueHelpText() {
  return "\n"
         "Comprobar y rescatar:\n"
         "  --check PROYECTO        dice si el árbol de mapas está sano y, si no, qué le pasa;\n"
         "                          no cambia nada (salida 1 si el proyecto no se abrirá o no\n"
         "                          se jugará como antes, 0 si no)\n"
         "  --rescue PROYECTO       rehace el árbol de mapas conservando del anterior los\n"
         "                          nombres, la jerarquía, los ajustes y el inicio de partida\n"
         "  --rescue-from ARCHIVO   rescata de otra copia, por ejemplo RPG_RT.lmt.bak\n"
         "  --rescue --dry-run      muestra qué se conservaría, añadiría y quitaría\n";
}

const char* const RESCUE_QUESTION_TEXT =
    "¿Rescatar el árbol de mapas ahora? El RPG_RT.lmt actual pasará a RPG_RT.lmt.bak. (s/n): ";
const char* const RESCUE_KEEPING_BACKUP_QUESTION_TEXT =
    "¿Rescatar el árbol de mapas ahora? RPG_RT.lmt.bak se conservará. (s/n): ";

const char* rescueQuestionText(const ProjectCheck& check) {
  return check.rescueReplacement == REPLACE_KEEP_BACKUP ? RESCUE_KEEPING_BACKUP_QUESTION_TEXT : RESCUE_QUESTION_TEXT;
}

bool answerIsYes(const std::string& answer) {
  std::size_t begin = answer.find_first_not_of(' ');
  std::size_t end = answer.find_last_not_of(' ');
  if (begin == std::string::npos) return false;
  std::string word = answer.substr(begin, end - begin + 1);
  for (char& c : word) c = foldAsciiCase(c);
  // The console hands a typed "sí" over with its accent as '?' or in UTF-8.
  return word == "s" || word == "si" || word == "s?" || word == "sí" || word == "y" || word == "yes";
}
