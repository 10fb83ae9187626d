#pragma once
// Test support: an in-memory folder tree that behaves like a Windows disk seen
// through the runtime library, with call counters.
//
// Usage:
//   MemoryFileSystem disk;
//   disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo\r\n");
//   disk.addFile("C:\\Juego\\map0002.lmu", "");  // listed in insertion order,
//   disk.addFile("C:\\Juego\\map0001.lmu", "");  // so map0002.lmu comes first
//   disk.addFile("C:\\Juego\\map0003.lmu", "", {.hidden = true});  // never listed
//   ScopedFileSystem installed(disk);             // fileSystem() is now `disk`
//   ... run the code under test ...
//   EXPECT_EQ(disk.fileContents("C:\\Juego\\rpg_rt.lmt"), expected);  // any case
//   EXPECT_EQ(disk.counts().write, 4);
//   EXPECT_EQ(disk.openStreamCount(), 0);          // everything was closed
//
// Paths split at '\' and '/'; empty elements are dropped, so "C:\Juego\x" and
// "\x" name entries below one root folder. Names compare without regard to case
// and keep the spelling they were created with. As on Windows: a file that is
// open cannot be deleted or renamed; a read-only file cannot be opened for
// writing or deleted (it can be renamed and replaced); only files are renamed; folders are never
// opened as files; a file is only created in a folder that exists. Hard links
// share their bytes; setHardLinks(false) models a disk without them (FAT). listFolder fails for a
// missing folder and skips folders,
// hidden and system entries and yields the rest in the folder's order:
// insertion order (a renamed or re-created entry goes last) unless
// setListingOrder rearranged it.
//
// The power can be cut (cutPower): the disk then keeps only part of what the
// calls since the last flushes did. A file's bytes are durable as far as a
// flush of a stream writing it brought them (a close alone does not: the real
// close does not wait for the disk); the names a folder holds are durable as
// its last syncFolder left them. Each cut keeps some of the rest, chosen by
// a number so that a walk can try every choice at every stop:
//   for (int outcome = 0; outcome < disk.powerCutOutcomes(); ++outcome) ...
//     disk.cutPower(outcome);  // on a disk in the same state each time
// The bytes not yet flushed are all kept, all lost, or torn (the first half
// of the new bytes over the old ones); the name changes (create, remove,
// rename, link, replace) since their folder's last flush are all kept, all
// lost, or, on a journalled disk, kept up to some point in their order; on a
// disk without a journal (setJournal(false), a FAT stick) also any single one
// alone or all but any single one. What a test puts on the disk itself
// (addFile, addFolder, setAttributes, setListingOrder, copyFrom) is durable
// at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/file_system.h"
#include "testing/stream_reading.h"

// The marks of an entry (outside the class so that `= {}` defaults work).
struct MemoryFileAttributes {
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
};

class MemoryFileSystem : public FileSystem {
 public:
  using Attributes = MemoryFileAttributes;

