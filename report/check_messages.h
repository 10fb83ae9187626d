#pragma once
// The texts of quorvel --check and --rescue, chosen from an outcome without
// any I/O, in the installed language like the rest of the tool (report/translation.h).

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "core/writing/project_rescue.h"



// One finding in one sentence, without the line's dash.
std::string findingMessage(const TreeFinding& finding);

// One finding of the rest of the project in one sentence, without the line's dash.
std::string projectFindingText(const ProjectFinding& finding, const ProjectCodePage& codePage);
// The same followed by the system's words of a file that could not be read: the JSON's text.
std::string projectFindingLine(const ProjectFinding& finding, const ProjectCodePage& codePage);
// The finding's kind as the JSON document names it ("database-damaged").
const char* projectFindingKindName(ProjectFindingKind kind);

// The lines of the rest of the project's findings under their headings
// (problems, warnings, the empty map files), as the details show them.
std::string projectFindingsText(const std::vector<ProjectFinding>& findings, const ProjectCodePage& codePage);

// What the rest of the project (the database, the map files) stops from
// opening, one sentence a line; empty when nothing.
std::string projectVerdictText(const std::vector<ProjectFinding>& findings);

// The check's technical details: the title, the maps, the nodes read, then
// the problems, warnings and remarks; empty when nothing could be checked.
// treeDrawn: the tree the rescue writes is drawn beside them, so what its
// lines tell (map files without a node, nodes without a map file) is left out.
// asked: for the window of a dropped folder, which asks instead of naming
// commands and options: no line names one.
std::string checkDetailsText(const ProjectCheck& check, bool treeDrawn = false, bool asked = false);

// What --rescue did (or, with --dry-run, would do), or why it failed, in
// plain lines; the tool prints the report of report/project_report.h, whose
// details are rescueDetailsText.
std::string rescueText(const RescueReport& report);
std::string rescueFailureText(const RescueReport& report);
// The rescue's technical details: the files read, the nodes kept, added and
// dropped by number (not with treeDrawn: the drawing names them), the start
// block, the backup.
std::string rescueDetailsText(const RescueReport& report, bool treeDrawn = false);

// Asked after the check when a folder was dropped onto the console program,
// below the sentence that says what the rescue keeps, adds and where the
// current file goes (report/project_report.h, dropWindowText).
extern const char* const RESCUE_QUESTION_TEXT;

// Whether a typed answer says yes in the installed language (in Spanish "s", "si",
// "sí", "y", "yes"; in English "y", "yes"), in any case, with spaces around.
bool answerIsYes(const std::string& answer);
