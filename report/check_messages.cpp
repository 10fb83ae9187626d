/*
 * Turns the results of checking and rescuing a project's map tree into report text, with every
 * sentence passed through tr or trn. The exported functions build whole reports (checkDetailsText,
 * rescueText, projectFindingsText) or single lines (findingMessage, projectFindingText,
 * projectFindingLine). They lean on the unnamed helpers for offsets, chunk names, number lists,
 * UTC times and the other copies of the tree. Long lists are capped and the rest only counted.
 * answerIsYes reads the reply to RESCUE_QUESTION_TEXT in any of the tool's languages.
 */
#include "report/check_messages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "report/cli_messages.h"
#include "report/readable_text.h"
#include "report/translation.h"
#include "core/project/project_files.h"
#include "core/writing/outcome_texts.h"
#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// Findings of one kind shown before the rest are only counted.
constexpr std::size_t LINES_PER_KIND = 20;
// Lists of numbers and of map file names show at most this many entries, then "...". For example,
// 25 empty maps list the first 20 and then "...", while the count in front still says 25.
constexpr std::size_t NUMBERS_SHOWN = 20;

std::string n(std::int64_t value) { return std::to_string(value); }

// "Map0007.lmu": the number in at least four digits.
std::string mapFile(std::int64_t number) { return mapName(number) + ".lmu"; }

// Builds the hex digits from the lowest up, inserting each at the front. The do-while gives "0"
// for offset 0. Example: 300 gives 300 % 16 = 12 'C', then 18 % 16 = 2, then 1, so the text reads
// "byte 300 (0x12C)".
std::string offsetText(std::int64_t offset) {
  static const char hexDigits[] = "0123456789ABCDEF";
  std::string hex;
  auto rest = static_cast<std::uint64_t>(offset);
  do {
    hex.insert(hex.begin(), hexDigits[rest % 16]);
    rest /= 16;
  } while (rest != 0);
  return tr("byte {1} (0x{2})", n(offset), hex);
}

// "la parte 12 (música)": a chunk id and what it holds, for the node's or the start block's chunks.
std::string chunkText(bool startBlock, std::uint32_t id) {
  // Stays null unless a case below names the chunk, and then the plain "la parte N" form is used.
  const char* what = nullptr;
  if (startBlock) {
    static const char* const vehicles[] = {N_("del grupo"), N_("de la barca"), N_("del barco"), N_("de la aeronave")};
    static const char* const fields[] = {N_("mapa"), "x", "y"};
    // Start-block ids are read as tens for the vehicle (0 to 3) and units for the field (1 to 3).
    // So id 12 takes fields[1] "x" and vehicles[1] "de la barca": "la parte 12 (x de la barca)".
    // Ids such as 4 or 34 fail this test and get the plain form.
    if (id >= 1 && id <= 33 && id % 10 >= 1 && id % 10 <= 3) {
      return tr("la parte {1} ({2} {3})", n(id), translated(fields[id % 10 - 1]), translated(vehicles[id / 10]));
    }
  } else {
    switch (id) {
      case 1: what = N_("nombre"); break;
      case 2: what = N_("padre"); break;
      case 3: what = N_("profundidad"); break;
      case 4: what = N_("tipo"); break;
      case 5: case 6: what = N_("desplazamiento"); break;
      case 7: what = N_("desplegado en el editor"); break;
      case 11: what = N_("modo de música"); break;
      case 12: what = N_("música"); break;
      case 21: what = N_("modo de fondo"); break;
      case 22: what = N_("fondo"); break;
      case 31: what = N_("teletransporte"); break;
      case 32: what = N_("huida"); break;
      case 33: what = N_("guardar"); break;
      case 41: what = N_("encuentros"); break;
      case 44: what = N_("pasos entre encuentros"); break;
      case 51: what = N_("rectángulo del área"); break;
      default: break;
    }
  }
  return what != nullptr ? tr("la parte {1} ({2})", n(id), translated(what)) : tr("la parte {1}", n(id));
}

// Says what the map-tree reader expected where the damage lies. Any value not listed reads as
// "otra cosa".
std::string expectationText(TreeExpectation expected) {
  switch (expected) {
    case TREE_EXPECTED_BANNER: return tr("la marca «LcfMapTree» del principio");
    case TREE_EXPECTED_NODE_COUNT: return tr("el número de nodos");
    case TREE_EXPECTED_NODE: return tr("un nodo entero");
    case TREE_EXPECTED_ORDER_LIST: return tr("la lista de orden");
    case TREE_EXPECTED_SELECTED_NODE: return tr("el nodo seleccionado");
    case TREE_EXPECTED_START_BLOCK: return tr("el bloque de inicio");
    case TREE_EXPECTED_END_OF_FILE: return tr("el final del archivo");
    default: return tr("otra cosa");
  }
}

std::string numberList(const std::vector<std::int32_t>& numbers) {
  std::string text;
  // Only the first NUMBERS_SHOWN numbers are written, separated by ", ". The ellipsis marks that
  // more exist, without saying how many.
  for (std::size_t i = 0; i < numbers.size() && i < NUMBERS_SHOWN; ++i) text += (i ? ", " : "") + n(numbers[i]);
  if (numbers.size() > NUMBERS_SHOWN) text += "...";
  return text;
}

// "3 (1, 2, 7)" or "0".
std::string countWithNumbers(const std::vector<std::int32_t>& numbers) {
  // Example: {1, 2, 7} gives "3 (1, 2, 7)". An empty list gives "0", with no parentheses.
  return numbers.empty() ? "0" : n(static_cast<std::int64_t>(numbers.size())) + " (" + numberList(numbers) + ")";
}

