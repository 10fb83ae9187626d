#include "lib/stdio_file_system.h"

#include <cerrno>
#include <cstring>

namespace {

StdioStream& stdio(FileStream& stream) { return static_cast<StdioStream&>(stream); }

}  // namespace

const char* StdioFileSystem::modeText(StreamMode mode) {
  switch (mode) {
    case StreamMode::Read: return "rb";
    case StreamMode::WriteTruncate: return "wb";
    case StreamMode::Append: return "ab";
    case StreamMode::ReadWrite: return "r+b";
    case StreamMode::ReadWriteCreate: return "w+b";
  }
  return "rb";
}

StdioStream* StdioFileSystem::openStdio(const std::string& nativePath, StreamMode mode) {
  freshCall();
  if (nativePath.empty()) return nullptr;
  std::FILE* file = std::fopen(nativePath.c_str(), modeText(mode));
  if (file == nullptr) failed(nullptr, "open", nativePath);
  return adoptStdio(file, mode, nativePath);
}

StdioStream* StdioFileSystem::adoptStdio(std::FILE* file, StreamMode mode, const std::string& path) {
  if (file == nullptr) return nullptr;
  auto* stream = new StdioStream;
  // The buffer lives as long as the stream, which is deleted after the fclose.
  if (std::setvbuf(file, stream->buffer, _IOFBF, sizeof stream->buffer) != 0) {
    recordFailure("setvbuf", path, errno, errno != 0 ? std::strerror(errno) : "");
    std::fclose(file);
    delete stream;
    return nullptr;
  }
  stream->path = path;
  stream->file = file;
  stream->writable = mode != StreamMode::Read;
  return stream;
}

bool StdioFileSystem::failed(StdioStream* stream, const char* call, const std::string& path) {
  const int error = errno;
  // The platform's own words for it, read while its last error is still this call's.
  recordFailure(call, stream != nullptr ? stream->path : path, error, lastFailureText());
  return false;
}

// The runtime's stream calls fail as the system call beneath them failed:
// reading and writing the buffer are the system's read and write, positioning its lseek.
std::size_t StdioFileSystem::read(FileStream& stream, void* buffer, std::size_t count) {
  freshCall();
  StdioStream& s = stdio(stream);
  if (s.last == StdioStream::Last::Write && !stdioSeek(s.file, 0, SEEK_CUR)) {
    failed(&s, "write");
    return 0;
  }
  s.last = StdioStream::Last::Read;
  // Text is read a byte at a time; getc takes the buffered byte without fread's detour.
  if (count == 1) {
    const int byte = std::getc(s.file);
    if (byte == EOF) {
      if (std::ferror(s.file)) failed(&s, "read");
      return 0;
    }
    *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(byte);
    return 1;
  }
  const std::size_t got = std::fread(buffer, 1, count, s.file);
  if (got < count && std::ferror(s.file)) failed(&s, "read");
  return got;
}

std::size_t StdioFileSystem::write(FileStream& stream, const void* bytes, std::size_t count) {
  freshCall();
  StdioStream& s = stdio(stream);
  if (s.last == StdioStream::Last::Read && !stdioSeek(s.file, 0, SEEK_CUR)) {
    failed(&s, "lseek");
    return 0;
  }
  s.last = StdioStream::Last::Write;
  const std::size_t written = std::fwrite(bytes, 1, count, s.file);
  if (written < count) failed(&s, "write");
  return written;
}

bool StdioFileSystem::seek(FileStream& stream, std::int64_t offset) {
  freshCall();
  StdioStream& s = stdio(stream);
  if (offset < 0) {
    errno = EINVAL;
    return failed(&s, "lseek");
  }
  s.last = StdioStream::Last::None;
  return stdioSeek(s.file, offset, SEEK_SET) || failed(&s, "lseek");
}

bool StdioFileSystem::seekToEnd(FileStream& stream) {
  freshCall();
  StdioStream& s = stdio(stream);
  s.last = StdioStream::Last::None;
  return stdioSeek(s.file, 0, SEEK_END) || failed(&s, "lseek");
}

std::int64_t StdioFileSystem::tell(FileStream& stream) {
  freshCall();
  const std::int64_t at = stdioTell(stdio(stream).file);
  if (at < 0) failed(&stdio(stream), "lseek");
  return at < 0 ? -1 : at;
}

bool StdioFileSystem::flush(FileStream& stream) {
  freshCall();
  StdioStream& s = stdio(stream);
  if (!s.writable) return true;  // nothing of a read-only stream can be pending
  if (std::fflush(s.file) != 0) return failed(&s, "write");
  s.last = StdioStream::Last::None;
  return stdioSyncToDisk(s.file) || failed(&s, "fsync");
}

bool StdioFileSystem::close(FileStream& stream) {
  freshCall();
  StdioStream* s = &stdio(stream);
  // What fclose writes out of the buffer fails as a write; the close itself as a close.
  const bool pending = s->writable && s->last == StdioStream::Last::Write;
  const bool closed = std::fclose(s->file) == 0;
  if (!closed) failed(s, pending ? "write" : "close");
  delete s;
  return closed;
}

std::string StdioFileSystem::lastFailureText() { return errno != 0 ? std::strerror(errno) : ""; }

FileFailure StdioFileSystem::lastFailure() {
  switch (errno) {
    case EACCES:
    case EPERM: return FileFailure::NoPermission;
    case EIO: return FileFailure::InputOutput;
    default: return FileFailure::Unknown;
  }
}
