#include "core/project/project_file_framing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/tree/map_tree_format.h"
#include "lib/file_names.h"
#include "lib/file_system.h"

namespace {

// The first read brings this many bytes: a whole map file of the common
// sizes, in one call of the system.
constexpr std::size_t FIRST_READ_SIZE = 64 * 1024;
// A read past the first brings this many bytes: a chunk header past a large
// chunk costs one.
constexpr std::size_t WINDOW_SIZE = 256;
// A database up to this size is read whole after the first read.
constexpr std::size_t WHOLE_DATABASE_LIMIT = 16 * 1024 * 1024;
// A chunk header: two compact numbers of at most five bytes.
constexpr std::size_t LONGEST_HEADER = 10;
constexpr int COMPACT_NUMBER_BYTES = 5;

// The shape of a database section, by its chunk id.
enum SectionShape : std::uint8_t { SECTION_OPAQUE, SECTION_LIST, SECTION_RECORD };

SectionShape sectionShape(std::uint64_t id) {
  if ((id >= 0x0B && id <= 0x14) || (id >= 0x17 && id <= 0x19) || id == 0x1E || id == 0x20) return SECTION_LIST;
  if (id == 0x15 || id == 0x16 || id == 0x1D) return SECTION_RECORD;
  return SECTION_OPAQUE;
}

std::string_view bannerText(ProjectFileKind kind) {
  return kind == PROJECT_FILE_DATABASE ? std::string_view("LcfDataBase") : std::string_view("LcfMapUnit");
}

// The file seen through a window of bytes: `fetch(offset, wanted, window,
// windowSize)` points the window at bytes from `offset` on, at least `wanted`
// of them; it returns false when the bytes cannot be read.
template <typename Fetch>
class FramingWalk {
 public:
  FramingWalk(std::int64_t size, ProjectFileKind kind, Fetch& fetch) : size_(size), kind_(kind), fetch_(fetch) {}

  FileFraming run() {
    result_.size = size_;
    if (size_ == 0) return kind_ == PROJECT_FILE_MAP ? finish(FRAMING_EMPTY) : broken(FRAMING_BREAK_BANNER, 0);
    std::int64_t pos = 0;
    if (!readBanner(pos)) return result_;
    for (;;) {
      if (pos == size_) {
        return kind_ == PROJECT_FILE_DATABASE ? finish(FRAMING_SOUND) : broken(FRAMING_BREAK_NO_END_MARK, pos);
      }
      const std::int64_t chunkStart = pos;
      std::uint64_t id = 0;
      std::uint64_t length = 0;
      if (!number(pos, id, chunkStart)) return result_;
      if (id == 0) {
        if (kind_ == PROJECT_FILE_MAP && pos == size_) return finish(FRAMING_SOUND);
        return broken(FRAMING_BREAK_END_MARK, chunkStart);
      }
      if (!number(pos, length, chunkStart)) return result_;
      if (length > static_cast<std::uint64_t>(size_ - pos)) return broken(FRAMING_BREAK_PAST_END, chunkStart);
      const std::int64_t sectionEnd = pos + static_cast<std::int64_t>(length);
      if (kind_ == PROJECT_FILE_DATABASE && sectionShape(id) != SECTION_OPAQUE &&
          !sectionRecordsFit(sectionShape(id), pos, sectionEnd)) {
        return result_;
      }
      pos = sectionEnd;
      ++result_.chunks;
    }
  }

 private:
  FileFraming finish(FramingState outcome) {
    result_.state = outcome;
    return result_;
  }

  FileFraming broken(FramingBreak why, std::int64_t at) {
    result_.state = FRAMING_DAMAGED;
    result_.broken = why;
    result_.brokenAt = at;
    return result_;
  }