// Whether the drawing of the tree the rescue writes tells the finding already,
// line by line: a map file without a node is drawn as added, a node without a
// map file as left out.
bool drawingTells(TreeFindingKind kind) { return kind == FINDING_MAP_WITHOUT_NODE || kind == FINDING_NODE_WITHOUT_MAP; }

// One finding's fact told once for several map files: "Map0055.lmu, Map0056.lmu...".
std::string repeatedFindingMessage(TreeFindingKind kind, const std::vector<std::string>& files) {
  std::string list;
  for (std::size_t i = 0; i < files.size() && i < NUMBERS_SHOWN; ++i) list += (i ? ", " : "") + files[i];
  if (files.size() > NUMBERS_SHOWN) list += "...";
  const std::size_t count = files.size();
  // trn picks the singular or plural sentence by count. {1} is the comma-separated file list and
  // {2} the count, so three files give the plural form with "3" in front.
  return kind == FINDING_MAP_WITHOUT_NODE
             ? trn("{2} archivo de mapa no tiene nodo en el árbol ({1}): el editor no lo muestra y un salto a él "
                   "puede fallar; --rescue le añade su nodo.",
                   "{2} archivos de mapa no tienen nodo en el árbol ({1}): el editor no los muestra y un salto a ellos "
                   "puede fallar; --rescue les añade su nodo.",
                   count, list, count)
             : trn("{2} nodo de mapa no tiene archivo de mapa ({1}).", "{2} nodos de mapa no tienen archivo de mapa ({1}).",
                   count, list, count);
}

// Writes one level's findings under its heading. It skips findings of other levels, and also the
// two kinds the drawing already tells when treeDrawn is set. Each run of consecutive same-kind
// findings shows at most LINES_PER_KIND lines and ends with one "... y N más" line for the rest.
void appendSection(std::string& text, const char* heading, const std::vector<TreeFinding>& findings,
                   TreeFindingLevel level, bool treeDrawn) {
  std::string lines;
  std::size_t shownOfKind = 0;
  std::size_t hiddenOfKind = 0;
  // Closes a run of one kind. It writes the hidden count, if any, and resets both counters, so the
  // next kind starts with its own full allowance.
  auto flushHidden = [&] {
    if (hiddenOfKind > 0) lines += tr("  ... y {1} más del mismo tipo.\n", hiddenOfKind);
    hiddenOfKind = 0;
    shownOfKind = 0;
  };
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const TreeFinding& f = findings[i];
    if (findingLevel(f.kind) != level || (treeDrawn && drawingTells(f.kind))) continue;
    // The run is judged against the entry just before in the list, even one skipped above. So the
    // limit counts consecutive findings of one kind, not all findings of that kind.
    if (i > 0 && findings[i - 1].kind != f.kind) flushHidden();
    // Map files without a node and nodes without a map file: one fact, told once for all of them.
    std::size_t end = i + 1;
    while (drawingTells(f.kind) && end < findings.size() && findings[end].kind == f.kind) ++end;
    // Two or more adjacent findings of a drawable kind become a single line naming their files. i
    // jumps to the run's last entry and the loop's ++i moves past it. Such merged lines do not
    // count toward shownOfKind, and a lone finding keeps its own findingMessage line.
    if (end - i > 1) {
      std::vector<std::string> files;
      for (std::size_t k = i; k < end; ++k) files.push_back(mapFile(findings[k].node));
      lines += "  - " + repeatedFindingMessage(f.kind, files) + "\n";
      i = end - 1;
      continue;
    }
    // Post-increment: the first 20 findings of a run are written, and the 21st and later only
    // counted.
    if (shownOfKind++ < LINES_PER_KIND) {
      lines += "  - " + findingMessage(f) + "\n";
    } else {
      ++hiddenOfKind;
    }
  }
  // Writes the hidden count of the last run, which no later change of kind would flush.
  flushHidden();
  // The heading is translated only here, and only when some line was made. So a level with nothing
  // left after the filter prints nothing at all.
  if (!lines.empty()) text += std::string(translated(heading)) + "\n" + lines;
}

// "2026-03-14 09:05 UTC": a file's time, the same wherever the tool runs.
std::string utcTimeText(std::int64_t seconds) {
  // Division truncates toward zero, so a time before 1970 gives a negative rest. Moving it into
  // 0..86399 and taking a day off keeps the date right: -1 becomes day -1 with 86399 seconds,
  // 1969-12-31 23:59 UTC.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
  days += 719468;
  // The subtraction floors the division for negative day counts. Example, seconds 0: days 719468,
  // era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, shifted 10, day 1, month 1. The year is
  // 369 + 1600 + 1 = 1970, giving 1970-01-01 00:00 UTC.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  // shifted counts months from March (0) to February (11). Its last two are January and February
  // of the next civil year, which is why month <= 2 adds one to the year.
  const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  // Pads a single digit with one leading zero, so 9 becomes "09". Two or more digits are left as
  // they are.
  auto two = [](std::int64_t value) {
    std::string digits = n(value);
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    return digits;
  };
  // The hour is rest / 3600 and the minute rest / 60 % 60. Seconds are dropped.
  return n(year) + "-" + two(month) + "-" + two(day) + " " + two(rest / 3600) + ":" + two(rest / 60 % 60) + " UTC";
}

