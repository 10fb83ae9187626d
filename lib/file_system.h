#pragma once
// The one seam between the program and the file system. Every effect on files
// (open, read, write, seek, flush, close, delete, rename, link, replace, list a
// folder, flush a folder) goes
// through the FileSystem installed here, so tests can swap in an in-memory or a
// faulting implementation. The real implementations are thin: MSVCRT streams on
// Windows, stdio and opendir on POSIX.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/scoped_override.h"

// How a stream is opened. The file table builds its five modes from these; all
// streams are byte-exact (no platform text translation).
enum class StreamMode {
  Read,             // must exist; read only                      ("rb")
  WriteTruncate,    // created or truncated; write only            ("wb")
  Append,           // opened or created; every write at the end   ("ab")
  ReadWrite,        // must exist; read and write                  ("r+b")
  ReadWriteCreate,  // created or truncated; read and write        ("w+b")
};

// What lies at a path.
enum class EntryKind {
  Missing,  // nothing (or a parent folder is missing)
  File,     // a regular file
  Folder,
  Other,    // a device, a pipe, a socket...
  Unknown,  // the system could not tell (no permission, a read error)
};

// Why the last call that failed failed, as far as the system tells: enough to
// say it to a user ("permission denied", "input/output error").
enum class FileFailure : std::uint8_t {
  Unknown,
  NoPermission,
  InputOutput,
};

// A system call that failed, as the system told it at the call itself: the
// call's own name ("open", "ftruncate", "fsync", "rename", "unlink"...), the
// path as spelled on the disk, the system's error number (errno, or the
// Windows error) and its own words for it. A file system keeps the one of
// its last call; a caller copies it before another call and carries it with
// the failure.
struct SystemFailure {
  const char* call = nullptr;  // nullptr: the last call recorded no failure of the system
  std::string path;
  int code = 0;
  std::string words;
};

// What entryDetails found at a path: the entry itself, a symbolic link not followed.
struct EntryDetails {
  EntryKind kind = EntryKind::Unknown;  // a symbolic link (a reparse point on Windows) is Other
  std::uint8_t symbolicLink = 0;
  std::int64_t modified = 0;            // last change, in seconds since 1970-01-01 UTC (File and Folder)
};

// What lockFolder found.
enum class LockOutcome {
  Held,         // this process holds the folder until unlockFolder
  Busy,         // another process holds it
  Refused,      // the lock file could not be made or locked, for another reason than "busy"
  Unsupported,  // the system says the disk has no locks (a network drive, a file system without them)
  NotWritable,  // the folder is missing, or this process may not create files in it: a run
                // of this process cannot change it, so there is nothing to guard
  InTheWay,     // a folder, a symbolic link or anything else but a file has the lock file's name
};

// The lock file that lockFolder holds in a project folder, the same for every
// program of the tool (the dialog, the console programs, the native tool), so
// that they exclude each other also under Wine.
constexpr const char* FOLDER_LOCK_FILE_NAME = "RPG_RT.lmt.lock";

// A folder held by lockFolder; each implementation derives its own.
struct FolderLock {
  virtual ~FolderLock() = default;
};

// An open stream. Each implementation derives its own stream from this, so
// several implementations can live in one program (a test links the real one
// and the fakes); only the FileSystem that opened a stream may be handed it.
struct FileStream {
  virtual ~FileStream() = default;
};

// A file opened by openToRead, read at offsets without a stream: a plain
// record of the caller's, which the file system that opens the file fills
// with what it keeps (nothing is allocated per file): the system's own handle
// (a descriptor, a HANDLE) or, for a test double reading through its
// streams, the stream and where it stands.
struct ReadHandle {
  std::intptr_t system = -1;
  FileStream* stream = nullptr;
  std::int64_t position = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Paths are as the system spells them: the program joins a folder and a
  // name with joinPath (lib/file_names.h), the system's separator. Every call
  // matches the last name of a path without regard to case (on a system that
  // tells case apart: the installed spelling (spelledFileName) when present,
  // else the first match in case-free order); the folders leading to it are
  // taken as the system spells them.
  virtual FileStream* open(const std::string& path, StreamMode mode) = 0;  // nullptr on failure
  virtual std::size_t read(FileStream& stream, void* buffer, std::size_t count) = 0;
  virtual std::size_t write(FileStream& stream, const void* bytes, std::size_t count) = 0;
  virtual bool seek(FileStream& stream, std::int64_t offset) = 0;  // absolute byte offset
  virtual bool seekToEnd(FileStream& stream) = 0;
  virtual std::int64_t tell(FileStream& stream) = 0;  // -1 when unknown
  virtual bool flush(FileStream& stream) = 0;         // pending writes reach the disk
  // The stream is released (deleted) whatever the result.
  virtual bool close(FileStream& stream) = 0;

