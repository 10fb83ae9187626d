#pragma once
// The texts of quorvel --check and --rescue, chosen from an outcome without
// any I/O, in Spanish like the rest of the tool.

#include <string>

#include "core/map_tree_check.h"
#include "core/project_rescue.h"

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(const std::string& text);

// A text from a project (a title, a map name) ready to print as UTF-8: as it
// is when it already is UTF-8, else read as Windows-1252 (the five bytes that
// code page leaves undefined become the control characters of their value),
// so every byte stays told apart and nothing is lost.
std::string readableText(const std::string& text);

// One finding in one Spanish sentence, without the line's dash.
std::string findingMessage(const TreeFinding& finding);

std::string rescueCauseMessage(RescueCause cause);

// The whole --check report: the verdict, then the problems, warnings and
// remarks, then what --rescue would keep.
std::string checkText(const ProjectCheck& check);

// Whether the check found something that stops the project from opening or
// playing as before (or could not check at all).
bool checkFoundTrouble(const ProjectCheck& check);

// What --rescue did (or, with --dry-run, would do), or why it failed.
std::string rescueText(const RescueReport& report);

// The lines that --help adds for --check and --rescue.
std::string rescueHelpText();

// Asked after the check when a folder was dropped onto the console program.
extern const char* const RESCUE_QUESTION_TEXT;

// Whether a typed answer says yes ("s", "si", "sí", "y", "yes", any case, spaces around).
bool answerIsYes(const std::string& answer);