// Where a file's framing breaks, and which rule, for the detail line.
std::string framingBreakText(const FileFraming& framing, bool database) {
  // Only the banner and end-mark reasons depend on whether the file is the database or a map file.
  // FRAMING_BREAK_NONE leaves the reason empty, but the line still gives the offset.
  std::string why;
  switch (framing.broken) {
    case FRAMING_BREAK_BANNER:
      why = tr("el principio no es la marca «{1}»", database ? "LcfDataBase" : "LcfMapUnit");
      break;
    case FRAMING_BREAK_PAST_END: why = tr("una parte sigue más allá del final del archivo"); break;
    case FRAMING_BREAK_NO_END_MARK: why = tr("el archivo acaba sin su marca de final"); break;
    case FRAMING_BREAK_END_MARK:
      why = database ? tr("una marca de final, que este archivo no lleva") : tr("el archivo sigue tras su marca de final");
      break;
    case FRAMING_BREAK_NO_NUMBER: why = tr("la cabecera de una parte no es un número válido"); break;
    case FRAMING_BREAK_RECORDS: why = tr("los registros de una sección no acaban justo donde acaba ella"); break;
    case FRAMING_BREAK_NONE: break;
  }
  return tr("    (dañado en el {1}: {2})\n", offsetText(framing.brokenAt), why);
}

// "El sistema dice: ..." under a line of a list.
std::string indentedSystemSays(const std::string& systemSays) {
  // No system words add nothing. Otherwise systemSaysText's line is indented four spaces to sit
  // under the list line above it.
  return systemSays.empty() ? std::string() : "    " + systemSaysText(systemSays);
}

// What a copy of the map tree knows, or why it was not read.
std::string copyLine(const TreeCopyFinding& copy, bool asked, const ProjectCodePage& codePage) {
  // Each line starts with the copy's shown name and its modification time in UTC. A copy that was
  // not read ends right there with the reason, and an unreadable one is followed by the system's
  // words.
  std::string line = "  - " + fileNameText(copy.shownPath, codePage) + " (" + utcTimeText(copy.modified) + "): ";
  switch (copy.reason) {
    case TREE_COPY_SYMBOLIC_LINK: return line + tr("no se lee: es un enlace simbólico.\n");
    case TREE_COPY_NOT_A_FILE: return line + tr("no se lee: no es un archivo normal (una tubería, un dispositivo...).\n");
    case TREE_COPY_CANNOT_READ: return line + tr("no se pudo leer.\n") + indentedSystemSays(copy.systemSays);
    case TREE_COPY_READ: break;
  }
  const TreeCopyKnowledge& k = copy.knows;
  line += tr("{1} nodos: {2} mapas con nombre, {3} bajo otro nodo, {4} áreas", n(k.nodes), n(k.namedMaps),
             n(k.nested), n(k.areas));
  line += k.startPlacesParty ? tr("; sitúa al grupo") : tr("; no sitúa al grupo");
  if (k.damaged) line += tr("; dañada");
  if (copy.cutAtLimit) line += tr("; leída solo en parte: es demasiado grande");
  // The last clause tells whether the copy belongs to this project. The hint about --rescue-from
  // is added for a foreign copy only when asked is false.
  line += copy.belongs ? tr("; de este proyecto.\n")
          : asked      ? tr("; no parece de este proyecto.\n")
                       : tr("; no parece de este proyecto (solo se usa con --rescue-from).\n");
  return line;
}


// What the rescue takes (or would take) from the other copies of the map tree.
std::string copiesTakenText(const std::vector<TreeCopyTaken>& taken, const std::vector<std::string>& foreign,
                            bool wouldTake, const ProjectCodePage& codePage, bool asked = false) {
  std::string text;
  for (const TreeCopyTaken& copy : taken) {
    // Copied into a vector of int32 so that countWithNumbers can list them.
    const std::vector<std::int32_t> numbers(copy.numbers.begin(), copy.numbers.end());
    const std::string shown = fileNameText(copy.shownPath, codePage);
    // Three phrasings. With wouldTake and asked, the rescue "would take". With wouldTake alone,
    // the nodes would be taken with --rescue. Otherwise the sentence tells nodes already taken.
    text += wouldTake && asked ? tr("El rescate tomaría de {1}: nodos {2}\n", shown, countWithNumbers(numbers))
            : wouldTake        ? tr("Con --rescue se tomarían de {1}: nodos {2}\n", shown, countWithNumbers(numbers))
                               : tr("Nodos tomados de {1}: {2}\n", shown, countWithNumbers(numbers));
  }
  // Each copy judged foreign gets its own sentence saying the rescue leaves it alone unless
  // --rescue-from names it.
  for (const std::string& path : foreign) {
    text += tr("{1} parece de otro proyecto: el rescate no la usa (solo con --rescue-from).\n",
               fileNameText(path, codePage));
  }
  return text;
}

}  // namespace

