/*
 * Builds what the user reads after a map tree check or rescue. checkReport, rescueReport,
 * rescueDoneReport and dropReport fill a ProjectReport, and reportSummary, reportText,
 * dropWindowText, dropRescueDoneText and reportJson render it as console text, drop-window text or
 * JSON. Which tree is drawn depends on the command: REPORT_TREE draws the tree as read and keeps
 * the rescue plan apart in rescueDrawing, while every other command draws the plan itself, and
 * rescueDrawingOf returns whichever one describes the rescue. The summary sentence is picked from
 * the command, the verdict and the decision's advice. The texts are Spanish source strings passed
 * through tr and trn. holdingsOf and plainRunLossText describe what a plain regeneration would
 * replace.
 */
#include "report/project_report.h"

#include <algorithm>
#include <utility>

#include "report/check_messages.h"
#include "report/cli_messages.h"
#include "report/readable_text.h"
#include "report/translation.h"
#include "core/project/project_file_names.h"
#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_reader.h"
#include "core/writing/outcome_texts.h"
#include "lib/ascii_case.h"
#include "lib/file_system.h"

namespace {

// The suggested rescue command line, with TOOL_COMMAND in {1} and the folder quoted in {2}.
std::string commandFor(const std::string& projectFolder) {
  return tr("{1} --rescue \"{2}\"", TOOL_COMMAND, projectFolder);
}

// "a", "a y b", "a, b y c".
std::string listText(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Before the last item the separator is " y ", and before every other item after the first it
    // is ", ". With three items, i=1 adds ", " and i=2 (i+1==3) adds " y ", giving "a, b y c". An
    // empty list gives "".
    if (i > 0) text += i + 1 == items.size() ? tr(" y ") : tr(", ");
    text += items[i];
  }
  return text;
}

bool hasFinding(const std::vector<TreeFinding>& findings, TreeFindingKind kind) {
  return std::any_of(findings.begin(), findings.end(), [kind](const TreeFinding& f) { return f.kind == kind; });
}

// What a rescue does, in clauses: "5 maps keep their name", "3 are added as
// MapNNNN"... The plan counts each map of the tree once: the clauses add up to its maps.
std::vector<std::string> rescueClauses(const TreeCounts& c) {
  std::vector<std::string> clauses;
  // Each clause is added only when its count is nonzero, so a plan that changes nothing yields an
  // empty vector, and planClause supplies the wording for that case. Each count is passed to trn
  // twice: once to pick the singular or plural form, and once to fill {1}.
  if (c.kept > 0) clauses.push_back(trn("{1} mapa se conserva", "{1} mapas se conservan", c.kept, c.kept));
  if (c.fromCopies > 0) {
    clauses.push_back(trn("{1} mapa se toma de otra copia del árbol de mapas",
                          "{1} mapas se toman de otras copias del árbol de mapas", c.fromCopies, c.fromCopies));
  }
  if (c.fromBackup > 0) {
    clauses.push_back(trn("{1} mapa se toma de RPG_RT.lmt.bak", "{1} mapas se toman de RPG_RT.lmt.bak", c.fromBackup,
                          c.fromBackup));
  }
  if (c.salvaged > 0) {
    clauses.push_back(trn("{1} mapa recupera el nombre que el daño cortó", "{1} mapas recuperan el nombre que el daño cortó",
                          c.salvaged, c.salvaged));
  }
  if (c.added > 0) {
    clauses.push_back(trn("{1} mapa que faltaba en el árbol se añade como MapNNNN", "{1} mapas que faltaban en el árbol se añaden como MapNNNN", c.added,
                          c.added));
  }
  if (c.moved > 0) clauses.push_back(trn("{1} mapa cambia de sitio", "{1} mapas cambian de sitio", c.moved, c.moved));
  if (c.dropped > 0) {
    clauses.push_back(trn("{1} mapa se quita porque su archivo ya no está", "{1} mapas se quitan porque sus archivos ya no están",
                          c.dropped, c.dropped));
  }
  return clauses;
}

// Where the file that is replaced goes, as a clause.
std::string replacementClause(MapTreeReplacement replacement, bool done) {
  // done picks the past tense for a finished rescue and the present tense for a preview.
  // REPLACE_REFUSED has the same wording either way. REPLACE_ROTATE breaks out to the plain
  // rotation text after the switch, which is also what any value outside the listed cases gets.
  switch (replacement) {
    case REPLACE_NOTHING:
      return done ? tr("RPG_RT.lmt ya tenía este árbol y no se ha tocado") : tr("RPG_RT.lmt ya tiene este árbol");
    case REPLACE_NEW_FILE:
      return done ? tr("no había RPG_RT.lmt que guardar") : tr("no hay RPG_RT.lmt que guardar");
    case REPLACE_KEEP_BACKUP:
      return done ? tr("RPG_RT.lmt.bak se ha conservado") : tr("RPG_RT.lmt.bak se conserva");
    case REPLACE_REFUSED:
      return tr("no se cambia nada");
    // This rotation also keeps the previous backup, and the clause names its copy by
    // olderBackupCopyName(1).
    case REPLACE_ROTATE_KEEPING_BACKUP_COPY:
      return done ? tr("el RPG_RT.lmt anterior está en RPG_RT.lmt.bak, y el RPG_RT.lmt.bak anterior se ha guardado "
                       "aparte como {1}",
                       olderBackupCopyName(1))
                  : tr("el RPG_RT.lmt actual pasa a RPG_RT.lmt.bak, y el RPG_RT.lmt.bak actual se guarda aparte como "
                       "{1}",
                       olderBackupCopyName(1));
    case REPLACE_ROTATE:
      break;
  }
  return done ? tr("el RPG_RT.lmt anterior está en RPG_RT.lmt.bak") : tr("el RPG_RT.lmt actual pasa a RPG_RT.lmt.bak");
}

