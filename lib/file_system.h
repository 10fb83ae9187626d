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

// How a stream is opened. The file table builds its five modes from these; all
// streams are byte-exact (no platform text translation).
enum class StreamMode {
  Read,             // must exist; read only                      ("rb")
  WriteTruncate,    // created or truncated; write only            ("wb")
  Append,           // opened or created; every write at the end   ("ab")
  ReadWrite,        // must exist; read and write                  ("r+b")
  ReadWriteCreate,  // created or truncated; read and write        ("w+b")
};

// An open stream. Each implementation derives its own stream from this, so
// several implementations can live in one program (a test links the real one
// and the fakes); only the FileSystem that opened a stream may be handed it.
struct FileStream {
  virtual ~FileStream() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Paths use the Windows form the program composes ("C:\Juego\rpg_rt.lmt");
  // a POSIX implementation maps the separators and the case of the last name.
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
  // onName returns false. A folder that cannot be listed yields no names.
  virtual void listFolder(const std::string& pattern,
                          const std::function<bool(const std::string& name)>& onName) = 0;
};

// The process-wide file system: the platform's real one unless a test installed another.
FileSystem& fileSystem();

// Installs `replacement` (nullptr restores the real one) and returns the previous one.
FileSystem* setFileSystem(FileSystem* replacement);

// The platform's real implementation.
FileSystem& realFileSystem();

// Installs a file system for the lifetime of a scope.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& replacement) : previous_(setFileSystem(&replacement)) {}
  ~ScopedFileSystem() { setFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};