// Sorts the other project files' findings into problems (damaged or missing database, damaged map
// files) and warnings (unreadable files, with the system's words). Empty map files go into one
// counting line. Leftover kinds add nothing here, and the result is empty when no finding gives a
// line.
std::string projectFindingsText(const std::vector<ProjectFinding>& findings, const ProjectCodePage& codePage) {
  std::string problems;
  std::string warnings;
  std::vector<std::int32_t> empty;
  std::size_t damagedShown = 0;
  for (const ProjectFinding& f : findings) {
    const std::string line = "  - " + projectFindingText(f, codePage) + "\n";
    switch (f.kind) {
      case PROJECT_DATABASE_DAMAGED: problems += line + framingBreakText(f.framing, true); break;
      case PROJECT_DATABASE_MISSING: problems += line; break;
      case PROJECT_MAP_FILE_DAMAGED:
        // damagedShown counts every damaged map file, shown or not. So 25 give 20 lines and then
        // "... y 5 más".
        if (damagedShown++ < LINES_PER_KIND) problems += line + framingBreakText(f.framing, false);
        break;
      case PROJECT_DATABASE_UNREADABLE:
      case PROJECT_MAP_FILE_UNREADABLE: warnings += line + indentedSystemSays(f.framing.systemSays); break;
      case PROJECT_MAP_FILE_EMPTY: empty.push_back(f.mapNumber); break;
      case PROJECT_RUN_LEFTOVER:
      case PROJECT_UNDO_LEFTOVER:
      case PROJECT_LOCK_LEFTOVER:
      case PROJECT_EMPTY_OWN_FILE: break;  // told with the map tree's own lines
    }
  }
  if (damagedShown > LINES_PER_KIND) problems += tr("  ... y {1} más del mismo tipo.\n", damagedShown - LINES_PER_KIND);
  std::string text;
  if (!problems.empty()) text += tr("Problemas de los demás archivos del proyecto:\n") + problems;
  if (!warnings.empty()) text += tr("Avisos de los demás archivos del proyecto:\n") + warnings;
  if (!empty.empty()) {
    text += tr("Archivos de mapa vacíos (0 bytes; es normal en mapas nuevos aún sin guardar): {1}\n",
               countWithNumbers(empty));
  }
  return text;
}

namespace {

// RPG_RT.ldb, the map files and the copies of the map tree, after the map tree's own report.
std::string projectFilesText(const ProjectCheck& check, bool asked) {
  // Nothing at all when the project's other files were not checked, not even the rescue preview's
  // copies.
  if (!check.projectFilesChecked) return "";
  std::string text = projectFindingsText(check.projectFindings, check.codePage);
  // The copies section appears when any copy was read or any candidate was skipped past
  // TREE_COPIES_READ_LIMIT.
  if (!check.copies.empty() || check.copiesSkipped > 0) {
    text += tr("Otras copias del árbol de mapas (la más reciente primero):\n");
    for (const TreeCopyFinding& copy : check.copies) text += copyLine(copy, asked, check.codePage);
    if (check.copiesSkipped > 0) {
      text += tr("  ... y {1} candidatos más sin leer (se leen como mucho {2}).\n", check.copiesSkipped,
                 TREE_COPIES_READ_LIMIT);
    }
  }
  // The preview's copies are told as ones the rescue would take. The foreign list is empty here,
  // since copyLine has already said which copies seem foreign.
  return text + copiesTakenText(check.preview.fromCopies, {}, true, check.codePage, asked);
}

}  // namespace


namespace {

std::string startMapMissingText(const TreeRescue& r) {
  // Empty when the start position names no missing map.
  if (r.startMapMissing == NODE_FIELD_ABSENT) return "";
  return tr("La posición de inicio apunta al mapa {1}, que no tiene archivo de mapa ({2}): «Nueva partida» no "
            "empezará hasta que se vuelva a poner la posición de inicio en el editor.\n",
            n(r.startMapMissing), mapFile(r.startMapMissing));
}

std::string foreignBackupText(std::uint8_t foreign, const std::string& projectFolder, bool asked = false) {
  if (!foreign) return "";
  // When asked, the sentence stops after saying the rescue does not use the backup. Otherwise it
  // adds the full command that takes it anyway, quoting the backup's path and the project folder.
  if (asked) {
    return tr("RPG_RT.lmt.bak parece el árbol de mapas de otro proyecto (otro nombre de raíz, y la mayoría de sus "
              "mapas no tienen archivo aquí): el rescate no lo usa.\n");
  }
  return tr("RPG_RT.lmt.bak parece el árbol de mapas de otro proyecto (otro nombre de raíz, y la mayoría de sus "
            "mapas no tienen archivo aquí): el rescate no lo usa. Para usarlo de todos modos: {1} --rescue "
            "--rescue-from \"{2}\" \"{3}\"\n",
            TOOL_COMMAND, joinPath(projectFolder, "RPG_RT.lmt.bak"), projectFolder);
}

// The files whose owner the evidence cannot tell: the rescue takes nothing from them.
std::string unplacedTreesText(const std::vector<std::string>& unplaced, const std::string& projectFolder,
                              const ProjectCodePage& codePage) {
  // Each such file gets its own sentence, with a command that names it through --rescue-from.
  std::string text;
  for (const std::string& file : unplaced) {
    text += tr("No se puede saber si {1} es el árbol de mapas de este proyecto: el rescate no toma nada de él. "
               "Si lo es, --rescue-from lo toma: {2} --rescue --rescue-from \"{3}\" \"{4}\"\n",
               fileNameText(file, codePage), TOOL_COMMAND, joinPath(projectFolder, file), projectFolder);
  }
  return text;
}

}  // namespace


