/*
 * Turns check, plan, rescue and undo results into what the rescue window shows. That is the
 * summary, the tree rows with icon, depth and label, the details, the code page, and whether
 * «Rescatar» or «Deshacer» is offered. plannedView, failedView and rescuedView each build a whole
 * RescueView. rescueItems turns drawing lines into rows and folds runs of added maps under one
 * header row. codePageChoices and codePageOfChoice share one numbering of entries.
 */
#include "ui/rescue_view.h"

#include <algorithm>
#include <vector>


#include "report/check_messages.h"
#include "report/cli_messages.h"
#include "report/readable_text.h"
#include "report/translation.h"
#include "core/tree/map_tree_format.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/tree_write.h"
#include "core/writing/outcome_texts.h"
#include "core/project/project_files.h"
#include "lib/ascii_case.h"

namespace {

// An empty name shows the translated placeholder; any other name is converted with the project's
// code page.
std::string nameShown(const std::string& name, const ProjectCodePage& codePage) {
  return name.empty() ? translated(std::string(N_("(sin nombre)"))) : projectText(name, codePage);
}

// "Casa (Map0002)", "Map0002" when the name is the number's, "Plaza (área 3)".
std::string nodeLabel(const TreeLine& line, const ProjectCodePage& codePage) {
  // Lines numbered 0 show the name alone. Area lines add their number, plainName lines show the
  // stored name as it is, and the rest add mapName of the number.
  if (line.number == 0) return nameShown(line.name, codePage);
  if (line.area) return tr("{1} (área {2})", nameShown(line.name, codePage), line.number);
  if (line.plainName) return line.name;
  return tr("{1} ({2})", nameShown(line.name, codePage), mapName(line.number));
}

// What the rest of the project stops, before the map tree's sentence, told
// once: the report's sentence may carry it already.
std::string afterProjectVerdict(const std::string& projectVerdict, const std::string& sentence) {
  // rfind at 0 is a prefix test: a sentence that already starts with the verdict is kept as it is,
  // and otherwise the verdict goes in front. An empty verdict always matches, so the sentence is
  // left unchanged.
  return sentence.rfind(projectVerdict, 0) == 0 ? sentence : projectVerdict + sentence;
}

}  // namespace

RescueIcon iconOfLine(const TreeLine& line) {
  switch (line.fate) {
    case FATE_DROPPED: return ICON_DROPPED;
    case FATE_FROM_BACKUP: return ICON_FROM_BACKUP;
    case FATE_FROM_COPY: return ICON_FROM_COPY;
    case FATE_SALVAGED: return ICON_SALVAGED;
    case FATE_ADDED: return ICON_ADDED;
    case FATE_NEW_ROOT: return ICON_NEW_ROOT;
    case FATE_NONE:
    case FATE_KEPT: break;
  }
  // Only kept or unmarked lines reach here, and a moved one among them gets ICON_MOVED.
  return line.movedFrom >= 0 ? ICON_MOVED : ICON_KEPT;
}

std::string fateWord(const TreeLine& line, const ProjectCodePage& codePage) {
  std::string word;
  switch (line.fate) {
    case FATE_NONE:
    // A kept line that moved gets no word, so its text is the moved note alone.
    case FATE_KEPT: word = line.movedFrom >= 0 ? "" : tr("se conserva"); break;
    case FATE_SALVAGED: word = tr("nombre recuperado"); break;
    case FATE_FROM_BACKUP: word = tr("de RPG_RT.lmt.bak"); break;
    case FATE_FROM_COPY: word = tr("de {1}", fileNameText(line.takenFrom, codePage)); break;
    case FATE_ADDED: word = tr("añadido"); break;
    case FATE_NEW_ROOT: word = tr("nuevo, con el título del proyecto"); break;
    case FATE_DROPPED:
      word = droppedReason(line);
      break;
  }
  // Dropped lines never get the moved note. Other lines append it after "; ", or use it alone when
  // the word is empty. movedFrom 0 means the first level; otherwise the note names the former
  // parent, or its mapName when that name is empty.
  if (line.movedFrom >= 0 && line.fate != FATE_DROPPED) {
    const std::string moved =
        line.movedFrom == 0 ? tr("movido: estaba en el primer nivel")
                            : tr("movido: estaba bajo {1}", line.movedFromName.empty()
                                                                ? mapName(line.movedFrom)
                                                                : projectText(line.movedFromName, codePage));
    word = word.empty() ? moved : word + "; " + moved;
  }
  return word;
}