  // A number inside a section: false, with the damage set at `at`, when it
  // does not read within the section (or the file cannot be read).
  bool sectionNumber(std::int64_t& pos, std::uint64_t& value, std::int64_t end, std::int64_t at) {
    if (pos >= end) {
      broken(FRAMING_BREAK_RECORDS, at);
      return false;
    }
    if (!cover(pos)) return false;
    std::size_t inWindow = static_cast<std::size_t>(pos - windowStart_);
    const std::size_t limit = std::min(windowSize_, inWindow + static_cast<std::size_t>(end - pos));
    std::uint8_t padding = 0;
    if (!readCompactNumber(window_, limit, inWindow, COMPACT_NUMBER_BYTES, value, padding)) {
      broken(FRAMING_BREAK_RECORDS, at);
      return false;
    }
    pos = windowStart_ + static_cast<std::int64_t>(inWindow);
    return true;
  }

  // One record's chunks, from `pos` up to its 0 id, within the section.
  bool recordFits(std::int64_t& pos, std::int64_t end) {
    for (;;) {
      const std::int64_t chunkStart = pos;
      std::uint64_t id = 0;
      std::uint64_t length = 0;
      if (!sectionNumber(pos, id, end, chunkStart)) return false;
      if (id == 0) return true;
      if (!sectionNumber(pos, length, end, chunkStart)) return false;
      if (length > static_cast<std::uint64_t>(end - pos)) {
        broken(FRAMING_BREAK_RECORDS, chunkStart);
        return false;
      }
      pos += static_cast<std::int64_t>(length);
    }
  }

  // Whether the records of a section of a known shape, from `pos`, end
  // exactly at `end`; else the damage is set where they break.
  bool sectionRecordsFit(SectionShape shape, std::int64_t pos, std::int64_t end) {
    std::uint64_t count = 1;
    if (shape == SECTION_LIST && !sectionNumber(pos, count, end, pos)) return false;
    for (std::uint64_t k = 0; k < count; ++k) {
      std::uint64_t recordNumber = 0;
      if (shape == SECTION_LIST && !sectionNumber(pos, recordNumber, end, pos)) return false;
      if (!recordFits(pos, end)) return false;
    }
    if (pos != end) {
      broken(FRAMING_BREAK_RECORDS, pos);
      return false;
    }
    return true;
  }

  // Makes the window hold the bytes from `pos` on, as many as a header needs
  // (fewer at the end of the file); false when they cannot be read.
  bool cover(std::int64_t pos) {
    const auto wanted = static_cast<std::int64_t>(std::min<std::uint64_t>(LONGEST_HEADER, size_ - pos));
    if (pos >= windowStart_ && pos + wanted <= windowStart_ + static_cast<std::int64_t>(windowSize_)) return true;
    windowStart_ = pos;
    if (!fetch_(pos, static_cast<std::size_t>(wanted), window_, windowSize_)) {
      windowSize_ = 0;
      finish(FRAMING_UNREADABLE);
      return false;
    }
    return true;
  }

  // Reads a compact number of the chunk header that begins at `chunkStart`.
  // False, with the outcome set, when the file cannot be read, the number is
  // cut by the end of the file (the chunk runs past it) or goes on beyond
  // five bytes (no number at all).
  bool number(std::int64_t& pos, std::uint64_t& value, std::int64_t chunkStart) {
    if (!cover(pos)) return false;
    std::size_t at = static_cast<std::size_t>(pos - windowStart_);
    std::uint8_t padding = 0;
    if (!readCompactNumber(window_, windowSize_, at, COMPACT_NUMBER_BYTES, value, padding)) {
      const bool cutByTheEnd = size_ - pos < COMPACT_NUMBER_BYTES;
      broken(cutByTheEnd ? FRAMING_BREAK_PAST_END : FRAMING_BREAK_NO_NUMBER, chunkStart);
      return false;
    }
    pos = windowStart_ + static_cast<std::int64_t>(at);
    return true;
  }

  bool readBanner(std::int64_t& pos) {
    const std::string_view text = bannerText(kind_);
    if (!cover(0)) return false;
    std::size_t at = 0;
    std::uint64_t length = 0;
    std::uint8_t padding = 0;
    if (!readCompactNumber(window_, windowSize_, at, COMPACT_NUMBER_BYTES, length, padding) || length != text.size()) {
      broken(FRAMING_BREAK_BANNER, 0);
      return false;
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (at + k >= windowSize_ || window_[at + k] != static_cast<unsigned char>(text[k])) {
        broken(FRAMING_BREAK_BANNER, static_cast<std::int64_t>(at + k));
        return false;
      }
    }
    pos = static_cast<std::int64_t>(at + text.size());
    return true;
  }

