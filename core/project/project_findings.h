#pragma once
// What the rest of the project holds beside the map tree, one finding each:
// the database RPG_RT.ldb, the map files, the temporary files of a run that
// was stopped. Found once from the reading; the check, the rescue and every
// view (the text, the JSON, the drop window, the rescue window) tell this one
// list in its order and decide nothing again. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "core/project/project_file_framing.h"
#include "core/project/project_reading.h"
#include "core/tree/map_tree_check.h"

enum ProjectFindingKind : std::uint8_t {
  PROJECT_DATABASE_DAMAGED,     // RPG_RT.ldb breaks its framing: the project will not open
  PROJECT_DATABASE_MISSING,     // no RPG_RT.ldb: the project will not open
  PROJECT_DATABASE_UNREADABLE,  // there, but it could not be read: not checked
  PROJECT_MAP_FILE_DAMAGED,     // a map file breaks its framing: that map will not open
  PROJECT_MAP_FILE_UNREADABLE,  // there, but it could not be read: not checked
  PROJECT_MAP_FILE_EMPTY,       // 0 bytes, as a new map not yet saved leaves it: no damage
  PROJECT_RUN_LEFTOVER,         // a run was stopped part-way and left this file: running again finishes it
  PROJECT_UNDO_LEFTOVER,        // an undo was stopped part-way and keeps here what went back: undoing again finishes it
  PROJECT_LOCK_LEFTOVER,        // the folder's lock file: a run is changing the project, or one stopped
  PROJECT_EMPTY_OWN_FILE,       // 0 bytes at a name the tool writes: it holds nothing, and deleting it loses nothing
};

struct ProjectFinding {
  ProjectFindingKind kind = PROJECT_DATABASE_MISSING;
  TreeFindingLevel level = FINDING_SERIOUS;
  std::string file;             // RPG_RT.ldb, or the name as listed
  std::int32_t mapNumber = 0;   // a map file's number
  FileFraming framing;          // where the file breaks, or the system's words when it could not be read
};

// The findings of a reading that looked at the rest of the project
// (readProjectFiles): the database first, then the map files in listing
// order, then what a stopped run left (a file of 0 bytes among those, or at
// another of the tool's names, as an empty file: it holds nothing to finish
// from); empty when it did not look.
std::vector<ProjectFinding> projectFindingsOf(const ProjectReading& reading);
// The same from the database's framing, the map files that are not sound and what a stopped run left.
std::vector<ProjectFinding> projectFindingsOf(const FileFraming& database, const std::vector<MapFileFraming>& maps,
                                              const std::vector<std::string>& leftovers,
                                              const std::vector<std::string>& emptyOwnFiles = {});

// Whether a finding stops the project, or some of its maps, from opening.
bool projectStops(const std::vector<ProjectFinding>& findings);
// How many findings are of `kind`.
std::size_t projectFindingCount(const std::vector<ProjectFinding>& findings, ProjectFindingKind kind);