  virtual bool remove(const std::string& path) = 0;
  // Fails when `to` exists or `from` is missing.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Gives the file at `existing` the second name `newPath`; a symbolic link
  // gets a second name itself, it is not followed. Fails when `newPath`
  // exists, `existing` is missing, or the file system has no hard links.
  virtual bool link(const std::string& existing, const std::string& newPath) = 0;
  // Moves the file at `from` to `to` in one step, replacing the file at `to`
  // even when it is marked read-only (a symbolic link there is replaced as
  // the link, not followed): whoever looks at `to` sees the old file or the
  // new one, never neither. Fails when `from` is missing or `to` is a folder.
  virtual bool replace(const std::string& from, const std::string& to) = 0;
  // The folder's entries (what rename, link, replace and remove did in it)
  // reach the disk. `folderPath` names the folder without a trailing
  // separator; "" is the root folder, as for the composed paths.
  virtual bool syncFolder(const std::string& folderPath) = 0;

  // Calls onName with each plain, visible file whose name matches the wildcard
  // pattern (the last path element; '?' and '*'), without its folder, until
  // onName returns false. False when the folder could not be listed whole (it
  // does not exist, reading it failed part-way, or the kind of an entry could
  // not be told): the names given so far are then not the folder's all.
  virtual bool listFolder(const std::string& pattern,
                          const std::function<bool(const std::string& name)>& onName) = 0;

  // Every name listFolder gives for the pattern "*" in `folder`, appended to
  // `names` in its order; the same outcome as that listing.
  virtual bool listFolderNames(const std::string& folder, std::vector<std::string>& names);

  // What is at `path` (following symbolic links), its last name matched
  // without regard to case like open's; a trailing separator names the
  // folder itself, so a folder is asked for as joinPath(folder, "").
  virtual EntryKind entryKind(const std::string& path) = 0;

  // Reading without a stream, for the many small files a check reads: each
  // call is one call of the system (open, pread, fstat, close on POSIX), with
  // no buffer, seek or look-up between. openToRead opens a regular file only
  // (never a folder, a pipe or a device), its last name matched as open's,
  // into `file`; false on failure. readAt reads up to `count` bytes from
  // `offset` and gives fewer only where the file ends; -1 on failure. sizeOf
  // tells the file's size (-1 when unknown). closeToRead lets go of the file
  // whatever the result. (The test doubles do this with their streams: testing/stream_reading.h.)
  virtual bool openToRead(const std::string& path, ReadHandle& file) = 0;
  virtual std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) = 0;
  virtual std::int64_t sizeOf(ReadHandle& file) = 0;
  virtual bool closeToRead(ReadHandle& file) = 0;
  // For a name that listFolderNames gave for `folder` in this run, a file
  // system that holds that listing may open the name as it found it there,
  // without making, splitting or looking up its path again: Opened or Failed
  // as openToRead of joinPath(folder, name) would be. NotHeld (every other
  // case, and a file system without a listing of its own) asks the caller to
  // open joinPath(folder, name) with openToRead.
  enum class ListedOpen : std::uint8_t { Opened, Failed, NotHeld };
  virtual ListedOpen openListedToRead(const std::string& folder, const std::string& name, ReadHandle& file) {
    (void)folder;
    (void)name;
    (void)file;
    return ListedOpen::NotHeld;
  }

  // The failure of the system that this file system's last call recorded where
  // it happened (no call name when it recorded none). A caller that makes
  // further calls before it tells the failure (closing, cleaning up) copies
  // it first, and may hand it back with keepSystemFailure.
  virtual SystemFailure lastSystemFailure() { return recorded_; }
  virtual void keepSystemFailure(const SystemFailure& failure) { recorded_ = failure; }

  // Why the last failed call failed; only meaningful right after the failure.
  virtual FileFailure lastFailure() { return FileFailure::Unknown; }
  // The system's own words for it (strerror, FormatMessage), for a user to
  // read after the cause; empty when the system gives none. Only meaningful
  // right after the failure.
  virtual std::string lastFailureText() { return ""; }

  // What is at `path` itself, its last name matched as entryKind's, without
  // following a symbolic link, and when it last changed: a program that must
  // never open a link, a pipe or a device asks here before it opens. Without
  // an implementation of its own a file system cannot tell.
  virtual EntryDetails entryDetails(const std::string& path) {
    (void)path;
    return EntryDetails();
  }

  // Holds `folderPath` (no trailing separator) for one run that changes it:
  // while held, another process (or another lockFolder call of this one)
  // asking for it gets Busy at once. The system lets go when the process ends
  // however it ends, so a killed run never blocks the next one. Held sets
  // `lock`, which unlockFolder releases. A file system that cannot tell
  // another holder (no lock support) answers Refused, never Held: a run then
  // stops before it changes anything. Without an implementation of its own a
  // file system offers no lock.
  virtual LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) {
    (void)folderPath;
    lock = nullptr;
    return LockOutcome::Refused;
  }
  // Lets go of the folder; the lock is released (deleted) whatever happens.
  virtual void unlockFolder(FolderLock& lock) { delete &lock; }

  // Between beginRun and endRun (see FolderReadScope) a real file system may
  // read a folder once and answer later lookups in it from that reading,
  // which it keeps up to date with its own changes. Outside, every call looks
  // at the disk afresh.
  virtual void beginRun() {}
  virtual void endRun() {}

 protected:
  // At a call's start: nothing failed yet.
  void freshCall() { recorded_.call = nullptr; }
  // At the failing call, with the system's error number and words.
  void recordFailure(const char* call, const std::string& path, int code, std::string words) {
    recorded_.call = call;
    recorded_.path = path;
    recorded_.code = code;
    recorded_.words = std::move(words);
  }

 private:
  SystemFailure recorded_;
};