// What the backup holds that the tree lacks, in words: the plan's counts of
// the nodes taken from the backup, the start from the merge.
std::vector<std::string> backupHoldingsWords(const TreeCounts& c, const TreeMerge& m) {
  // The counts come from the plan's nodes that were taken from the backup. The start position is
  // listed only when the merge took it from the backup and it places the party.
  const std::size_t named = c.namedFromBackup;
  const std::size_t nested = c.nestedFromBackup;
  const std::size_t areas = c.areasFromBackup;
  std::vector<std::string> words;
  if (named > 0) words.push_back(trn("el nombre de {1} mapa", "los nombres de {1} mapas", named, named));
  if (nested > 0) {
    words.push_back(trn("{1} mapa colocado bajo otro", "{1} mapas colocados bajo otros", nested, nested));
  }
  if (areas > 0) words.push_back(trn("{1} área", "{1} áreas", areas, areas));
  if (m.startFromBackup && m.startPlacesParty) words.push_back(tr("la posición de inicio"));
  // A general phrase keeps the list non-empty, so the sentences that call listText on it never get
  // an empty clause.
  if (words.empty()) words.push_back(tr("el orden y los ajustes de los mapas"));
  return words;
}

std::string countsText(const TreeCounts& c) {
  // plain is the number of maps without a name of their own, an unsigned difference that expects
  // named not to exceed maps. With maps=5 and named=3 the text reads "5 mapas (3 con nombre
  // propio, 2 con el nombre MapNNNN)". When every map is named there is no parenthesis, and when
  // none is named the "all MapNNNN" note is used instead.
  const std::size_t plain = c.maps - c.named;
  std::string text = trn("{1} mapa", "{1} mapas", c.maps, c.maps);
  if (c.named > 0 && plain > 0) {
    text += tr(" ({1} con nombre propio, {2} con el nombre MapNNNN)", c.named, plain);
  } else if (c.maps > 0 && c.named == 0) {
    text += tr(" (todos con el nombre MapNNNN)");
  }
  if (c.areas > 0) text += tr(" y ") + trn("{1} área", "{1} áreas", c.areas, c.areas);
  if (c.nested > 0) {
    text += tr("; ") + trn("{1} de ellos está bajo otro mapa", "{1} de ellos están bajo otro mapa", c.nested, c.nested);
  }
  // Always ends with ".\n", which reportText and dropWindowText follow with a blank line.
  return text + tr(".\n");
}

