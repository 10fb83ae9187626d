#include "core/writing/tree_sighting.h"

#include <cstring>

#include "lib/file_names.h"
#include "lib/whole_file.h"

namespace {

// What a file at `path` is against a print.
enum class Seen { Same, Other, Missing, Unknown };

// A file that cannot be read gets its failed call, path and the system's words in `said` when given.
Seen seeFile(const std::string& path, const BytesPrint& expected, std::string* said = nullptr) {
  std::string bytes;
  // One byte more than expected tells a longer file from the expected one.
  const WholeFileRead read = readWholeFile(path, bytes, expected.known ? expected.size + 1 : 0, nullptr, said);
  if (read == WHOLE_FILE_MISSING) return Seen::Missing;
  if (read != WHOLE_FILE_READ || !expected.known) return Seen::Unknown;
  return bytesPrint(bytes) == expected ? Seen::Same : Seen::Other;
}

// Where the previous map tree file is: at its own path, else at the backup path.
PreviousTreePlace previousPlace(const std::string& mapTree, const std::string& backup, const TreePrints& prints,
                                bool lookAtMapTree, std::string& said) {
  if (prints.previousState == WHOLE_FILE_MISSING) return PREVIOUS_NOT_SAID;
  if (!prints.previous.known) return PREVIOUS_UNKNOWN;
  bool unknown = false;
  if (lookAtMapTree) {
    const Seen atMapTree = seeFile(mapTree, prints.previous, &said);
    if (atMapTree == Seen::Same) return PREVIOUS_AT_MAP_TREE;
    unknown = atMapTree == Seen::Unknown;
  }
  const Seen atBackup = seeFile(backup, prints.previous, said.empty() ? &said : nullptr);
  if (atBackup == Seen::Same) return PREVIOUS_AT_BACKUP;
  return unknown || atBackup == Seen::Unknown ? PREVIOUS_UNKNOWN : PREVIOUS_GONE;
}

}  // namespace

BytesPrint bytesPrint(const std::string& bytes) {
  // A multiply-and-rotate hash in four lanes, thirty-two bytes at a time, the
  // lanes mixed together at the end: two different files of one length share
  // it only by a rare accident, and a large file costs about half an
  // instruction a byte.
  constexpr std::uint64_t MULTIPLIER = 0xBF58476D1CE4E5B9ULL;
  const auto rotated = [](std::uint64_t word) { return (word << 29) | (word >> 35); };
  const auto wordAt = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  };
  std::uint64_t first = 0x9E3779B97F4A7C15ULL ^ bytes.size(), second = 0xC2B2AE3D27D4EB4FULL,
                third = 0x165667B19E3779F9ULL, fourth = 0x85EBCA77C2B2AE63ULL;
  const char* const start = bytes.data();
  const char* const end = start + bytes.size() / 32 * 32;
  for (const char* at = start; at != end; at += 32) {
    first = rotated((first ^ wordAt(at)) * MULTIPLIER);
    second = rotated((second ^ wordAt(at + 8)) * MULTIPLIER);
    third = rotated((third ^ wordAt(at + 16)) * MULTIPLIER);
    fourth = rotated((fourth ^ wordAt(at + 24)) * MULTIPLIER);
  }
  std::size_t at = bytes.size() / 32 * 32;
  std::uint64_t hash = first;
  const auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * MULTIPLIER;
    hash ^= hash >> 32;
  };
  mix(second);
  mix(third);
  mix(fourth);
  for (; at + 8 <= bytes.size(); at += 8) mix(wordAt(bytes.data() + at));
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
  mix(tail);
  return {true, bytes.size(), hash};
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
    seen.previousTree = previousPlace(mapTree, backup, prints, true, seen.previousTreeSays);
  } else if (replacement == REPLACE_ROTATE || replacement == REPLACE_ROTATE_KEEPING_BACKUP_COPY) {
    // The new file is at the map tree path: the previous one should be the backup.
    seen.previousTree = previousPlace(mapTree, backup, prints, false, seen.previousTreeSays);
  } else if ((said.olderBackupKept || said.backupKnewMore) && seeFile(backup, prints.earlierBackup) == Seen::Same) {
    seen.olderBackupKept = said.olderBackupKept;
    seen.backupKnewMore = said.backupKnewMore;
  } else if (replacement == REPLACE_KEEP_BACKUP) {
    // The previous map tree file went on purpose, and the backup kept for it is not what it was.
    seen.previousTree = PREVIOUS_GONE;
  }
  if (seen.previousTree != PREVIOUS_UNKNOWN) seen.previousTreeSays.clear();
  seen.backupKept = seen.previousTree == PREVIOUS_AT_BACKUP;
  if (!said.olderBackupCopy.empty() &&
      seeFile(joinPath(projectFolder, said.olderBackupCopy), prints.earlierBackup) == Seen::Same) {
    seen.olderBackupCopy = said.olderBackupCopy;
  }
  return seen;
}