std::vector<FoldedRun> windowRuns(const TreeDrawing& drawing) {
  std::vector<FoldedRun> runs = foldedRuns(drawing, WINDOW_FOLD);
  // Only runs whose first line was added are folded; other runs stay as plain rows.
  std::erase_if(runs, [&](const FoldedRun& run) { return drawing.lines[run.first].fate != FATE_ADDED; });
  return runs;
}

std::vector<RescueItem> rescueItems(const TreeDrawing& drawing) {
  std::vector<RescueItem> items;
  items.reserve(drawing.lines.size());
  const std::string startMark = tr("aquí empieza «Nueva partida»");
  // extraDepth is 1 for rows under a fold header and 0 elsewhere; item.line keeps the row's index
  // into drawing.lines.
  auto itemOf = [&](std::size_t at, std::uint32_t extraDepth) {
    const TreeLine& line = drawing.lines[at];
    RescueItem item;
    item.icon = iconOfLine(line);
    item.depth = line.depth + extraDepth;
    item.line = static_cast<std::int32_t>(at);
    // A startMap of 0 marks no start. Dropped and area lines never carry the mark, even when their
    // number matches.
    item.start = drawing.startMap > 0 && line.fate != FATE_DROPPED && !line.area &&
                 static_cast<std::int32_t>(line.number) == drawing.startMap;
    item.text = nodeLabel(line, drawing.codePage) + " \xE2\x80\x94 " + fateWord(line, drawing.codePage);
    if (item.start) item.text += " \xE2\x80\x94 " + startMark;
    return item;
  };
  std::size_t at = 0;
  for (const FoldedRun& run : windowRuns(drawing)) {
    // at only moves forward, so runs must come in increasing, non-overlapping order. Lines before
    // each run become rows as they are.
    for (; at < run.first; ++at) items.push_back(itemOf(at, 0));
    // The header row keeps the default line value and so points to no drawing line; its depth is
    // that of the run's first line.
    RescueItem fold;
    fold.icon = ICON_ADDED;
    fold.depth = drawing.lines[at].depth;
    const std::size_t count = run.count;
    // trn picks the singular or plural form from count. The range runs from the map of line at to
    // that of line at + count − 1.
    fold.text = trn("{1}–{2}: {3} mapa añadido", "{1}–{2}: {3} mapas añadidos", count,
                    mapName(drawing.lines[at].number), mapName(drawing.lines[at + count - 1].number), count);
    items.push_back(fold);
    for (const std::size_t end = at + count; at < end; ++at) items.push_back(itemOf(at, 1));
  }
  for (; at < drawing.lines.size(); ++at) items.push_back(itemOf(at, 0));
  return items;
}

