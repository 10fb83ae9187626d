#pragma once
// What a run writes, planned once from the reading and pure: the new map tree
// file's bytes, or nothing to write and why; whether a map tree file is there
// to be replaced; and what becomes of it and of the backup (the backup rule's
// replacement: the previous tree rotates into RPG_RT.lmt.bak, the backup is
// kept because it knows more, the older backup is kept as a copy beside them,
// or there was no previous tree). The plain run's plan and the rescue's carry
// one each; the run (core/writing/tree_run.h) applies it and every view renders it.

#include <cstdint>
#include <string>

#include "core/project/project_files.h"
#include "core/tree/map_tree_format.h"
#include "core/writing/backup_rule.h"
#include "lib/file_system.h"

// Why a run writes nothing.
enum NothingToWrite : std::uint8_t {
  NOTHING_BUT_WRITE,   // there is something to write: the run writes `tree`
  NOTHING_TREE_SOUND,  // the tree is sound: the rescue keeps it, and the map tree file holds it already
  NOTHING_SAME_BYTES,  // the map tree file already holds these very bytes
  NOTHING_REFUSED,     // the run is refused (`cause` says why)
};

// Where the bytes a run writes come from.
enum WrittenTree : std::uint8_t {
  WRITTEN_MADE,            // the run made them
  WRITTEN_SOURCE_AS_READ,  // the file rescued from, read whole and unchanged
  WRITTEN_BACKUP_AS_READ,  // the backup (RPG_RT.lmt.bak), read whole and unchanged
};

struct TreeWrite {
  bool ok = false;                          // the run may go on (it writes, or has nothing to write)
  RunCause cause = CAUSE_NONE;              // why it may not
  FileFailure unreadableFailure = FileFailure::Unknown;  // the system's reason, for an unreadable file
  // For a file that could not be read or a folder that could not be listed:
  // the call, the path and the system's own words (failedCallText).
  std::string systemSays;
  NothingToWrite nothing = NOTHING_REFUSED;
  // The rescue keeps the tree as read: nothing of it changes, nothing comes
  // from another file (it may still be written, rescued from a copy).
  bool treeSound = false;
  MapTreeBlocks tree;                       // the new map tree file, in the blocks it is written in
  std::int64_t fileSize = 0;                // its bytes
  WrittenTree writtenAsRead = WRITTEN_MADE;  // the new tree is a file read whole, unchanged, or one made
  bool hasMapTreeFile = false;              // a map tree file is there to become the backup
  // How the new file is put in place, and so what becomes the backup;
  // REPLACE_NOTHING when there is nothing to write, REPLACE_REFUSED when a
  // file that cannot be read may know more.
  MapTreeReplacement replacement = REPLACE_ROTATE;
};

// Whether the run writes a new map tree file.
inline bool writesTree(const TreeWrite& write) { return write.nothing == NOTHING_BUT_WRITE; }

// Ends a plan whose bytes are chosen: sets the size, the replacement as the
// backup rule says, and why nothing is written (or the refusal, with the
// unreadable file's cause: `mapTreeUnreadable` names the map tree file's).
// `currentMovedIn`: the bytes are `current`'s own, read whole and moved into
// the plan, so the two are the same without comparing them.
void decideWrite(TreeWrite& write, const TreeFile& current, const TreeFile& backup, RunCause mapTreeUnreadable,
                 bool currentMovedIn = false);
