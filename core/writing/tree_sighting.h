#pragma once
// What the disk shows once a run has ended: where the previous map tree file
// is and whether the backup holds what the run left there, told from the
// files' bytes as they are now, never from where the run stopped (another
// program may have changed them meanwhile). The files are compared with what
// the run read at its start through a print of their bytes, so the run need
// not keep them in memory.
//
//   TreePrints prints = printsOf(reading);           // before the run changes anything
//   ... the transaction ...
//   sightAfterRun(folder, prints, failed, replacement, said);  // outside the FolderReadScope

#include <cstdint>
#include <string>

#include "core/writing/backup_rule.h"
#include "core/project/project_files.h"

// Where the previous map tree file was seen once a run had ended, by its
// bytes at the map tree path and the backup path, looked at on the disk
// after the run (another program may have changed them meanwhile).
enum PreviousTreePlace : std::uint8_t {
  PREVIOUS_NOT_SAID = 0,     // nothing to say: there was none, or the run changed nothing
  PREVIOUS_AT_MAP_TREE,      // the map tree path holds its bytes
  PREVIOUS_AT_BACKUP,        // the backup path holds them (and the map tree path does not)
  PREVIOUS_GONE,             // neither holds them
  PREVIOUS_UNKNOWN,          // a file could not be read, so it could not be told
};

// The length of some bytes and a 64-bit hash of them.
struct BytesPrint {
  bool known = false;  // false: the file was not read whole (missing or unreadable)
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const BytesPrint& other) const = default;
};

BytesPrint bytesPrint(const std::string& bytes);
// Known only for a file read whole.
BytesPrint bytesPrint(const TreeFile& file);

// The map tree file and the backup as the run read them at its start.
struct TreePrints {
  WholeFileRead previousState = WHOLE_FILE_MISSING;  // the map tree file's
  BytesPrint previous;
  BytesPrint earlierBackup;
};

TreePrints treePrints(const TreeFile& current, const TreeFile& backup);

// What the report says about the previous map tree file and the backup.
struct BackupSighting {
  PreviousTreePlace previousTree = PREVIOUS_NOT_SAID;
  bool backupKept = false;       // the backup path holds the previous map tree file
  bool olderBackupKept = false;  // no map tree file was there, and the backup is the one there was
  bool backupKnewMore = false;   // the backup was kept as the file that knows more, and is still that file
  // The name the older backup was kept under as a copy, when it holds the
  // earlier backup's bytes there; else empty.
  std::string olderBackupCopy;
  // PREVIOUS_UNKNOWN: the read that failed, its path and the system's words (failedCallText).
  std::string previousTreeSays;
};

// How a run ended, and what it says about the previous map tree file and the
// backup (BackupSighting), as the disk showed them after the run; the plain
// run's report and the rescue's are one each.
struct RunOutcome : BackupSighting {
  bool ok = false;              // the plan allowed the run and, when it wrote, the transaction went through
  RunCause cause = CAUSE_NONE;  // why not: the lock's, the plan's or the transaction's
  std::string systemSays;       // the call that failed, its path and the system's own words
};

// Looks at the map tree path and the backup path of `projectFolder` after a
// run that went as far as its transaction. `said` is what the transaction
// believed (only its olderBackupKept, backupKnewMore and olderBackupCopy are used, and only
// when the disk confirms them). Call it outside any FolderReadScope, so the
// files are looked at afresh.
BackupSighting sightAfterRun(const std::string& projectFolder, const TreePrints& prints, bool failed,
                             MapTreeReplacement replacement, const BackupSighting& said);
