/*
 * An in-memory FileSystem for tests: a tree of Node folders and files, streams that point at
 * nodes, and a record of name changes that have not yet reached the disk, so that power cuts can
 * be played out. Each file's bytes live in shared strings, `data` as the program sees them and
 * `durable` as far as a flush took them; hard links share these pointers between names. Every
 * create, remove, rename, link and replace pushes a NameChange holding each touched name's entry
 * before and after; syncFolder drops a folder's entries, and cutPower undoes all pending changes,
 * replays a chosen subset and then settles the unflushed bytes. Names compare ignoring ASCII case,
 * and calls are tallied in counts_.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>

#include "lib/ascii_case.h"
#include "lib/file_names.h"
#include "lib/wildcard_match.h"

struct MemoryFileSystem::Node {
  std::string name;
  // The root is a folder with an empty name; exists, storedName and setAttributes treat it as no
  // entry.
  bool folder = false;
  Attributes attributes;
  // Shared by the names of one file (hard links): its bytes as the running
  // program sees them, and as far as a flush brought them to the disk.
  std::shared_ptr<std::string> data = std::make_shared<std::string>();
  std::shared_ptr<std::string> durable = std::make_shared<std::string>();
  // When the file's bytes last changed (seconds since 1970, UTC), shared by its names like the bytes.
  std::shared_ptr<std::int64_t> modified = std::make_shared<std::int64_t>(std::time(nullptr));
  // The number of open streams on this name; remove, rename and replace refuse a file while it is
  // above 0.
  int openCount = 0;
  // Owned children in listing order; new entries are appended and setListingOrder reorders them.
  std::vector<std::unique_ptr<Node>> children;

  // The first child whose name matches ignoring ASCII case, so "a.BIN" finds a stored "A.bin".
  Node* child(const std::string& wanted) const {
    for (const auto& c : children) {
      if (equalIgnoringAsciiCase(c->name, wanted)) return c.get();
    }
    return nullptr;
  }
};

struct MemoryFileSystem::Stream : FileStream {
  Node* node = nullptr;
  // May lie past the end after seek; read then yields 0 and write pads the gap with zero bytes.
  std::int64_t position = 0;
  bool canRead = false;
  bool canWrite = false;
  // Set for Append streams: each write first moves the position to the current end.
  bool append = false;
};

namespace {

// A file's entry in a folder as a name change found or left it.
struct FileEntry {
  // Holds the same shared pointers as the node, so restoring an entry reattaches the very bytes,
  // flushed state and time it had.
  std::string name;
  MemoryFileAttributes attributes;
  std::shared_ptr<std::string> data;
  std::shared_ptr<std::string> durable;
  std::shared_ptr<std::int64_t> modified;
};

// What one call did to one name: its entry before and after (none: no entry).
struct NameAssignment {
  // The folder whose listing this assignment changed; syncFolder matches on it and cutPower writes
  // through it.
  MemoryFileSystem::Node* folder;
  std::string name;
  std::optional<FileEntry> before;
  std::optional<FileEntry> after;
};

}  // namespace

// One call's changes of names (a rename changes two), not yet durable.
struct MemoryFileSystem::NameChange {
  std::vector<NameAssignment> assignments;
};

namespace {

FileEntry entryOf(const MemoryFileSystem::Node& node) {
  // Only a file's own fields are taken; children and openCount are not recorded, and a restored
  // entry starts with none open.
  return {node.name, node.attributes, node.data, node.durable, node.modified};
}

// Puts `value` (or nothing) at `name` in the folder in place of the file there.
void setEntry(MemoryFileSystem::Node* folder, const std::string& name, const std::optional<FileEntry>& value) {
  auto& children = folder->children;
  // Only a file is removed; a folder of the same name stays where it is.
  children.erase(std::remove_if(children.begin(), children.end(),
                                [&](const std::unique_ptr<MemoryFileSystem::Node>& c) {
                                  return !c->folder && equalIgnoringAsciiCase(c->name, name);
                                }),
                 children.end());
  if (!value) return;
  auto made = std::make_unique<MemoryFileSystem::Node>();
  made->name = value->name;
  made->attributes = value->attributes;
  made->data = value->data;
  made->durable = value->durable;
  made->modified = value->modified;
  // The rebuilt entry goes to the end of the listing order.
  children.push_back(std::move(made));
}

// Both separators split; empty elements are dropped, so "J\\\\a/b.bin" gives {"J", "a", "b.bin"},
// and "" or "\\" gives an empty list.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> elements;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) elements.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) elements.push_back(current);
  return elements;
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() : root_(std::make_unique<Node>()) { root_->folder = true; }

MemoryFileSystem::~MemoryFileSystem() = default;

// Walks element by element from the root, so an empty path gives the root; a file met before the
// last element ends the walk with null.
MemoryFileSystem::Node* MemoryFileSystem::find(const std::string& path) const {
  Node* node = root_.get();
  for (const std::string& element : splitPath(path)) {
    if (!node->folder) return nullptr;
    node = node->child(element);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// Resolves all but the last element to a folder and hands back that last element in *name without
// checking it exists: "J\\a.bin" gives folder J and "a.bin". An empty path gives null and leaves
// *name untouched.
MemoryFileSystem::Node* MemoryFileSystem::parentOf(const std::string& path, std::string* name) const {
  const std::vector<std::string> elements = splitPath(path);
  if (elements.empty()) return nullptr;
  Node* node = root_.get();
  for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
    node = node->child(elements[i]);
    if (node == nullptr || !node->folder) return nullptr;
  }
  *name = elements.back();
  return node;
}

// Walks the first `count` elements, reusing each child found and creating a missing one as a
// folder.
MemoryFileSystem::Node* MemoryFileSystem::makeFolders(const std::vector<std::string>& elements,
                                                      std::size_t count) {
  Node* node = root_.get();
  for (std::size_t i = 0; i < count; ++i) {
    Node* next = node->child(elements[i]);
    if (next == nullptr) {
      auto made = std::make_unique<Node>();
      made->name = elements[i];
      made->folder = true;
      next = made.get();
      node->children.push_back(std::move(made));
    }
    node = next;
  }
  return node;
}

void MemoryFileSystem::copyFrom(const MemoryFileSystem& other) {
  // Names that share bytes in `other` share them in the copy too; the copy
  // is on the disk whole.
  std::map<const std::string*, std::shared_ptr<std::string>> copies;
  std::map<const std::string*, std::shared_ptr<std::string>> durableCopies;
  std::map<const std::string*, std::shared_ptr<std::int64_t>> modifiedCopies;
  std::function<std::unique_ptr<Node>(const Node&)> copy = [&](const Node& from) {
    auto node = std::make_unique<Node>();
    node->name = from.name;
    node->folder = from.folder;
    node->attributes = from.attributes;
    // Keyed by the source's data pointer, so names that share bytes in `other` get one shared copy
    // here.
    std::shared_ptr<std::string>& data = copies[from.data.get()];
    if (!data) data = std::make_shared<std::string>(*from.data);
    node->data = data;
    // Also keyed by data, so linked names share one durable copy as well.
    std::shared_ptr<std::string>& durable = durableCopies[from.data.get()];
    if (!durable) durable = std::make_shared<std::string>(*from.data);
    node->durable = durable;
    std::shared_ptr<std::int64_t>& modified = modifiedCopies[from.data.get()];
    if (!modified) modified = std::make_shared<std::int64_t>(*from.modified);
    node->modified = modified;
    for (const auto& c : from.children) node->children.push_back(copy(*c));
    return node;
  };
  // Streams point at nodes of the old tree, so they are dropped before that tree is replaced.
  streams_.clear();
  root_ = copy(*other.root_);
  // Counts start at zero and nothing is pending in the copy; the hard-link and journal settings
  // are taken over from `other`.
  counts_ = Counts();
  hardLinks_ = other.hardLinks_;
  journal_ = other.journal_;
  pendingNames_.clear();
}

void MemoryFileSystem::addFolder(const std::string& path, Attributes attributes) {
  const std::vector<std::string> elements = splitPath(path);
  Node* node = makeFolders(elements, elements.size());
  // The root keeps its attributes.
  if (node != root_.get()) node->attributes = attributes;
  // Set-up changes count as on the disk: pending name changes are forgotten, so a later cutPower
  // cannot undo past this point.
  pendingNames_.clear();
}

void MemoryFileSystem::addFile(const std::string& path, const std::string& contents, Attributes attributes) {
  const std::vector<std::string> elements = splitPath(path);
  // An empty path adds nothing.
  if (elements.empty()) return;
  Node* parent = makeFolders(elements, elements.size() - 1);
  Node* node = parent->child(elements.back());
  if (node == nullptr) {
    auto made = std::make_unique<Node>();
    made->name = elements.back();
    node = made.get();
    parent->children.push_back(std::move(made));
  }
  // An existing entry of that name is turned into the file, a folder losing its children.
  node->folder = false;
  node->children.clear();
  // Fresh pointers, so any hard-link sharing of the old bytes ends; data and durable start equal,
  // as if flushed.
  node->data = std::make_shared<std::string>(contents);
  node->durable = std::make_shared<std::string>(contents);
  node->modified = std::make_shared<std::int64_t>(std::time(nullptr));
  node->attributes = attributes;
  pendingNames_.clear();
}

bool MemoryFileSystem::setAttributes(const std::string& path, Attributes attributes) {
  Node* node = find(path);
  if (node == nullptr || node == root_.get()) return false;
  node->attributes = attributes;
  pendingNames_.clear();
  return true;
}

bool MemoryFileSystem::setModificationTime(const std::string& path, std::int64_t seconds) {
  Node* node = find(path);
  if (node == nullptr || node == root_.get()) return false;
  *node->modified = seconds;
  return true;
}

bool MemoryFileSystem::exists(const std::string& path) const {
  Node* node = find(path);
  return node != nullptr && node != root_.get();
}

bool MemoryFileSystem::isFolder(const std::string& path) const {
  Node* node = find(path);
  return node != nullptr && node->folder;
}

std::optional<std::string> MemoryFileSystem::fileContents(const std::string& path) const {
  Node* node = find(path);
  if (node == nullptr || node->folder) return std::nullopt;
  // The bytes as the program sees them, flushed or not.
  return *node->data;
}

std::optional<std::string> MemoryFileSystem::storedName(const std::string& path) const {
  Node* node = find(path);
  if (node == nullptr || node == root_.get()) return std::nullopt;
  return node->name;
}

std::vector<std::string> MemoryFileSystem::entryNames(const std::string& folderPath) const {
  std::vector<std::string> names;
  Node* folder = find(folderPath);
  if (folder == nullptr || !folder->folder) return names;
  for (const auto& c : folder->children) names.push_back(c->name);
  return names;
}

// Named children move to the front in the given order, each name matched ignoring case; the rest
// follow in their old relative order. Children [a, b, c] with names {"C", "a"} become [c, a, b].
void MemoryFileSystem::setListingOrder(const std::string& folderPath, const std::vector<std::string>& names) {
  Node* folder = find(folderPath);
  if (folder == nullptr || !folder->folder) return;
  std::vector<std::unique_ptr<Node>> ordered;
  for (const std::string& wanted : names) {
    for (auto& c : folder->children) {
      // A moved-from slot is null, so the `c &&` test skips a child already taken by an earlier
      // name.
      if (c && equalIgnoringAsciiCase(c->name, wanted)) ordered.push_back(std::move(c));
    }
  }
  for (auto& c : folder->children) {
    if (c) ordered.push_back(std::move(c));
  }
  folder->children = std::move(ordered);
  pendingNames_.clear();
}

int MemoryFileSystem::openStreamCount() const { return static_cast<int>(streams_.size()); }

FileStream* MemoryFileSystem::open(const std::string& path, StreamMode mode) {
  // Counted even when the open then fails.
  ++counts_.open;
  std::string name;
  Node* parent = parentOf(path, &name);
  if (parent == nullptr) return nullptr;
  Node* node = parent->child(name);
  // Read only reads; ReadWrite reads and writes an existing file; WriteTruncate and
  // ReadWriteCreate create and empty; Append creates and always writes at the end.
  const bool writes = mode != StreamMode::Read;
  const bool creates =
      mode == StreamMode::WriteTruncate || mode == StreamMode::Append || mode == StreamMode::ReadWriteCreate;
  const bool truncates = mode == StreamMode::WriteTruncate || mode == StreamMode::ReadWriteCreate;
  if (node == nullptr) {
    if (!creates) return nullptr;
    auto made = std::make_unique<Node>();
    made->name = name;
    node = made.get();
    parent->children.push_back(std::move(made));
    // A created file is a name change with no entry before.
    pendingNames_.push_back({{{parent, name, std::nullopt, entryOf(*node)}}});
  } else {
    if (node->folder) return nullptr;
    // A read-only file refuses every mode but Read, ReadWrite included.
    if (writes && node->attributes.readOnly) return nullptr;
    if (truncates) {
      // Only data is emptied; durable keeps the old bytes until a flush, so a power cut can bring
      // them back.
      node->data->clear();
      *node->modified = std::time(nullptr);
    }
  }
  auto stream = std::make_unique<Stream>();
  stream->node = node;
  stream->canRead = mode == StreamMode::Read || mode == StreamMode::ReadWrite || mode == StreamMode::ReadWriteCreate;
  stream->canWrite = writes;
  stream->append = mode == StreamMode::Append;
  ++node->openCount;
  streams_.push_back(std::move(stream));
  // The stream is owned by streams_ and stays valid until close, cutPower or copyFrom.
  return streams_.back().get();
}

std::size_t MemoryFileSystem::read(FileStream& stream, void* buffer, std::size_t count) {
  ++counts_.read;
  auto& s = static_cast<Stream&>(stream);
  if (!s.canRead) return 0;
  const auto size = static_cast<std::int64_t>(s.node->data->size());
  if (s.position >= size) return 0;
  // Reads at most up to the end: with 5 bytes, position 3 and count 10, n is 2.
  const std::size_t n = std::min(count, static_cast<std::size_t>(size - s.position));
  std::memcpy(buffer, s.node->data->data() + s.position, n);
  s.position += static_cast<std::int64_t>(n);
  counts_.bytesRead += n;
  return n;
}

std::size_t MemoryFileSystem::write(FileStream& stream, const void* bytes, std::size_t count) {
  ++counts_.write;
  auto& s = static_cast<Stream&>(stream);
  if (!s.canWrite) return 0;
  std::string& data = *s.node->data;
  if (s.append) s.position = static_cast<std::int64_t>(data.size());
  const auto start = static_cast<std::size_t>(s.position);
  // Writing past the end grows the bytes with zeros: size 2, position 5, count 1 gives size 6 with
  // bytes 2 to 4 zero.
  if (data.size() < start + count) data.resize(start + count, '\0');
  std::memcpy(data.data() + start, bytes, count);
  *s.node->modified = std::time(nullptr);
  s.position += static_cast<std::int64_t>(count);
  counts_.bytesWritten += count;
  return count;
}

bool MemoryFileSystem::seek(FileStream& stream, std::int64_t offset) {
  ++counts_.seek;
  // Any non-negative offset is taken, even one past the end.
  if (offset < 0) return false;
  static_cast<Stream&>(stream).position = offset;
  return true;
}

bool MemoryFileSystem::seekToEnd(FileStream& stream) {
  ++counts_.seek;
  auto& s = static_cast<Stream&>(stream);
  s.position = static_cast<std::int64_t>(s.node->data->size());
  return true;
}

std::int64_t MemoryFileSystem::tell(FileStream& stream) {
  ++counts_.tell;
  return static_cast<Stream&>(stream).position;
}

bool MemoryFileSystem::flush(FileStream& stream) {
  ++counts_.flush;
  auto& s = static_cast<Stream&>(stream);
  // A stream that only reads flushes nothing; the durable string is shared, so every name of the
  // file sees the flush. Name changes need syncFolder instead.
  if (s.canWrite) *s.node->durable = *s.node->data;
  return true;
}

bool MemoryFileSystem::close(FileStream& stream) {
  ++counts_.close;
  auto found = std::find_if(streams_.begin(), streams_.end(),
                            [&](const std::unique_ptr<Stream>& s) { return s.get() == &stream; });
  // A stream not in streams_, already closed or dropped by a power cut, is refused.
  if (found == streams_.end()) return false;
  --(*found)->node->openCount;
  streams_.erase(found);
  return true;
}

bool MemoryFileSystem::remove(const std::string& path) {
  ++counts_.remove;
  std::string name;
  Node* parent = parentOf(path, &name);
  if (parent == nullptr) return false;
  auto& children = parent->children;
  auto found = std::find_if(children.begin(), children.end(),
                            [&](const std::unique_ptr<Node>& c) { return equalIgnoringAsciiCase(c->name, name); });
  if (found == children.end()) return false;
  const Node& node = **found;
  // A folder, a read-only file or an open one is not removed.
  if (node.folder || node.attributes.readOnly || node.openCount > 0) return false;
  const FileEntry before = entryOf(node);
  children.erase(found);
  // The removed entry is kept as `before`, so its bytes survive for a power cut that undoes the
  // removal.
  pendingNames_.push_back({{{parent, before.name, before, std::nullopt}}});
  return true;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  ++counts_.rename;
  std::string fromName;
  std::string toName;
  Node* fromParent = parentOf(from, &fromName);
  Node* toParent = parentOf(to, &toName);
  if (fromParent == nullptr || toParent == nullptr) return false;
  // An existing target of any kind refuses the rename; replace is the call that overwrites.
  if (toParent->child(toName) != nullptr) return false;
  auto& children = fromParent->children;
  auto found = std::find_if(children.begin(), children.end(), [&](const std::unique_ptr<Node>& c) {
    return equalIgnoringAsciiCase(c->name, fromName);
  });
  if (found == children.end() || (*found)->folder || (*found)->openCount > 0) return false;
  const FileEntry before = entryOf(**found);
  std::unique_ptr<Node> moved = std::move(*found);
  children.erase(found);
  moved->name = toName;
  // Both names go into one NameChange, so a power cut keeps or loses the move as a whole.
  pendingNames_.push_back({{{fromParent, before.name, before, std::nullopt},
                            {toParent, toName, std::nullopt, entryOf(*moved)}}});
  toParent->children.push_back(std::move(moved));
  return true;
}

bool MemoryFileSystem::link(const std::string& existing, const std::string& newPath) {
  ++counts_.link;
  // Hard links are off unless hardLinks_ is set.
  if (!hardLinks_) return false;
  std::string newName;
  Node* node = find(existing);
  Node* newParent = parentOf(newPath, &newName);
  if (node == nullptr || node == root_.get() || node->folder || newParent == nullptr) return false;
  if (newParent->child(newName) != nullptr) return false;
  auto made = std::make_unique<Node>();
  made->name = newName;
  made->attributes = node->attributes;
  // The new name shares the existing file's bytes and flushed bytes, so writes through either name
  // show in both and sameFile holds.
  made->data = node->data;
  made->durable = node->durable;
  pendingNames_.push_back({{{newParent, newName, std::nullopt, entryOf(*made)}}});
  newParent->children.push_back(std::move(made));
  return true;
}

bool MemoryFileSystem::replace(const std::string& from, const std::string& to) {
  ++counts_.replace;
  std::string fromName;
  std::string toName;
  Node* fromParent = parentOf(from, &fromName);
  Node* toParent = parentOf(to, &toName);
  if (fromParent == nullptr || toParent == nullptr) return false;
  Node* source = fromParent->child(fromName);
  if (source == nullptr || source->folder || source->openCount > 0) return false;
  // A folder or an open file is not replaced; a read-only one is, as the real file systems do.
  Node* target = toParent->child(toName);
  // A name replaced by itself, e.g. one that differs only in case, succeeds without change.
  if (target == source) return true;
  if (target != nullptr && (target->folder || target->openCount > 0)) return false;
  const FileEntry sourceBefore = entryOf(*source);
  std::optional<FileEntry> targetBefore;
  if (target != nullptr) targetBefore = entryOf(*target);
  auto& sources = fromParent->children;
  auto found = std::find_if(sources.begin(), sources.end(),
                            [&](const std::unique_ptr<Node>& c) { return c.get() == source; });
  std::unique_ptr<Node> moved = std::move(*found);
  sources.erase(found);
  if (target != nullptr) {
    auto& targets = toParent->children;
    // The target node is destroyed here, but its bytes live on in targetBefore, so a power cut can
    // put the old file back.
    targets.erase(std::find_if(targets.begin(), targets.end(),
                               [&](const std::unique_ptr<Node>& c) { return c.get() == target; }));
  }
  moved->name = toName;
  // Removing the source name and overwriting the target form one change, kept or lost together.
  pendingNames_.push_back({{{fromParent, sourceBefore.name, sourceBefore, std::nullopt},
                            {toParent, toName, targetBefore, entryOf(*moved)}}});
  toParent->children.push_back(std::move(moved));
  return true;
}

// Makes only this folder's names durable: a rename between two folders stays half pending until
// both are synced.
bool MemoryFileSystem::syncFolder(const std::string& folderPath) {
  ++counts_.syncFolder;
  Node* folder = find(folderPath);
  if (folder == nullptr || !folder->folder) return false;
  // The folder's names as they are now are on the disk.
  for (NameChange& change : pendingNames_) {
    auto& assignments = change.assignments;
    assignments.erase(std::remove_if(assignments.begin(), assignments.end(),
                                     [&](const NameAssignment& a) { return a.folder == folder; }),
                      assignments.end());
  }
  // Changes left with no assignments are dropped, so nameChoices counts only those still pending.
  pendingNames_.erase(std::remove_if(pendingNames_.begin(), pendingNames_.end(),
                                     [](const NameChange& change) { return change.assignments.empty(); }),
                      pendingNames_.end());
  return true;
}

// ---------------------------------------------------------------- power cuts

namespace {

// What unflushed bytes become at a power cut; DATA_OUTCOMES is their count, 3.
enum DataOutcome { DATA_KEPT, DATA_LOST, DATA_TORN, DATA_OUTCOMES };

}  // namespace

// With n pending changes: 3 changes and no journal give 4 + 3 + 3 = 10 choices, with a journal 4.
// Singles start at 2 changes, since for 1 the single is "all"; all-but-one starts at 3, since for
// 2 it equals a single.
int MemoryFileSystem::nameChoices() const {
  const int n = static_cast<int>(pendingNames_.size());
  if (n == 0) return 1;
  int choices = n + 1;  // all, none, and each point in their order
  if (!journal_ && n >= 2) choices += n;  // any single one alone
  if (!journal_ && n >= 3) choices += n;  // all but any single one
  return choices;
}

// Choice 0 keeps all, 1 none; then come the prefixes of length 1 to n-1, the singles and
// all-but-one. With n = 3, choice 2 keeps only the first, 3 the first two, 4 to 6 only change 0, 1
// or 2, and 7 to 9 all but 0, 1 or 2. The caller keeps choice below nameChoices.
std::vector<bool> MemoryFileSystem::keptNameChanges(int choice) const {
  const int n = static_cast<int>(pendingNames_.size());
  std::vector<bool> kept(static_cast<std::size_t>(n), true);
  if (n == 0 || choice == 0) return kept;
  if (choice == 1) return std::vector<bool>(static_cast<std::size_t>(n), false);
  choice -= 2;
  if (choice < n - 1) {
    for (int i = choice + 1; i < n; ++i) kept[static_cast<std::size_t>(i)] = false;
    return kept;
  }
  choice -= n - 1;
  if (choice < n) {
    for (int i = 0; i < n; ++i) kept[static_cast<std::size_t>(i)] = i == choice;
    return kept;
  }
  choice -= n;
  kept[static_cast<std::size_t>(choice)] = false;
  return kept;
}

// An outcome packs a name choice and a data outcome: outcome 7 is name choice 7 / 3 = 2 with 7 % 3
// = DATA_TORN.
int MemoryFileSystem::powerCutOutcomes() const { return nameChoices() * DATA_OUTCOMES; }

std::string MemoryFileSystem::powerCutOutcomeName(int outcome) const {
  const int count = powerCutOutcomes();
  // Any int wraps into range, negatives included: with 12 outcomes, -1 becomes 11.
  outcome = ((outcome % count) + count) % count;
  static const char* const data[DATA_OUTCOMES] = {"unflushed bytes kept", "unflushed bytes lost",
                                                  "unflushed bytes torn"};
  const std::vector<bool> kept = keptNameChanges(outcome / DATA_OUTCOMES);
  std::string names;
  // One digit per pending change in order, e.g. "110" when the last one was lost.
  for (bool k : kept) names += k ? '1' : '0';
  return std::string(data[outcome % DATA_OUTCOMES]) + ", name changes kept: [" + names + "]";
}

void MemoryFileSystem::forEachFile(const std::function<void(Node&)>& visit) {
  // Depth first through folders in listing order, visiting files only.
  std::function<void(Node&)> walk = [&](Node& node) {
    if (!node.folder) {
      visit(node);
      return;
    }
    for (auto& c : node.children) walk(*c);
  };
  walk(*root_);
}

void MemoryFileSystem::cutPower(int outcome) {
  const int count = powerCutOutcomes();
  outcome = ((outcome % count) + count) % count;
  const std::vector<bool> kept = keptNameChanges(outcome / DATA_OUTCOMES);
  const int data = outcome % DATA_OUTCOMES;
  // The process is gone with its streams.
  streams_.clear();
  // Back to the names as the folders' last flushes left them, then forward
  // through the changes that reached the disk.
  for (auto change = pendingNames_.rbegin(); change != pendingNames_.rend(); ++change) {
    for (auto a = change->assignments.rbegin(); a != change->assignments.rend(); ++a) {
      setEntry(a->folder, a->name, a->before);
    }
  }
  // Kept changes are then replayed oldest first.
  for (std::size_t i = 0; i < pendingNames_.size(); ++i) {
    if (!kept[i]) continue;
    for (const NameAssignment& a : pendingNames_[i].assignments) setEntry(a.folder, a.name, a.after);
  }
  pendingNames_.clear();
  std::set<const std::string*> seen;
  forEachFile([&](Node& node) {
    // Every stream is gone, so no file is open any more.
    node.openCount = 0;
    // Bytes shared by hard links are settled once, through whichever name comes first.
    if (!seen.insert(node.data.get()).second) return;
    std::string& bytes = *node.data;
    const std::string& durable = *node.durable;
    if (data == DATA_LOST) {
      bytes = durable;
    } else if (data == DATA_TORN && bytes != durable) {
      // Torn keeps the first half of the current bytes and the durable bytes past that point: data
      // "ABCDEF" over durable "abcdefgh" becomes "ABCdefgh"; over durable "a" it becomes "ABC".
      const std::size_t at = bytes.size() / 2;
      bytes.resize(at);
      if (durable.size() > at) bytes.append(durable, at, std::string::npos);
    }
    *node.durable = bytes;
  });
}

bool MemoryFileSystem::sameFile(const std::string& a, const std::string& b) const {
  Node* first = find(a);
  Node* second = find(b);
  // True only for one file reached by two names (or twice by one), judged by the shared bytes; a
  // missing path or a folder gives false.
  return first != nullptr && second != nullptr && !first->folder && first->data == second->data;
}

bool MemoryFileSystem::listFolder(const std::string& pattern,
                                  const std::function<bool(const std::string& name)>& onName) {
  ++counts_.list;
  std::string mask;
  // The last element of the pattern is the mask, matched against each name by wildcardMatch.
  Node* folder = parentOf(pattern, &mask);
  if (folder == nullptr) return false;
  // Copy the names first, so the callback may change the folder.
  std::vector<std::string> names;
  for (const auto& c : folder->children) {
    // Folders, hidden and system entries are never listed.
    if (c->folder || c->attributes.hidden || c->attributes.system) continue;
    if (wildcardMatch(mask, c->name)) names.push_back(c->name);
  }
  for (const std::string& name : names) {
    if (!onName(name)) break;
  }
  // True even when the callback stopped early; false only when the folder part does not resolve.
  return true;
}

EntryKind MemoryFileSystem::entryKind(const std::string& path) {
  ++counts_.inspect;
  const Node* node = find(path);
  // The root counts as a folder.
  if (node == nullptr) return EntryKind::Missing;
  return node->folder ? EntryKind::Folder : EntryKind::File;
}

// This disk has no symbolic links: what entryKind sees, with its time.
EntryDetails MemoryFileSystem::entryDetails(const std::string& path) {
  ++counts_.inspect;
  EntryDetails details;
  const Node* node = find(path);
  if (node == nullptr) {
    details.kind = EntryKind::Missing;
    return details;
  }
  details.kind = node->folder ? EntryKind::Folder : EntryKind::File;
  // Only the time is filled in; other details keep their defaults.
  details.modified = *node->modified;
  return details;
}

namespace {

struct MemoryFolderLock : FolderLock {
  // The locked folder node, the key in lockedFolders_.
  const MemoryFileSystem::Node* folder = nullptr;
};

}  // namespace

// Checks in order: a missing path or a file gives NotWritable, disabled locking Unsupported, a
// folder where the lock file goes InTheWay, a folder already locked through this object Busy. A
// lock file that is a plain file does not stop the lock, and none is created.
LockOutcome MemoryFileSystem::lockFolder(const std::string& folderPath, FolderLock*& lock) {
  ++counts_.lock;
  lock = nullptr;
  const Node* folder = find(folderPath);
  if (folder == nullptr || !folder->folder) return LockOutcome::NotWritable;
  if (!locking_) return LockOutcome::Unsupported;
  const Node* lockFile = find(joinPath(folderPath, FOLDER_LOCK_FILE_NAME));
  if (lockFile != nullptr && lockFile->folder) return LockOutcome::InTheWay;
  if (std::find(lockedFolders_.begin(), lockedFolders_.end(), folder) != lockedFolders_.end()) {
    return LockOutcome::Busy;
  }
  lockedFolders_.push_back(folder);
  // Allocated here and freed by unlockFolder, which must receive this same object.
  auto* held = new MemoryFolderLock;
  held->folder = folder;
  lock = held;
  return LockOutcome::Held;
}

void MemoryFileSystem::unlockFolder(FolderLock& lock) {
  auto& held = static_cast<MemoryFolderLock&>(lock);
  // After the delete the reference passed in must not be used again.
  lockedFolders_.erase(std::remove(lockedFolders_.begin(), lockedFolders_.end(), held.folder), lockedFolders_.end());
  delete &held;
}
