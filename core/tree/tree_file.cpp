#include "core/tree/tree_file.h"

#include <utility>

#include "core/tree/map_tree_reader.h"

TreeFile treeFileOf(std::string bytes) {
  TreeFile file;
  file.state = WHOLE_FILE_READ;
  file.bytes = std::move(bytes);
  file.record = readMapTree(file.bytes);
  file.knowledge = treeFileKnowledge(file.bytes, file.record);
  return file;
}

TreeFile readTreeFile(const std::string& path) {
  std::string bytes;
  FileFailure failure = FileFailure::Unknown;
  const WholeFileRead state = readWholeFile(path, bytes, MAP_TREE_READ_LIMIT, &failure);
  if (state == WHOLE_FILE_READ) return treeFileOf(std::move(bytes));
  TreeFile file;
  file.state = state;
  file.failure = failure;
  return file;
}
