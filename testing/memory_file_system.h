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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/file_system.h"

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

  // Whether link works (the default) or fails as on a disk without hard links.
  void setHardLinks(bool available) { hardLinks_ = available; }
  // True when both paths name one file (hard links of each other).
  bool sameFile(const std::string& a, const std::string& b) const;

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
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& existing, const std::string& newPath) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool syncFolder(const std::string& folderPath) override;
  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override;
  EntryKind entryKind(const std::string& path) override;
  // One holder per folder, as between two processes: a test that holds a
  // folder itself plays the other run.
  LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) override;
  void unlockFolder(FolderLock& lock) override;

  struct Node;
  struct Stream;

 private:
  Node* find(const std::string& path) const;
  Node* parentOf(const std::string& path, std::string* name) const;
  Node* makeFolders(const std::vector<std::string>& elements, std::size_t count);

  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Stream>> streams_;
  Counts counts_;
  bool hardLinks_ = true;
  std::vector<const Node*> lockedFolders_;
};
