/*
 * Builds every message the command-line tool prints: the outcome of a regeneration, a dry-run
 * plan, an undo, the fate of the backup, failure causes, help, version and usage errors. Each
 * function returns a string from tr, which fills the {1}, {2} placeholders from its arguments.
 * Functions return an empty string when nothing applies, so callers can append their results
 * without checking. regenerationText and planText put the report together in a fixed order (title,
 * code page, maps, left-out files, backup, undo) and call the smaller builders for each part.
 * MapTreeReplacement and PreviousTreePlace choose which sentence applies, and several builders
 * test them in an order where the first match wins.
 */
#include "report/cli_messages.h"

#include <vector>

#include "report/readable_text.h"
#include "report/translation.h"
#include "core/project/project_file_names.h"
#include "lib/file_names.h"

namespace {

// One line per map file left out of the tree, saying why.
std::string leftOutText(const std::vector<LeftOutMapFile>& leftOut, const ProjectCodePage& codePage) {
  // An empty list gives an empty string, so the caller's report gets no "Omitido" lines.
  std::string text;
  for (const LeftOutMapFile& file : leftOut) {
    const std::string name = fileNameText(file.name, codePage);
    const std::string mapName = fileNameText(file.mapName, codePage);
    // When the file kept for that number has the exact map file name, the line says that file is
    // the one the game opens; otherwise it only says another file already supplies that number.
    text += isExactMapFileName(file.mapName)
                ? tr("Omitido: {1} (el mapa {2} es {3}, el archivo que abre el juego; un árbol no repite un número)\n",
                     name, file.number, mapName)
                : tr("Omitido: {1} (el mapa {2} ya lo da {3}; un árbol no repite un número)\n", name, file.number,
                     mapName);
  }
  return text;
}

// "es, en": the languages --lang takes.
std::string languageList() {
  std::string list;
  // The separator goes in only once something is already in the list, so one language gives no
  // comma and none gives "".
  for (const std::string& language : availableLanguages()) list += (list.empty() ? "" : ", ") + language;
  return list;
}

}  // namespace

