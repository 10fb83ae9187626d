#pragma once
// The project as one run reads it, before anything is decided: the title, the
// map list, the map tree file and its backup (and, for a rescue from another
// copy, that copy). Every command reads through here once and then decides
// from the record alone (the plain run's plan, the check, the rescue's plan),
// so what is decided and what is written rest on one reading.
//
//   readProject → plan (pure) → transaction

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/tree_file.h"
#include "core/tree/map_id_list.h"
#include "core/project/map_scan.h"
#include "core/project/map_tree_copies.h"
#include "core/project/project_file_framing.h"
#include "core/project/project_files.h"


// A map file whose framing is not sound: damaged, empty or unreadable.
struct MapFileFraming {
  std::string name;  // as listed
  std::int32_t number = 0;
  FileFraming framing;
};

struct ProjectReading {
  std::string folder;
  std::string title;                               // empty when none was found
  RunCause mapsCause = CAUSE_NONE;  // why the map list cannot be used (then it is empty)
  // When the listing failed, or else the settings file is there but could
  // not be read: the call, the path and the system's words (failedCallText);
  // empty otherwise.
  std::string systemSays;
  MapIdList mapIds;                                // in listing order
  std::vector<LeftOutMapFile> leftOutMapFiles;     // map files whose number an earlier one gave
  // Each map tree file read once and decoded once.
  TreeFile current;                                // RPG_RT.lmt
  TreeFile backup;                                 // RPG_RT.lmt.bak
  std::string copyPath;                            // the copy named to rescue from; empty for none
  TreeFile copy;
  bool copyIsNotAFile = false;                     // when a folder, a pipe or a device is there (never opened)

  // The rest of the project (readProjectFiles); left empty by readProject.
  bool projectFilesRead = false;
  FileFraming database;                            // RPG_RT.ldb
  std::uint32_t mapFilesFramed = 0;                // map files whose framing was looked at
  std::vector<MapFileFraming> mapFileTrouble;      // those not sound, in listing order
  std::uint64_t framingBytesRead = 0;              // by all the framing reads together
  std::uint32_t framingReads = 0;
  TreeCopies treeCopies;                           // the other copies of the map tree file
  // The temporary files a run that was stopped left (RPG_RT.lmt.tmp,
  // RPG_RT.lmt.bak.tmp), as listed: running again finishes it.
  std::vector<std::string> runLeftovers;
  // Files of 0 bytes at the names the tool writes (RPG_RT.lmt.bak, a kept
  // copy, RPG_RT.lmt.undo, a temporary file), as listed: they hold nothing.
  std::vector<std::string> emptyOwnFiles;
};

// Reads the project folder (inside one FolderReadScope) and, when
// `copyPath` is not empty, that copy of a map tree file. Changes nothing.
ProjectReading readProject(const std::string& projectFolder, const std::string& copyPath = std::string());

// Adds the rest of the project to a reading: the framing of RPG_RT.ldb and
// of every listed map file (chunk headers only), and the copies of the map
// tree file within reach. Changes nothing.
void readProjectFiles(ProjectReading& reading);

// What a rescue reads: readProject, and without a copy named on purpose the
// other copies of the map tree within reach, which may hold what it lacks.
ProjectReading readProjectToRescue(const std::string& projectFolder, const std::string& copyPath = std::string());

// readProject, then readProjectFiles, in one folder reading.
ProjectReading readWholeProject(const std::string& projectFolder, const std::string& copyPath = std::string());
