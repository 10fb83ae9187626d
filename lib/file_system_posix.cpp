// The real file system on Linux and macOS: stdio streams, fsync, opendir.
// Paths arrive as the system spells them (joinPath puts a slash between the
// folder and the name; a backslash is a character of a name), and the last
// name is resolved without regard to case, because real projects spell their
// files RPG_RT.lmt and Map0001.lmu.
// Within a run (FolderReadScope) the folder is read once and kept up to date
// with this process's own changes; the lookups and the listing share it.

#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/ascii_case.h"
#include "lib/byte_words.h"
#include "lib/file_names.h"
#include "lib/stdio_file_system.h"
#include "lib/wildcard_match.h"

bool stdioSeek(std::FILE* file, std::int64_t offset, int whence) {
  return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

std::int64_t stdioTell(std::FILE* file) { return static_cast<std::int64_t>(ftello(file)); }

bool stdioSyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

namespace {

// The case-free order of names (lessIgnoringAsciiCase), taken from their first
// sixteen folded bytes where they differ there, so that sorting a folder of
// map files compares two integers per step and moves no strings.
struct SortKey {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  std::uint32_t index = 0;
  std::int32_t mapNumber = -1;  // while a reading is sorted: mapNumberOfKey
};

// Eight bytes of `name` from `from` (zeros past its end), folded as
// foldAsciiCase folds them, the first the highest: all eight at once.
// Made in place where it is called, twice for each name listed or opened.
inline __attribute__((always_inline)) std::uint64_t foldedBytes(std::string_view name, std::size_t from) {
  if (from >= name.size()) return 0;
  const std::size_t count = std::min<std::size_t>(8, name.size() - from);
  // One load of eight bytes, the first made the highest: those from `from`,
  // or, for fewer, the name's last eight moved up over the bytes before them.
  unsigned char bytes[8] = {};
  const bool whole = name.size() >= 8;
  if (whole) {
    std::memcpy(bytes, name.data() + (count == 8 ? from : name.size() - 8), 8);
  } else {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(name[from + i]);
  }
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  if (whole && count < 8) word <<= 8 * (8 - count);
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t HIGH = 0x8080808080808080ULL;
  // A byte's high bit says: its low seven bits reach 'A', pass 'Z', and the byte is ASCII.
  const std::uint64_t low = word & ~HIGH;
  const std::uint64_t fromA = low + (0x80 - 'A') * ONES;
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * ONES;
  const std::uint64_t capitals = fromA & ~pastZ & ~word & HIGH;
  return word | (capitals >> 2);  // 'A' + 0x20 == 'a'
}

// One entry of a folder reading. Its type comes from the listing (d_type); a
// symbolic link, or an entry whose type the listing does not give, is looked
// up with stat only when the listing needs its kind.
struct FolderEntry {
  std::string_view name;   // held by its reading (names, added)
  std::uint64_t head = 0;  // the name's first sixteen bytes folded (foldedBytes)
  std::uint64_t tail = 0;
  unsigned char type = DT_UNKNOWN;
  bool kindKnown = false;
  bool gone = false;  // removed by this process since the reading
  EntryKind kind = EntryKind::Unknown;
};

// Closes a folder held open by its reading.
struct FolderCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A folder read once: its entries in the order the system gave them, and
// that order's indexes in the case-free order of the names, which the
// listing yields and in which a name is looked up. An entry removed stays
// (gone) so that the indexes hold.
struct FolderReading {
  FolderReading() = default;
  FolderReading(FolderReading&&) = default;
  FolderReading& operator=(FolderReading&&) = default;
  FolderReading(const FolderReading&) = delete;
  FolderReading& operator=(const FolderReading&) = delete;

  std::string folder;       // as the paths name it ("" for the current folder)
  bool complete = false;    // every entry was read
  bool missing = false;     // there is no such folder
  int error = 0;            // the errno of the call that failed when not complete
  std::vector<FolderEntry> entries;
  // The entries' names: those read, one after another in one block that
  // never moves once they are all there (the reading holds it by a pointer
  // that a move hands on), and those this process made since, each where it stays.
  std::unique_ptr<char[]> names;
  std::deque<std::string> added;
  std::vector<SortKey> byName;
  // The entries by their folded first sixteen bytes, for a name looked up:
  // open addressing, each slot an entry's index plus one (0: empty), at most
  // half of them taken. Made once a reading has been asked for a few names
  // (a check opens every map file; a plain run, few files).
  std::vector<std::uint32_t> slots;
  std::uint32_t lookups = 0;
  // Where in byName the entry after the last one soleHeldEntry found stands:
  // a check opens the files in the listing's order, each found there at once.
  std::size_t next = 0;
  // A run's reading keeps its folder open until the run ends, so that a name
  // found in it is opened by the folder's descriptor (openat).
  std::unique_ptr<DIR, FolderCloser> open;
};

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void sortByName(FolderReading& reading, std::vector<SortKey>& maps, std::vector<SortKey>& others);

// The number of a name spelled "map", four digits and ".lmu" in any case,
// told from its folded key; -1 for any other name.
int mapNumberOfKey(std::uint64_t head, std::uint64_t tail);

// "Map", four digits, ".lmu": the editor's name of a map file.
constexpr std::size_t EDITOR_MAP_NAME_SIZE = 11;


// Whether the entry's name is spelled exactly as the editor names a map
// file, nearly every name of a project folder; if so, `key` takes its folded
// key and its number (mapNumberOfKey's), told from two loads without folding.
inline __attribute__((always_inline)) bool editorMapName(const dirent& entry, SortKey& key) {
  const char* name = entry.d_name;
#ifdef __linux__
  // The twelve bytes (with the name's end) are read only where the entry's
  // record holds them: a shorter name is no editor's name.
  if (entry.d_reclen < offsetof(dirent, d_name) + EDITOR_MAP_NAME_SIZE + 1) return false;
#endif
  // "Map", four bytes, "." in the first eight; "lmu" and the end in the last four.
  const auto head = lowFirst<std::uint64_t>(name);
  const auto tail = lowFirst<std::uint32_t>(name + 8);
  if ((head & 0xFF00000000FFFFFFu) != 0x2E0000000070614Du || tail != 0x00756D6Cu) return false;
  // The four digits' values, a byte each: a byte below '0' turns its high
  // bit on, and adding 0x76 turns it on in a byte above 9.
  const auto digits = static_cast<std::uint32_t>(head >> 24) - 0x30303030u;
  if (((digits | (digits + 0x76767676u)) & 0x80808080u) != 0) return false;
  const auto digit = [digits](int shift) { return static_cast<int>((digits >> shift) & 0xFF); };
  constexpr std::uint64_t LMU = (std::uint64_t{'l'} << 56) | (std::uint64_t{'m'} << 48) | (std::uint64_t{'u'} << 40);
  key.head = __builtin_bswap64(head) | (std::uint64_t{0x20} << 56);  // the eight bytes, the first the highest; 'M' folded
  key.tail = LMU;
  key.mapNumber = ((digit(0) * 10 + digit(8)) * 10 + digit(16)) * 10 + digit(24);
  return true;
}

// Reads `folder` into `reading`; a run's reading (keepOpen) keeps the folder open.
void readFolder(const std::string& folder, FolderReading& reading, bool keepOpen) {
  reading.open.reset();
  reading.folder = folder;
  reading.complete = false;
  reading.missing = false;
  reading.entries.clear();
  reading.names.reset();
  reading.added.clear();
  reading.byName.clear();
  reading.slots.clear();
  reading.lookups = 0;
  reading.next = 0;
  reading.error = 0;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    reading.error = errno;
    reading.missing = errno == ENOENT || errno == ENOTDIR;
    return;
  }
  // Each entry is made as it is read, with its name's folded key, and that
  // key kept with the map files' or the others' (sortByName). The names go
  // one after another into one block, and the entries point into it once it
  // no longer grows (until then each entry's name starts at `starts`).
  // The block grows ahead of the names, its bytes not set until a name is copied in.
  std::size_t used = 0;
  std::size_t room = 16384;
  std::unique_ptr<char[]> names(new char[room]);
  const auto makeRoom = [&](std::size_t wanted) {
    if (room - used >= wanted) return;
    room = 2 * room + wanted;
    std::unique_ptr<char[]> larger(new char[room]);
    std::memcpy(larger.get(), names.get(), used);
    names = std::move(larger);
  };
  std::vector<FolderEntry>& entries = reading.entries;
  std::vector<std::uint32_t> starts;
  std::vector<SortKey> maps;
  std::vector<SortKey> others;
  entries.reserve(1024);
  starts.reserve(1024);
  maps.reserve(1024);
  for (;;) {
    // readdir tells the end of the folder from a read error only by errno.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      reading.error = errno;
      reading.complete = errno == 0;
      break;
    }
    if (isDotOrDotDot(entry->d_name)) continue;
    std::string_view name;
    SortKey key{0, 0, static_cast<std::uint32_t>(entries.size()), -1};
    starts.push_back(static_cast<std::uint32_t>(used));
    if (editorMapName(*entry, key)) {
      // Its twelve bytes with the end at once; the end is written over by the next name.
      makeRoom(EDITOR_MAP_NAME_SIZE + 1);
      std::memcpy(names.get() + used, entry->d_name, EDITOR_MAP_NAME_SIZE + 1);
      used += EDITOR_MAP_NAME_SIZE;
    } else {
      name = std::string_view(entry->d_name, std::strlen(entry->d_name));
      key.head = foldedBytes(name, 0);
      key.tail = foldedBytes(name, 8);
      key.mapNumber = mapNumberOfKey(key.head, key.tail);
      makeRoom(name.size());
      std::memcpy(names.get() + used, name.data(), name.size());
      used += name.size();
    }
    (key.mapNumber < 0 ? others : maps).push_back(key);
    entries.push_back({std::string_view(), key.head, key.tail, entry->d_type});
  }
  if (keepOpen && reading.complete) {
    reading.open.reset(dir);
  } else {
    closedir(dir);
  }
  starts.push_back(static_cast<std::uint32_t>(used));
  reading.names = std::move(names);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].name = std::string_view(reading.names.get() + starts[i], starts[i + 1] - starts[i]);
  }
  sortByName(reading, maps, others);
}

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

