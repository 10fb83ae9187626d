#pragma once
// Write what was shown: a window that shows the user a plan and asks before
// it writes hands the run the print of the reading that plan came from. The
// run reads the project again under the folder's lock, as every run does, and
// when any file that reading rests on has changed since (the map tree file,
// the backup, the other copies of the map tree, the listing of the map files,
// the title) it writes nothing and says so: the plan the user confirmed is the
// only plan ever written.
//
//   const ProjectCheck check = checkProject(folder);       // shown, then confirmed
//   rescueProject(folder, "", false, &check.shownPrint);   // CAUSE_CHANGED_SINCE_SHOWN when it changed

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/project/project_reading.h"
#include "core/writing/tree_sighting.h"

struct ReadingPrint {
  bool made = false;  // false: no reading was printed (nothing to compare with)
  std::string title;
  std::vector<std::int32_t> maps;  // in listing order
  WholeFileRead currentState = WHOLE_FILE_MISSING;
  BytesPrint current;
  WholeFileRead backupState = WHOLE_FILE_MISSING;
  BytesPrint backup;
  BytesPrint copy;  // the copy named to rescue from
  std::vector<std::pair<std::string, BytesPrint>> copies;  // the other copies read, as shown
  bool operator==(const ReadingPrint& other) const = default;
};

// The print of what `reading` read. Pure.
ReadingPrint readingPrint(const ProjectReading& reading);

// Whether a reading made now rests on the same files as the one shown; a
// print never made (no plan was shown) agrees with any reading.
bool sameAsShown(const ReadingPrint& shown, const ProjectReading& now);