bool undoWouldChange(const ProjectReading& reading) {
  // An undo stopped half-way left its file: the next one finishes it (a 0-byte one holds nothing to finish from).
  for (const std::string& leftover : reading.runLeftovers) {
    const bool empty = std::any_of(reading.emptyOwnFiles.begin(), reading.emptyOwnFiles.end(),
                                   [&](const std::string& e) { return equalIgnoringAsciiCase(e, leftover); });
    // A leftover named UNDO_FILE_NAME, compared without regard to ASCII case, counts only when it
    // is not among the empty own files.
    if (equalIgnoringAsciiCase(leftover, UNDO_FILE_NAME) && !empty) return true;
  }
  // With no backup, undo has work only when the current file was read whole and holds a tree the
  // rescue made.
  if (reading.backup.state == WHOLE_FILE_MISSING) {
    // A tree the rescue made where there was none is taken away.
    return reading.current.state == WHOLE_FILE_READ &&
           undoTakesAwayMadeTree(reading.folder, reading.current.bytes, false);
  }
  // Otherwise any difference counts. A backup or current file not read whole gives true, as do
  // differing bytes; only two equal whole files give false.
  return !(reading.backup.state == WHOLE_FILE_READ && reading.current.state == WHOLE_FILE_READ &&
           reading.backup.bytes == reading.current.bytes);
}

RescueView plannedView(const ProjectCheck& check, const RescueReport& plan) {
  RescueView view;
  // A refused plan still shows the check's verdict and details, but no tree rows and no rescue.
  if (!plan.ok) {
    // The rescue refuses; what the check found is told all the same.
    view.summary = checkReport(check, REPORT_CHECK).projectVerdict + rescueFailureText(plan);
    view.details = checkDetailsText(check, false, true);
    view.codePage = check.codePage;
    view.whyNot = tr("No se puede rescatar: vea el motivo arriba.");
    return view;
  }
  ProjectReport shown = rescueReport(check, plan);
  shown.button = 1;
  // What the rest of the project stops comes first, as the check tells it:
  // the rescue of the map tree cannot mend it.
  view.summary = afterProjectVerdict(shown.projectVerdict, reportSummary(shown));
  view.items = rescueItems(shown.drawing);
  // The check's findings, every one (the database, the map files, the
  // copies, what a stopped run left); what the rescue does is the sentence's.
  view.details = checkDetailsText(check, true, true);
  view.codePage = shown.codePage;
  view.shown = check.shownPrint;
  view.canRescue = plan.plan.replacement != REPLACE_NOTHING;
  // Only REPLACE_NOTHING leaves «Rescatar» off. Database trouble is named first, then damaged map
  // files, and only when neither is found is the tree said to be stored already.
  if (!view.canRescue) {
    // Where the trouble is, when it is not in the map tree.
    view.whyNot = databaseDamaged(check) || databaseMissing(check)
                      ? tr("Nada que rescatar en el árbol de mapas: está sano. Lo que impide abrir el proyecto está "
                           "en otro archivo (ver arriba), que esta herramienta no repara.")
                  : damagedMapFileCount(check) > 0
                      ? tr("Nada que rescatar en el árbol de mapas: está sano. Los mapas que no se abrirán tienen "
                           "dañado su archivo (ver arriba), que esta herramienta no repara.")
                      : tr("Nada que rescatar: RPG_RT.lmt ya guarda exactamente este árbol.");
  }
  return view;
}

// Only the cause and the refusal line are set; there are no rows, details or code page, and
// canRescue keeps its default.
RescueView failedView(const std::string& causeText) {
  RescueView view;
  view.summary = causeText;
  view.whyNot = tr("No se puede rescatar: vea el motivo arriba.");
  return view;
}