// A text of the tool's as a JSON string. Its names are UTF-8 already; a
// path as the system gave it may not be, and is read in the system's code
// page, as the programs that made it wrote it.
std::string jsonString(const std::string& text) {
  std::string utf8;
  // First pass: the text is split into runs that are valid UTF-8 and runs that are not. Only the
  // non-UTF-8 runs are converted from the system code page, so the result is all UTF-8.
  for (const TextRun& run : utf8Runs(text)) {
    const std::string_view bytes = std::string_view(text).substr(run.begin, run.size);
    if (run.utf8) {
      utf8 += bytes;
    } else {
      appendTextInCodePage(utf8, bytes, systemCodePage());
    }
  }
  std::string out = "\"";
  for (const char ch : utf8) {
    // c is the unsigned value of the byte, so the bytes of multibyte UTF-8 characters are never
    // taken as control characters below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// A name the project holds: "name" in UTF-8, then "nameBytes", its bytes in
// hexadecimal where the code page cannot read them whole (else null), so that
// what the \xNN of the text stand for is never lost.
std::string jsonName(const std::string& name, const ProjectCodePage& codePage) {
  // name is written decoded through projectText. nameBytes is null when the project's code page
  // reads every byte. Otherwise nameBytes holds each raw byte as two lowercase hex digits, so
  // bytes 0x41 0xFF become "41ff".
  std::string json = "\"name\": " + jsonString(projectText(name, codePage)) + ", \"nameBytes\": ";
  if (readsWholeInCodePage(name, codePage.codePage)) return json + "null";
  static const char hex[] = "0123456789abcdef";
  json += '"';
  for (const char c : name) {
    json += hex[static_cast<unsigned char>(c) >> 4];
    json += hex[static_cast<unsigned char>(c) & 15];
  }
  return json + '"';
}

// These functions supply the fixed JSON vocabulary for each enum. A value outside the listed cases
// gets an empty string here and in each of the name functions below.
const char* codePageSourceName(CodePageSource source) {
  switch (source) {
    case CODE_PAGE_FROM_SYSTEM: return "system";
    case CODE_PAGE_DETECTED: return "detected";
    case CODE_PAGE_CHOSEN: return "chosen";
  }
  return "";
}

const char* verdictName(CheckVerdict verdict) {
  switch (verdict) {
    case VERDICT_SOUND: return "sound";
    case VERDICT_SMALL_FAULTS: return "small-faults";
    case VERDICT_BACKUP_HOLDS_MORE: return "backup-holds-more";
    case VERDICT_DAMAGED: return "damaged";
    case VERDICT_CANNOT_CHECK: return "cannot-check";
  }
  return "";
}

const char* fateName(NodeFate fate) {
  switch (fate) {
    case FATE_NONE: return "none";
    case FATE_KEPT: return "kept";
    // FATE_SALVAGED is written as "name-recovered", not after its enum name.
    case FATE_SALVAGED: return "name-recovered";
    case FATE_FROM_BACKUP: return "from-backup";
    case FATE_FROM_COPY: return "from-copy";
    case FATE_ADDED: return "added";
    case FATE_NEW_ROOT: return "new-root";
    case FATE_DROPPED: return "dropped";
  }
  return "";
}

const char* findingKindName(TreeFindingKind kind) {
  switch (kind) {
    case FINDING_NO_FILE: return "no-file";
    case FINDING_DAMAGE: return "damage";
    case FINDING_NODES_LOST: return "nodes-lost";
    case FINDING_NO_ROOT: return "no-root";
    case FINDING_MAP_WITHOUT_NODE: return "map-without-node";
    case FINDING_NODE_WITHOUT_MAP: return "node-without-map";
    case FINDING_REPEATED_NUMBER: return "repeated-number";
    case FINDING_MISSING_PARENT: return "missing-parent";
    case FINDING_PARENT_LOOP: return "parent-loop";
    case FINDING_BROKEN_CHUNK: return "broken-chunk";
    case FINDING_KIND_MISFIT: return "kind-misfit";
    case FINDING_AREA_PARENT: return "area-parent";
    case FINDING_AREA_WITH_MAP_FILE: return "area-with-map-file";
    case FINDING_NAME_DAMAGED: return "name-damaged";
    case FINDING_DEPTH_MISFIT: return "depth-misfit";
    case FINDING_ORDER_MISSING: return "order-missing";
    case FINDING_ORDER_REPEATED: return "order-repeated";
    case FINDING_ORDER_UNKNOWN: return "order-unknown";
    case FINDING_ORDER_CHILD_FIRST: return "order-child-first";
    case FINDING_SELECTED_MISSING: return "selected-missing";
    case FINDING_START_MAP_MISSING: return "start-map-missing";
    case FINDING_ROOT_NAME_DIFFERS: return "root-name-differs";
    case FINDING_PLAIN_ORDER_LIST: return "plain-order-list";
    case FINDING_NO_START_POSITION: return "no-start-position";
    case FINDING_REPEATED_CHUNK: return "repeated-chunk";
  }
  return "";
}

const char* levelName(TreeFindingLevel level) {
  switch (level) {
    case FINDING_REMARK: return "remark";
    case FINDING_WARNING: return "warning";
    case FINDING_SERIOUS: return "serious";
  }
  return "";
}

// The report of a check, its rescue plan handed over apart (copied or moved).
ProjectReport checkReportWith(const ProjectCheck& check, ReportCommand command, TreeDrawing&& rescuePlan) {
  // The plan arrives as an rvalue, so each public overload either copies it once or moves it once.
  // The decision is worked out before the verdict because the verdict is the decision's tree
  // field. interruptedRun is stored as 0 or 1.
  ProjectReport report;
  report.command = command;
  report.cause = check.cause;
  report.projectFolder = check.projectFolder;
  report.hasMapTreeFile = check.hasMapTreeFile;
  report.findings = check.findings;
  report.replacement = check.preview.plan.replacement;
  report.rescueUnchanged = check.preview.plan.treeSound;
  report.decision = decideCheck(check);
  report.interruptedRun = report.decision.interrupted ? 1 : 0;
  report.verdict = report.decision.tree;
  const bool unreadable = report.verdict == VERDICT_CANNOT_CHECK;
  // The merge is kept only for this verdict, and only for the facts backupHoldingsWords reads from
  // it. Its tree record is reset so that the report does not carry a second whole tree.
  if (report.verdict == VERDICT_BACKUP_HOLDS_MORE) {
    report.backup = check.preview.merge;
    report.backup.tree = TreeRecord();
  }
  // The missing-start remark counts only when a tree file exists. Without one, the missing tree is
  // what the sentence speaks of.
  report.noStartPosition = check.hasMapTreeFile && hasFinding(check.findings, FINDING_NO_START_POSITION);
  for (const TreeFinding& f : check.findings) {
    // If several findings say the start map lost its file, the last one decides. Its node number
    // is shown in the sentence and compared with the drawn start map in the JSON.
    if (f.kind == FINDING_START_MAP_MISSING) report.startMapGone = static_cast<std::int32_t>(f.node);
  }
  // A tree that cannot be checked gets no drawing at all: rescuePlan is left untouched and
  // drawing.lines stays empty, which the renderers test.
  if (!unreadable) {
    TreeDrawing rescued = std::move(rescuePlan);
    // The tree view draws the tree as read, with the check's code page, and keeps the plan for the
    // rescue sentences and counts. Every other command draws the plan.
    if (command == REPORT_TREE) {
      report.rescueDrawing = std::move(rescued);
      report.drawing = planOfTree(check.record);
      report.drawing.codePage = check.codePage;
    } else {
      report.drawing = std::move(rescued);
    }
  }
  // The details leave to the drawing only what it draws: a rescue that cannot run draws nothing.
  report.details =
      checkDetailsText(check, command != REPORT_TREE && !unreadable && !report.drawing.lines.empty());
  report.rescueCause = check.preview.plan.cause;
  report.rescueSystemSays = check.preview.systemSays;
  report.projectVerdict = projectVerdictText(check.projectFindings);
  report.projectFindings = check.projectFindings;
  report.codePage = check.codePage;
  return report;
}

}  // namespace

// The check is const, so the plan is copied.
ProjectReport checkReport(const ProjectCheck& check, ReportCommand command) {
  TreeDrawing plan = check.preview.plan;
  return checkReportWith(check, command, std::move(plan));
}

// The plan is moved out of the check before the shared builder runs, instead of being copied.
ProjectReport checkReport(ProjectCheck&& check, ReportCommand command) {
  TreeDrawing plan = std::move(check.preview.plan);
  return checkReportWith(check, command, std::move(plan));
}

ProjectReport rescueReport(const ProjectCheck& check, const RescueReport& rescue) {
  // The report starts as a check report for the dry-run or real rescue command. Then the
  // replacement, soundness and details of the rescue's own plan take the place of the check
  // preview's. sourcePath makes rescueCommandOf suggest --rescue-from.
  ProjectReport report = checkReport(check, rescue.dryRun ? REPORT_RESCUE_DRY_RUN : REPORT_RESCUE);
  report.sourcePath = rescue.sourcePath;
  report.replacement = rescue.plan.replacement;
  report.rescueUnchanged = rescue.plan.treeSound;
  report.details = rescueDetailsText(rescue, true);
  return report;
}

namespace {

// The tree the rescue writes, and its counts.
const TreeDrawing& rescueDrawingOf(const ProjectReport& r) {
  // For REPORT_TREE the drawn tree is the tree as read, so the rescue's counts come from
  // rescueDrawing.
  return r.command == REPORT_TREE ? r.rescueDrawing : r.drawing;
}

// The command that does what the sentence tells: the rescue, from the copy it was asked to read.
std::string rescueCommandOf(const ProjectReport& r) {
  // Without a source path, the rescue reads RPG_RT.lmt, and the plain command is suggested.
  if (r.sourcePath.empty()) return commandFor(r.projectFolder);
  return tr("{1} --rescue --rescue-from \"{2}\" \"{3}\"", TOOL_COMMAND, r.sourcePath, r.projectFolder);
}

// What the rescue does to the maps, as one clause that is never empty.
std::string planClause(const TreeCounts& counts) {
  const std::vector<std::string> clauses = rescueClauses(counts);
  // Never empty, because it is inserted as a whole clause into the rescue and damage sentences.
  return clauses.empty() ? tr("se rehace el árbol sin cambiar ningún mapa") : listText(clauses);
}

// Whether the details list a fault the sentence points to: with the tree drawn, the faults its lines tell are not.
bool detailsListFaults(const ProjectReport& r) {
  // Remarks never count. Outside the tree view, maps without a node and nodes without a map are
  // shown as lines of the drawn plan, so they send the reader to the tree rather than to Details.
  return std::any_of(r.findings.begin(), r.findings.end(), [&](const TreeFinding& f) {
    const bool drawn = r.command != REPORT_TREE &&
                       (f.kind == FINDING_MAP_WITHOUT_NODE || f.kind == FINDING_NODE_WITHOUT_MAP);
    return findingLevel(f.kind) != FINDING_REMARK && !drawn;
  });
}

// The rescue commands' sentence: what the rescue does (or did), from its plan.
std::string rescueSentence(const ProjectReport& r) {
  // Only REPORT_RESCUE counts as done, and a dry run uses the conditional forms. source is
  // RPG_RT.lmt unless a --rescue-from path was given. The branches run in this order: a sound tree
  // that is still written, a button preview, a sound tree left alone, and finally a changed tree.
  const bool done = r.command == REPORT_RESCUE;
  const std::string plan = planClause(rescueDrawingOf(r).counts);
  const std::string source = r.sourcePath.empty() ? std::string("RPG_RT.lmt") : r.sourcePath;
  // Kept as read: either nothing is written, or the file read is written whole as it is.
  const bool writes = r.replacement != REPLACE_NOTHING && r.replacement != REPLACE_REFUSED;
  // A sound tree whose replacement still writes a file is described as the source being written
  // unchanged into RPG_RT.lmt, not as a list of changes.
  if (r.rescueUnchanged && writes) {
    // With button set, a preview speaks of the «Rescatar» button instead of a command line.
    if (r.button && !done) {
      return tr("Aún no se ha cambiado nada: {1} está sano y «Rescatar» lo escribiría tal como está en RPG_RT.lmt; "
                "{2}.\n",
                source, replacementClause(r.replacement, false));
    }
    return done ? tr("Se ha escrito {1} tal como estaba en RPG_RT.lmt; {2}.\n", source,
                     replacementClause(r.replacement, true))
                : tr("Simulación, no se cambia nada: {1} está sano y {2} lo escribiría tal como está en RPG_RT.lmt; "
                     "{3}.\n",
                     source, rescueCommandOf(r), replacementClause(r.replacement, false));
  }
  if (r.button && !done) {
    return r.rescueUnchanged
               ? tr("Aún no se ha cambiado nada: el árbol de mapas está sano y «Rescatar» lo dejaría tal como "
                    "está.\n")
               : tr("Aún no se ha cambiado nada: con «Rescatar», {1}; {2}.\n", plan,
                    replacementClause(r.replacement, false));
  }
  if (r.rescueUnchanged) {
    return done ? tr("El árbol de mapas estaba sano: se ha dejado tal como estaba ({1}).\n",
                     replacementClause(r.replacement, true))
                : tr("Simulación, no se cambia nada: el árbol de mapas está sano y --rescue lo dejaría tal como "
                     "está.\n");
  }
  return done ? tr("El árbol de mapas se ha rescatado: {1}; {2}.\n", plan, replacementClause(r.replacement, true))
              : tr("Simulación, no se cambia nada: con {1}, {2}; {3}.\n", rescueCommandOf(r), plan,
                   replacementClause(r.replacement, false));
}

// Why the rescue would refuse, as a sentence.
std::string refusalSentence(const ProjectReport& r) {
  // The cause message is translated before it is put into the translated frame.
  return tr("No se puede rescatar: {1}", translated(causeMessage(r.rescueCause)));
}

// The verdict's sentence, one line ending in '\n'.
std::string verdictSentence(const ProjectReport& r) {
  // Rescue commands get rescueSentence. The other commands use the switch for the cannot-check,
  // backup-holds-more and damaged verdicts. Small faults and sound trees fall through to the start
  // and closing sentences below. asked is set by the drop window, which then asks its own rescue
  // question, so those variants leave the command out.
  if (r.command == REPORT_RESCUE_DRY_RUN || r.command == REPORT_RESCUE) return rescueSentence(r);
  const std::string command = commandFor(r.projectFolder);
  const std::string plan = planClause(rescueDrawingOf(r).counts);
  const CheckAdvice advice = r.decision.advice;
  switch (r.verdict) {
    case VERDICT_CANNOT_CHECK:
      return tr("No se puede comprobar el árbol de mapas: {1}\n", translated(causeMessage(r.cause)));
    case VERDICT_BACKUP_HOLDS_MORE:
      // The rescue would be refused, so the lost holdings are listed together with the reason for
      // the refusal instead of a command.
      if (advice == ADVICE_CANNOT_RESCUE && r.rescueCause != CAUSE_NONE) {
        return tr("Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: {1}. {2}\n",
                  listText(backupHoldingsWords(rescueDrawingOf(r).counts, r.backup)), refusalSentence(r));
      }
      if (r.asked) {
        return tr("Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: {1}.\n",
                  listText(backupHoldingsWords(rescueDrawingOf(r).counts, r.backup)));
      }
      return tr("Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: {1}. Para recuperarlo: {2} (no se "
                "pierde nada).\n",
                listText(backupHoldingsWords(rescueDrawingOf(r).counts, r.backup)), command);
    case VERDICT_DAMAGED:
      // An interrupted run left no RPG_RT.lmt. The sentence says how finishing the run keeps what
      // the backup holds.
      if (advice == ADVICE_RUN_AGAIN) {
        return r.asked ? tr("Una ejecución se detuvo a medias y el proyecto no tiene RPG_RT.lmt: el editor no lo "
                            "abrirá. Rescatarlo la termina conservando lo que guarda RPG_RT.lmt.bak.\n")
                       : tr("Una ejecución se detuvo a medias y el proyecto no tiene RPG_RT.lmt: el editor no lo "
                            "abrirá. Ejecutar de nuevo la termina; {1} la termina conservando lo que guarda "
                            "RPG_RT.lmt.bak.\n",
                            command);
      }
      // The map files are missing. There are three wordings: the tree is whole, the tree file is
      // damaged, or the tree file is absent. The last two ask for the maps to be put back before
      // the tree is rescued or made.
      if (advice == ADVICE_PUT_MAPS_BACK) {
        if (r.decision.treeWhole) {
          return tr("Faltan los archivos de mapa (Map0001.lmu, Map0002.lmu...): el árbol de mapas está entero, pero "
                    "sin ellos el editor no abre ningún mapa. Vuelva a ponerlos en la carpeta del proyecto.\n");
        }
        return r.hasMapTreeFile
                   ? tr("Faltan los archivos de mapa (Map0001.lmu, Map0002.lmu...) y el árbol de mapas está dañado: "
                        "vuelva a poner los archivos de mapa en la carpeta del proyecto antes de rescatar el "
                        "árbol.\n")
                   : tr("Faltan los archivos de mapa (Map0001.lmu, Map0002.lmu...) y el árbol de mapas "
                        "(RPG_RT.lmt): vuelva a poner los archivos de mapa en la carpeta del proyecto antes de "
                        "hacer el árbol.\n");
      }
      if (advice == ADVICE_CANNOT_RESCUE && r.rescueCause != CAUSE_NONE) {
        return r.hasMapTreeFile
                   ? tr("Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes. {1}\n",
                        refusalSentence(r))
                   : tr("El proyecto no tiene árbol de mapas (RPG_RT.lmt): el editor no lo abrirá. {1}\n",
                        refusalSentence(r));
      }
      if (r.asked) {
        return r.hasMapTreeFile
                   ? tr("Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes.\n")
                   : tr("El proyecto no tiene árbol de mapas (RPG_RT.lmt): el editor no lo abrirá.\n");
      }
      // There is no tree file and the rescue is allowed, so the command is offered to make one
      // from the maps.
      if (!r.hasMapTreeFile) {
        return tr("El proyecto no tiene árbol de mapas (RPG_RT.lmt): el editor no lo abrirá. {1} hace uno con sus "
                  "mapas.\n",
                  command);
      }
      // A damaged tree file that can be rescued: the sentence gives the command, what it does to
      // the maps, and where the current file goes.
      return tr("Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes. Con {1}, {2}; "
                "{3}.\n",
                command, plan, replacementClause(r.replacement, false));
    case VERDICT_SMALL_FAULTS:
    case VERDICT_SOUND:
      break;
  }
  // The start checks come before the sound and small-faults sentences, so a New Game that cannot
  // begin is never reported as all well. A missing start position is checked before a start map
  // without a file.
  if (r.noStartPosition) {
    return tr("Su árbol de mapas está sano, pero «Nueva partida» no puede empezar: no hay posición de inicio del "
              "grupo. Póngala en el editor.\n");
  }
  if (r.startMapGone > 0) {
    return tr("Su árbol de mapas se abre, pero «Nueva partida» no puede empezar: su mapa de inicio ({1}) ya no "
              "tiene archivo.\n",
              r.startMapGone);
  }
  // Another file stops the project: its sentence came first, nothing here says all is well.
  if (!r.projectVerdict.empty() && r.verdict == VERDICT_SOUND) return tr("Su árbol de mapas está sano.\n");
  if (r.verdict == VERDICT_SOUND) return tr("Su árbol de mapas está sano: no hay nada que hacer.\n");
  // listed decides whether the reader is sent to Details or to the drawn tree.
  const bool listed = detailsListFaults(r);
  // No command is offered when the drop window asks its own question, or when the advice is
  // something other than a rescue.
  if (r.asked || advice != ADVICE_RESCUE) {
    return listed ? tr("Su árbol de mapas se abre y se juega, con pequeños fallos (ver Detalles).\n")
                  : tr("Su árbol de mapas se abre y se juega, con pequeños fallos (ver el árbol).\n");
  }
  return listed ? tr("Su árbol de mapas se abre y se juega, con pequeños fallos (ver Detalles): {1} los arregla sin "
                     "perder ningún nombre.\n",
                     command)
                : tr("Su árbol de mapas se abre y se juega, con pequeños fallos (ver el árbol): {1} los arregla sin "
                     "perder ningún nombre.\n",
                     command);
}

}  // namespace

namespace {

// A rescue done, all but its drawing.
ProjectReport rescueDoneBesidesDrawing(const RescueReport& rescue, const std::string& projectFolder) {
  // Built from the finished rescue alone, with no ProjectCheck. The decision comes from
  // decideRescueDone. The undo text uses the replacement and the backup facts to tell the user how
  // to get back the previous tree.
  ProjectReport report;
  report.command = REPORT_RESCUE;
  report.projectFolder = projectFolder;
  report.sourcePath = rescue.sourcePath;
  report.hasMapTreeFile = rescue.plan.hasMapTreeFile;
  report.replacement = rescue.plan.replacement;
  report.rescueUnchanged = rescue.plan.treeSound;
  report.details = rescueDetailsText(rescue, true);
  report.codePage = rescue.plan.codePage;
  report.decision = decideRescueDone(rescue);
  report.verdict = report.decision.tree;
  report.projectFindings = rescue.projectFindings;
  report.projectVerdict = projectVerdictText(rescue.projectFindings);
  report.undo = undoText(rescue.plan.replacement, rescue.backupKept, rescue.backupKnewMore, rescue.previousTree,
                         projectFolder, rescue.plan.writtenAsRead == WRITTEN_BACKUP_AS_READ, rescue.madeTreeMarked);
  return report;
}

}  // namespace

// After a merge its tree is the tree read; else the written tree stands for it (the rescue
// keeps what it moved and dropped as read). A tree kept as it was is not drawn again after the run.
ProjectReport rescueDoneReport(const RescueReport& rescue, const std::string& projectFolder) {
  // A tree kept as it was leaves drawing empty, so reportText prints neither counts nor tree for
  // it.
  ProjectReport report = rescueDoneBesidesDrawing(rescue, projectFolder);
  if (!report.rescueUnchanged) report.drawing = rescue.plan;
  return report;
}

// Same as the const overload, but the plan is moved into the drawing instead of copied.
ProjectReport rescueDoneReport(RescueReport&& rescue, const std::string& projectFolder) {
  ProjectReport report = rescueDoneBesidesDrawing(rescue, projectFolder);
  if (!report.rescueUnchanged) report.drawing = std::move(rescue.plan);
  return report;
}

std::string reportSummary(const ProjectReport& r) {
  // What the rest of the project stops comes first, in every command's view: the rescue mends none of it.
  std::string sentence = (r.command == REPORT_TREE ? std::string() : r.projectVerdict) + verdictSentence(r);
  // New Game without a start, even after the rescue: said on the same line, once the rescue is described.
  const bool rescueCommand = r.command == REPORT_RESCUE_DRY_RUN || r.command == REPORT_RESCUE;
  // For sound and small-faults trees outside the rescue commands, verdictSentence has already
  // dealt with the start.
  const bool toldAlready = (r.verdict == VERDICT_SOUND || r.verdict == VERDICT_SMALL_FAULTS) && !rescueCommand;
  const bool rescueDescribed =
      rescueCommand || r.decision.advice == ADVICE_RESCUE || r.decision.advice == ADVICE_RUN_AGAIN;
  const TreeDrawing& rescued = rescueDrawingOf(r);
  // The note is added only when a rescue was described, the plan has lines, and the plan has no
  // start map (startMap of zero or less).
  if (!toldAlready && rescueDescribed && r.verdict != VERDICT_CANNOT_CHECK && rescued.startMap <= 0 &&
      !rescued.lines.empty()) {
    // pop_back drops the '\n' that ends verdictSentence's sentence, so the note goes on the same
    // line and brings back its own '\n'.
    sentence.pop_back();
    sentence += tr(" Aun así, «Nueva partida» no tendrá dónde empezar: ponga la posición de inicio del grupo en el "
                   "editor.\n");
  }
  return sentence;
}

std::string reportText(const ProjectReport& report, bool fold) {
  // When the tree cannot be checked, only the summary and the details follow each other, with no
  // blank line, tree or Details heading. Otherwise the order is summary, blank line, counts and
  // tree when there are lines, then Details, details and undo.
  std::string text = reportSummary(report);
  if (report.verdict == VERDICT_CANNOT_CHECK) return text + report.details;
  text += "\n";
  if (!report.drawing.lines.empty()) {
    text += countsText(report.drawing.counts) + "\n";
    appendTreeText(text, report.drawing, fold);
    text += "\n";
  }
  return text + tr("Detalles:\n") + report.details + report.undo;
}

ProjectReport dropReport(const ProjectCheck& check) {
  // asked is set to 1 so the sentences leave out the command. The details are rebuilt with both of
  // checkDetailsText's flags set, except when the tree cannot be checked.
  ProjectReport report = checkReport(check, REPORT_CHECK);
  report.asked = 1;
  if (report.verdict != VERDICT_CANNOT_CHECK) report.details = checkDetailsText(check, true, true);
  return report;
}

bool rescueOffered(const ProjectReport& r) {
  // A rescue is offered only when all of these hold. For example, a sound tree (rescueUnchanged)
  // or a plan with no lines is never offered, even when no cause refuses it.
  return r.verdict != VERDICT_CANNOT_CHECK && r.rescueCause == CAUSE_NONE && !r.rescueUnchanged &&
         r.replacement != REPLACE_NOTHING && r.replacement != REPLACE_REFUSED && !r.drawing.lines.empty();
}

// The report is taken by value, so setting asked does not change the caller's copy. Unlike
// reportText, the tree and details come first and the summary comes after them. Then comes the
// refusal, the "nothing would change" line, or the plan followed by the question.
std::string dropWindowText(ProjectReport report) {
  report.asked = 1;
  std::string text;
  if (report.verdict != VERDICT_CANNOT_CHECK) {
    if (!report.drawing.lines.empty()) {
      text += countsText(report.drawing.counts) + "\n";
      appendTreeText(text, report.drawing, true, false);
      text += "\n";
    }
    text += tr("Detalles:\n") + report.details + "\n";
  }
  text += reportSummary(report);
  if (report.verdict == VERDICT_CANNOT_CHECK) return text + report.details;
  if (report.rescueCause != CAUSE_NONE) {
    return text + tr("No se puede rescatar: {1}\n", translated(causeMessage(report.rescueCause))) +
           systemSaysText(report.rescueSystemSays);
  }
  if (!rescueOffered(report)) return text + tr("El rescate no cambiaría nada: no se ha tocado ningún archivo.\n");
  // What the rescue keeps and adds, from which file, and where the current file goes.
  const std::string plan = planClause(report.drawing.counts);
  const TreeCounts& c = report.drawing.counts;
  // The source named follows the counts in this order: maps from the backup, then maps from other
  // copies, then the tree file itself, and otherwise only the map files. For example, fromBackup=2
  // with a tree file present gives "RPG_RT.lmt y RPG_RT.lmt.bak".
  const std::string from = c.fromBackup > 0 ? (report.hasMapTreeFile ? tr("RPG_RT.lmt y RPG_RT.lmt.bak")
                                                                     : std::string("RPG_RT.lmt.bak"))
                           : c.fromCopies > 0    ? tr("RPG_RT.lmt y otras copias del árbol de mapas")
                           : report.hasMapTreeFile ? std::string("RPG_RT.lmt")
                                                   : tr("los archivos de mapa");
  text += tr("Al rescatarlo (a partir de {1}): {2}; {3}.\n", from, plan, replacementClause(report.replacement, false));
  return text + translated(RESCUE_QUESTION_TEXT);
}

std::string dropRescueDoneText(const ProjectReport& done) { return reportSummary(done) + done.undo; }

// A plain check as console text, with the tree unfolded.
std::string checkText(const ProjectCheck& check) { return reportText(checkReport(check, REPORT_CHECK), false); }

std::string reportJson(const ProjectReport& r) {
  // Indexed by r.command, so this order must follow the values of ReportCommand.
  static const char* const commands[] = {"check", "tree", "rescue-dry-run", "rescue"};
  std::string json = "{\n";
  json += "  \"schema\": " + std::to_string(REPORT_JSON_SCHEMA) + ",\n";
  json += std::string("  \"command\": \"") + commands[r.command] + "\",\n";
  // The rest of the project stopping it is damage, whatever the map tree's own verdict.
  json += std::string("  \"verdict\": \"") + verdictName(r.decision.overall) + "\",\n";
  // The summary without its final '\n'. reportSummary is called twice here with the same report.
  json += "  \"summary\": " + jsonString(reportSummary(r).substr(0, reportSummary(r).size() - 1)) + ",\n";
  json += "  \"cause\": " + (r.cause == CAUSE_NONE ? std::string("null") : jsonString(translated(causeMessage(r.cause)))) + ",\n";
  // From the same fact as "start": the map New Game starts on, which must have its file.
  const bool canStart = r.drawing.startMap > 0 && r.drawing.startMap != r.startMapGone;
  json += std::string("  \"newGameCanStart\": ") + (canStart ? "true" : "false") + ",\n";
  // The code page the names are read in, and whether it was told from them, the system's, or chosen.
  json += "  \"codePage\": " + std::to_string(r.codePage.codePage) + ",\n";
  json += std::string("  \"codePageFrom\": \"") + codePageSourceName(r.codePage.source) + "\",\n";
  const TreeCounts& c = r.drawing.counts;
  // Of the maps, each is counted once in kept, fromBackup, fromCopies, salvaged or added.
  json += "  \"counts\": {\"maps\": " + std::to_string(c.maps) + ", \"named\": " + std::to_string(c.named) +
          ", \"areas\": " + std::to_string(c.areas) + ", \"nested\": " + std::to_string(c.nested) +
          ", \"kept\": " + std::to_string(c.kept) + ", \"salvaged\": " + std::to_string(c.salvaged) +
          ", \"added\": " + std::to_string(c.added) + ", \"fromBackup\": " + std::to_string(c.fromBackup) +
          ", \"fromCopies\": " + std::to_string(c.fromCopies) +
          ", \"moved\": " + std::to_string(c.moved) + ", \"dropped\": " + std::to_string(c.dropped) + "},\n";
  json += "  \"findings\": [";
  // Tree findings and project findings share one array. Every element after the very first, across
  // both lists, is preceded by ",\n". A negative node or offset is written as null.
  for (std::size_t i = 0; i < r.findings.size(); ++i) {
    const TreeFinding& f = r.findings[i];
    json += std::string(i ? ",\n" : "\n") + "    {\"kind\": \"" + findingKindName(f.kind) + "\", \"level\": \"" +
            levelName(findingLevel(f.kind)) + "\", \"node\": " + (f.node < 0 ? "null" : std::to_string(f.node)) +
            ", \"offset\": " + (f.offset < 0 ? "null" : std::to_string(f.offset)) +
            ", \"text\": " + jsonString(findingMessage(f)) + "}";
  }
  for (std::size_t i = 0; i < r.projectFindings.size(); ++i) {
    const ProjectFinding& f = r.projectFindings[i];
    // Only the database-damaged and map-file-damaged findings carry the byte where the framing
    // broke. Every other project finding gets -1, which is written as null.
    const std::int64_t offset = f.kind == PROJECT_DATABASE_DAMAGED || f.kind == PROJECT_MAP_FILE_DAMAGED
                                    ? f.framing.brokenAt
                                    : -1;
    json += std::string(i || !r.findings.empty() ? ",\n" : "\n") + "    {\"kind\": \"" +
            projectFindingKindName(f.kind) + "\", \"level\": \"" + levelName(f.level) +
            "\", \"node\": null, \"offset\": " + (offset < 0 ? "null" : std::to_string(offset)) +
            ", \"file\": " + jsonString(fileNameText(f.file, r.codePage)) +
            ", \"text\": " + jsonString(projectFindingLine(f, r.codePage)) + "}";
  }
  // An empty array closes on the same line as "[". A filled array closes on its own indented line.
  json += r.findings.empty() && r.projectFindings.empty() ? "],\n" : "\n  ],\n";
  json += "  \"start\": ";
  // With a start map, "start" holds the map's number and its name fields from jsonName. Without
  // one it is null.
  json += r.drawing.startMap > 0 ? "{\"map\": " + std::to_string(r.drawing.startMap) + ", " +
                                       jsonName(r.drawing.startMapName, r.codePage) + "}"
                                 : std::string("null");
  json += ",\n  \"tree\": [";
  for (std::size_t i = 0; i < r.drawing.lines.size(); ++i) {
    const TreeLine& l = r.drawing.lines[i];
    json += std::string(i ? ",\n" : "\n") + "    {\"number\": " + std::to_string(l.number) +
            ", " + jsonName(l.name, r.codePage) + ", \"depth\": " + std::to_string(l.depth) +
            ", \"area\": " + (l.area ? "true" : "false") + ", \"fate\": \"" + fateName(l.fate) + "\"" +
            ", \"movedFrom\": " + (l.movedFrom < 0 ? "null" : std::to_string(l.movedFrom)) +
            ", \"nameCut\": " + (l.nameCut ? "true" : "false") + "}";
  }
  json += r.drawing.lines.empty() ? "]\n" : "\n  ]\n";
  return json + "}\n";
}

// When the file knows nothing that a plain regeneration would lose, the holdings keep knowsMore
// unset and all counts at zero, with only the code page set. Otherwise the file is drawn and its
// counts and start are copied. The code page is set again because planOfTree replaces the drawing.
TreeHoldings holdingsOf(const TreeFile& file, const ProjectCodePage& codePage) {
  TreeHoldings holdings;
  holdings.drawing.codePage = codePage;
  // The run decoded the file once; what it knows was told then.
  if (!treeFileKnowsMore(file)) return holdings;
  const TreeRecord& record = file.record;
  holdings.knowsMore = 1;
  holdings.drawing = planOfTree(record);
  holdings.drawing.codePage = codePage;
  const TreeCounts& counts = holdings.drawing.counts;
  holdings.named = counts.named;
  holdings.nested = counts.nested;
  holdings.areas = counts.areas;
  holdings.startMap = holdings.drawing.startMap;
  holdings.startMapName = holdings.drawing.startMapName;
  return holdings;
}

std::string plainRunLossText(const TreeHoldings& current, const TreeHoldings& backup, MapTreeReplacement replacement,
                             const std::string& projectFolder, bool dryRun) {
  // Returns an empty string when neither file knows more. When only the backup knows more, it just
  // points to the command that recovers it. Otherwise it lists what the current file holds (names,
  // nesting, areas, start) and says whether the plain run would replace it or already did,
  // depending on dryRun.
  const std::string command = commandFor(projectFolder);
  // The run keeps a backup that knows more than the previous file: nothing is lost now.
  if (!current.knowsMore) {
    if (!backup.knowsMore) return "";
    return tr("RPG_RT.lmt.bak sigue guardando los nombres, la jerarquía y el inicio de antes: {1} los recupera.\n",
              command);
  }
  std::vector<std::string> words;
  if (current.named > 0) {
    words.push_back(trn("el nombre de {1} mapa", "los nombres de {1} mapas", current.named, current.named));
  }
  if (current.nested > 0) {
    words.push_back(trn("{1} mapa colocado bajo otro", "{1} mapas colocados bajo otros", current.nested,
                        current.nested));
  }
  if (current.areas > 0) words.push_back(trn("{1} área", "{1} áreas", current.areas, current.areas));
  // The start map is shown with its decoded name when it has one, and by its number alone
  // otherwise.
  if (current.startMap > 0) {
    words.push_back(current.startMapName.empty()
                        ? tr("la posición de inicio (mapa {1})", current.startMap)
                        : tr("la posición de inicio ({1}, mapa {2})", projectText(current.startMapName, current.drawing.codePage),
                             current.startMap));
  }
  if (words.empty()) words.push_back(tr("el orden y los ajustes de los mapas"));
  // A file that knows more than the plain run's always becomes the backup (core/writing/backup_rule.h).
  (void)replacement;
  if (dryRun) {
    return tr("La regeneración simple sustituiría {1} por los nombres MapNNNN, todos en el primer nivel y sin inicio; "
              "lo de ahora quedaría en RPG_RT.lmt.bak, y {2} lo recuperaría.\n",
              listText(words), command);
  }
  return tr("Se han sustituido {1} por los nombres MapNNNN, todos en el primer nivel y sin inicio; lo de antes está "
            "en RPG_RT.lmt.bak: {2} lo recupera.\n",
            listText(words), command);
}