// One line per map-tree finding. The ids come from the finding's fields, and map numbers are also
// shown as their file names.
std::string findingMessage(const TreeFinding& f) {
  switch (f.kind) {
    case FINDING_NO_FILE:
      return tr("No hay RPG_RT.lmt: el proyecto no tiene árbol de mapas.");
    case FINDING_DAMAGE:
      // A negative resumedAt means reading could not go on past the damage.
      return tr("Dañado en el {1}: se esperaba {2}", offsetText(f.offset), expectationText(f.expectation)) +
             (f.resumedAt >= 0 ? tr("; la lectura sigue en el {1}.", offsetText(f.resumedAt)) : tr("; no se puede leer nada más."));
    case FINDING_NODES_LOST:
      return f.count == 1 ? tr("Se ha perdido 1 nodo de los que anuncia el archivo.")
                      : tr("Se han perdido {1} nodos de los que anuncia el archivo.", n(f.count));
    case FINDING_NO_ROOT:
      return tr("Falta el nodo raíz (0), que lleva el título del proyecto.");
    case FINDING_MAP_WITHOUT_NODE:
      return tr("El archivo de mapa {1} no tiene nodo en el árbol: el editor no muestra ese mapa y un salto a él puede "
                "fallar; --rescue le añade su nodo.",
                mapFile(f.node));
    case FINDING_NODE_WITHOUT_MAP:
      return tr("El nodo del mapa {1} no tiene archivo de mapa ({2}).", n(f.node), mapFile(f.node));
    case FINDING_REPEATED_NUMBER:
      return tr("Hay más de un nodo con el número {1}.", n(f.node));
    case FINDING_MISSING_PARENT:
      return tr("El nodo {1} cuelga del nodo {2}, que no existe.", n(f.node), n(f.parent));
    case FINDING_PARENT_LOOP:
      return tr("Los padres del nodo {1} forman un bucle y no llegan a la raíz.", n(f.node));
    case FINDING_BROKEN_CHUNK:
      // FINDING_NONE as the node marks a chunk of the start block, whose ids chunkText reads
      // differently.
      return f.node == FINDING_NONE
                 ? tr("En el bloque de inicio, {1} no tiene la forma que le corresponde (dañada en el {2}).",
                      chunkText(true, f.chunkId), offsetText(f.offset))
                 : tr("En el nodo {1}, {2} no tiene la forma que le corresponde (dañada en el {3}).", n(f.node),
                      chunkText(false, f.chunkId), offsetText(f.offset));
    case FINDING_REPEATED_CHUNK:
      return tr("El nodo {1} tiene {2} dos veces (en el {3} y en el {4}).", n(f.node), chunkText(false, f.chunkId),
                offsetText(f.firstOffset), offsetText(f.laterOffset));
    case FINDING_KIND_MISFIT:
      // Both sides of one rule: the root must have kind 0, and no other node may.
      return f.node == 0 ? tr("El nodo raíz (0) tiene el tipo {1}; la raíz debe tener el tipo 0.", n(f.nodeKind))
                         : tr("El nodo {1} tiene el tipo 0, que es solo del nodo raíz.", n(f.node));
    case FINDING_AREA_PARENT:
      return tr("El área {1} está sobre el nodo {2}, que no es un mapa.", n(f.node), n(f.parent));
    case FINDING_AREA_WITH_MAP_FILE:
      return tr("El nodo {1} es un área, pero el archivo de mapa {2} tiene el mismo número: un número no puede ser de "
                "un mapa y de un área a la vez.",
                n(f.node), mapFile(f.node));
    case FINDING_NAME_DAMAGED:
      // One is added so the name's first byte is byte 1: nameDamageAt 0 reads "byte 1".
      return tr("El nombre del nodo {1} está dañado: a partir de su byte {2} no es texto (tiene un byte de control).",
                n(f.node), n(static_cast<std::int64_t>(f.nameDamageAt) + 1));
    case FINDING_DEPTH_MISFIT:
      // A negative depth means the node had none. Both forms end with the depth its parent calls
      // for.
      return (f.depth < 0 ? tr("El nodo {1} no tiene profundidad", n(f.node))
                          : tr("El nodo {1} tiene profundidad {2}", n(f.node), n(f.depth))) +
             tr("; por su padre le corresponde {1}.", n(f.expectedDepth));
    case FINDING_ORDER_MISSING:
      return tr("La lista de orden no muestra el nodo {1}.", n(f.node));
    case FINDING_ORDER_REPEATED:
      return tr("La lista de orden muestra el nodo {1} más de una vez.", n(f.node));
    case FINDING_ORDER_UNKNOWN:
      return tr("La lista de orden muestra el nodo {1}, que no existe.", n(f.node));
    case FINDING_ORDER_CHILD_FIRST:
      return tr("La lista de orden muestra el nodo {1} antes que su padre, el nodo {2}.", n(f.node), n(f.parent));
    case FINDING_SELECTED_MISSING:
      return tr("El nodo seleccionado ({1}) no existe.", n(f.node));
    case FINDING_START_MAP_MISSING:
      return tr("El mapa de inicio del grupo ({1}) no tiene archivo de mapa ({2}).", n(f.node), mapFile(f.node));
    case FINDING_ROOT_NAME_DIFFERS:
      return tr("El nombre del nodo raíz no es el título de RPG_RT.ini: puede ser el árbol de mapas de otro proyecto.");
    case FINDING_PLAIN_ORDER_LIST:
      return tr("La lista de orden es la fija de cinco entradas (0 a 4) que escribe la regeneración simple.");
    case FINDING_NO_START_POSITION:
      return tr("El bloque de inicio no sitúa al grupo: «Nueva partida» no tiene mapa de inicio.");
  }
  // Reached only for a kind value outside the enum.
  return "";
}