  const std::int64_t size_;
  const ProjectFileKind kind_;
  Fetch& fetch_;
  FileFraming result_;
  const unsigned char* window_ = nullptr;
  std::int64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
};

// A compact number at `pos` (< size) of a whole file at hand: readCompactNumber's
// value and end for at most five bytes, without the padding it tells (a sound
// file needs none told), one byte read and one test for the common number.
inline bool quickNumber(const unsigned char* bytes, std::size_t size, std::size_t& pos, std::uint64_t& value) {
  unsigned byte = bytes[pos];
  if (byte < 0x80) {
    value = byte;
    ++pos;
    return true;
  }
  std::uint64_t result = byte & 0x7Fu;
  const std::size_t last = std::min(size, pos + COMPACT_NUMBER_BYTES);
  for (std::size_t p = pos + 1; p < last; ++p) {
    byte = bytes[p];
    result = (result << 7) | (byte & 0x7Fu);
    if (byte < 0x80) {
      value = result;
      pos = p + 1;
      return true;
    }
  }
  return false;
}

// A whole file at hand that starts with the banner of its kind and holds more
// after it; `pos` is then the first byte after the banner.
bool startsWithBanner(const unsigned char* bytes, std::size_t size, ProjectFileKind kind, std::size_t& pos) {
  const std::string_view text = bannerText(kind);
  if (size <= text.size() + 1 || bytes[0] != text.size() || std::memcmp(bytes + 1, text.data(), text.size()) != 0) {
    return false;
  }
  pos = 1 + text.size();
  return true;
}

// A whole map file at hand that is sound: its banner, chunk headers that each
// read within the file, and the end byte last. Counts its chunks and returns
// true; false for anything else, which the walk then tells (the same walk's
// outcome for a sound file, without its window at each header).
bool soundMapFile(const unsigned char* bytes, std::size_t size, std::uint32_t& chunks) {
  std::size_t pos = 0;
  if (!startsWithBanner(bytes, size, PROJECT_FILE_MAP, pos)) return false;
  std::uint32_t count = 0;
  std::uint64_t id = 0;
  std::uint64_t length = 0;
  for (;;) {
    if (!quickNumber(bytes, size, pos, id)) return false;
    if (id == 0) break;
    if (pos == size || !quickNumber(bytes, size, pos, length) || length > size - pos) return false;
    pos += static_cast<std::size_t>(length);
    ++count;
    if (pos == size) return false;
  }
  if (pos != size) return false;
  chunks = count;
  return true;
}

// The records of a section of a known shape, from `pos`, in a whole file at
// hand: true when they end exactly at `end` (the walk's sectionRecordsFit for
// a sound section, without its window at each number).
bool soundSectionRecords(const unsigned char* bytes, SectionShape shape, std::size_t pos, std::size_t end) {
  std::uint64_t count = 1;
  std::uint64_t value = 0;
  if (shape == SECTION_LIST && (pos >= end || !quickNumber(bytes, end, pos, count))) return false;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (shape == SECTION_LIST && (pos >= end || !quickNumber(bytes, end, pos, value))) return false;
    for (;;) {
      if (pos >= end) return false;
      // Most chunks of a record: an id and a length of one byte each.
      if (bytes[pos] != 0 && bytes[pos] < 0x80 && pos + 1 < end && bytes[pos + 1] < 0x80) {
        const std::size_t length = bytes[pos + 1];
        pos += 2;
        if (length > end - pos) return false;
        pos += length;
        continue;
      }
      if (!quickNumber(bytes, end, pos, value)) return false;
      if (value == 0) break;
      if (pos >= end || !quickNumber(bytes, end, pos, value) || value > end - pos) return false;
      pos += static_cast<std::size_t>(value);
    }
  }
  return pos == end;
}