// The checks run in order and the first match wins: an unchanged tree beats every flag,
// backupKnewMore beats backupKept, and PREVIOUS_GONE or PREVIOUS_UNKNOWN count only when no backup
// was kept.
std::string backupOutcomeText(MapTreeReplacement replacement, bool backupKept, bool olderBackupKept,
                              bool backupKnewMore, PreviousTreePlace previousTree) {
  if (replacement == REPLACE_NOTHING) {
    return tr("RPG_RT.lmt ya tenía exactamente este árbol: no se ha cambiado ningún archivo.\n");
  }
  if (backupKnewMore) {
    return tr("Copia de seguridad: RPG_RT.lmt.bak se ha conservado; ya guardaba todo lo que sabía el RPG_RT.lmt "
              "anterior.\n");
  }
  if (backupKept) return tr("Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  // Only what was seen after the run: a backup that is not what the run left is not claimed.
  if (previousTree == PREVIOUS_GONE) {
    return tr("Copia de seguridad: ninguna; RPG_RT.lmt.bak no es lo que esta ejecución dejó en él: se ha cambiado o "
              "borrado mientras tanto.\n");
  }
  if (previousTree == PREVIOUS_UNKNOWN) {
    return tr("Copia de seguridad: no se pudo leer RPG_RT.lmt.bak para comprobar lo que guarda.\n");
  }
  // Reached only when something was written, no backup was kept and the previous tree is neither
  // gone nor unknown, so the text takes it that there was no earlier RPG_RT.lmt.
  std::string text = tr("Copia de seguridad: ninguna (no había RPG_RT.lmt)\n");
  // Without a map tree file to take its place, a backup may be the only copy of an earlier tree.
  if (olderBackupKept) text += tr("El RPG_RT.lmt.bak que ya había se ha conservado.\n");
  return text;
}

std::string undoText(MapTreeReplacement replacement, bool backupKept, bool backupKnewMore,
                     PreviousTreePlace previousTree, const std::string& projectFolder, bool writtenIsBackup,
                     bool madeTreeMarked) {
  // Nothing was written in these two cases, so there is nothing to undo and the caller appends
  // nothing.
  if (replacement == REPLACE_NOTHING || replacement == REPLACE_REFUSED) return "";
  // --undo would find the two files alike and say there is nothing to undo: say so now.
  if (backupKnewMore && writtenIsBackup) {
    return tr("No hay nada que deshacer: el RPG_RT.lmt anterior no sabía nada que no guarde RPG_RT.lmt.bak, y el "
              "nuevo RPG_RT.lmt es igual que RPG_RT.lmt.bak.\n");
  }
  // Built by appending: GCC 12's release build wrongly calls `"text" + std::string` overlapping.
  std::string tree = "\"";
  tree += joinPath(projectFolder, "RPG_RT.lmt");
  tree += '"';
  // The tool's own undo first; the renames for whoever has not the tool at hand.
  const std::string undo = std::string(TOOL_COMMAND) + " --undo \"" + projectFolder + "\"";
  if (backupKnewMore) {
    return tr("Para deshacerlo, escriba:\n  {1}\no, sin esta herramienta a mano, borre RPG_RT.lmt y cambie el nombre de "
              "RPG_RT.lmt.bak, que guarda todo lo que sabía el anterior, a RPG_RT.lmt.\n",
              undo);
  }
  if (backupKept) {
    return tr("Para deshacerlo, escriba:\n  {1}\no, sin esta herramienta a mano, borre RPG_RT.lmt y cambie el nombre de "
              "RPG_RT.lmt.bak, el anterior, a RPG_RT.lmt.\n",
              undo);
  }
  // With no kept backup, and the previous tree changed or unreadable, no undo hint is given,
  // because no known tree is left to restore.
  if (previousTree == PREVIOUS_GONE || previousTree == PREVIOUS_UNKNOWN) return "";
  // If the made tree is marked, --undo can take it away into RPG_RT.lmt.bak; otherwise the only
  // undo offered is deleting the file, with the quoted path built above.
  if (madeTreeMarked) {
    return tr("Para deshacerlo, escriba:\n  {1}\nque quita RPG_RT.lmt (antes no había) y lo guarda en RPG_RT.lmt.bak.\n",
              undo);
  }
  return tr("Para deshacerlo: borre RPG_RT.lmt (antes no había); o escriba:\n  {1}\n",
            std::string(QUORVEL_DELETE_COMMAND) + " " + tree);
}

// A finished stopped undo is reported first; after that, any NothingToUndo value other than Same
// is reported as a missing RPG_RT.lmt.bak.
std::string undoNothingOrFinishedText(const UndoReport& undone) {
  if (undone.finishedStoppedUndo) {
    return tr("Se ha terminado de deshacer lo que un deshacer detenido a medias dejó en RPG_RT.lmt.undo: RPG_RT.lmt "
              "vuelve a tener esos {1} bytes, y el archivo que había está en RPG_RT.lmt.bak.\n",
              undone.restoredSize);
  }
  if (undone.nothing == NothingToUndo::Same) {
    return tr("Nada que deshacer: RPG_RT.lmt.bak guarda lo mismo que RPG_RT.lmt.\n");
  }
  return tr("Nada que deshacer: no hay RPG_RT.lmt.bak.\n");
}

// Checked in order: a failure cause, then the removal of a tree the rescue made, then nothing to
// undo or a finished stopped undo, and last a normal restore.
std::string undoOutcomeText(const UndoReport& undone) {
  if (undone.cause != CAUSE_NONE) {
    std::string text = tr("No se ha podido deshacer.\n") + causeText(undone.cause, undone.unreadableFailure, undone.systemSays);
    // backupCopy is non-empty only when the contents meant for RPG_RT.lmt were saved under another
    // name; that name is shown so nothing is lost silently.
    if (!undone.backupCopy.empty()) {
      text += tr("Lo que iba a volver a RPG_RT.lmt está guardado como «{1}».\n", undone.backupCopy);
    }
    return text;
  }
  if (undone.tookAwayMadeTree) {
    return tr("Deshecho: antes del rescate no había RPG_RT.lmt, y ya no lo hay. El árbol que se quitó está en "
              "RPG_RT.lmt.bak; otro --undo lo vuelve a poner.\n");
  }
  if (undone.nothingToUndo || undone.finishedStoppedUndo) return undoNothingOrFinishedText(undone);
  // The first sentence gives the restored size; the second depends on whether the replaced file
  // went to RPG_RT.lmt.bak or there was no RPG_RT.lmt to move.
  return tr("Deshecho: RPG_RT.lmt.bak vuelve a ser RPG_RT.lmt ({1} bytes).", undone.restoredSize) + " " +
         (undone.previousAtBackup ? tr("El archivo que había está ahora en RPG_RT.lmt.bak; otro --undo lo vuelve a "
                                       "poner.\n")
                                  : tr("No había RPG_RT.lmt; RPG_RT.lmt.bak se conserva.\n"));
}

std::string systemSaysText(const std::string& systemSays) {
  // An empty systemSays gives "", so callers can append this line every time.
  return systemSays.empty() ? "" : tr("El sistema dice: {1}.\n", systemSays);
}

std::string olderBackupCopyText(const std::string& copyName) {
  // An empty name means no side copy of the older backup was made.
  if (copyName.empty()) return "";
  return tr("El RPG_RT.lmt.bak anterior sabía lo que el RPG_RT.lmt anterior no sabía: se ha guardado aparte como {1} "
            "(--rescue lo lee como cualquier copia).\n",
            copyName);
}

std::string previousTreeText(PreviousTreePlace previousTree) {
  switch (previousTree) {
    case PREVIOUS_NOT_SAID:
      return "";
    case PREVIOUS_AT_MAP_TREE:
      return tr("El RPG_RT.lmt anterior sigue en su sitio.\n");
    case PREVIOUS_AT_BACKUP:
      return tr("El RPG_RT.lmt anterior está en RPG_RT.lmt.bak.\n");
    case PREVIOUS_GONE:
      return tr("Ni RPG_RT.lmt ni RPG_RT.lmt.bak guardan ya el RPG_RT.lmt anterior: se han cambiado mientras "
                "tanto.\n");
    case PREVIOUS_UNKNOWN:
      return tr("No se pudo comprobar dónde está el RPG_RT.lmt anterior: RPG_RT.lmt o RPG_RT.lmt.bak no se pudo "
                "leer.\n");
  }
  // Reached only for a value outside the listed enumerators; it adds nothing.
  return "";
}

// The dry-run version of backupOutcomeText, worded in the conditional because nothing has been
// written yet.
std::string backupPlanText(MapTreeReplacement replacement) {
  switch (replacement) {
    case REPLACE_NOTHING:
      return tr("RPG_RT.lmt ya tiene exactamente este árbol: no se cambiaría nada.\n");
    case REPLACE_NEW_FILE:
      return tr("No hay RPG_RT.lmt actual; no quedaría copia de seguridad.\n");
    case REPLACE_KEEP_BACKUP:
      return tr("RPG_RT.lmt.bak se conservaría: ya guarda todo lo que sabe el RPG_RT.lmt actual.\n");
    case REPLACE_REFUSED:
      return tr("No se cambiaría nada: hay un archivo del árbol que no se puede leer.\n");
    case REPLACE_ROTATE_KEEPING_BACKUP_COPY:
      return tr("El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak, y el RPG_RT.lmt.bak actual, que sabe lo que aquel no, "
                "se guardaría aparte como {1}.\n",
                olderBackupCopyName(1));
    case REPLACE_ROTATE:
      // Plain rotation shares the default sentence after the switch.
      break;
  }
  return tr("El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n");
}

std::string causeText(RunCause cause, FileFailure failure, const std::string& systemSays) {
  std::string text = tr("Causa: {1}\n", translated(causeMessage(cause)));
  // Only these three causes come from a file that could not be read, so only they can report a
  // FileFailure kind.
  const bool unreadable = cause == CAUSE_SOURCE_UNREADABLE || cause == CAUSE_BACKUP_UNREADABLE ||
                          cause == CAUSE_MAP_TREE_UNREADABLE;
  // The system's own words, with the call and the path, when the core has them; else what it told apart.
  if (!systemSays.empty()) {
    return text + systemSaysText(systemSays);
  }
  if (unreadable && failure == FileFailure::NoPermission) text += tr("El sistema dice: permiso denegado.\n");
  // Any other FileFailure value, or any other cause, adds nothing after the "Causa" line.
  if (unreadable && failure == FileFailure::InputOutput) text += tr("El sistema dice: error de entrada/salida (el disco puede estar fallando).\n");
  return text;
}

std::string regenerationText(const RegenerationReport& report, const std::string& replaced,
                             const std::string& projectFolder, const ProjectCodePage& codePage) {
  // replaced is shown only on success; a failed run changed nothing it could list.
  std::string text = report.ok
                         ? tr("El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n") + replaced
                         : tr("No se ha podido regenerar el árbol de mapas.\n");
  // On failure the report gives the cause and where the previous tree now is, and leaves out
  // title, maps and backup details.
  if (!report.ok) {
    text += causeText(report.cause, report.plan.unreadableFailure, report.systemSays);
    return text + previousTreeText(report.previousTree);
  }
  text += tr("Título: {1}\n", projectText(report.plan.title, codePage));
  text += codePageText(codePage);
  text += tr("Mapas: {1}\n", report.plan.mapIds.count);
  text += leftOutText(report.plan.leftOutMapFiles, codePage);
  // systemSays is appended after the backup line as well, so a system message from a successful
  // run still appears.
  text += backupOutcomeText(report.plan.replacement, report.backupKept, report.olderBackupKept, report.backupKnewMore,
                            report.previousTree) +
          systemSaysText(report.systemSays);
  text += olderBackupCopyText(report.olderBackupCopy);
  // With an empty projectFolder the undo hint is left out, since the command it shows needs the
  // folder path.
  if (projectFolder.empty()) return text;
  return text + undoText(report.plan.replacement, report.backupKept, report.backupKnewMore, report.previousTree,
                         projectFolder);
}

std::string planText(const RegenerationPlan& plan, const std::string& replaced, const ProjectCodePage& codePage) {
  if (!plan.ok) {
    return tr("No se puede regenerar el mapa.\n") + causeText(plan.cause, plan.unreadableFailure, plan.systemSays);
  }
  std::string text = tr("Simulación: no se cambia ningún archivo.\n") + replaced;
  text += tr("Título: {1}\n", projectText(plan.title, codePage));
  text += codePageText(codePage);
  text += tr("Mapas: {1}\n", plan.mapIds.count);
  // Every map id in the plan gets its own indented line, which the real run leaves out and only
  // counts.
  for (std::int32_t mapNumber : plan.mapIds) text += "  " + mapName(mapNumber) + "\n";
  text += leftOutText(plan.leftOutMapFiles, codePage);
  text += tr("Tamaño del nuevo RPG_RT.lmt: {1} bytes\n", plan.fileSize);
  // Without a map tree file the plan's replacement kind is replaced by REPLACE_NEW_FILE, so the
  // message says no backup would be left rather than describing a rotation.
  return text + backupPlanText(plan.hasMapTreeFile ? plan.replacement : REPLACE_NEW_FILE);
}

std::string helpText() {
  // The language list fills {1} in the --lang line; the exit codes listed at the end are described
  // here only as text.
  return tr("Uso: quorvel [--dry-run] PROYECTO\n"
            "     quorvel --check [--json] PROYECTO\n"
            "     quorvel --tree [--json] PROYECTO\n"
            "     quorvel --rescue [--rescue-from ARCHIVO] [--dry-run [--json]] PROYECTO\n"
            "     quorvel --undo PROYECTO\n"
            "\n"
            "Regenera el árbol de mapas (RPG_RT.lmt) de un proyecto a partir de sus\n"
            "archivos de mapa (Map0001.lmu, ...). El RPG_RT.lmt anterior se guarda como\n"
            "RPG_RT.lmt.bak, salvo que no sepa nada más de lo que escribe esta orden y\n"
            "RPG_RT.lmt.bak sepa más: entonces se conserva RPG_RT.lmt.bak. Esta orden no\n"
            "recupera los nombres de los mapas, ni el orden, las músicas predefinidas, los\n"
            "grupos de encuentro ni las áreas; --rescue sí.\n"
            "\n"
            "PROYECTO es la carpeta del proyecto o la ruta de su RPG_RT.EXE.\n"
            "\n"
            "Órdenes:\n"
            "  PROYECTO                regenera el árbol de mapas\n"
            "  --dry-run PROYECTO      muestra qué nombres, jerarquía e inicio sustituiría,\n"
            "                          el título, los mapas, el tamaño del archivo y qué\n"
            "                          pasaría con la copia de seguridad, sin cambiar nada\n"
            "  --check PROYECTO        dice si el árbol de mapas está sano y qué hacer, y\n"
            "                          dibuja el árbol que escribiría --rescue con lo que\n"
            "                          pasa a cada mapa; no cambia nada\n"
            "  --tree PROYECTO         dibuja el árbol de mapas tal como está\n"
            "  --rescue PROYECTO       rehace el árbol de mapas conservando los nombres, la\n"
            "                          jerarquía, los ajustes y el inicio de partida de\n"
            "                          RPG_RT.lmt, y de RPG_RT.lmt.bak lo que a aquel le falte\n"
            "  --rescue-from ARCHIVO   rescata de otra copia, por ejemplo RPG_RT.lmt.bak\n"
            "  --rescue --dry-run      dibuja qué se conservaría, añadiría y quitaría\n"
            "  --undo PROYECTO         deshace lo último escrito: RPG_RT.lmt.bak vuelve a\n"
            "                          ser RPG_RT.lmt, y este pasa a RPG_RT.lmt.bak\n"
            "  --all                   dibuja el árbol entero también en un terminal\n"
            "  --json                  con --check, --tree o --rescue --dry-run: un\n"
            "                          documento JSON en lugar del texto\n"
            "  --help                  muestra esta ayuda\n"
            "  --version               muestra la versión\n"
            "  --lang IDIOMA           idioma de los mensajes, sin esta opción el del\n"
            "                          sistema: {1}\n"
            "  --encoding PÁGINA       lee el título y los nombres de los mapas en esa página\n"
            "                          de códigos: 932 (japonés), 936 (chino simplificado),\n"
            "                          950 (chino tradicional), 949 (coreano), 874, 1250 a\n"
            "                          1258, 65001, o su nombre (shift_jis, gbk, big5,\n"
            "                          cp949, cp1251...); sin esta opción, se deduce de\n"
            "                          ellos, o se toma la del sistema\n"
            "\n"
            "Salida:\n"
            "  0  hecho (o se haría, con --dry-run); con --check, el archivo del árbol\n"
            "     está sano (aunque «Nueva partida» pueda no tener dónde empezar: la\n"
            "     primera frase lo dice)\n"
            "  1  falló, y se dice la causa; con --check, el proyecto no se abrirá o no se\n"
            "     jugará como antes\n"
            "  2  la orden es incorrecta\n",
            languageList());
}

std::string codePageLabel(CodePage codePage) {
  // The language stays null for pages with no entry, such as 65001, so their label has no language
  // part.
  const char* language = nullptr;
  switch (codePage) {
    // N_ only marks the string for translation; translated() turns it into the user's language
    // when the label is built.
    case 932: language = N_("japonés"); break;
    case 936: language = N_("chino simplificado"); break;
    case 949: language = N_("coreano"); break;
    case 950: language = N_("chino tradicional"); break;
    case 874: language = N_("tailandés"); break;
    case 1250: language = N_("Europa central"); break;
    case 1251: language = N_("cirílico"); break;
    case 1252: language = N_("Europa occidental"); break;
    case 1253: language = N_("griego"); break;
    case 1254: language = N_("turco"); break;
    case 1255: language = N_("hebreo"); break;
    case 1256: language = N_("árabe"); break;
    case 1257: language = N_("báltico"); break;
    case 1258: language = N_("vietnamita"); break;
    default: break;
  }
  // For example 932 gives "932 (" plus its encoding name plus ", " plus the translated "japonés"
  // plus ")"; 65001 gives just "65001 (" plus its encoding name plus ")".
  std::string label = std::to_string(codePage) + " (" + codePageEncodingName(codePage);
  if (language != nullptr) label += std::string(", ") + translated(language);
  return label + ")";
}

std::string codePageText(const ProjectCodePage& codePage) {
  const std::string label = codePageLabel(codePage.codePage);
  // A chosen or detected page is always reported; a page taken from the system falls through to
  // the check below.
  switch (codePage.source) {
    case CODE_PAGE_CHOSEN: return tr("Página de códigos del título y los nombres: {1}, la elegida.\n", label);
    case CODE_PAGE_DETECTED:
      return tr("Página de códigos del título y los nombres: {1}, deducida de sus bytes.\n", label);
    case CODE_PAGE_FROM_SYSTEM: break;
  }
  // If the title and names are plain ASCII, every page reads them the same, so the system's page
  // is not worth a line.
  if (!codePage.beyondAscii) return "";
  return tr("Página de códigos del título y los nombres: {1}, la del sistema: sus bytes no bastan para deducirla.\n",
            label);
}

// Used by undoText to build the command line shown to the user.
const char* const TOOL_COMMAND = QUORVEL_TOOL_COMMAND;

std::string unavailableLanguageText(const std::string& asked) {
  // asked is the system language that has no translation, and the list shows every value --lang
  // accepts.
  return tr("Esta herramienta no habla el idioma del sistema ({1}), así que habla inglés. Para elegir otro: "
            "--lang IDIOMA, con IDIOMA uno de {2}.\n",
            asked, languageList());
}

// The version macro is joined to the literals at compile time, and the result is never translated.
std::string versionText() { return "quorvel " QUORVEL_VERSION "\n"; }

std::string usageErrorText(const std::string& error) {
  // error is printed as given after the tool's name, and only the usage reminder goes through tr.
  return "quorvel: " + error + "\n" + tr("Uso: quorvel [--dry-run] PROYECTO (más información con --help)\n");
}
