// The real file system on Windows: the system runtime library's (MSVCRT)
// buffered streams, _commit, and _findfirst/_findnext. Paths are handed over as
// the program composes them; the system compares names without regard to case.

#include <io.h>

#include <cstdio>

#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

struct Win32Stream : FileStream {
  std::FILE* file = nullptr;
  bool writable = false;
  // The runtime needs a positioning call between a write and a read that
  // follow each other; the stream remembers its last transfer to insert one.
  enum class Last { None, Read, Write } last = Last::None;
};

Win32Stream& win32(FileStream& stream) { return static_cast<Win32Stream&>(stream); }

const char* modeText(StreamMode mode) {
  switch (mode) {
    case StreamMode::Read: return "rb";
    case StreamMode::WriteTruncate: return "wb";
    case StreamMode::Append: return "ab";
    case StreamMode::ReadWrite: return "r+b";
    case StreamMode::ReadWriteCreate: return "w+b";
  }
  return "rb";
}

class Win32FileSystem : public FileSystem {
 public:
  FileStream* open(const std::string& path, StreamMode mode) override {
    if (path.empty()) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), modeText(mode));
    if (file == nullptr) return nullptr;
    if (std::setvbuf(file, nullptr, _IOFBF, FILE_BUFFER_SIZE) != 0) {
      std::fclose(file);
      return nullptr;
    }
    auto* stream = new Win32Stream;
    stream->file = file;
    stream->writable = mode != StreamMode::Read;
    return stream;
  }

  std::size_t read(FileStream& stream, void* buffer, std::size_t count) override {
    Win32Stream& s = win32(stream);
    if (s.last == Win32Stream::Last::Write && std::fseek(s.file, 0, SEEK_CUR) != 0) return 0;
    s.last = Win32Stream::Last::Read;
    return std::fread(buffer, 1, count, s.file);
  }

  std::size_t write(FileStream& stream, const void* bytes, std::size_t count) override {
    Win32Stream& s = win32(stream);
    if (s.last == Win32Stream::Last::Read && std::fseek(s.file, 0, SEEK_CUR) != 0) return 0;
    s.last = Win32Stream::Last::Write;
    return std::fwrite(bytes, 1, count, s.file);
  }

  bool seek(FileStream& stream, std::int64_t offset) override {
    Win32Stream& s = win32(stream);
    if (offset < 0) return false;
    s.last = Win32Stream::Last::None;
    return _fseeki64(s.file, offset, SEEK_SET) == 0;
  }

  bool seekToEnd(FileStream& stream) override {
    Win32Stream& s = win32(stream);
    s.last = Win32Stream::Last::None;
    return _fseeki64(s.file, 0, SEEK_END) == 0;
  }

  std::int64_t tell(FileStream& stream) override {
    const long long at = _ftelli64(win32(stream).file);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
  }

  bool flush(FileStream& stream) override {
    Win32Stream& s = win32(stream);
    if (!s.writable) return true;  // nothing of a read-only stream can be pending
    return std::fflush(s.file) == 0 && _commit(_fileno(s.file)) == 0;
  }

  bool close(FileStream& stream) override {
    Win32Stream* s = &win32(stream);
    const bool closed = std::fclose(s->file) == 0;
    delete s;
    return closed;
  }

  bool remove(const std::string& path) override { return std::remove(path.c_str()) == 0; }

  // The runtime's rename fails when `to` exists, so it never replaces a file.
  bool rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  void listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override {
    _finddata_t found;
    const intptr_t handle = _findfirst(pattern.c_str(), &found);
    if (handle == -1) return;
    const unsigned skipped = _A_SUBDIR | _A_HIDDEN | _A_SYSTEM;
    do {
      if ((found.attrib & skipped) != 0) continue;
      if (!onName(found.name)) break;
    } while (_findnext(handle, &found) == 0);
    _findclose(handle);
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static Win32FileSystem system;
  return system;
}