// A whole database at hand that is sound: its banner, sections that each end
// within the file, the records of those of a known shape ending exactly at
// their section's end, and the last section at the end of the file. Counts
// its sections and returns true; false for anything else, which the walk then
// tells.
bool soundDatabase(const unsigned char* bytes, std::size_t size, std::uint32_t& chunks) {
  std::size_t pos = 0;
  if (!startsWithBanner(bytes, size, PROJECT_FILE_DATABASE, pos)) return false;
  std::uint32_t count = 0;
  std::uint64_t id = 0;
  std::uint64_t length = 0;
  while (pos != size) {
    if (!quickNumber(bytes, size, pos, id) || id == 0) return false;
    if (pos == size || !quickNumber(bytes, size, pos, length) || length > size - pos) return false;
    const std::size_t end = pos + static_cast<std::size_t>(length);
    const SectionShape shape = sectionShape(id);
    if (shape != SECTION_OPAQUE && !soundSectionRecords(bytes, shape, pos, end)) return false;
    pos = end;
    ++count;
  }
  chunks = count;
  return true;
}

// The framing of a whole file at hand: a sound one in one pass, anything else as the walk tells it.
FileFraming frameWhole(const unsigned char* bytes, std::size_t size, ProjectFileKind kind) {
  std::uint32_t chunks = 0;
  const bool sound = kind == PROJECT_FILE_MAP ? soundMapFile(bytes, size, chunks) : soundDatabase(bytes, size, chunks);
  if (sound) {
    FileFraming framing;
    framing.state = FRAMING_SOUND;
    framing.size = static_cast<std::int64_t>(size);
    framing.chunks = chunks;
    return framing;
  }
  auto fetch = [&](std::int64_t offset, std::size_t, const unsigned char*& window, std::size_t& windowSize) {
    window = bytes + offset;
    windowSize = size - static_cast<std::size_t>(offset);
    return true;
  };
  return FramingWalk<decltype(fetch)>(static_cast<std::int64_t>(size), kind, fetch).run();
}

}  // namespace

FileFraming frameBytes(std::string_view bytes, ProjectFileKind kind) {
  return frameWhole(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kind);
}

FileFraming frameFile(const std::string& path, ProjectFileKind kind) { return frameFile(fileSystem(), path, kind); }