// What stat (following links) says of a path.
EntryKind statKind(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return kindOfMode(info.st_mode);
  return errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unknown;
}

// The kind of an entry of `folder`, links followed; Missing for a dangling
// link or an entry gone since the reading.
EntryKind kindOf(const std::string& folder, FolderEntry& entry) {
  if (!entry.kindKnown) {
    switch (entry.type) {
      case DT_REG: entry.kind = EntryKind::File; break;
      case DT_DIR: entry.kind = EntryKind::Folder; break;
      case DT_LNK:
      case DT_UNKNOWN: entry.kind = statKind(joinPosixPath(folder, std::string(entry.name))); break;
      default: entry.kind = EntryKind::Other; break;
    }
    entry.kindKnown = entry.kind != EntryKind::Unknown;
  }
  return entry.kind;
}

// Orders the case-free names before the byte-exact tie (lessIgnoringAsciiCase):
// < 0, 0 (the same name without regard to case) or > 0.
int compareFolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(foldAsciiCase(a[i]));
    const auto y = static_cast<unsigned char>(foldAsciiCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// Where a key's slot search begins in `slots` of size mask + 1.
std::size_t firstSlot(std::uint64_t head, std::uint64_t tail, std::size_t mask) {
  const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ULL)) * 0xC2B2AE3D27D4EB4FULL;
  return static_cast<std::size_t>(mixed >> 32) & mask;
}

void putInSlot(FolderReading& reading, std::uint32_t index) {
  const std::size_t mask = reading.slots.size() - 1;
  const FolderEntry& entry = reading.entries[index];
  std::size_t at = firstSlot(entry.head, entry.tail, mask);
  while (reading.slots[at] != 0) at = (at + 1) & mask;
  reading.slots[at] = index + 1;
}