// The file's shown name is used only by the map-file and leftover kinds. The database sentences
// name RPG_RT.ldb themselves.
std::string projectFindingText(const ProjectFinding& f, const ProjectCodePage& codePage) {
  const std::string name = fileNameText(f.file, codePage);
  switch (f.kind) {
    case PROJECT_DATABASE_DAMAGED:
      return tr("RPG_RT.ldb está dañado: el proyecto no se abrirá hasta que se recupere de una copia; esta "
                "herramienta no lo repara.");
    case PROJECT_DATABASE_MISSING: return tr("No hay RPG_RT.ldb: sin él el proyecto no se abre.");
    case PROJECT_DATABASE_UNREADABLE: return tr("RPG_RT.ldb está, pero no se pudo leer: no se ha comprobado.");
    case PROJECT_MAP_FILE_DAMAGED: return tr("{1} está dañado: ese mapa no se abrirá; el resto del proyecto sí.", name);
    case PROJECT_MAP_FILE_UNREADABLE: return tr("{1} está, pero no se pudo leer: no se ha comprobado.", name);
    case PROJECT_MAP_FILE_EMPTY:
      return tr("{1} está vacío (0 bytes; es normal en mapas nuevos aún sin guardar).", name);
    case PROJECT_RUN_LEFTOVER:
      return tr("{1} lo dejó una ejecución que se detuvo a medias; ejecutar de nuevo la termina y lo borra.", name);
    case PROJECT_UNDO_LEFTOVER:
      return tr("{1} lo dejó un deshacer que se detuvo a medias y guarda lo que volvía a RPG_RT.lmt; deshacer de "
                "nuevo lo termina y lo borra.",
                name);
    case PROJECT_EMPTY_OWN_FILE:
      return tr("{1} está vacío (0 bytes) y no guarda nada: lo deja una ejecución detenida mientras lo escribía. "
                "Bórrelo; no se pierde nada.",
                name);
    case PROJECT_LOCK_LEFTOVER:
      return tr("{1} lo deja una ejecución que está cambiando el proyecto, o una que se detuvo; la próxima que lo "
                "cambie lo toma y lo borra al terminar.",
                name);
  }
  return "";
}

// The sentences that go before the map tree's verdict when another file stops the
// project, or some of its maps, from opening.
std::string projectVerdictText(const std::vector<ProjectFinding>& findings) {
  // A damaged and a missing database can both be told. Damaged map files are told only by their
  // count.
  std::string text;
  if (projectFindingCount(findings, PROJECT_DATABASE_DAMAGED) > 0) {
    text += tr("El proyecto no se abrirá: RPG_RT.ldb está dañado.\n");
  }
  if (projectFindingCount(findings, PROJECT_DATABASE_MISSING) > 0) {
    text += tr("El proyecto no se abrirá: no hay RPG_RT.ldb.\n");
  }
  const std::size_t damagedMaps = projectFindingCount(findings, PROJECT_MAP_FILE_DAMAGED);
  if (damagedMaps > 0) text += tr("Hay mapas que no se abrirán: archivos de mapa dañados: {1}.\n", damagedMaps);
  return text;
}

// " El sistema dice: ...", to follow a finding's one-line text.
std::string sentenceAfter(const std::string& systemSays) {
  // Drops the last character of systemSaysText's result and puts a space in front, so the words
  // follow on the finding's own line. An empty result stays empty.
  std::string text = systemSaysText(systemSays);
  if (text.empty()) return text;
  text.pop_back();
  return " " + text;
}

std::string projectFindingLine(const ProjectFinding& f, const ProjectCodePage& codePage) {
  std::string text = projectFindingText(f, codePage);
  // Only the unreadable kinds carry the system's words.
  if (f.kind == PROJECT_DATABASE_UNREADABLE || f.kind == PROJECT_MAP_FILE_UNREADABLE) {
    text += sentenceAfter(f.framing.systemSays);
  }
  return text;
}

// Fixed names per kind, not passed through tr. A value outside the enum gives "".
const char* projectFindingKindName(ProjectFindingKind kind) {
  switch (kind) {
    case PROJECT_DATABASE_DAMAGED: return "database-damaged";
    case PROJECT_DATABASE_MISSING: return "database-missing";
    case PROJECT_DATABASE_UNREADABLE: return "database-unreadable";
    case PROJECT_MAP_FILE_DAMAGED: return "map-file-damaged";
    case PROJECT_MAP_FILE_UNREADABLE: return "map-file-unreadable";
    case PROJECT_MAP_FILE_EMPTY: return "map-file-empty";
    case PROJECT_RUN_LEFTOVER: return "run-leftover";
    case PROJECT_UNDO_LEFTOVER: return "undo-leftover";
    case PROJECT_LOCK_LEFTOVER: return "lock-file";
    case PROJECT_EMPTY_OWN_FILE: return "empty-file";
  }
  return "";
}

