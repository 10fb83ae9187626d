#pragma once
// The stream half of the real file systems: the C runtime's buffered FILE
// streams with a full buffer of FILE_BUFFER_SIZE bytes. The platform files add
// path handling, delete, rename and listing, and the few calls that differ.

#include <cstddef>
#include <cstdio>
#include <string>

#include "lib/file_system.h"

// The bytes a stream gathers before the runtime writes them out (and reads
// ahead): a 131 KB map tree file reaches the disk in 16 writes.
constexpr std::size_t FILE_BUFFER_SIZE = 8192;

struct StdioStream : FileStream {
  std::FILE* file = nullptr;
  // The stream's own buffer: handed no buffer, glibc's setvbuf keeps its
  // default of 4096 bytes whatever size it is asked for.
  char buffer[FILE_BUFFER_SIZE];
  bool writable = false;
  std::string path;  // as spelled on the disk, for the failures of its calls
  // The runtime needs a positioning call between a write and a read that
  // follow each other; the stream remembers its last transfer to insert one.
  enum class Last { None, Read, Write } last = Last::None;
};

class StdioFileSystem : public FileSystem {
 public:
  // The C runtime's mode text for `mode` ("rb", "w+b"...).
  static const char* modeText(StreamMode mode);

  std::size_t read(FileStream& stream, void* buffer, std::size_t count) override;
  std::size_t write(FileStream& stream, const void* bytes, std::size_t count) override;
  bool seek(FileStream& stream, std::int64_t offset) override;
  bool seekToEnd(FileStream& stream) override;
  std::int64_t tell(FileStream& stream) override;
  bool flush(FileStream& stream) override;
  bool close(FileStream& stream) override;
  // From errno, which the C runtime and the system calls beneath it set on both platforms.
  FileFailure lastFailure() override;
  // strerror(errno).
  std::string lastFailureText() override;

 protected:
  // Opens a path in the platform's own form; nullptr on failure.
  StdioStream* openStdio(const std::string& nativePath, StreamMode mode);
  // Wraps a stream opened in `mode` (closed on failure); nullptr on failure.
  StdioStream* adoptStdio(std::FILE* file, StreamMode mode, const std::string& path = std::string());
  // Records the failure of `call` with errno on the stream's path (or
  // `path` without a stream); false.
  bool failed(StdioStream* stream, const char* call, const std::string& path = std::string());
};

// Defined by each platform's file system: 64-bit positioning and the flush of
// the system's own buffers to the disk.
bool stdioSeek(std::FILE* file, std::int64_t offset, int whence);
std::int64_t stdioTell(std::FILE* file);
bool stdioSyncToDisk(std::FILE* file);
