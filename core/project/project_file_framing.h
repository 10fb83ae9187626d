#pragma once
// Whether the project's other files are framed whole: the database
// RPG_RT.ldb and the map files. Both open with a banner (a compact number,
// its length, then the text "LcfDataBase" or "LcfMapUnit") followed by chunks
// `id length bytes` (compact numbers for id and length). A map file's chunks
// end with a 00 id, which is the file's last byte; the database's chunks run
// exactly to the end of the file with no end mark. The database's sections
// are framed one level deeper where their shape is known: those of ids 0x0B
// to 0x14, 0x17 to 0x19, 0x1E and 0x20 each hold a list (a count, then per
// record its number and its chunks up to a 0 id), those of 0x15, 0x16 and
// 0x1D one record (chunks up to a 0 id); the records must end exactly at
// their section's end. Other sections, and what the chunks hold, are not this
// tool's business: only headers are looked at. A file is read from its start
// in one call (a whole map file of the common sizes; the database, asked for
// its size first, whole), and only a longer map file is
// asked for its size and read on by small windows at its chunk headers, past
// each large chunk's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum ProjectFileKind : std::uint8_t {
  PROJECT_FILE_DATABASE,  // RPG_RT.ldb
  PROJECT_FILE_MAP,       // Map0001.lmu...
};

enum FramingState : std::uint8_t {
  FRAMING_SOUND,
  FRAMING_EMPTY,       // a map file of 0 bytes, as a folder of new maps may hold: not damage
  FRAMING_DAMAGED,     // see brokenAt and broken
  FRAMING_MISSING,
  FRAMING_UNREADABLE,  // there, but it cannot be opened or read
};

// Which rule the first byte that breaks one breaks.
enum FramingBreak : std::uint8_t {
  FRAMING_BREAK_NONE,
  FRAMING_BREAK_BANNER,       // the banner is not the file's own (or the file ends inside it)
  FRAMING_BREAK_PAST_END,     // the chunk starting here runs past the end of the file
  FRAMING_BREAK_NO_END_MARK,  // a map file ends here without its 00 end mark
  FRAMING_BREAK_END_MARK,     // a 00 id here: a map file goes on after it; the database has none
  FRAMING_BREAK_NO_NUMBER,    // the chunk starting here has an id or length of more than five bytes
  FRAMING_BREAK_RECORDS,      // a database section's records break here: they do not end exactly at its end
};

struct FileFraming {
  FramingState state = FRAMING_MISSING;
  FramingBreak broken = FRAMING_BREAK_NONE;
  std::int64_t brokenAt = -1;   // the first byte that breaks the rule (FRAMING_DAMAGED)
  std::int64_t size = 0;        // bytes in the file
  std::uint32_t chunks = 0;     // whole chunks met before the end (or the break)
  std::uint32_t reads = 0;      // reads asked of the file system
  std::uint64_t bytesRead = 0;  // bytes those reads gave
  std::string systemSays;       // FRAMING_UNREADABLE: the call, the path and the system's words
};

// The framing of `bytes`, a whole file of `kind`. Pure.
FileFraming frameBytes(std::string_view bytes, ProjectFileKind kind);

// The framing of the file at `path`, read through the file-system seam
// (openToRead): a database asked for its size and read whole in one call; a
// map file by one read of up to 64 KiB from its start, and when longer its
// size and a small window at each chunk header beyond.
FileFraming frameFile(const std::string& path, ProjectFileKind kind);

// The same through `fs`, for a caller that frames many files (fileSystem()
// asked for once).
class FileSystem;
FileFraming frameFile(FileSystem& fs, const std::string& path, ProjectFileKind kind);

// The same for `name`, a name that the folder's listing gave in this run
// (listFolderNames), opened as the listing found it (openListedToRead): the
// path joinPath(folder, name) is made only for the words of a failure.
FileFraming frameListedFile(FileSystem& fs, const std::string& folder, const std::string& name,
                            ProjectFileKind kind);
