/*
 * Reduces a project reading to a print that can be compared, and checks a fresh reading against a
 * printed one.
 */
#include "core/writing/shown_plan.h"

ReadingPrint readingPrint(const ProjectReading& reading) {
  ReadingPrint print;
  print.made = true;
  print.title = reading.title;
  print.maps.assign(reading.mapIds.begin(), reading.mapIds.end());
  print.currentState = reading.current.state;
  print.current = bytesPrint(reading.current);
  print.backupState = reading.backup.state;
  print.backup = bytesPrint(reading.backup);
  print.copy = bytesPrint(reading.copy);
  // Order counts: the default equality compares the copies in the order the reading holds them.
  for (const TreeCopy& copy : reading.treeCopies.copies) print.copies.emplace_back(copy.shownPath, bytesPrint(copy.file));
  return print;
}

bool sameAsShown(const ReadingPrint& shown, const ProjectReading& now) {
  return !shown.made || readingPrint(now) == shown;
}
