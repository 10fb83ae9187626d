/*
 * Turns the outcome of a map-tree check or rescue into the console's lines, without any I/O.
 * checkText and rescueText assemble a report from a ProjectCheck or RescueReport. They call
 * findingMessage for each finding through appendSection, which groups findings by level and caps
 * each run of one kind. Small formatters render byte offsets, chunk ids, expectations and lists of
 * node numbers, and readableText turns titles and node names that are not UTF-8 into UTF-8 by
 * reading them as Windows-1252. answerIsYes reads the reply to the rescue question.
 */
#include "cli/check_messages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/outcome_texts.h"
#include "lib/ascii_case.h"

namespace {

// Findings of one kind shown before the rest are only counted.
constexpr std::size_t LINES_PER_KIND = 20;
// At most this many numbers of one list are printed by numberList before it ends in an ellipsis.
constexpr std::size_t NUMBERS_SHOWN = 20;

std::string n(std::int64_t value) { return std::to_string(value); }

// "Map0007.lmu": the number in at least four digits.
std::string mapFile(std::int64_t number) { return mapName(number) + ".lmu"; }

// Gives the offset in decimal and uppercase hex, building the hex from the lowest digit up: 118 %
// 16 = 6, then 7, so 118 reads "byte 118 (0x76)". The do-while makes offset 0 print as 0x0 rather
// than an empty hex.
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

// "la parte 12 (música)": a chunk id and what it holds, for the node's or the start block's chunks.
std::string chunkText(bool startBlock, std::int64_t id) {
  const char* what = nullptr;
  if (startBlock) {
    static const char* const vehicles[] = {"del grupo", "de la barca", "del barco", "de la aeronave"};
    static const char* const fields[] = {"mapa", "x", "y"};
    // Start-block ids are two digits: the tens pick the vehicle (0 to 3) and the units the field
    // (1 to 3), so 21 reads "mapa del barco" and 33 "y de la aeronave"; ids such as 4, 10 or 34
    // fall through to the bare "la parte N".
    if (id >= 1 && id <= 33 && id % 10 >= 1 && id % 10 <= 3) {
      return "la parte " + n(id) + " (" + fields[id % 10 - 1] + " " + vehicles[id / 10] + ")";
    }
  } else {
    // Node chunk ids with no label here, such as 8, leave what null and get only their number.
    switch (id) {
      case 1: what = "nombre"; break;
      case 2: what = "padre"; break;
      case 3: what = "profundidad"; break;
      case 4: what = "tipo"; break;
      // Ids 5 and 6 share one label, so the text does not tell them apart.
      case 5: case 6: what = "desplazamiento"; break;
      case 7: what = "desplegado en el editor"; break;
      case 11: what = "modo de música"; break;
      case 12: what = "música"; break;
      case 21: what = "modo de fondo"; break;
      case 22: what = "fondo"; break;
      case 31: what = "teletransporte"; break;
      case 32: what = "huida"; break;
      case 33: what = "guardar"; break;
      case 41: what = "encuentros"; break;
      case 44: what = "pasos entre encuentros"; break;
      case 51: what = "rectángulo del área"; break;
      default: break;
    }
  }
  return "la parte " + n(id) + (what != nullptr ? std::string(" (") + what + ")" : std::string());
}

// Names what the reader wanted at a damaged offset, from the TREE_EXPECTED_* code a damage finding
// carries in b; any other code reads "otra cosa".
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
  // Joins at most NUMBERS_SHOWN numbers with ", "; a 25-number list shows its first 20 and then
  // "..." with no separator before it.
  for (std::size_t i = 0; i < numbers.size() && i < NUMBERS_SHOWN; ++i) text += (i ? ", " : "") + n(numbers[i]);
  if (numbers.size() > NUMBERS_SHOWN) text += "...";
  return text;
}

// "3 (1, 2, 7)" or "0".
std::string countWithNumbers(const std::vector<std::int32_t>& numbers) {
  return numbers.empty() ? "0" : n(static_cast<std::int64_t>(numbers.size())) + " (" + numberList(numbers) + ")";
}

