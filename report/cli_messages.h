#pragma once
// The texts that quorvel prints, chosen from an outcome without any I/O. They
// format the outcome texts of core/writing/outcome_texts.h: the first line of every
// regeneration outcome is the dialog's own message.

#include <cstdint>
#include <string>

#include "core/writing/map_tree_undo.h"
#include "core/writing/outcome_texts.h"
#include "core/project/project_code_page.h"
#include "core/writing/regeneration.h"

// The whole report of a regeneration, each line ending in '\n': on success
// the tool's own sentence, then `replaced` (what the run replaced and how to
// bring it back), the title, the number of maps and the backup kept (for
// stdout); on failure the sentence, the cause and where the previous map tree
// file lies (for stderr). The dialog's padded texts are its own.
// With projectFolder, a run that wrote ends with how to undo it (undoText).
// The title and the file names are shown in `codePage` (projectCodePage of the
// files the run read), which the plain run itself never needs.
std::string regenerationText(const RegenerationReport& report, const std::string& replaced = std::string(),
                             const std::string& projectFolder = std::string(),
                             const ProjectCodePage& codePage = ProjectCodePage());

// What --dry-run shows: its sentence, then `replaced` (what the run would
// replace), title, maps, file size and the backup to come, or why a
// regeneration would fail.
std::string planText(const RegenerationPlan& plan, const std::string& replaced = std::string(),
                     const ProjectCodePage& codePage = ProjectCodePage());

// Where the previous map tree file and the backup are after a run that wrote
// (or found nothing to write), one line or two, as the disk showed them after
// the run (the report's fields).
std::string backupOutcomeText(MapTreeReplacement replacement, bool backupKept, bool olderBackupKept,
                              bool backupKnewMore, PreviousTreePlace previousTree);

// How to undo a run that wrote the map tree file, from where the disk showed
// the previous file after it: which file holds what was there and the command
// (or the rename) that puts it back. Empty when the run wrote nothing, or when
// the previous file was not seen where the run left it (the line before says so).
// `writtenIsBackup`: the new map tree file is RPG_RT.lmt.bak byte for byte, so
// an undo would change nothing.
std::string undoText(MapTreeReplacement replacement, bool backupKept, bool backupKnewMore,
                     PreviousTreePlace previousTree, const std::string& projectFolder, bool writtenIsBackup = false,
                     bool madeTreeMarked = false);

// After a failed run: where the previous map tree file was seen, one line;
// empty when there is nothing to say.
// The failing call, its path and the system's own words, after a cause; empty for none.
std::string systemSaysText(const std::string& systemSays);

// What --undo did: put back, nothing to undo, or why not (and where the
// backup's bytes are kept when the undo stopped half way).
std::string undoOutcomeText(const UndoReport& undone);
// Which fact left nothing to undo, or that an undo stopped half-way was finished.
std::string undoNothingOrFinishedText(const UndoReport& undone);

// Where the older backup was kept as a copy (a run whose two files each knew
// something of their own); empty when it was not.
std::string olderBackupCopyText(const std::string& copyName);

std::string previousTreeText(PreviousTreePlace previousTree);

// What a run would do with the map tree file and the backup, in one line.
std::string backupPlanText(MapTreeReplacement replacement);

// The command that runs this tool, as a user types it ("quorvel", or
// "quorvel-cli" for the Windows console program).
extern const char* const TOOL_COMMAND;

// Every command, option and exit code, in one text.
// "Causa: ..." for a failure, with the system's reason for a file that could not be read.
std::string causeText(RunCause cause, FileFailure failure = FileFailure::Unknown,
                      const std::string& systemSays = std::string());

// A code page as people know it: "950 (Big5, chino tradicional)", "65001 (UTF-8)".
std::string codePageLabel(CodePage codePage);

// Which code page the project's title and names are shown in and how it was
// decided, one line; empty when they are plain ASCII (any code page shows
// them alike) and none was chosen.
std::string codePageText(const ProjectCodePage& codePage);

std::string helpText();
std::string versionText();
// Said when the system asks for a language without a catalog (`asked`, as
// "it_IT.UTF-8"), in English, the language spoken then: how to choose another.
std::string unavailableLanguageText(const std::string& asked);
std::string usageErrorText(const std::string& error);