std::string checkDetailsText(const ProjectCheck& check, bool treeDrawn, bool asked) {
  // When the check could not be made, only the system's words and the other files' report are
  // given.
  if (checkCouldNotBeMade(check)) {
    return systemSaysText(check.systemSays) + projectFilesText(check, asked);
  }
  std::string text =
      tr("Título: {1}\n", check.title.empty() ? tr("(no se encontró)") : projectText(check.title, check.codePage));
  // The root node's name is shown only when it differs from the title.
  if (check.preview.rescue.rootNameDiffers) {
    text += tr("Nombre del nodo raíz: {1}\n", projectText(check.preview.rescue.rootName, check.codePage));
  }
  text += codePageText(check.codePage);
  text += tr("Mapas: {1}\n", n(check.mapIds.count));
  if (check.cause != CAUSE_NONE) text += tr("Causa: {1}\n", translated(causeMessage(check.cause)));
  // The node count and file size appear only when RPG_RT.lmt exists.
  if (check.hasMapTreeFile) {
    text += tr("Nodos leídos: {1} (RPG_RT.lmt, {2} bytes)\n", n(static_cast<std::int64_t>(check.record.nodes.size())),
               n(check.fileSize));
  }
  // Serious findings first, then warnings, then remarks. A level with no line left leaves out its
  // heading too.
  appendSection(text, N_("Problemas:"), check.findings, FINDING_SERIOUS, treeDrawn);
  appendSection(text, N_("Avisos:"), check.findings, FINDING_WARNING, treeDrawn);
  appendSection(text, N_("Observaciones:"), check.findings, FINDING_REMARK, treeDrawn);
  text += startMapMissingText(check.preview.rescue);
  // The preview's cause is shown only when the check itself had none, so one cause is never told
  // twice. It is passed with FileFailure::Unknown and the preview's system words.
  if (check.preview.plan.cause != CAUSE_NONE && check.cause == CAUSE_NONE) {
    text += (asked ? tr("No se podría rescatar:\n") : tr("Con --rescue no se podría rescatar:\n")) +
            causeText(check.preview.plan.cause, FileFailure::Unknown, check.preview.systemSays);
  }
  text += foreignBackupText(check.preview.backupForeign, check.projectFolder, asked);
  text += unplacedTreesText(check.preview.unplacedTrees, check.projectFolder, check.codePage);
  // Leftovers are listed here because projectFindingsText skips them.
  for (const ProjectFinding& f : check.projectFindings) {
    if (f.kind == PROJECT_RUN_LEFTOVER || f.kind == PROJECT_UNDO_LEFTOVER || f.kind == PROJECT_LOCK_LEFTOVER ||
        f.kind == PROJECT_EMPTY_OWN_FILE) {
      text += projectFindingText(f, check.codePage) + "\n";
    }
  }
  return text + projectFilesText(check, asked);
}

std::string rescueFailureText(const RescueReport& report) {
  std::string text = report.dryRun ? tr("No se puede rescatar el árbol de mapas.\n")
                                   : tr("No se ha podido rescatar el árbol de mapas.\n");
  // The plan's unreadableFailure lets causeText give the system's reason for a file it could not
  // read.
  text += causeText(report.cause, report.plan.unreadableFailure, report.systemSays);
  return text + previousTreeText(report.previousTree);
}