// Appends the heading and one line per finding of the given level, in the list's own order.
// Consecutive findings of one kind form a run: its first LINES_PER_KIND are printed and the rest
// become one "... y N más" line, so 25 map files without a node print 20 lines and "y 5 más".
// Nothing is added, not even the heading, when no finding has this level.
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
    // The run break compares with the previous entry of the whole list, not the previous one of
    // this level, so a finding of another level between two of one kind starts a new run with its
    // own limit of 20.
    if (i > 0 && findings[i - 1].kind != f.kind) flushHidden();
    // The counter keeps rising past the limit; only hiddenOfKind feeds the summary line.
    if (shownOfKind++ < LINES_PER_KIND) {
      lines += "  - " + findingMessage(f) + "\n";
    } else {
      ++hiddenOfKind;
    }
  }
  // Closes the last run, which no change of kind follows.
  flushHidden();
  if (!lines.empty()) text += std::string(heading) + "\n" + lines;
}

// The byte's character in Windows-1252; the five bytes it leaves undefined
// stand for the control characters of their own value, so every byte has one.
std::uint32_t windows1252(unsigned char byte) {
  // Indexed by byte − 0x80 for the 32 bytes 0x80 to 0x9F; every other byte's code point is its own
  // value, as in Latin-1.
  static const std::uint16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

// Writes a code point as UTF-8 in one to three bytes, which covers every value windows1252
// returns, since none exceeds 0xFFFF. For example, 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 |
// 0x29).
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Checks UTF-8 strictly: lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF are refused outright, a sequence
// cut off by the end fails, and each continuation byte must be 10xxxxxx. The decoded value then
// rejects overlong forms, surrogates and anything above U+10FFFF: E0 80 80 decodes to 0 and fails
// as overlong, and ED A0 80 decodes to U+D800 and fails as a surrogate. Empty text is valid.
bool isValidUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    std::size_t length = 0;
    std::uint32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    // Checked before reading continuations, so bytes[i + k] never passes the end.
    if (size - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    // No longer form than needed, no surrogate, nothing past U+10FFFF.
    if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Valid UTF-8 comes back unchanged; anything else is read byte by byte as Windows-1252. A single
// invalid byte therefore reinterprets the whole string, including any multi-byte sequences it
// held. Every byte maps to some character, so this step cannot fail.
std::string readableText(const std::string& text) {
  if (isValidUtf8(text)) return text;
  std::string out;
  // Only a starting capacity: a byte mapped above U+07FF takes three output bytes.
  out.reserve(text.size() * 2);
  for (const char byte : text) appendUtf8(out, windows1252(static_cast<unsigned char>(byte)));
  return out;
}

std::string findingMessage(const TreeFinding& f) {
  // a, b and c mean different things per kind, as each case shows: a is mostly a node or map
  // number, and b and c are further numbers, codes or offsets.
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
    case FINDING_BROKEN_CHUNK:
      // A negative a marks a chunk of the start block rather than of node a; b is the chunk id and
      // c the offset where it breaks.
      return (f.a < 0 ? "En el bloque de inicio, " + chunkText(true, f.b)
                      : "En el nodo " + n(f.a) + ", " + chunkText(false, f.b)) +
             " no tiene la forma que le corresponde (dañada en el " + offsetText(f.c) + ").";
    case FINDING_KIND_MISFIT:
      // With a = 0 the root carries type b instead of 0; any other a is a non-root node that
      // carries type 0.
      return f.a == 0 ? "El nodo raíz (0) tiene el tipo " + n(f.b) + "; la raíz debe tener el tipo 0."
                      : "El nodo " + n(f.a) + " tiene el tipo 0, que es solo del nodo raíz.";
    case FINDING_AREA_PARENT:
      return "El área " + n(f.a) + " está sobre el nodo " + n(f.b) + ", que no es un mapa.";
    case FINDING_AREA_WITH_MAP_FILE:
      return "El nodo " + n(f.a) + " es un área, pero el archivo de mapa " + mapFile(f.a) +
             " tiene el mismo número: un número no puede ser de un mapa y de un área a la vez.";
    case FINDING_DEPTH_MISFIT:
      // b < 0 means the node has no depth at all; c is the depth its parent implies.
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
    case FINDING_ROOT_NAME_DIFFERS:
      return "El nombre del nodo raíz no es el título de RPG_RT.ini: puede ser el árbol de mapas de otro proyecto.";
    case FINDING_PLAIN_ORDER_LIST:
      return "La lista de orden es la fija de cinco entradas (0 a 4) que escribe la regeneración simple.";
    case FINDING_NO_START_POSITION:
      return "El bloque de inicio no sitúa al grupo: «Nueva partida» no tiene mapa de inicio.";
  }
  // Reached for a kind value that no case names.
  return "";
}

// Causes shared with the plain regeneration reuse causeMessage's texts, so both runs word them
// alike; NONE gives an empty string.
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
    case RESCUE_CAUSE_SOURCE_NOT_A_FILE:
      return "Lo que se indicó para rescatar no es un archivo: es una carpeta, una tubería o un dispositivo.";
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
  }
  return "";
}