  // Calls by kind since construction or resetCounts (seekToEnd counts as seek).
  struct Counts {
    int open = 0;
    int read = 0;
    int write = 0;
    int seek = 0;
    int tell = 0;
    int flush = 0;
    int close = 0;
    int remove = 0;
    int rename = 0;
    int list = 0;
    int inspect = 0;
    int link = 0;
    int replace = 0;
    int syncFolder = 0;
    int lock = 0;
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
  };

  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Makes this disk a copy of `other` (its files, folders, marks and hard
  // links; no open streams, fresh counts), so a test can start many runs from
  // one large folder quickly.
  void copyFrom(const MemoryFileSystem& other);
  // Creates the folder and any missing parents.
  void addFolder(const std::string& path, Attributes attributes = {});
  // Creates or replaces the file, creating missing parent folders.
  void addFile(const std::string& path, const std::string& contents, Attributes attributes = {});
  // When the file (or folder) at `path` last changed, as entryDetails tells it,
  // in seconds since 1970 (UTC); a file added or written takes the time of
  // the clock. False when nothing is at `path`.
  bool setModificationTime(const std::string& path, std::int64_t seconds);
  // False when nothing is at `path`.
  bool setAttributes(const std::string& path, Attributes attributes);

  bool exists(const std::string& path) const;
  bool isFolder(const std::string& path) const;
  // The file's bytes, or nothing when there is no file at `path`.
  std::optional<std::string> fileContents(const std::string& path) const;
  // The spelling of the entry at `path`, or nothing.
  std::optional<std::string> storedName(const std::string& path) const;
  // Every entry of the folder (hidden ones and folders too), in listing order.
  std::vector<std::string> entryNames(const std::string& folderPath) const;
  // Puts the named entries first, in the given order; the others follow in
  // their previous order. Names that are not present are ignored.
  void setListingOrder(const std::string& folderPath, const std::vector<std::string>& names);

  // Whether lockFolder works (the default) or is refused, as on a disk without locks.
  void setLocking(bool available) { locking_ = available; }

  // Whether link works (the default) or fails as on a disk without hard links.
  void setHardLinks(bool available) { hardLinks_ = available; }
  // True when both paths name one file (hard links of each other).
  bool sameFile(const std::string& a, const std::string& b) const;

  // Whether name changes reach the disk in their order (a journal, the
  // default) or in any order until their folder is flushed (FAT).
  void setJournal(bool journal) { journal_ = journal; }
  // How many different cuts cutPower can make now (at least 1).
  int powerCutOutcomes() const;
  // What cutPower(outcome) keeps, for test messages.
  std::string powerCutOutcomeName(int outcome) const;
  // Cuts the power: every open stream is gone (the process with it), the
  // disk keeps its durable state and what `outcome` (taken modulo
  // powerCutOutcomes) keeps of the rest, and all of that is then durable.
  void cutPower(int outcome);

  const Counts& counts() const { return counts_; }
  void resetCounts() { counts_ = Counts(); }
  int openStreamCount() const;

  FileStream* open(const std::string& path, StreamMode mode) override;
  std::size_t read(FileStream& stream, void* buffer, std::size_t count) override;
  std::size_t write(FileStream& stream, const void* bytes, std::size_t count) override;
  bool seek(FileStream& stream, std::int64_t offset) override;
  bool seekToEnd(FileStream& stream) override;
  std::int64_t tell(FileStream& stream) override;
  bool flush(FileStream& stream) override;
  bool close(FileStream& stream) override;
  bool openToRead(const std::string& path, ReadHandle& file) override { return streamOpenToRead(*this, path, file); }
  std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) override {
    return streamReadAt(*this, file, offset, buffer, count);
  }
  std::int64_t sizeOf(ReadHandle& file) override { return streamSizeOf(*this, file); }
  bool closeToRead(ReadHandle& file) override { return streamCloseToRead(*this, file); }
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& existing, const std::string& newPath) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool syncFolder(const std::string& folderPath) override;
  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override;
  EntryKind entryKind(const std::string& path) override;
  EntryDetails entryDetails(const std::string& path) override;
  // One holder per folder, as between two processes: a test that holds a
  // folder itself plays the other run.
  LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) override;
  void unlockFolder(FolderLock& lock) override;

  struct Node;
  struct Stream;
  struct NameChange;

 private:
  Node* find(const std::string& path) const;
  Node* parentOf(const std::string& path, std::string* name) const;
  Node* makeFolders(const std::vector<std::string>& elements, std::size_t count);
  // Which of the pending name changes a cut of `choice` keeps.
  std::vector<bool> keptNameChanges(int choice) const;
  int nameChoices() const;
  void forEachFile(const std::function<void(Node&)>& visit);

  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Stream>> streams_;
  Counts counts_;
  bool hardLinks_ = true;
  bool journal_ = true;
  bool locking_ = true;
  // The name changes not yet durable, in the order they were made.
  std::vector<NameChange> pendingNames_;
  std::vector<const Node*> lockedFolders_;
};