RescueView rescuedView(const RescueReport& done, const ProjectCheck& now) {
  RescueView view;
  const ProjectReport shown = rescueDoneReport(done, now.projectFolder);
  // What the rescue could not mend first; then the sentence, which tells
  // where the previous file went; only what it cannot tell follows.
  view.summary = afterProjectVerdict(checkReport(now, REPORT_CHECK).projectVerdict, reportSummary(shown));
  if (done.olderBackupKept) view.summary += tr("El RPG_RT.lmt.bak que ya había se ha conservado.\n");
  if (done.previousTree == PREVIOUS_GONE || done.previousTree == PREVIOUS_UNKNOWN) {
    view.summary += previousTreeText(done.previousTree);
  }
  view.summary += systemSaysText(done.systemSays);
  // «Deshacer» puts the backup back: promised only when the backup is what
  // the run replaced (or knows all it knew) and differs from what it wrote.
  const bool wrote = done.plan.replacement != REPLACE_NOTHING && done.plan.replacement != REPLACE_REFUSED;
  // Example: backupKept false, backupKnewMore true and writtenAsRead WRITTEN_BACKUP_AS_READ gives
  // false; the same with backupKept true gives false as well.
  view.canUndo = wrote && (done.backupKept || done.backupKnewMore) &&
                 !(done.backupKnewMore && done.plan.writtenAsRead == WRITTEN_BACKUP_AS_READ);
  if (view.canUndo) view.summary += tr("«Deshacer» vuelve a poner RPG_RT.lmt.bak en su sitio.\n");
  // A marked made tree turns undo on even when the rule above said no, so both «Deshacer»
  // sentences can appear.
  if (wrote && done.madeTreeMarked) {
    view.canUndo = true;
    view.summary += tr("«Deshacer» quita este RPG_RT.lmt y deja la carpeta como estaba, sin él.\n");
  }
  view.items = rescueItems(shown.drawing);
  view.details = checkDetailsText(now, true, true);
  view.codePage = shown.codePage;
  view.whyNot = view.canUndo ? tr("Rescatado. «Deshacer» lo revierte.") : tr("Rescatado.");
  return view;
}

// Entry 0 is the automatic choice, naming the detected page when shown is given. Entries 1 to
// KNOWN_CODE_PAGE_COUNT follow KNOWN_CODE_PAGES in order.
std::vector<std::string> codePageChoices(const ProjectCodePage* shown) {
  std::vector<std::string> choices;
  choices.push_back(shown == nullptr ? tr("Página de códigos automática")
                                     : tr("Automática: {1}", std::to_string(shown->codePage) + " (" +
                                                                 codePageEncodingName(shown->codePage) + ")"));
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) choices.push_back(codePageLabel(KNOWN_CODE_PAGES[i]));
  return choices;
}

CodePage codePageOfChoice(std::size_t entry) {
  // Reverses that numbering: entry 3 gives KNOWN_CODE_PAGES[2], and 0 or anything past the list
  // gives CODE_PAGE_NONE.
  return entry == 0 || entry > KNOWN_CODE_PAGE_COUNT ? CODE_PAGE_NONE : KNOWN_CODE_PAGES[entry - 1];
}

std::string undoneText(const UndoReport& undone) {
  // Checked first, so taking away a made tree is told that way whatever the other flags say.
  if (undone.tookAwayMadeTree) {
    return tr("Deshecho: antes del rescate no había RPG_RT.lmt, y ya no lo hay. El árbol que se quitó está en "
              "RPG_RT.lmt.bak; «Deshacer» lo vuelve a poner.\n");
  }
  if (undone.nothingToUndo || undone.finishedStoppedUndo) return undoNothingOrFinishedText(undone);
  // previousAtBackup decides which second sentence follows the restored size.
  return tr("Deshecho: RPG_RT.lmt.bak vuelve a ser RPG_RT.lmt ({1} bytes).", undone.restoredSize) + " " +
         (undone.previousAtBackup ? tr("El archivo que había está ahora en RPG_RT.lmt.bak; «Deshacer» lo vuelve a poner.\n")
                                  : tr("No había RPG_RT.lmt; RPG_RT.lmt.bak se conserva.\n"));
}

std::string undoFailureText(const UndoReport& undone) {
  std::string text = tr("No se ha podido deshacer.\n") + translated(causeMessage(undone.cause)) + "\n" +
                     systemSaysText(undone.systemSays);
  // The copy's name is told only when a copy was made.
  if (!undone.backupCopy.empty()) {
    text += tr("Lo que iba a volver a RPG_RT.lmt está guardado como «{1}».\n", undone.backupCopy);
  }
  return text;
}