// Warnings and remarks alone are never trouble; only a rescue cause or a serious finding is.
bool checkFoundTrouble(const ProjectCheck& check) {
  return check.cause != RESCUE_CAUSE_NONE || hasSeriousFinding(check.findings);
}

std::string checkText(const ProjectCheck& check) {
  // These three causes mean the tree or the map list could not be read at all, so the report stops
  // at the cause with no verdict, counts or findings.
  if (check.cause == RESCUE_CAUSE_SOURCE_UNREADABLE || check.cause == RESCUE_CAUSE_TOO_MANY_MAP_FILES ||
      check.cause == RESCUE_CAUSE_LISTING_FAILED) {
    return "No se puede comprobar el árbol de mapas.\nCausa: " + rescueCauseMessage(check.cause) + "\n";
  }
  const bool serious = hasSeriousFinding(check.findings);
  const bool warned = std::any_of(check.findings.begin(), check.findings.end(),
                                  [](const TreeFinding& f) { return findingLevel(f.kind) == FINDING_WARNING; });
  std::string text;
  // A cause other than NONE reads as problems even when no finding is serious.
  if (serious || check.cause != RESCUE_CAUSE_NONE) {
    text = "El árbol de mapas tiene problemas: el proyecto no se abrirá o no se jugará como antes.\n";
  } else if (warned) {
    text = "El árbol de mapas está sano, con avisos.\n";
  } else {
    text = "El árbol de mapas está sano.\n";
  }
  text += "Título: " + (check.title.empty() ? std::string("(no se encontró)") : readableText(check.title)) + "\n";
  // The root's name is shown only when it differs from the title, backing the warning that the
  // tree may belong to another project.
  if (check.rescue.rootNameDiffers) text += "Nombre del nodo raíz: " + readableText(check.rescue.tree.nodes[0].name) + "\n";
  text += "Mapas: " + n(check.mapNumbers.count) + "\n";
  if (check.cause != RESCUE_CAUSE_NONE) text += "Causa: " + rescueCauseMessage(check.cause) + "\n";
  if (check.hasMapTreeFile) {
    text += "Nodos leídos: " + n(static_cast<std::int64_t>(check.record.nodes.size())) + " (RPG_RT.lmt, " +
            n(check.fileSize) + " bytes)\n";
  }
  appendSection(text, "Problemas:", check.findings, FINDING_SERIOUS);
  appendSection(text, "Avisos:", check.findings, FINDING_WARNING);
  appendSection(text, "Observaciones:", check.findings, FINDING_REMARK);
  // The rescue preview appears only when the check ran without a cause and found something serious
  // or a warning; remarks alone, as in a plain-regeneration tree, add none.
  if (check.cause == RESCUE_CAUSE_NONE && (serious || warned)) {
    const TreeRescue& r = check.rescue;
    text += "Con --rescue se conservarían " + n(static_cast<std::int64_t>(r.kept.size())) + " nodos";
    text += r.rootMade ? " y se haría un nodo raíz nuevo con el título" : "";
    text += "; mapas añadidos: " + countWithNumbers(r.added) + "; nodos quitados: " + countWithNumbers(r.dropped);
    if (r.chunksDropped > 0) text += "; partes dañadas quitadas: " + n(r.chunksDropped);
    // startKept wins over startPartial; with neither set, the start block would be empty.
    text += std::string("; el bloque de inicio ") +
            (r.startKept ? "se conservaría" : r.startPartial ? "se conservaría, pero sin la posición del grupo"
                                                             : "quedaría vacío") + ".\n";
  }
  return text;
}

