/*
 * Builds a TreeFile from a path or from bytes already read. readTreeFile reads with a size cap and
 * hands only a whole read to treeFileOf, which keeps the bytes and decodes them once.
 */
#include "core/tree/tree_file.h"

#include <utility>

#include "core/tree/map_tree_reader.h"

TreeFile treeFileOf(std::string bytes) {
  TreeFile file;
  file.state = WHOLE_FILE_READ;
  file.bytes = std::move(bytes);
  // Decodes the moved-in member, so this must follow the move above.
  file.record = readMapTree(file.bytes);
  file.knowledge = treeFileKnowledge(file.bytes, file.record);
  return file;
}

TreeFile readTreeFile(const std::string& path) {
  std::string bytes;
  TreeFile file;
  const WholeFileRead state = readWholeFile(path, bytes, MAP_TREE_READ_LIMIT, &file.failure, &file.systemSays);
  // A missing or unreadable file keeps empty bytes and TREE_KNOWS_NOTHING, plus whatever failure
  // details readWholeFile wrote.
  if (state == WHOLE_FILE_READ) return treeFileOf(std::move(bytes));
  file.state = state;
  return file;
}