namespace {

// The framing of a file that could not be opened at `path`: missing, or unreadable with the system's words.
FileFraming unopened(FileSystem& fs, const std::string& path) {
  FileFraming framing;
  std::string said = failedCallText("open", path);  // before the look below changes the system's last error
  const EntryKind there = fs.entryKind(path);
  framing.state = there == EntryKind::Missing ? FRAMING_MISSING : FRAMING_UNREADABLE;
  if (framing.state == FRAMING_UNREADABLE) framing.systemSays = std::move(said);
  return framing;
}

// The framing of the file at `path`, or (`name` not null) of `name` of the
// folder `path` as its listing found it (openListedToRead), whose path is
// made only for the words of a failure.
FileFraming frameAt(FileSystem& fs, const std::string& path, const std::string* name, ProjectFileKind kind) {
  const auto pathOf = [&] { return name == nullptr ? path : joinPath(path, *name); };
  FileFraming framing;
  ReadHandle file;
  FileSystem::ListedOpen opened = FileSystem::ListedOpen::NotHeld;
  if (name != nullptr) opened = fs.openListedToRead(path, *name, file);
  if (opened == FileSystem::ListedOpen::NotHeld) {
    const bool done = name == nullptr ? fs.openToRead(path, file) : fs.openToRead(joinPath(path, *name), file);
    opened = done ? FileSystem::ListedOpen::Opened : FileSystem::ListedOpen::Failed;
  }
  if (opened == FileSystem::ListedOpen::Failed) return unopened(fs, pathOf());
  // The database, whose sections are framed down to their records' small
  // chunks side by side, is asked for its size and read whole in one call (up
  // to a size no project's database reaches), then framed over those bytes.
  if (kind == PROJECT_FILE_DATABASE) {
    const std::int64_t size = fs.sizeOf(file);
    if (size >= 0 && size <= static_cast<std::int64_t>(WHOLE_DATABASE_LIMIT)) {
      // Left unset until read: the bytes are read over it at once.
      const auto whole = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(size) + 1);
      const std::int64_t got = fs.readAt(file, 0, whole.get(), static_cast<std::size_t>(size));
      if (got != size) {
        framing.systemSays = failedCallText("read", pathOf());
        fs.closeToRead(file);
        framing.state = FRAMING_UNREADABLE;
        return framing;
      }
      framing = frameWhole(whole.get(), static_cast<std::size_t>(size), kind);
      framing.reads = 1;
      framing.bytesRead = static_cast<std::uint64_t>(size);
      if (!fs.closeToRead(file) && framing.state != FRAMING_DAMAGED) {
        framing.systemSays = failedCallText("close", pathOf());
        framing.state = FRAMING_UNREADABLE;
      }
      return framing;
    }
  }
  // One read from the start; only a file that fills it is asked for its size
  // and walked on by its chunk headers.
  unsigned char first[FIRST_READ_SIZE];
  const std::int64_t got = fs.readAt(file, 0, first, sizeof first);
  std::int64_t size = got;
  if (got == static_cast<std::int64_t>(sizeof first)) size = fs.sizeOf(file);
  if (got < 0 || size < got) {
    framing.systemSays = failedCallText(got < 0 ? "read" : "fstat", pathOf());
    fs.closeToRead(file);
    framing.state = FRAMING_UNREADABLE;
    return framing;
  }
  // The common case: the whole file in the first read (a sound map file, a
  // small database), framed over those bytes.
  if (got < static_cast<std::int64_t>(sizeof first)) {
    framing = frameWhole(first, static_cast<std::size_t>(got), kind);
    framing.reads = 1;
    framing.bytesRead = static_cast<std::uint64_t>(got);
    if (!fs.closeToRead(file) && framing.state != FRAMING_DAMAGED) {
      framing.systemSays = failedCallText("close", pathOf());
      framing.state = FRAMING_UNREADABLE;
    }
    return framing;
  }
  unsigned char window[WINDOW_SIZE];
  // A read that gives less than the size told is a failing disk or a file
  // cut meanwhile: never taken for damage of the file.
  std::uint32_t reads = 1;
  auto bytesRead = static_cast<std::uint64_t>(got);
  std::string failedRead;
  auto fetch = [&](std::int64_t offset, std::size_t wanted, const unsigned char*& at, std::size_t& windowSize) {
    if (offset + static_cast<std::int64_t>(wanted) <= got) {
      at = first + offset;
      windowSize = static_cast<std::size_t>(got - offset);
      return true;
    }
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(WINDOW_SIZE, size - offset));
    ++reads;
    if (fs.readAt(file, offset, window, count) != static_cast<std::int64_t>(count)) {
      failedRead = failedCallText("read", pathOf());
      return false;
    }
    bytesRead += count;
    at = window;
    windowSize = count;
    return true;
  };
  framing = FramingWalk<decltype(fetch)>(size, kind, fetch).run();
  framing.reads = reads;
  framing.bytesRead = bytesRead;
  if (framing.state == FRAMING_UNREADABLE) framing.systemSays = std::move(failedRead);
  if (!fs.closeToRead(file) && framing.state != FRAMING_DAMAGED) {
    if (framing.state != FRAMING_UNREADABLE) framing.systemSays = failedCallText("close", pathOf());
    framing.state = FRAMING_UNREADABLE;
  }
  return framing;
}

}  // namespace

FileFraming frameFile(FileSystem& fs, const std::string& path, ProjectFileKind kind) {
  return frameAt(fs, path, nullptr, kind);
}

FileFraming frameListedFile(FileSystem& fs, const std::string& folder, const std::string& name,
                            ProjectFileKind kind) {
  return frameAt(fs, folder, &name, kind);
}
