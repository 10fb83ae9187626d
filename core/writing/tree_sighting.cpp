#include "core/writing/tree_sighting.h"

#include <algorithm>
#include <cstring>

#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

namespace {

// The print of bytes taken a stretch at a time, the same as bytesPrint of
// them all: a multiply-and-rotate hash in four lanes, thirty-two bytes at a
// time, the lanes mixed together at the end with the last bytes. Two
// different files of one length share it only by a rare accident, and a
// large file costs about half an instruction a byte.
class BytesPrinter {
 public:
  static constexpr std::size_t BLOCK = 32;

  explicit BytesPrinter(std::uint64_t size) : size_(size), first_(0x9E3779B97F4A7C15ULL ^ size) {}

  // Takes `count` bytes, a whole number of blocks.
  void blocks(const char* at, std::size_t count) {
    for (const char* const end = at + count; at != end; at += BLOCK) {
      first_ = rotated((first_ ^ wordAt(at)) * MULTIPLIER);
      second_ = rotated((second_ ^ wordAt(at + 8)) * MULTIPLIER);
      third_ = rotated((third_ ^ wordAt(at + 16)) * MULTIPLIER);
      fourth_ = rotated((fourth_ ^ wordAt(at + 24)) * MULTIPLIER);
    }
  }

  // The print, with the last `count` bytes (fewer than a block).
  BytesPrint finish(const char* rest, std::size_t count) const {
    std::uint64_t hash = first_;
    const auto mix = [&hash](std::uint64_t word) {
      hash = (hash ^ word) * MULTIPLIER;
      hash ^= hash >> 32;
    };
    mix(second_);
    mix(third_);
    mix(fourth_);
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) mix(wordAt(rest + at));
    std::uint64_t tail = 0;
    std::memcpy(&tail, rest + at, count - at);
    mix(tail);
    return {true, size_, hash};
  }

 private:
  static constexpr std::uint64_t MULTIPLIER = 0xBF58476D1CE4E5B9ULL;
  static std::uint64_t rotated(std::uint64_t word) { return (word << 29) | (word >> 35); }
  static std::uint64_t wordAt(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  }

  std::uint64_t size_;
  std::uint64_t first_;
  std::uint64_t second_ = 0xC2B2AE3D27D4EB4FULL;
  std::uint64_t third_ = 0x165667B19E3779F9ULL;
  std::uint64_t fourth_ = 0x85EBCA77C2B2AE63ULL;
};

// What a file at `path` is against a print.
enum class Seen { Same, Other, Missing, Unknown };

// A file that cannot be read gets its failed call, path and the system's words in `said` when given.
// It is read as readWholeFile reads it, up to one byte more than expected
// (which tells a longer file from the expected one), but a stretch at a time
// into a buffer of its own, printed as it comes: no copy of the whole file.
Seen seeFile(const std::string& path, const BytesPrint& expected, std::string* said = nullptr) {
  FileSystem& fs = fileSystem();
  ReadHandle file;
  if (!fs.openToRead(path, file)) {
    // The words are taken right after the failing call, before another call changes them.
    std::string opening;
    if (said != nullptr) opening = failedCallText("open", path);
    if (!fileIsAt(path)) return Seen::Missing;
    if (said != nullptr) *said = opening;
    return Seen::Unknown;
  }
  const std::int64_t size = fs.sizeOf(file);
  if (size < 0) {
    if (said != nullptr) *said = failedCallText("fstat", path);
    fs.closeToRead(file);
    return Seen::Unknown;
  }
  const std::uint64_t limit = expected.known ? expected.size + 1 : 0;
  const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(size), limit);
  // A whole number of blocks: each stretch but the last is printed whole.
  constexpr std::size_t STRETCH = 1024 * BytesPrinter::BLOCK;
  char buffer[STRETCH];
  BytesPrinter printer(wanted);
  std::size_t last = 0;  // the bytes of the last stretch read
  for (std::uint64_t done = 0; done < wanted; done += last) {
    last = static_cast<std::size_t>(std::min<std::uint64_t>(STRETCH, wanted - done));
    // Each read gives fewer bytes only where the file ends: a file that ends
    // before the size told is cut meanwhile or on a failing disk.
    if (fs.readAt(file, static_cast<std::int64_t>(done), buffer, last) != static_cast<std::int64_t>(last)) {
      if (said != nullptr) *said = failedCallText("read", path);
      fs.closeToRead(file);
      return Seen::Unknown;
    }
    printer.blocks(buffer, last / BytesPrinter::BLOCK * BytesPrinter::BLOCK);
  }
  fs.closeToRead(file);
  if (!expected.known) return Seen::Unknown;
  const std::size_t rest = last % BytesPrinter::BLOCK;
  return printer.finish(buffer + (last - rest), rest) == expected ? Seen::Same : Seen::Other;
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
  BytesPrinter printer(bytes.size());
  const std::size_t rest = bytes.size() % BytesPrinter::BLOCK;
  printer.blocks(bytes.data(), bytes.size() - rest);
  return printer.finish(bytes.data() + (bytes.size() - rest), rest);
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