// Every entry in its slot, the slots at most half taken.
void makeSlots(FolderReading& reading) {
  std::size_t size = 16;
  while (size < 2 * reading.entries.size()) size *= 2;
  reading.slots.assign(size, 0);
  for (std::uint32_t i = 0; i < reading.entries.size(); ++i) putInSlot(reading, i);
}

// Gives the entry at `index`, the last one, its slot, once the slots are made.
void indexEntry(FolderReading& reading, std::uint32_t index) {
  if (reading.slots.empty()) return;
  if (2 * reading.entries.size() <= reading.slots.size()) {
    putInSlot(reading, index);
  } else {
    makeSlots(reading);
  }
}

// The number of a name spelled "map", four digits and ".lmu" in any case,
// told from its folded key; -1 for any other name. Such names sort by their
// number, twins in case together.
int mapNumberOfKey(std::uint64_t head, std::uint64_t tail) {
  constexpr std::uint64_t FRAME = 0xFFFFFF00000000FFULL;  // "map", then four digits, then "."
  constexpr std::uint64_t MAP_DOT = (std::uint64_t{'m'} << 56) | (std::uint64_t{'a'} << 48) |
                                    (std::uint64_t{'p'} << 40) | std::uint64_t{'.'};
  constexpr std::uint64_t LMU = (std::uint64_t{'l'} << 56) | (std::uint64_t{'m'} << 48) | (std::uint64_t{'u'} << 40);
  if ((head & FRAME) != MAP_DOT || tail != LMU) return -1;
  // The four digits' values, a byte each: a byte below '0' turns its high
  // bit on, and adding 0x76 turns it on in a byte above 9.
  const auto digits = static_cast<std::uint32_t>(head >> 8) - 0x30303030u;
  if (((digits | (digits + 0x76767676u)) & 0x80808080u) != 0) return -1;
  const auto digit = [digits](int shift) { return static_cast<int>((digits >> shift) & 0xFF); };
  return ((digit(24) * 10 + digit(16)) * 10 + digit(8)) * 10 + digit(0);
}

// The case-free order (lessIgnoringAsciiCase) of two names.
bool lessFolded(std::string_view a, std::string_view b) {
  const int order = compareFolded(a, b);
  return order != 0 ? order < 0 : a < b;
}

// Puts the keys of map files in the order of their numbers, each in its
// number's place in a table up to the highest number listed: true when no
// two share a number (twins in case, which the names' own order sorts),
// false, with `maps` as it was, otherwise.
bool placedByNumber(std::vector<SortKey>& maps) {
  std::size_t highest = 0;
  for (const SortKey& key : maps) highest = std::max(highest, static_cast<std::size_t>(key.mapNumber));
  std::vector<std::uint32_t> places(highest + 1, 0);  // the key's index in `maps` plus one; 0: none
  for (std::size_t i = 0; i < maps.size(); ++i) {
    std::uint32_t& place = places[static_cast<std::size_t>(maps[i].mapNumber)];
    if (place != 0) return false;
    place = static_cast<std::uint32_t>(i + 1);
  }
  std::vector<SortKey> ordered;
  ordered.reserve(maps.size());
  for (const std::uint32_t place : places) {
    if (place != 0) ordered.push_back(maps[place - 1]);
  }
  maps.swap(ordered);
  return true;
}

// Orders the keys of a reading, the map files' (`maps`) apart from the
// others' (`others`), into reading.byName.
void sortByName(FolderReading& reading, std::vector<SortKey>& maps, std::vector<SortKey>& others) {
  const std::vector<FolderEntry>& entries = reading.entries;
  const auto byName = [&](const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.tail != b.tail) return a.tail < b.tail;
    return lessFolded(entries[a.index].name, entries[b.index].name);
  };
  // The map files, thousands in a large project, go in the order of their
  // numbers (each in its number's place, when there are many); the other
  // names are sorted, and the two merged.
  if (maps.size() < 64 || !placedByNumber(maps)) std::sort(maps.begin(), maps.end(), byName);
  std::sort(others.begin(), others.end(), byName);
  // The others, few in a project folder, each put in its place among the map
  // files; of names alike in case-free order, the map file's goes first.
  std::vector<SortKey>& ordered = reading.byName;
  ordered.clear();
  ordered.reserve(maps.size() + others.size());
  auto from = maps.begin();
  for (const SortKey& other : others) {
    const auto to = std::upper_bound(from, maps.end(), other, byName);
    ordered.insert(ordered.end(), from, to);
    ordered.push_back(other);
    from = to;
  }
  ordered.insert(ordered.end(), from, maps.end());
}

bool keyBefore(const SortKey& a, const SortKey& b) { return a.head != b.head ? a.head < b.head : a.tail < b.tail; }

// A name looked up in a reading: its key, and whether the key holds all of
// it (fewer than sixteen bytes: no other name shares the key then).
struct NameLookup {
  std::string_view name;
  SortKey key;
  bool keyIsName;
};

NameLookup lookupOf(std::string_view name) {
  return {name, {foldedBytes(name, 0), foldedBytes(name, 8), 0}, name.size() < 16};
}

bool sameName(const FolderReading& reading, std::size_t at, const NameLookup& wanted) {
  if (at >= reading.byName.size()) return false;
  const SortKey& key = reading.byName[at];
  if (key.head != wanted.key.head || key.tail != wanted.key.tail) return false;
  return wanted.keyIsName || compareFolded(reading.entries[key.index].name, wanted.name) == 0;
}

// Where the entries whose names equal the wanted one without regard to case
// begin in case-free order; they go on while sameName.
std::size_t firstOfName(const FolderReading& reading, const NameLookup& wanted) {
  const auto at = std::lower_bound(reading.byName.begin(), reading.byName.end(), wanted.key, keyBefore);
  std::size_t first = static_cast<std::size_t>(at - reading.byName.begin());
  // Names alike in their first sixteen bytes are told apart by the rest.
  while (!wanted.keyIsName && first < reading.byName.size() && !keyBefore(wanted.key, reading.byName[first]) &&
         compareFolded(reading.entries[reading.byName[first].index].name, wanted.name) < 0) {
    ++first;
  }
  return first;
}