// The call that just failed, its path and the system's own words for the
// failure ("open /p/RPG_RT.ini: Permission denied"; without the words when
// the system gives none), for a user to read after the cause. Read right
// after the failure, before another call changes the system's last error.
// When the file system recorded the failing call itself, its call, its path as
// spelled on the disk and its words are told instead of `operation` and `path`.
std::string failedCallText(const char* operation, const std::string& path);

// The same for a failure copied before (see lastSystemFailure).
std::string failedCallText(const SystemFailure& failure, const char* operation, const std::string& path);

// Holds one run's folder readings: a regeneration reads its folder once.
class FolderReadScope {
 public:
  FolderReadScope();
  ~FolderReadScope();
  FolderReadScope(const FolderReadScope&) = delete;
  FolderReadScope& operator=(const FolderReadScope&) = delete;

 private:
  FileSystem* system_;
};

// Holds a project folder for the lifetime of a scope (see lockFolder).
class FolderLockScope {
 public:
  explicit FolderLockScope(const std::string& folderPath);
  ~FolderLockScope();
  FolderLockScope(const FolderLockScope&) = delete;
  FolderLockScope& operator=(const FolderLockScope&) = delete;

  LockOutcome outcome() const { return outcome_; }
  // When the lock was refused or something was in its way: the call, the
  // folder and the system's own words, read right after the refusal
  // ("lock /p: Function not implemented"). Empty otherwise.
  const std::string& systemSays() const { return systemSays_; }

 private:
  FileSystem* system_;
  FolderLock* lock_ = nullptr;
  LockOutcome outcome_;
  std::string systemSays_;
};

// The longest path that the platform's file calls accept, counted as
// systemPathLength counts (PATH_MAX bytes on POSIX, MAX_PATH UTF-16 units for
// the Windows wide calls).
std::size_t longestPathAccepted();

// How long `path` is for the platform's file calls: its bytes on POSIX, the
// UTF-16 units the Windows wide calls are handed (a Japanese folder name of 90
// characters takes 270 bytes and 90 units).
std::size_t systemPathLength(const std::string& path);

// The process-wide file system: the platform's real one unless a test installed another.
FileSystem& fileSystem();

// The platform's real implementation.
FileSystem& realFileSystem();

// Where a test installs another file system (nullptr: the real one); see lib/scoped_override.h.
using FileSystemSlot = OverrideSlot<FileSystem*>;

// Installs a file system for the lifetime of a scope.
using ScopedFileSystem = ScopedOverride<FileSystemSlot>;

// How a file system that tells capitals from small letters (the POSIX one)
// spells a name the program composes ("rpg_rt.lmt"): it looks for that
// spelling first and creates new files under it. The project's rule is core's
// (conventionalFileName, core/project/project_file_names.h); the program hands it over
// at its start. Without one (nullptr), names are taken as given.
using FileNameSpelling = std::string (*)(const std::string& name);
using FileNameSpellingSlot = OverrideSlot<FileNameSpelling>;
using ScopedFileNameSpelling = ScopedOverride<FileNameSpellingSlot>;

// `name` in the installed spelling.
std::string spelledFileName(const std::string& name);
