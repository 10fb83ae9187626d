#include "core/project/map_tree_copies.h"

#include <algorithm>
#include <cstring>

#include "core/tree/map_tree_reader.h"
#include "core/writing/map_tree_transaction.h"
#include "core/project/project_file_names.h"
#include "core/project/project_files.h"
#include "core/rescue/tree_owner.h"
#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"

const char* const BACKUP_FOLDER_NAMES[] = {"Backup", "Backups", "Copia", "Copias",
                                           "Copia de seguridad", "Copias de seguridad"};
const std::size_t BACKUP_FOLDER_NAME_COUNT = sizeof BACKUP_FOLDER_NAMES / sizeof BACKUP_FOLDER_NAMES[0];

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = foldAsciiCase(c);
  return text;
}

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool mentionsTreeFile(const std::string& name) { return lowerCase(name).find("lmt") != std::string::npos; }

constexpr const char* OWN_FILE_NAMES[] = {MAP_TREE_FILE_NAME, BACKUP_FILE_NAME, TEMPORARY_MAP_TREE_FILE_NAME,
                                          TEMPORARY_BACKUP_FILE_NAME, TEMPORARY_COPY_FILE_NAME,
                                          MADE_TREE_FILE_NAME};

// Of the project folder's names (`names`, as listed), those that the seam
// reaches for the project's own map tree file, its backup and the temporary
// files of a run: for each, the installed spelling when listed, else the only
// spelling listed. On a disk that tells case apart, another spelling
// ("rpg_rt.lmt.bak" beside "RPG_RT.lmt.bak") is a file the user kept. Where
// several are listed and none is the installed one, the seam's choice among
// them is not told, so none counts as reached: each is read as a copy (the
// one reached is then read twice, which changes nothing).
std::vector<std::string> ownFilesReached(const std::vector<std::string>& names) {
  std::vector<std::string> reached;
  for (const char* own : OWN_FILE_NAMES) {
    const std::string installed = spelledFileName(own);
    const std::string* only = nullptr;
    std::size_t spellings = 0;
    bool installedListed = false;
    for (const std::string& listed : names) {
      if (!equalIgnoringAsciiCase(listed, own)) continue;
      ++spellings;
      only = &listed;
      installedListed = installedListed || listed == installed;
    }
    if (installedListed) {
      reached.push_back(installed);
    } else if (spellings == 1) {
      reached.push_back(*only);
    }
  }
  return reached;
}

// Names that are never copies: the project's own files as the seam reaches
// them (`reached`, in the project folder only), the map files and the
// database, whose banners are their own.
bool neverACopy(const std::string& name, bool projectFolder, const std::vector<std::string>& reached) {
  if (isMapFileName(name) || equalIgnoringAsciiCase(name, "rpg_rt.ldb")) return true;
  return projectFolder && std::find(reached.begin(), reached.end(), name) != reached.end();
}

enum class Peek { Banner, Other, Unreadable };

