#pragma once
// Which file keeps the backup slot when a new map tree file is put in place.
// The slot holds one file: the file leaving the map tree path takes it only
// when it knows something the backup does not (core/tree/map_tree_knowledge.h), so
// running the plain regeneration twice, a rescue after it, or a rescue of a
// damaged copy of the backup never throws away the only named tree; when each
// knows something the other does not, the older backup is kept as a copy
// beside them. A file that cannot be read is never moved into or out of the
// slot on a guess. Pure.

#include <cstdint>
#include <string>

#include "core/tree/tree_file.h"

enum MapTreeReplacement : std::uint8_t {
  REPLACE_NOTHING,      // the map tree file already holds the new bytes: nothing is written
  REPLACE_NEW_FILE,     // no map tree file: the new one is put in place, a backup stays as it is
  REPLACE_ROTATE,       // the map tree file becomes the backup, an older backup goes
  REPLACE_KEEP_BACKUP,  // the map tree file knows nothing the backup lacks: it is replaced, the backup stays
  REPLACE_REFUSED,      // a file that cannot be read may know more: nothing may change
  // Each knows what the other does not: the map tree file becomes the backup,
  // and the older backup is kept beside them as a copy (olderBackupCopyName).
  REPLACE_ROTATE_KEEPING_BACKUP_COPY,
};

MapTreeReplacement chooseReplacement(const TreeFile& current, const TreeFile& backup, const std::string& newBytes);

// The same for new bytes that differ from the map tree file's (never REPLACE_NOTHING).
MapTreeReplacement chooseReplacementOfOtherBytes(const TreeFile& current, const TreeFile& backup);
