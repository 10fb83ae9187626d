#include "core/writing/backup_rule.h"

MapTreeReplacement chooseReplacement(const TreeFile& current, const TreeFile& backup, const std::string& newBytes) {
  if (current.state == WHOLE_FILE_READ && current.bytes == newBytes) return REPLACE_NOTHING;
  return chooseReplacementOfOtherBytes(current, backup);
}

MapTreeReplacement chooseReplacementOfOtherBytes(const TreeFile& current, const TreeFile& backup) {
  if (current.state == WHOLE_FILE_MISSING) return REPLACE_NEW_FILE;
  if (backup.state == WHOLE_FILE_MISSING) return REPLACE_ROTATE;
  if (treeFileUnreadable(current)) {
    // It may know anything: it takes the slot only from a backup that knows nothing.
    return backup.state == WHOLE_FILE_READ && backup.knowledge == TREE_KNOWS_NOTHING ? REPLACE_ROTATE : REPLACE_REFUSED;
  }
  if (treeFileUnreadable(backup)) {
    // It may know anything: only a file that knows nothing is replaced beside it.
    return current.knowledge == TREE_KNOWS_NOTHING ? REPLACE_KEEP_BACKUP : REPLACE_REFUSED;
  }
  // Two files that know nothing: the slot turns over as it always did.
  if (backup.knowledge == TREE_KNOWS_NOTHING) return REPLACE_ROTATE;
  if (current.knowledge == TREE_KNOWS_NOTHING) return REPLACE_KEEP_BACKUP;
  if (!treeKnowsBeyond(current.record, backup.record)) return REPLACE_KEEP_BACKUP;
  // Each knows something of its own (two named trees, or a damaged tree whose
  // garbled name counts as its own beside the intact backup): the slot holds
  // one, so the older backup is kept beside them rather than lost.
  return treeKnowsBeyond(backup.record, current.record) ? REPLACE_ROTATE_KEEPING_BACKUP_COPY : REPLACE_ROTATE;
}