std::string rescueDetailsText(const RescueReport& report, bool treeDrawn) {
  const TreeRescue& r = report.rescue;
  const bool merged = report.tookFromBackup;
  std::string text;
  // An empty sourcePath means the rescue read the project's own RPG_RT.lmt.
  const std::string source = report.sourcePath.empty() ? std::string("RPG_RT.lmt") : report.sourcePath;
  const std::string read = merged ? tr("{1} y RPG_RT.lmt.bak", source) : source;
  const auto damage = static_cast<std::int64_t>(report.damageCount);
  // Three cases. A missing source that nothing was merged into says a new tree is made. Any damage
  // gives the zone count with trn, for example 3 gives "(3 zonas dañadas)". Otherwise only the
  // source is named.
  text += !report.sourceFound && !merged ? tr("Leído de: {1} (no está; se hace un árbol nuevo)\n", source)
          : damage > 0 ? tr("Leído de: {1} ", read) + trn("({1} zona dañada)\n", "({1} zonas dañadas)\n",
                                                           static_cast<std::uint64_t>(damage), damage)
                       : tr("Leído de: {1}\n", read);
  if (merged) {
    text += tr("Nodos tomados de RPG_RT.lmt: {1}; de RPG_RT.lmt.bak: {2}\n", report.merge.nodesFromCurrent,
               report.merge.nodesFromBackup);
    if (report.merge.orderFromBackup) text += tr("También de RPG_RT.lmt.bak: la lista de orden\n");
    if (report.merge.selectedFromBackup) text += tr("También de RPG_RT.lmt.bak: el nodo seleccionado\n");
    if (report.merge.startFromBackup) text += tr("También de RPG_RT.lmt.bak: el bloque de inicio\n");
  }
  text += copiesTakenText(report.fromCopies, report.foreignCopies, false, report.plan.codePage);
  // Each unreadable copy gets its warning. Its system words come from the entry with the same
  // index in unreadableCopiesSay, when that list is long enough.
  for (std::size_t i = 0; i < report.unreadableCopies.size(); ++i) {
    text += tr("No se pudo leer {1}: puede guardar nombres, jerarquía, áreas o una posición de inicio que a este "
               "árbol le falten. Compruebe que se puede leer (permisos, disco) y rescate de nuevo.\n",
               fileNameText(report.unreadableCopies[i], report.plan.codePage));
    if (i < report.unreadableCopiesSay.size()) text += systemSaysText(report.unreadableCopiesSay[i]);
  }
  text += codePageText(report.plan.codePage);
  text += tr("Nodos conservados: {1}\n", n(static_cast<std::int64_t>(r.kept.size())));
  if (r.rootMade) text += tr("Nodo raíz: nuevo, con el título del proyecto\n");
  // The drawing names each map added, dropped or moved: the details do not repeat them.
  if (!treeDrawn) {
    text += tr("Mapas añadidos con el nombre MapNNNN: {1}\n", countWithNumbers(r.plainAdded));
    if (!r.salvaged.empty()) {
      text += tr("Mapas añadidos con el nombre que el daño cortó: {1}\n", countWithNumbers(r.salvaged));
    }
    text += tr("Nodos quitados: {1}\n", countWithNumbers(r.dropped));
    text += tr("Nodos con otro padre: {1}\n", countWithNumbers(r.moved));
  }
  if (!r.retyped.empty()) text += tr("Nodos con el tipo corregido: {1}\n", countWithNumbers(r.retyped));
  if (!r.namesCut.empty()) {
    text += tr("Nombres con un byte de control (dañados), cortados antes de él: {1}\n", countWithNumbers(r.namesCut));
  }
  if (!r.oneCopyKept.empty()) {
    text += tr("Nodos con una parte repetida, de la que se conserva una copia: {1}\n", countWithNumbers(r.oneCopyKept));
  }
  if (r.chunksDropped > 0) text += tr("Partes dañadas quitadas: {1}\n", n(r.chunksDropped));
  if (r.orderEntriesDropped > 0) {
    text += tr("Entradas de la lista de orden quitadas (no eran ningún nodo o lo repetían): {1}\n",
               n(r.orderEntriesDropped));
  }
  // Checked in order: kept whole, kept without the party's position, written as read when it
  // points at a missing map, or else empty.
  text += r.startKept      ? tr("Bloque de inicio: conservado\n")
          : r.startPartial ? tr("Bloque de inicio: conservado, pero sin la posición del grupo\n")
          : r.startMapMissing != NODE_FIELD_ABSENT ? tr("Bloque de inicio: escrito tal como se leyó\n")
                           : tr("Bloque de inicio: vacío\n");
  text += startMapMissingText(r);
  text += foreignBackupText(report.backupForeign, report.projectFolder);
  text += unplacedTreesText(report.unplacedTrees, report.projectFolder, report.plan.codePage);
  // A file that already holds the tree is not written: the backup line says so.
  const bool writes = report.plan.replacement != REPLACE_NOTHING;
  if (writes && report.plan.writtenAsRead == WRITTEN_SOURCE_AS_READ) {
    text += tr("El árbol estaba sano: se escribe tal como estaba.\n");
  }
  if (writes && report.plan.writtenAsRead == WRITTEN_BACKUP_AS_READ) {
    text += tr("RPG_RT.lmt.bak estaba sano: se escribe tal como estaba.\n");
  }
  if (r.rootNameDiffers) {
    text += tr("Aviso: el nombre del nodo raíz («{1}») no es el título de RPG_RT.ini: puede ser el árbol de mapas de "
               "otro proyecto.\n",
               projectText(r.rootName, report.plan.codePage));
  }
  text += projectFindingsText(report.projectFindings, report.plan.codePage);
  for (const ProjectFinding& f : report.projectFindings) {
    const bool leftover =
        f.kind == PROJECT_RUN_LEFTOVER || f.kind == PROJECT_UNDO_LEFTOVER || f.kind == PROJECT_LOCK_LEFTOVER ||
        f.kind == PROJECT_EMPTY_OWN_FILE;
    // Leftovers are told here only in a simulation.
    if (leftover && report.dryRun) text += projectFindingText(f, report.plan.codePage) + "\n";
  }
  // A simulation gives the new file's size and the backup plan. A real run gives what happened to
  // the backup and the system's words.
  if (report.dryRun) {
    text += tr("Tamaño del nuevo RPG_RT.lmt: {1} bytes\n", n(report.plan.fileSize));
    text += backupPlanText(report.plan.replacement);
  } else {
    // Beside the drawing, the first sentence has told where the previous file is: the disk showed it there.
    const bool toldAlready = treeDrawn && report.backupKept && !report.backupKnewMore;
    if (!toldAlready) {
      text += backupOutcomeText(report.plan.replacement, report.backupKept, report.olderBackupKept,
                                report.backupKnewMore, report.previousTree);
    }
    text += systemSaysText(report.systemSays);
    text += olderBackupCopyText(report.olderBackupCopy);
  }
  return text;
}

std::string rescueText(const RescueReport& report) {
  // A failed rescue gives only the failure text, whether simulated or not.
  if (!report.ok) return rescueFailureText(report);
  return (report.dryRun ? tr("Simulación del rescate: no se cambia ningún archivo.\n")
                        : tr("El árbol de mapas se ha rescatado.\n")) +
         rescueDetailsText(report);
}

const char* const RESCUE_QUESTION_TEXT = N_("¿Rescatar el árbol de mapas ahora? (s/n): ");

// True when the reply, trimmed and folded, is one whole yes-word. Example: "  Yes " becomes "yes"
// and ",yes," is found.
bool answerIsYes(const std::string& answer) {
  // Only spaces are trimmed. A reply that is empty or all spaces gives npos and is refused.
  std::size_t begin = answer.find_first_not_of(' ');
  std::size_t end = answer.find_last_not_of(' ');
  if (begin == std::string::npos) return false;
  std::string word = answer.substr(begin, end - begin + 1);
  for (char& c : word) c = foldAsciiCase(c);
  // "SÍ" folds to "sÍ": the accented capital becomes the small letter.
  const std::size_t capital = word.find("\xC3\x8D");
  if (capital != std::string::npos) word.replace(capital, 2, "\xC3\xAD");
  // The yes-words of every language the tool speaks count in each of them: a
  // user answers in the words they know, whatever the messages' language. The
  // console hands a typed "sí" over with its accent as '?' or in UTF-8. A
  // translator adds the words of another language, lower case, comma-separated.
  std::string yesWords = ",s,si,s?,sí,y,yes,";
  yesWords += tr("s,si,s?,sí,y,yes");
  // Closes the translated list with a comma. If tr gives an empty list, the ",," this leaves
  // cannot match, because the word is never empty.
  yesWords += ",";
  // A word holding a comma is refused, or "s,y" would match across two entries.
  return word.find(',') == std::string::npos && yesWords.find("," + word + ",") != std::string::npos;
}