// Whether the file opens with the map tree banner: one small read. When it
// cannot be read, `systemSays` gets the call, the path and the system's words.
Peek peekBanner(const std::string& path, std::string& systemSays) {
  FileSystem& fs = fileSystem();
  ReadHandle file;
  if (!fs.openToRead(path, file)) {
    systemSays = failedCallText("open", path);
    return Peek::Unreadable;
  }
  char head[TREE_BANNER_SIZE];
  const std::int64_t got = fs.readAt(file, 0, head, sizeof head);
  if (got < 0) systemSays = failedCallText("read", path);
  fs.closeToRead(file);
  if (got < 0) return Peek::Unreadable;
  return got == static_cast<std::int64_t>(sizeof head) && std::memcmp(head, TREE_BANNER, TREE_BANNER_SIZE) == 0
             ? Peek::Banner
             : Peek::Other;
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  fileSystem().listFolder(joinPath(folder, "*"), [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
  return names;
}

// Gathers the candidates among the names of one folder; `shownFolder` is "" for the project folder.
void gatherFolder(const std::string& folder, const std::vector<std::string>& names, const std::string& shownFolder,
                  const std::vector<std::string>& reached, std::vector<TreeCopy>& found, std::size_t& skipped) {
  FileSystem& fs = fileSystem();
  std::size_t lookedAt = 0;
  for (const std::string& name : names) {
    if (neverACopy(name, shownFolder.empty(), reached)) continue;
    if (lookedAt == FILES_LOOKED_AT_LIMIT) {
      ++skipped;
      continue;
    }
    ++lookedAt;
    TreeCopy copy;
    copy.path = joinPath(folder, name);
    copy.shownPath = shownFolder.empty() ? name : joinPath(shownFolder, name);
    copy.keptByTool = shownFolder.empty() ? olderBackupCopyNumber(name) : 0;
    // The listing follows symbolic links; the entry itself is asked for before any open.
    const EntryDetails details = fs.entryDetails(copy.path);
    if (details.kind == EntryKind::Unknown) copy.file.systemSays = failedCallText("lstat", copy.path);
    copy.modified = details.modified;
    if (details.kind != EntryKind::File) {
      if (!mentionsTreeFile(name)) continue;
      copy.reason = details.symbolicLink ? TREE_COPY_SYMBOLIC_LINK
                    : details.kind == EntryKind::Unknown ? TREE_COPY_CANNOT_READ
                                                         : TREE_COPY_NOT_A_FILE;
      copy.file.state = WHOLE_FILE_UNREADABLE;
      found.push_back(std::move(copy));
      continue;
    }
    const Peek peek = peekBanner(copy.path, copy.file.systemSays);
    if (peek == Peek::Other || (peek == Peek::Unreadable && !mentionsTreeFile(name))) continue;
    if (peek == Peek::Unreadable) {
      copy.reason = TREE_COPY_CANNOT_READ;
      copy.file.state = WHOLE_FILE_UNREADABLE;
    }
    found.push_back(std::move(copy));
  }
}

// The spellings under which a backup folder is asked for: a file system that
// tells case apart lists a folder only under its own spelling.
std::vector<std::string> spellings(const std::string& name) {
  std::vector<std::string> all{name};
  for (const std::string& other : {lowerCase(name), upperCase(name)}) {
    if (std::find(all.begin(), all.end(), other) == all.end()) all.push_back(other);
  }
  return all;
}

}  // namespace

// wildcardMatch("map????.lmu", name) spelled out, as it is asked of every
// name of the folder: each '?' takes one character other than a dot, or none
// before the dot, so the name is "map", at most four characters without a
// dot, and ".lmu", in any case.
bool isMapFileName(const std::string& name) {
  const std::size_t n = name.size();
  if (n < 7 || n > 11) return false;
  // A byte with the 0x20 bit set is the small letter it names when it is that letter in either case.
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  if ((p[0] | 0x20) != 'm' || (p[1] | 0x20) != 'a' || (p[2] | 0x20) != 'p' || p[n - 4] != '.' ||
      (p[n - 3] | 0x20) != 'l' || (p[n - 2] | 0x20) != 'm' || (p[n - 1] | 0x20) != 'u') {
    return false;
  }
  for (std::size_t i = 3; i < n - 4; ++i) {
    if (p[i] == '.') return false;
  }
  return true;
}

TreeCopies findTreeCopies(const std::string& projectFolder) {
  return findTreeCopiesAmong(projectFolder, folderNames(projectFolder));
}

TreeCopies findTreeCopiesAmong(const std::string& projectFolder, const std::vector<std::string>& projectNames) {
  const std::vector<std::string> reached = ownFilesReached(projectNames);
  // A copy is asked for by its name as listed: under the installed spelling,
  // "rpg_rt.lmt.bak" would reach "RPG_RT.lmt.bak" beside it on a disk that
  // tells case apart, and the copy would never be read.
  const ScopedFileNameSpelling asListed{nullptr};
  FileSystem& fs = fileSystem();
  TreeCopies result;
  std::vector<TreeCopy> found;
  gatherFolder(projectFolder, projectNames, "", reached, found, result.skipped);
  for (std::size_t i = 0; i < BACKUP_FOLDER_NAME_COUNT; ++i) {
    for (const std::string& spelled : spellings(BACKUP_FOLDER_NAMES[i])) {
      const std::string folder = joinPath(projectFolder, spelled);
      // A folder behind a symbolic link is never followed.
      if (fs.entryDetails(folder).kind != EntryKind::Folder) continue;
      std::vector<std::string> names;
      if (!fs.listFolder(joinPath(folder, "*"), [&](const std::string& name) {
            names.push_back(name);
            return true;
          })) {
        continue;
      }
      gatherFolder(folder, names, spelled, reached, found, result.skipped);
      break;
    }
  }
  // The tool's own kept copies first, then the others; each the newest first
  // (of two kept copies kept in the same second, the one kept later has the
  // higher number), so what the maker changed last is met first.
  std::stable_sort(found.begin(), found.end(), [](const TreeCopy& a, const TreeCopy& b) {
    if ((a.keptByTool > 0) != (b.keptByTool > 0)) return a.keptByTool > 0;
    if (a.modified != b.modified) return a.modified > b.modified;
    if (a.keptByTool != b.keptByTool) return a.keptByTool > b.keptByTool;
    return a.shownPath < b.shownPath;
  });
  const std::size_t kept = static_cast<std::size_t>(
      std::count_if(found.begin(), found.end(), [](const TreeCopy& copy) { return copy.keptByTool > 0; }));
  if (found.size() > kept + TREE_COPIES_READ_LIMIT) {
    result.skipped += found.size() - kept - TREE_COPIES_READ_LIMIT;
    found.resize(kept + TREE_COPIES_READ_LIMIT);
  }
  std::size_t held = 0;
  std::size_t read = 0;
  for (; read < found.size(); ++read) {
    TreeCopy& copy = found[read];
    if (copy.reason != TREE_COPY_READ) continue;
    if (held == TREE_COPIES_BYTES_LIMIT) break;
    const std::size_t limit = std::min(MAP_TREE_READ_LIMIT, TREE_COPIES_BYTES_LIMIT - held);
    copy.file.state = readWholeFile(copy.path, copy.file.bytes, limit, &copy.file.failure, &copy.file.systemSays);
    if (copy.file.state != WHOLE_FILE_READ) {
      copy.reason = TREE_COPY_CANNOT_READ;
      copy.file.state = WHOLE_FILE_UNREADABLE;
      copy.file.bytes.clear();
      continue;
    }
    held += copy.file.bytes.size();
    copy.cutAtLimit = copy.file.bytes.size() >= limit;
    copy.file = treeFileOf(std::move(copy.file.bytes));  // decoded once, as the map tree file is
  }
  result.skipped += found.size() - read;
  found.resize(read);
  result.copies = std::move(found);
  return result;
}

TreeCopyKnowledge treeCopyKnowledge(const TreeRecord& record) {
  TreeCopyKnowledge knows;
  knows.nodes = static_cast<std::uint32_t>(record.nodes.size());
  for (const TreeNode& node : record.nodes) {
    const std::uint32_t number = node.number.value;
    if (node.kind == NODE_KIND_AREA) {
      ++knows.areas;
    } else if (number != 0 && !node.name().empty() && node.name() != mapName(number)) {
      ++knows.namedMaps;
    }
    if (node.parent > 0) ++knows.nested;
  }
  knows.startPlacesParty = startPartyMap(record) != NODE_FIELD_ABSENT;
  knows.damaged = !record.damage.empty() || !record.chunkFaults.empty();
  return knows;
}

std::vector<TreeCopyFinding> judgeTreeCopies(const TreeCopies& copies, const TreeRecord& current,
                                             const TreeRecord* backup, const MapIdList& mapIds) {
  if (backup != nullptr && treeOwnerOf(*backup, current, mapIds, TREE_IS_BACKUP) == OWNER_OTHER) backup = nullptr;
  std::vector<TreeCopyFinding> findings;
  findings.reserve(copies.copies.size());
  for (const TreeCopy& copy : copies.copies) {
    TreeCopyFinding& finding = findings.emplace_back();
    finding.shownPath = copy.shownPath;
    finding.modified = copy.modified;
    finding.reason = copy.reason;
    finding.cutAtLimit = copy.cutAtLimit;
    if (copy.reason == TREE_COPY_CANNOT_READ) finding.systemSays = copy.file.systemSays;
    if (copy.reason != TREE_COPY_READ) continue;
    const TreeRecord& record = copy.file.record;
    finding.knows = treeCopyKnowledge(record);
    finding.belongs =
        treeOwnerOf(record, current, mapIds, copy.keptByTool > 0 ? TREE_IS_KEPT_COPY : TREE_IS_COPY, backup) ==
        OWNER_SAME;
  }
  return findings;
}