// The entry that `name` reaches in a reading: the one spelled `spelled` (the
// installed spelling), else the first in case-free order; nullptr for none.
const FolderEntry* entryNamed(const FolderReading& reading, std::string_view name, std::string_view spelled) {
  const FolderEntry* first = nullptr;
  const NameLookup wanted = lookupOf(name);
  for (std::size_t at = firstOfName(reading, wanted); sameName(reading, at, wanted); ++at) {
    const FolderEntry& entry = reading.entries[reading.byName[at].index];
    if (entry.gone) continue;
    if (entry.name == spelled) return &entry;
    if (first == nullptr) first = &entry;
  }
  return first;
}

// The entry at `reading.next` in case-free order when it is spelled `name`
// exactly, is not gone and has no twin in case (its neighbours in that order
// are other names): the entry soleHeldEntry would find, found without a
// look-up. The next one is tried after it. nullptr otherwise.
const FolderEntry* soleEntryAtNext(FolderReading& reading, std::string_view name) {
  const std::size_t at = reading.next;
  if (at >= reading.byName.size()) return nullptr;
  const SortKey& key = reading.byName[at];
  const FolderEntry& entry = reading.entries[key.index];
  if (entry.gone || entry.name != name) return nullptr;
  const auto twin = [&](std::size_t other) {
    const SortKey& near = reading.byName[other];
    return near.head == key.head && near.tail == key.tail &&
           (name.size() < 16 || compareFolded(reading.entries[near.index].name, name) == 0);
  };
  if ((at > 0 && twin(at - 1)) || (at + 1 < reading.byName.size() && twin(at + 1))) return nullptr;
  reading.next = at + 1;
  return &entry;
}

// Whether the entry at `reading.next` in case-free order is a regular file
// as listed, spelled `name` exactly, not gone and without a twin in case:
// soleEntryAtNext's test for a name of fewer than sixteen bytes, made in
// place. The next one is tried after it.
inline __attribute__((always_inline)) bool soleAtNext(FolderReading& reading, const std::string& name) {
  const std::size_t at = reading.next;
  const std::size_t count = reading.byName.size();
  if (at >= count || name.size() >= 16) return false;
  const SortKey* key = reading.byName.data() + at;
  const FolderEntry& entry = reading.entries[key->index];
  if (entry.gone || entry.type != DT_REG || entry.name.size() != name.size()) return false;
  if (name.size() >= 8) {
    // Its first eight bytes and its last eight, which hold all of a name of eight to fifteen.
    const auto word = [](const char* p) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, 8);
      return w;
    };
    const std::size_t last = name.size() - 8;
    if (word(entry.name.data()) != word(name.data()) || word(entry.name.data() + last) != word(name.data() + last)) {
      return false;
    }
  } else if (std::memcmp(entry.name.data(), name.data(), name.size()) != 0) {
    return false;
  }
  // Names shorter than sixteen bytes are alike in case only where their keys are.
  if ((at > 0 && key[-1].head == key->head && key[-1].tail == key->tail) ||
      (at + 1 < count && key[1].head == key->head && key[1].tail == key->tail)) {
    return false;
  }
  reading.next = at + 1;
  return true;
}

// `found` (nullptr or the entry of `wanted` that a look-up found), the next
// look-up to try the entry after it first (soleEntryAtNext).
const FolderEntry* resumedAfter(FolderReading& reading, const NameLookup& wanted, const FolderEntry* found) {
  if (found == nullptr) return nullptr;
  for (std::size_t at = firstOfName(reading, wanted); sameName(reading, at, wanted); ++at) {
    if (&reading.entries[reading.byName[at].index] == found) {
      reading.next = at + 1;
      break;
    }
  }
  return found;
}

enum class Presence { Found, Absent, Unknown };

// Where a path leads, its last name matched without regard to case.
struct Resolved {
  std::string folder;
  std::string name;  // the entry's spelling on disk, or the spelling to create
  std::string path;  // folder and name joined
  Presence presence = Presence::Absent;
  unsigned char type = DT_UNKNOWN;  // as a folder reading gave it
};

// The errno a rename or a link would give when its source is not found or
// its target is taken, for the failure told without making the call.
int movePreconditionError(const Resolved& source, const Resolved& target) {
  if (source.presence == Presence::Absent) return ENOENT;
  if (target.name.empty()) return EISDIR;
  if (target.presence == Presence::Found) return EEXIST;
  return EIO;
}

// Renames without ever replacing an existing `to`; false when `to` exists.
// Nothing else is ever made at `to`: a placeholder there would be an empty
// file under the map tree's name if the process stopped before the move.
bool renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
#endif
  // A second name, then drop the first: link() refuses an existing target.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    unlink(to.c_str());
    return false;
  }
  if (errno == EEXIST || errno == ENOENT) return false;
  // No hard links here (FAT): look, then move. The project folder is held by
  // the run (lockFolder), so no other run of this tool can come in between.
  struct stat info;
  if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

struct PosixFolderLock : FolderLock {
  int descriptor = -1;
  std::string path;  // the lock file
};

// How often a run takes the lock file anew when its holder deleted it between
// this run's open and its lock; each round is a few system calls.
constexpr int LOCK_ATTEMPTS = 100;

// Takes a write lock on the first byte without waiting: 0, or the errno.
// Open-file-description locks belong to the open file, so two opens of one
// process exclude each other too and closing another descriptor of the file
// never drops them; a kernel without them (EINVAL) gets a process's record
// lock, which Wine's server also takes for the Windows programs.
int lockFirstByte(int descriptor) {
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
#ifdef F_OFD_SETLK
  if (fcntl(descriptor, F_OFD_SETLK, &range) == 0) return 0;
  if (errno != EINVAL) return errno;
  range.l_pid = 0;
#endif
  return fcntl(descriptor, F_SETLK, &range) == 0 ? 0 : errno;
}