std::string rescueText(const RescueReport& report) {
  // On the failure path, dryRun only changes the wording of the first line.
  if (!report.ok) {
    std::string text = report.dryRun ? "No se puede rescatar el árbol de mapas.\n"
                                     : "No se ha podido rescatar el árbol de mapas.\n";
    text += "Causa: " + rescueCauseMessage(report.cause) + "\n";
    // Only these causes come after the old RPG_RT.lmt was touched, so only they say where it is
    // now.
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
  // An empty sourcePath is shown as the project's own RPG_RT.lmt. A source that was not found
  // means a fresh tree; otherwise a positive damageCount is shown, so 1 gives "(1 zona(s)
  // dañada(s))".
  text += "Leído de: " + (report.sourcePath.empty() ? std::string("RPG_RT.lmt") : report.sourcePath) +
          (!report.sourceFound ? " (no está; se hace un árbol nuevo)"
           : report.damageCount > 0 ? " (" + n(static_cast<std::int64_t>(report.damageCount)) + " zona(s) dañada(s))"
                                    : "") +
          "\n";
  text += "Nodos conservados: " + n(static_cast<std::int64_t>(r.kept.size())) + "\n";
  if (r.rootMade) text += "Nodo raíz: nuevo, con el título del proyecto\n";
  text += "Mapas añadidos: " + countWithNumbers(r.added) + "\n";
  text += "Nodos quitados: " + countWithNumbers(r.dropped) + "\n";
  text += "Nodos con otro padre: " + countWithNumbers(r.moved) + "\n";
  // These lines appear only when non-empty, unlike added, dropped and moved, which always print
  // and show "0" when empty.
  if (!r.salvaged.empty()) text += "Nodos cortados por el daño con su nombre recuperado: " + countWithNumbers(r.salvaged) + "\n";
  if (!r.retyped.empty()) text += "Nodos con el tipo corregido: " + countWithNumbers(r.retyped) + "\n";
  if (r.chunksDropped > 0) text += "Partes dañadas quitadas: " + n(r.chunksDropped) + "\n";
  if (r.orderEntriesDropped > 0) {
    text += "Entradas de la lista de orden quitadas (no eran ningún nodo o lo repetían): " + n(r.orderEntriesDropped) + "\n";
  }
  text += std::string("Bloque de inicio: ") +
          (r.startKept ? "conservado" : r.startPartial ? "conservado, pero sin la posición del grupo" : "vacío") + "\n";
  if (r.unchanged) text += "El árbol estaba sano: se escribe tal como estaba.\n";
  if (r.rootNameDiffers) {
    text += "Aviso: el nombre del nodo raíz («" + readableText(r.tree.nodes[0].name) +
            "») no es el título de RPG_RT.ini: puede ser el árbol de mapas de otro proyecto.\n";
  }
  // A dry run reports the size the new file would have and where the current one would go; a real
  // run reports what happened to the backup.
  if (report.dryRun) {
    text += "Tamaño del nuevo RPG_RT.lmt: " + n(report.fileSize) + " bytes\n";
    text += report.hasMapTreeFile ? "El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n"
                                  : "No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n";
  } else {
    text += report.backupKept ? "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n"
                              : "Copia de seguridad: ninguna (no había RPG_RT.lmt)\n";
    // As in the plain run: without a map tree file, a backup may be the only copy of an earlier tree.
    if (report.olderBackupKept) text += "El RPG_RT.lmt.bak que ya había se ha conservado.\n";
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

bool answerIsYes(const std::string& answer) {
  // Only spaces are trimmed; a tab or newline left in the answer stays part of the word and makes
  // it fail.
  std::size_t begin = answer.find_first_not_of(' ');
  std::size_t end = answer.find_last_not_of(' ');
  // begin is npos exactly when end is, so past this check end - begin + 1 is the trimmed length.
  if (begin == std::string::npos) return false;
  std::string word = answer.substr(begin, end - begin + 1);
  // Only ASCII letters fold, so "Sí" becomes "sí" with its UTF-8 í untouched and still matches.
  for (char& c : word) c = foldAsciiCase(c);
  // The console hands a typed "sí" over with its accent as '?' or in UTF-8.
  return word == "s" || word == "si" || word == "s?" || word == "sí" || word == "y" || word == "yes";
}
