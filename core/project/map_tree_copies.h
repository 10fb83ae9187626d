#pragma once
// The other copies of the map tree file within reach: users keep them by hand
// ("RPG_RT - copia.lmt", "RPG_RT (1).lmt", "RPG_RT.lmt.old"), a sync tool
// leaves "RPG_RT (conflicted copy).lmt", a backup goes into a "Backup"
// folder. A copy is any file of the project folder, or of its subfolders
// named like backups, whose first bytes are the map tree banner, whatever its
// name (RPG_RT.lmt, RPG_RT.lmt.bak and RPG_RT.lmt.tmp of the project itself
// are not copies). Copies are only read: never moved, renamed or deleted.
// A symbolic link, a pipe or a device is never opened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/writing/backup_rule.h"
#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_record.h"

// At most this many candidates besides the tool's own kept copies are read
// (or named as unreadable), the newest first; the others are counted as
// skipped. The tool's own kept copies are always read, first, however many
// there are (within the bytes limit below).
constexpr std::size_t TREE_COPIES_READ_LIMIT = 64;
// The copies read hold at most this many bytes together (a 32-bit process
// must never run out of memory for them): once it is reached, the older
// candidates are counted as skipped, and the copy that reaches it is read
// only up to it.
constexpr std::size_t TREE_COPIES_BYTES_LIMIT = 64u << 20;
// At most this many files of one folder have their first bytes read to tell a
// copy; the others are counted as skipped.
constexpr std::size_t FILES_LOOKED_AT_LIMIT = 4096;

// The subfolders of a project looked into, matched without regard to case.
extern const char* const BACKUP_FOLDER_NAMES[];
extern const std::size_t BACKUP_FOLDER_NAME_COUNT;

// Why a copy was not read.
enum TreeCopyReason : std::uint8_t {
  TREE_COPY_READ,           // read (up to MAP_TREE_READ_LIMIT)
  TREE_COPY_SYMBOLIC_LINK,  // never opened: it leads elsewhere
  TREE_COPY_NOT_A_FILE,     // never opened: a pipe, a device...
  TREE_COPY_CANNOT_READ,    // it cannot be opened or read to its end
};

struct TreeCopy {
  std::string path;        // as the file system is asked for it
  std::string shownPath;   // from the project folder: "RPG_RT - copia.lmt", "Backup\RPG_RT.lmt" (joinPath)
  std::int64_t modified = 0;  // seconds since 1970 (UTC)
  TreeCopyReason reason = TREE_COPY_READ;
  TreeFile file;           // WHOLE_FILE_READ when reason is TREE_COPY_READ
  bool cutAtLimit = false;  // longer than it could be read (MAP_TREE_READ_LIMIT, TREE_COPIES_BYTES_LIMIT)
  // The tool kept it of an older backup ("RPG_RT (copia de seguridad anterior).lmt",
  // "... anterior 2).lmt", in the project folder): its number, 0 when it is none.
  int keptByTool = 0;
};

struct TreeCopies {
  std::vector<TreeCopy> copies;  // the tool's kept copies, then the others, each the newest first
  std::size_t skipped = 0;       // candidates past the limits, not read
};

// Looks for the copies of the map tree file in and below `projectFolder`.
// A file whose first bytes cannot be read is named only when its name
// mentions "lmt" (any case): of any other file nothing says it is a copy.
TreeCopies findTreeCopies(const std::string& projectFolder);
// The same for a caller that listed the project folder already ("*"):
// `projectNames` are that listing's names, the map files among them or not.
TreeCopies findTreeCopiesAmong(const std::string& projectFolder, const std::vector<std::string>& projectNames);

// Whether a name of the project folder is a map file's ("map????.lmu", as the map list is made).
bool isMapFileName(const std::string& name);

// What a copy knows, in figures for the report.
struct TreeCopyKnowledge {
  std::uint32_t nodes = 0;
  std::uint32_t namedMaps = 0;   // maps with a name of their own (not "MAP0007")
  std::uint32_t nested = 0;      // nodes under another node than the root
  std::uint32_t areas = 0;
  bool startPlacesParty = false;
  bool damaged = false;
};

TreeCopyKnowledge treeCopyKnowledge(const TreeRecord& record);

// A copy as the check tells it.
struct TreeCopyFinding {
  std::string shownPath;
  std::int64_t modified = 0;
  TreeCopyReason reason = TREE_COPY_READ;
  bool cutAtLimit = false;
  TreeCopyKnowledge knows;
  bool belongs = false;
  std::string systemSays;  // TREE_COPY_CANNOT_READ: the call, the path and the system's words
};

// What each copy knows and whether it belongs (treeOwnerOf). Pure.
// current: the project's own map tree file, and backup (when given, and not
// another project's) its backup, whose whole nodes tell first whose a copy is.
std::vector<TreeCopyFinding> judgeTreeCopies(const TreeCopies& copies, const TreeRecord& current,
                                             const TreeRecord* backup, const MapIdList& mapIds);