// What a failed open of the lock file means. A folder that is missing, on a
// read-only disk, or where this process may not create files cannot be
// changed by this run either; a folder this process could write, whose lock
// file it cannot open (another user's, or a folder or a link in its place),
// is a lock refused.
LockOutcome openRefusal(const std::string& folderPath, int error) {
  if (error == ENOENT || error == ENOTDIR || error == EROFS) return LockOutcome::NotWritable;
  if (error == EACCES || error == EPERM) {
    const std::string folder = folderPath.empty() ? "/" : folderPath;
    return access(folder.c_str(), W_OK) == 0 ? LockOutcome::Refused : LockOutcome::NotWritable;
  }
  return LockOutcome::Refused;
}

// Whether a lock's errno says that the disk or the system has no locks at all
// (a network drive, a file system without them), rather than another failure.
bool locksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

int openFlags(StreamMode mode) {
  switch (mode) {
    case StreamMode::Read: return O_RDONLY;
    case StreamMode::WriteTruncate: return O_WRONLY | O_CREAT;
    case StreamMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case StreamMode::ReadWrite: return O_RDWR;
    case StreamMode::ReadWriteCreate: return O_RDWR | O_CREAT;
  }
  return O_RDONLY;
}

bool truncates(StreamMode mode) { return mode == StreamMode::WriteTruncate || mode == StreamMode::ReadWriteCreate; }

// The system call that failed and its errno, taken at the call.
struct FailedCall {
  const char* call = nullptr;
  int error = 0;
};

// Notes the call that just failed with its errno; returns nullptr for the caller's return.
std::nullptr_t failedAt(FailedCall& failed, const char* call, int error) {
  failed.call = call;
  failed.error = error;
  return nullptr;
}

