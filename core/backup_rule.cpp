/*
 * Picks how new map tree bytes replace the current file: no write when the bytes match, a plain
 * placement when no file exists, otherwise rotation into the single backup slot, unless the
 * current file knows nothing while the backup may know more.
 */
#include "core/backup_rule.h"

#include "core/map_tree_knowledge.h"

namespace {

bool knowsNothing(const TreeFile& file) {
  // Only a fully read file can know nothing; a file that is cut off or unreadable keeps its claim
  // to the backup slot.
  return file.state == WHOLE_FILE_READ && treeFileKnowledge(file.bytes) == TREE_KNOWS_NOTHING;
}

}  // namespace

TreeFile readTreeFile(const std::string& path) {
  TreeFile file;
  file.state = readWholeFile(path, file.bytes, MAP_TREE_READ_LIMIT);
  return file;
}

MapTreeReplacement chooseReplacement(const TreeFile& current, const TreeFile& backup, const std::string& newBytes) {
  if (current.state == WHOLE_FILE_READ && current.bytes == newBytes) return REPLACE_NOTHING;
  return chooseReplacementOfOtherBytes(current, backup);
}

MapTreeReplacement chooseReplacementOfOtherBytes(const TreeFile& current, const TreeFile& backup) {
  if (current.state == WHOLE_FILE_MISSING) return REPLACE_NEW_FILE;
  // The backup is looked at first: it is most often the one that knows nothing.
  if (backup.state != WHOLE_FILE_MISSING && !knowsNothing(backup) && knowsNothing(current)) return REPLACE_KEEP_BACKUP;
  return REPLACE_ROTATE;
}
