/*
 * Turns a project reading into one ordered list of findings about the files beside the map tree:
 * the database first, then each map file that is not sound, then what a stopped run left, then
 * empty files at the tool's names. Each kind of finding is given a fixed level here. projectStops
 * and projectFindingCount only read the list afterwards.
 */
#include "core/project/project_findings.h"

#include <algorithm>

#include "core/project/project_reading.h"
#include "lib/ascii_case.h"
#include "lib/file_system.h"

std::vector<ProjectFinding> projectFindingsOf(const ProjectReading& reading) {
  // A plain reading leaves the database as FRAMING_MISSING. Without this guard, that reading would
  // be reported as a serious missing database.
  if (!reading.projectFilesRead) return {};
  return projectFindingsOf(reading.database, reading.mapFileTrouble, reading.runLeftovers, reading.emptyOwnFiles);
}

std::vector<ProjectFinding> projectFindingsOf(const FileFraming& database, const std::vector<MapFileFraming>& maps,
                                              const std::vector<std::string>& leftovers,
                                              const std::vector<std::string>& emptyOwnFiles) {
  std::vector<ProjectFinding> findings;
  // A damaged or missing database is serious, while an unreadable one is only a warning because it
  // was not checked. A sound or empty database adds nothing.
  switch (database.state) {
    case FRAMING_DAMAGED:
      findings.push_back({PROJECT_DATABASE_DAMAGED, FINDING_SERIOUS, "RPG_RT.ldb", 0, database});
      break;
    case FRAMING_MISSING:
      findings.push_back({PROJECT_DATABASE_MISSING, FINDING_SERIOUS, "RPG_RT.ldb", 0, database});
      break;
    case FRAMING_UNREADABLE:
      findings.push_back({PROJECT_DATABASE_UNREADABLE, FINDING_WARNING, "RPG_RT.ldb", 0, database});
      break;
    case FRAMING_SOUND:
    case FRAMING_EMPTY: break;
  }
  for (const MapFileFraming& map : maps) {
    // Missing and unreadable map files both become one unreadable warning. A 0-byte map file is
    // only a remark.
    switch (map.framing.state) {
      case FRAMING_DAMAGED:
        findings.push_back({PROJECT_MAP_FILE_DAMAGED, FINDING_SERIOUS, map.name, map.number, map.framing});
        break;
      case FRAMING_EMPTY:
        findings.push_back({PROJECT_MAP_FILE_EMPTY, FINDING_REMARK, map.name, map.number, map.framing});
        break;
      case FRAMING_SOUND: break;
      case FRAMING_MISSING:
      case FRAMING_UNREADABLE:
        findings.push_back({PROJECT_MAP_FILE_UNREADABLE, FINDING_WARNING, map.name, map.number, map.framing});
        break;
    }
  }
  // Names are compared ignoring ASCII case, so two spellings of the same leftover still match.
  const auto isEmpty = [&](const std::string& name) {
    return std::any_of(emptyOwnFiles.begin(), emptyOwnFiles.end(),
                       [&](const std::string& empty) { return equalIgnoringAsciiCase(empty, name); });
  };
  for (const std::string& leftover : leftovers) {
    // Skipping an empty leftover here keeps it from being reported twice: it appears once, below,
    // as an empty own file.
    if (isEmpty(leftover)) continue;  // told below: it holds nothing to finish from
    // The undo file and the lock file have kinds of their own, and any other leftover counts as a
    // run leftover. Only the lock file is a mere remark.
    const ProjectFindingKind kind = equalIgnoringAsciiCase(leftover, UNDO_FILE_NAME)          ? PROJECT_UNDO_LEFTOVER
                                    : equalIgnoringAsciiCase(leftover, FOLDER_LOCK_FILE_NAME) ? PROJECT_LOCK_LEFTOVER
                                                                                              : PROJECT_RUN_LEFTOVER;
    findings.push_back({kind, kind == PROJECT_LOCK_LEFTOVER ? FINDING_REMARK : FINDING_WARNING, leftover, 0,
                        FileFraming()});
  }
  for (const std::string& empty : emptyOwnFiles) {
    findings.push_back({PROJECT_EMPTY_OWN_FILE, FINDING_WARNING, empty, 0, FileFraming()});
  }
  return findings;
}

// Only the damaged or missing database and damaged map files are made serious above, so only those
// stop the project.
bool projectStops(const std::vector<ProjectFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const ProjectFinding& f) { return f.level == FINDING_SERIOUS; });
}

std::size_t projectFindingCount(const std::vector<ProjectFinding>& findings, ProjectFindingKind kind) {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [kind](const ProjectFinding& f) { return f.kind == kind; }));
}
