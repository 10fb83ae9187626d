#pragma once
// Which file keeps the backup slot when a new map tree file is put in place.
// The slot holds one file; the rule makes sure that a file which knows
// nothing (see core/map_tree_knowledge.h) never takes it from one that knows
// more, so running the plain regeneration twice, or a rescue after it, never
// throws away the only named tree. Pure, apart from readTreeFile.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/whole_file.h"

// A map tree file larger than this is read only up to it (the rest counts as
// cut off): a real one is far smaller, and nothing is ever allocated beyond it.
constexpr std::size_t MAP_TREE_READ_LIMIT = 16u << 20;

// A map tree file (or its backup) as read.
struct TreeFile {
  WholeFileRead state = WHOLE_FILE_MISSING;
  std::string bytes;  // when state is WHOLE_FILE_READ
};

TreeFile readTreeFile(const std::string& path);

enum MapTreeReplacement : std::uint8_t {
  REPLACE_NOTHING,      // the map tree file already holds the new bytes: nothing is written
  REPLACE_NEW_FILE,     // no map tree file: the new one is put in place, a backup stays as it is
  REPLACE_ROTATE,       // the map tree file becomes the backup, an older backup goes
  REPLACE_KEEP_BACKUP,  // the map tree file knows nothing the backup lacks: it is replaced, the backup stays
};

// A file that cannot be read counts as one that knows more: what it holds is unknown.
MapTreeReplacement chooseReplacement(const TreeFile& current, const TreeFile& backup, const std::string& newBytes);

// The same for new bytes that differ from the map tree file's (never REPLACE_NOTHING).
MapTreeReplacement chooseReplacementOfOtherBytes(const TreeFile& current, const TreeFile& backup);