// Opens a regular file only. A pipe or a device could block the open or every
// read for ever, so the kind is checked before the open, and again on the
// open descriptor (opened without blocking) in case the entry changed between.
std::FILE* openRegularFile(const std::string& path, StreamMode mode, bool exists, FailedCall& failed) {
  if (exists) {
    const EntryKind kind = statKind(path);
    if (kind == EntryKind::Unknown) return failedAt(failed, "stat", errno);
    if (kind == EntryKind::Folder) return failedAt(failed, "open", EISDIR);
    if (kind != EntryKind::File) return failedAt(failed, "open", kind == EntryKind::Missing ? ENOENT : ENXIO);
  }
  const int fd = ::open(path.c_str(), openFlags(mode) | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return failedAt(failed, "open", errno);
  struct stat info;
  const int flags = fcntl(fd, F_GETFL);
  const char* call = nullptr;
  if (fstat(fd, &info) != 0) {
    call = "fstat";
  } else if (!S_ISREG(info.st_mode)) {
    call = "open";
    errno = ENXIO;
  } else if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    call = "fcntl";
  } else if (truncates(mode) && ftruncate(fd, 0) != 0) {
    call = "ftruncate";
  }
  if (call != nullptr) {
    failedAt(failed, call, errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, StdioFileSystem::modeText(mode));
  if (file == nullptr) {
    failedAt(failed, "fdopen", errno);
    ::close(fd);
  }
  return file;
}

class PosixFileSystem : public StdioFileSystem {
 public:
  // open, pread, fstat and close, nothing between. An entry that the run's
  // reading shows as a regular file is opened at once; any other is looked at
  // first, as open does. The descriptor stays without blocking: should a pipe
  // or a device have come in the entry's place since, its read fails (or
  // sizeOf tells it) instead of waiting for ever.
  bool openToRead(const std::string& path, ReadHandle& file) override {
    freshCall();
    const FolderEntry* listed = soleHeldEntry(path);
    if (listed != nullptr && listed->type == DT_REG) return openDescriptor(path, file);
    const Resolved target = resolve(path);
    if (target.name.empty() || target.presence != Presence::Found) {
      errno = target.presence == Presence::Unknown ? EIO : ENOENT;
      return failed("open", target.path, errno);
    }
    if (target.type != DT_REG) {
      const EntryKind kind = statKind(target.path);
      if (kind == EntryKind::Unknown) return failed("stat", target.path, errno);
      if (kind != EntryKind::File) return failed("open", target.path, kind == EntryKind::Folder ? EISDIR : ENXIO);
    }
    return openDescriptor(target.path, file);
  }

  // A name of the run's listing of the folder, spelled as listed, without a
  // twin in case and a regular file as listed, is the entry after the last
  // one opened: it is opened by the folder's descriptor. Any other is openToRead's.
  ListedOpen openListedToRead(const std::string& folder, const std::string& name, ReadHandle& file) override {
    // The folder as a path joined from it names it ("/" for "", the root).
    const std::string_view held = folder.empty() ? std::string_view("/") : std::string_view(folder);
    for (FolderReading& reading : readings_) {
      if (reading.folder != held) continue;
      if (reading.open == nullptr || !soleAtNext(reading, name)) break;
      freshCall();
      const int descriptor = openat(dirfd(reading.open.get()), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      file.system = descriptor;
      if (descriptor >= 0) return ListedOpen::Opened;
      failed("open", joinPosixPath(folder, name), errno);
      return ListedOpen::Failed;
    }
    return ListedOpen::NotHeld;
  }

  bool openDescriptor(const std::string& path, ReadHandle& file) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    file.system = descriptor;
    return descriptor >= 0 || failed("open", path, errno);
  }

  // Records the failure of `call` on `path` with its errno, at the call; false.
  bool failed(const char* call, const std::string& path, int error) {
    recordFailure(call, path, error, std::strerror(error));
    return false;
  }

  std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) override {
    const auto descriptor = static_cast<int>(file.system);
    freshCall();
    for (;;) {
      const ssize_t got = pread(descriptor, buffer, count, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::int64_t>(got);
      if (errno != EINTR) {
        failed("pread", std::string(), errno);
        return -1;
      }
    }
  }

  std::int64_t sizeOf(ReadHandle& file) override {
    freshCall();
    struct stat info;
    if (fstat(static_cast<int>(file.system), &info) != 0) {
      failed("fstat", std::string(), errno);
      return -1;
    }
    if (!S_ISREG(info.st_mode)) {
      failed("fstat", std::string(), ENXIO);
      return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
  }

  bool closeToRead(ReadHandle& file) override {
    freshCall();
    return ::close(static_cast<int>(file.system)) == 0 || failed("close", std::string(), errno);
  }

  FileStream* open(const std::string& path, StreamMode mode) override {
    freshCall();
    const Resolved target = resolve(path);
    if (target.name.empty() || target.presence == Presence::Unknown) {
      failed("open", target.path, target.name.empty() ? EISDIR : errno != 0 ? errno : EIO);
      return nullptr;
    }
    const bool exists = target.presence == Presence::Found;
    if (!exists && !(openFlags(mode) & O_CREAT)) {
      failed("open", target.path, ENOENT);
      return nullptr;
    }
    FailedCall failedCall;
    std::FILE* file = openRegularFile(target.path, mode, exists, failedCall);
    if (file == nullptr) {
      failed(failedCall.call != nullptr ? failedCall.call : "open", target.path, failedCall.error);
      if (!exists) noteChanged(target.folder);  // a failed open may still have created the file
      return nullptr;
    }
    if (!exists) noteAdded(target, DT_REG);
    return adoptStdio(file, mode, target.path);
  }

  bool remove(const std::string& path) override {
    freshCall();
    const Resolved target = resolve(path);
    if (target.presence != Presence::Found) {
      return failed("unlink", target.path, target.presence == Presence::Unknown ? EIO : ENOENT);
    }
    if (unlink(target.path.c_str()) != 0) return failed("unlink", target.path, errno);
    noteRemoved(target);
    return true;
  }

  bool rename(const std::string& from, const std::string& to) override {
    freshCall();
    const Resolved source = resolve(from);
    const Resolved target = resolve(to);
    if (source.presence != Presence::Found || target.presence != Presence::Absent || target.name.empty()) {
      return failed("rename", source.path + " -> " + target.path, movePreconditionError(source, target));
    }
    if (!renameNoReplace(source.path, target.path)) {
      const int error = errno;
      // Its fallbacks may have touched the folder before failing.
      noteChanged(source.folder);
      noteChanged(target.folder);
      return failed("rename", source.path + " -> " + target.path, error);
    }
    noteRemoved(source);
    noteAdded(target, DT_UNKNOWN);
    return true;
  }

  bool link(const std::string& existing, const std::string& newPath) override {
    freshCall();
    const Resolved source = resolve(existing);
    const Resolved target = resolve(newPath);
    if (source.presence != Presence::Found || target.presence != Presence::Absent || target.name.empty()) {
      return failed("link", source.path + " -> " + target.path, movePreconditionError(source, target));
    }
    // Without AT_SYMLINK_FOLLOW a symbolic link gets the second name itself.
    if (linkat(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(), 0) != 0) {
      return failed("link", source.path + " -> " + target.path, errno);
    }
    noteAdded(target, DT_UNKNOWN);
    return true;
  }

  bool replace(const std::string& from, const std::string& to) override {
    freshCall();
    const Resolved source = resolve(from);
    const Resolved target = resolve(to);
    const std::string both = source.path + " -> " + target.path;
    if (source.presence != Presence::Found || target.presence == Presence::Unknown || target.name.empty()) {
      return failed("rename", both,
                    source.presence == Presence::Absent ? ENOENT : target.name.empty() ? EISDIR : EIO);
    }
    struct stat info;
    if (lstat(source.path.c_str(), &info) != 0) return failed("lstat", source.path, errno);
    if (S_ISDIR(info.st_mode)) return failed("rename", both, EISDIR);
    // rename(2) swaps the name in one step and replaces a symbolic link `to` as the link.
    if (std::rename(source.path.c_str(), target.path.c_str()) != 0) {
      const int error = errno;
      noteChanged(source.folder);
      noteChanged(target.folder);
      return failed("rename", both, error);
    }
    noteRemoved(source);
    if (target.presence == Presence::Found) noteRemoved(target);
    noteAdded(target, DT_UNKNOWN);
    return true;
  }

  bool syncFolder(const std::string& folderPath) override {
    freshCall();
    const std::string folder = folderPath.empty() ? "/" : folderPath;
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return failed("open", folder, errno);
    // Some file systems cannot flush a folder at all; their entries are as
    // durable as they will ever be, which is no failure of this run.
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
    const int error = errno;
    ::close(descriptor);
    return synced || failed("fsync", folder, error);
  }

  // A record lock on the lock file's first byte, the lock that the Windows
  // programs take with LockFileEx and that Wine turns into a record lock on
  // the same file, so every program of the tool sees every other's. The file
  // is deleted at the end of the run (see unlockFolder).
  LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) override {
    lock = nullptr;
    freshCall();
    const std::string path = joinPath(folderPath, FOLDER_LOCK_FILE_NAME);
    // A holder deletes the file while it holds it: a run that opened the file
    // just before and locks it just after holds a file that no longer has
    // the name, and starts again on the file that now has it.
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
      const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
      if (descriptor < 0) {
        const int error = errno;
        failed("open", path, error);
        // A folder, a link, a pipe... at the name is named as such, not taken for a disk without locks.
        struct stat there;
        if (lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return LockOutcome::InTheWay;
        return openRefusal(folderPath, error);
      }
      struct stat held;
      const bool stated = fstat(descriptor, &held) == 0;
      if (!stated || !S_ISREG(held.st_mode)) {
        failed("fstat", path, stated ? ENXIO : errno);
        ::close(descriptor);
        return LockOutcome::InTheWay;
      }
      const int locked = lockFirstByte(descriptor);
      if (locked != 0) {
        ::close(descriptor);
        if (locked == EAGAIN || locked == EACCES) return LockOutcome::Busy;
        failed("fcntl", path, locked);
        return locksUnsupported(locked) ? LockOutcome::Unsupported : LockOutcome::Refused;
      }
      struct stat named;
      if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        auto* holder = new PosixFolderLock;
        holder->descriptor = descriptor;
        holder->path = path;
        lock = holder;
        return LockOutcome::Held;
      }
      ::close(descriptor);
    }
    // The name kept changing hands: other runs come and go.
    return LockOutcome::Busy;
  }

  // Deletes the lock file while still holding it (nobody else can hold it
  // then), so nothing stays in the project; closing lets go.
  void unlockFolder(FolderLock& lock) override {
    auto& held = static_cast<PosixFolderLock&>(lock);
    struct stat mine;
    struct stat named;
    if (fstat(held.descriptor, &mine) == 0 && lstat(held.path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino) {
      unlink(held.path.c_str());
    }
    ::close(held.descriptor);
    delete &held;
  }

  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override {
    freshCall();
    const PathParts parts = splitPosixPath(pattern);
    // The names are copied out first, so that onName may change the folder.
    std::vector<std::string> names;
    if (!namesListed(parts, names)) return false;
    for (const std::string& name : names) {
      if (!onName(name)) break;
    }
    return true;
  }

  // The names copied out once, and moved to the caller when it has none yet.
  bool listFolderNames(const std::string& folder, std::vector<std::string>& names) override {
    freshCall();
    const PathParts parts = splitPosixPath(joinPath(folder, "*"));
    if (!names.empty()) {
      std::vector<std::string> listed;
      if (!namesListed(parts, listed)) return false;
      names.insert(names.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
      return true;
    }
    return namesListed(parts, names);
  }

  // The names of the listing of `parts` in `names` (empty), or false when
  // the folder cannot be listed whole (`names` then holds none).
  bool namesListed(const PathParts& parts, std::vector<std::string>& names) {
    FolderReading& reading = readingOf(parts.folder);
    if (!reading.complete) {
      // The reading may be the run's, made calls ago: its failure is told again.
      errno = reading.error != 0 ? reading.error : EIO;
      return failed(reading.missing ? "opendir" : "readdir", parts.folder.empty() ? "." : parts.folder, errno);
    }
    // "*" takes every name: no name is matched against it. A pattern without
    // wildcards takes only the names equal to it without regard to case,
    // found as a name is looked up.
    const bool everyName = parts.name == "*";
    const bool oneName = parts.name.find_first_of("*?") == std::string::npos && !parts.name.empty() &&
                         parts.name.back() != '.';
    std::size_t from = 0;
    std::size_t to = reading.byName.size();
    if (oneName) {
      const NameLookup wanted = lookupOf(parts.name);
      from = firstOfName(reading, wanted);
      for (to = from; sameName(reading, to, wanted); ++to) {
      }
    }
    names.reserve(to - from);
    std::string matched;  // each name matched against a pattern, in one buffer
    for (std::size_t at = from; at < to; ++at) {
      FolderEntry& entry = reading.entries[reading.byName[at].index];
      if (entry.gone || entry.name[0] == '.') continue;
      if (!everyName && !wildcardMatch(parts.name, matched.assign(entry.name))) continue;
      const EntryKind kind = kindOf(parts.folder, entry);
      if (kind == EntryKind::Unknown) {  // the listing would be incomplete
        const int error = errno;
        names.clear();
        return failed("stat", joinPosixPath(parts.folder, std::string(entry.name)), error);
      }
      if (kind != EntryKind::File) continue;
      names.emplace_back(entry.name);
    }
    return true;
  }

  // The last name is matched as open matches it; a trailing separator names
  // the folder itself, as spelled.
  EntryKind entryKind(const std::string& path) override {
    if (path.empty() || path.back() == '/') {
      std::string folder = path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      return statKind(folder.empty() ? "." : folder);
    }
    const Resolved target = resolve(path);
    if (target.presence == Presence::Unknown) return EntryKind::Unknown;
    if (target.presence == Presence::Absent) return EntryKind::Missing;
    // A run's reading tells a plain file and a folder; a link is followed.
    if (target.type == DT_REG) return EntryKind::File;
    if (target.type == DT_DIR) return EntryKind::Folder;
    return statKind(target.path);
  }

  // One lstat: a symbolic link is told as such and never followed.
  EntryDetails entryDetails(const std::string& path) override {
    EntryDetails details;
    std::string target;
    if (path.empty() || path.back() == '/') {
      std::string folder = path;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      target = folder.empty() ? std::string(1, '.') : std::move(folder);
    } else {
      const Resolved resolved = resolve(path);
      if (resolved.presence == Presence::Unknown) return details;
      if (resolved.presence == Presence::Absent) {
        details.kind = EntryKind::Missing;
        return details;
      }
      target = resolved.path;
    }
    struct stat info;
    if (lstat(target.c_str(), &info) != 0) {
      details.kind = errno == ENOENT || errno == ENOTDIR ? EntryKind::Missing : EntryKind::Unknown;
      return details;
    }
    details.symbolicLink = S_ISLNK(info.st_mode) ? 1 : 0;
    details.kind = details.symbolicLink ? EntryKind::Other : kindOfMode(info.st_mode);
    details.modified = static_cast<std::int64_t>(info.st_mtime);
    return details;
  }

  void beginRun() override { ++runs_; }

  void endRun() override {
    if (runs_ > 0 && --runs_ == 0) readings_.clear();
  }

 private:
  // Within a run, the entry of a held reading that `path` names when it is
  // the only one of that name and spelled as asked, the common case: found
  // without making a string. nullptr for every other case, which resolve decides.
  const FolderEntry* soleHeldEntry(const std::string& path) {
    if (runs_ == 0) return nullptr;
    // The folder before the path's last slash ("/" for a path at the root,
    // "" for none), whose held reading answers; any other path is resolve's.
    const auto* last = static_cast<const char*>(memrchr(path.data(), '/', path.size()));
    const std::size_t slash = last == nullptr ? 0 : static_cast<std::size_t>(last - path.data());
    const std::string_view folder(path.data(), last == nullptr ? 0 : slash == 0 ? 1 : slash);
    const std::string_view name = last == nullptr ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (name.empty()) return nullptr;
    for (FolderReading& reading : readings_) {
      if (reading.folder != folder) continue;
      if (!reading.complete) return nullptr;
      if (const FolderEntry* entry = soleEntryAtNext(reading, name)) return entry;
      const FolderEntry* found = nullptr;
      const NameLookup wanted = lookupOf(name);
      if (reading.slots.empty() && ++reading.lookups <= 16) {
        for (std::size_t at = firstOfName(reading, wanted); sameName(reading, at, wanted); ++at) {
          const FolderEntry& entry = reading.entries[reading.byName[at].index];
          if (entry.gone) continue;
          if (found != nullptr) return nullptr;  // twins in case: the full rule chooses
          found = &entry;
        }
        return resumedAfter(reading, wanted, found != nullptr && found->name == name ? found : nullptr);
      }
      if (reading.slots.empty()) makeSlots(reading);
      const std::size_t mask = reading.slots.size() - 1;
      for (std::size_t at = firstSlot(wanted.key.head, wanted.key.tail, mask); reading.slots[at] != 0;
           at = (at + 1) & mask) {
        const FolderEntry& entry = reading.entries[reading.slots[at] - 1];
        if (entry.gone || entry.head != wanted.key.head || entry.tail != wanted.key.tail) continue;
        if (!wanted.keyIsName && compareFolded(entry.name, name) != 0) continue;
        if (found != nullptr) return nullptr;  // twins in case: the full rule chooses
        found = &entry;
      }
      return resumedAfter(reading, wanted, found != nullptr && found->name == name ? found : nullptr);
    }
    return nullptr;
  }

  // The entry that a path reaches: the entry whose name
  // matches the last element without regard to case (chooseExistingName's
  // rule, core/project/project_file_names.h: the spelling handed over
  // (spelledFileName), else the first in case-free order), or, when none
  // does, the last element in that spelling. One lstat
  // answers for the conventional spelling; only a miss reads the folder.
  Resolved resolve(const std::string& path) {
    const PathParts parts = splitPosixPath(path);
    Resolved result;
    result.folder = parts.folder;
    if (parts.name.empty()) {
      result.path = joinPosixPath(parts.folder, parts.name);
      return result;
    }
    const std::string conventional = spelledFileName(parts.name);
    result.name = conventional;
    result.path = joinPosixPath(parts.folder, conventional);
    // Within a run the folder's one reading answers, without a call of the
    // system; a reading that failed part-way leaves the name to the disk.
    const FolderReading* held = runs_ > 0 ? &readingOf(parts.folder) : nullptr;
    if (held != nullptr && held->missing) return result;
    if (held != nullptr && held->complete) {
      const FolderReading& reading = *held;
      if (const FolderEntry* entry = entryNamed(reading, parts.name, conventional)) {
        if (entry->name != conventional) {
          result.name = entry->name;
          result.path = joinPosixPath(parts.folder, result.name);
        }
        result.presence = Presence::Found;
        result.type = entry->type;
      }
      return result;
    }
    struct stat info;
    if (lstat(result.path.c_str(), &info) == 0) {
      result.presence = Presence::Found;
      return result;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      result.presence = Presence::Unknown;
      return result;
    }
    const FolderReading& reading = readingOf(parts.folder);
    if (!reading.complete) {
      result.presence = reading.missing ? Presence::Absent : Presence::Unknown;
      return result;
    }
    if (const FolderEntry* entry = entryNamed(reading, parts.name, conventional)) {
      result.name = entry->name;
      result.path = joinPosixPath(parts.folder, result.name);
      result.presence = Presence::Found;
      result.type = entry->type;
    }
    return result;
  }

  // The folder's reading: the run's own when a run holds one, else a fresh one.
  FolderReading& readingOf(const std::string& folder) {
    if (runs_ == 0) {
      readFolder(folder, scratch_, false);
      return scratch_;
    }
    for (FolderReading& reading : readings_) {
      if (reading.folder == folder) return reading;
    }
    readFolder(folder, readings_.emplace_back(), true);
    return readings_.back();
  }

  FolderReading* heldReading(const std::string& folder) {
    for (FolderReading& reading : readings_) {
      if (reading.folder == folder) return &reading;
    }
    return nullptr;
  }

  // Keeps a held reading true to this process's own changes: an entry made,
  // an entry gone, or (when the outcome is not known) the reading dropped.
  // Every call that changes a folder reports its change through one of these.
  void noteAdded(const Resolved& target, unsigned char type) {
    FolderReading* reading = heldReading(target.folder);
    if (reading == nullptr) return;
    const auto index = static_cast<std::uint32_t>(reading->entries.size());
    FolderEntry& added = reading->entries.emplace_back();
    added.name = reading->added.emplace_back(target.name);
    added.type = type;
    added.head = foldedBytes(added.name, 0);
    added.tail = foldedBytes(added.name, 8);
    const SortKey key{added.head, added.tail, index};
    const auto place = std::upper_bound(reading->byName.begin(), reading->byName.end(), key,
                                        [&](const SortKey& a, const SortKey& b) {
                                          if (keyBefore(a, b)) return true;
                                          if (keyBefore(b, a)) return false;
                                          return lessFolded(reading->entries[a.index].name,
                                                            reading->entries[b.index].name);
                                        });
    reading->byName.insert(place, key);
    indexEntry(*reading, index);
  }

  void noteRemoved(const Resolved& target) {
    FolderReading* reading = heldReading(target.folder);
    if (reading == nullptr) return;
    for (FolderEntry& entry : reading->entries) {
      if (!entry.gone && entry.name == target.name) {
        entry.gone = true;
        return;
      }
    }
  }

  void noteChanged(const std::string& folder) {
    for (auto reading = readings_.begin(); reading != readings_.end(); ++reading) {
      if (reading->folder == folder) {
        readings_.erase(reading);
        return;
      }
    }
  }

  int runs_ = 0;
  std::vector<FolderReading> readings_;  // held for the current run
  FolderReading scratch_;                // outside a run: read afresh by every call
};

}  // namespace

// PATH_MAX counts the terminating zero.
std::size_t longestPathAccepted() { return PATH_MAX - 1; }

std::size_t systemPathLength(const std::string& path) { return path.size(); }

FileSystem& realFileSystem() {
  static PosixFileSystem system;
  return system;
}
