#pragma once
// The texts of quorvel --check and --rescue, chosen from an outcome without
// any I/O, in the installed language like the rest of the tool (cli/translation.h).

#include <cstdint>
#include <string>
#include <vector>

#include "core/map_tree_check.h"
#include "core/project_rescue.h"



// One finding in one sentence, without the line's dash.
std::string findingMessage(const TreeFinding& finding);

// What the rest of the project (the database, the map files) stops from
// opening, one sentence a line; empty when nothing.
std::string projectVerdictText(const ProjectCheck& check);

// One finding about the rest of the project (the database, a map file), for
// the JSON document: the same facts the text tells.
struct ProjectFileFinding {
  // database-damaged, database-missing, database-unreadable, map-file-damaged, map-file-unreadable
  const char* kind = "";
  TreeFindingLevel level = FINDING_SERIOUS;
  std::string file;            // RPG_RT.ldb, or the map file's name as listed
  std::int64_t offset = -1;    // the first byte that breaks its framing; -1: none
  std::string text;
};
std::vector<ProjectFileFinding> projectFileFindings(const ProjectCheck& check);

// The check's technical details: the title, the maps, the nodes read, then
// the problems, warnings and remarks; empty when nothing could be checked.
std::string checkDetailsText(const ProjectCheck& check);

// Whether the check found something that stops the project from opening or
// playing as before (or could not check at all).
bool checkFoundTrouble(const ProjectCheck& check);

// What --rescue did (or, with --dry-run, would do), or why it failed, in
// plain lines; the tool prints the report of cli/project_report.h, whose
// details are rescueDetailsText.
std::string rescueText(const RescueReport& report);
std::string rescueFailureText(const RescueReport& report);
// The rescue's technical details: the files read, the nodes kept, added and
// dropped by number, the start block, the backup.
std::string rescueDetailsText(const RescueReport& report);

// Asked after the check when a folder was dropped onto the console program:
// the first when the map tree file would become the backup, the second when
// the backup is kept as the file that knows more.
extern const char* const RESCUE_QUESTION_TEXT;
extern const char* const RESCUE_KEEPING_BACKUP_QUESTION_TEXT;
const char* rescueQuestionText(const ProjectCheck& check);

// Whether a typed answer says yes in the installed language (in Spanish "s", "si",
// "sí", "y", "yes"; in English "y", "yes"), in any case, with spaces around.
bool answerIsYes(const std::string& answer);
