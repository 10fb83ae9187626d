#include "core/tree_sighting.h"

#include "lib/file_names.h"
#include "lib/whole_file.h"

namespace {

// What a file at `path` is against a print.
enum class Seen { Same, Other, Missing, Unknown };

Seen seeFile(const std::string& path, const BytesPrint& expected) {
  std::string bytes;
  // One byte more than expected tells a longer file from the expected one.
  const WholeFileRead read = readWholeFile(path, bytes, expected.known ? expected.size + 1 : 0);
  if (read == WHOLE_FILE_MISSING) return Seen::Missing;
  if (read != WHOLE_FILE_READ || !expected.known) return Seen::Unknown;
  return bytesPrint(bytes) == expected ? Seen::Same : Seen::Other;
}

// Where the previous map tree file is: at its own path, else at the backup path.
PreviousTreePlace previousPlace(const std::string& mapTree, const std::string& backup, const TreePrints& prints,
                                bool lookAtMapTree) {
  if (prints.previousState == WHOLE_FILE_MISSING) return PREVIOUS_NOT_SAID;
  if (!prints.previous.known) return PREVIOUS_UNKNOWN;
  bool unknown = false;
  if (lookAtMapTree) {
    const Seen atMapTree = seeFile(mapTree, prints.previous);
    if (atMapTree == Seen::Same) return PREVIOUS_AT_MAP_TREE;
    unknown = atMapTree == Seen::Unknown;
  }
  const Seen atBackup = seeFile(backup, prints.previous);
  if (atBackup == Seen::Same) return PREVIOUS_AT_BACKUP;
  return unknown || atBackup == Seen::Unknown ? PREVIOUS_UNKNOWN : PREVIOUS_GONE;
}

}  // namespace

BytesPrint bytesPrint(const std::string& bytes) {
  // FNV-1a, and a second hash with another start and multiplier, so that two
  // different files share both only by a rare accident.
  std::uint64_t first = 14695981039346656037ULL;
  std::uint64_t second = 0x9E3779B97F4A7C15ULL;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    first = (first ^ byte) * 1099511628211ULL;
    second = (second + byte + 1) * 0xBF58476D1CE4E5B9ULL;
    second ^= second >> 31;
  }
  return {true, bytes.size(), first, second};
}

BytesPrint bytesPrint(const TreeFile& file) {
  return file.state == WHOLE_FILE_READ ? bytesPrint(file.bytes) : BytesPrint();
}

TreePrints treePrints(const TreeFile& current, const TreeFile& backup) {
  return {current.state, bytesPrint(current), bytesPrint(backup)};
}

BackupSighting sightAfterRun(const std::string& projectFolder, const TreePrints& prints, bool failed,
                             MapTreeReplacement replacement, const BackupSighting& said) {
  const std::string mapTree = joinPath(projectFolder, MAP_TREE_FILE_NAME);
  const std::string backup = joinPath(projectFolder, BACKUP_FILE_NAME);
  BackupSighting seen;
  if (failed) {
    seen.previousTree = previousPlace(mapTree, backup, prints, true);
  } else if (replacement == REPLACE_ROTATE) {
    // The new file is at the map tree path: the previous one should be the backup.
    seen.previousTree = previousPlace(mapTree, backup, prints, false);
  } else if ((said.olderBackupKept || said.backupKnewMore) && seeFile(backup, prints.earlierBackup) == Seen::Same) {
    seen.olderBackupKept = said.olderBackupKept;
    seen.backupKnewMore = said.backupKnewMore;
  } else if (replacement == REPLACE_KEEP_BACKUP) {
    // The previous map tree file went on purpose, and the backup kept for it is not what it was.
    seen.previousTree = PREVIOUS_GONE;
  }
  seen.backupKept = seen.previousTree == PREVIOUS_AT_BACKUP ? 1 : 0;
  return seen;
}
