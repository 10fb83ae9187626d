#pragma once
// A map tree file (RPG_RT.lmt, its backup or another copy) as a run has it:
// its bytes, read once, and their reading, decoded once. The backup rule, the
// check and the rescue all decide from this record; none reads or decodes a
// file again.

#include <cstddef>
#include <string>

#include "core/tree/map_tree_knowledge.h"
#include "core/tree/map_tree_record.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

// A map tree file larger than this is read only up to it (the rest counts as
// cut off): a real one is far smaller, and nothing is ever allocated beyond it.
constexpr std::size_t MAP_TREE_READ_LIMIT = 16u << 20;

struct TreeFile {
  WholeFileRead state = WHOLE_FILE_MISSING;
  FileFailure failure = FileFailure::Unknown;  // the system's reason, when unreadable
  std::string systemSays;                      // and the call, the path and the system's words (failedCallText)
  std::string bytes;                           // when read
  TreeRecord record;                           // the bytes' reading, when read
  TreeKnowledge knowledge = TREE_KNOWS_NOTHING;
};

// Reads and decodes the file at `path`.
TreeFile readTreeFile(const std::string& path);

// A file read as `bytes`, decoded.
TreeFile treeFileOf(std::string bytes);

// Whether the file is there but could not be read whole: what it holds is unknown.
inline bool treeFileUnreadable(const TreeFile& file) { return file.state == WHOLE_FILE_UNREADABLE; }

// Whether the file was read and knows more than the plain run writes.
inline bool treeFileKnowsMore(const TreeFile& file) {
  return file.state == WHOLE_FILE_READ && file.knowledge == TREE_KNOWS_MORE;
}
