/*
 * Completes a plan whose bytes are already chosen: it sizes them, asks the backup rule how they
 * replace the map tree file, and then records either a refusal, taken from whichever file was
 * unreadable, or why anything is written.
 */
#include "core/writing/tree_write.h"

void decideWrite(TreeWrite& write, const TreeFile& current, const TreeFile& backup, RunCause mapTreeUnreadable,
                 bool currentMovedIn) {
  write.fileSize = static_cast<std::int64_t>(write.tree.bytes.size());
  write.hasMapTreeFile = current.state != WHOLE_FILE_MISSING;
  write.replacement = currentMovedIn ? REPLACE_NOTHING : chooseReplacement(current, backup, write.tree.bytes);
  if (write.replacement == REPLACE_REFUSED) {
    // A file that cannot be read may hold the only named tree: nothing moves on a guess.
    const bool currentUnreadable = treeFileUnreadable(current);
    write.ok = false;
    // When the map tree file itself read fine, the refusal's cause, failure and system words are
    // the backup's.
    write.cause = currentUnreadable ? mapTreeUnreadable : CAUSE_BACKUP_UNREADABLE;
    write.unreadableFailure = currentUnreadable ? current.failure : backup.failure;
    write.systemSays = currentUnreadable ? current.systemSays : backup.systemSays;
    write.nothing = NOTHING_REFUSED;
    return;
  }
  write.ok = true;
  write.cause = CAUSE_NONE;
  if (write.replacement != REPLACE_NOTHING) {
    write.nothing = NOTHING_BUT_WRITE;
  } else {
    write.nothing = write.treeSound ? NOTHING_TREE_SOUND : NOTHING_SAME_BYTES;
  }
}
