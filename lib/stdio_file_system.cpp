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
  if (nativePath.empty()) return nullptr;
  return adoptStdio(std::fopen(nativePath.c_str(), modeText(mode)), mode);
}

StdioStream* StdioFileSystem::adoptStdio(std::FILE* file, StreamMode mode) {
  if (file == nullptr) return nullptr;
  auto* stream = new StdioStream;
  // The buffer lives as long as the stream, which is deleted after the fclose.
  if (std::setvbuf(file, stream->buffer, _IOFBF, sizeof stream->buffer) != 0) {
    std::fclose(file);
    delete stream;
    return nullptr;
  }
  stream->file = file;
  stream->writable = mode != StreamMode::Read;
  return stream;
}

std::size_t StdioFileSystem::read(FileStream& stream, void* buffer, std::size_t count) {
  StdioStream& s = stdio(stream);
  if (s.last == StdioStream::Last::Write && !stdioSeek(s.file, 0, SEEK_CUR)) return 0;
  s.last = StdioStream::Last::Read;
  // Text is read a byte at a time; getc takes the buffered byte without fread's detour.
  if (count == 1) {
    const int byte = std::getc(s.file);
    if (byte == EOF) return 0;
    *static_cast<unsigned char*>(buffer) = static_cast<unsigned char>(byte);
    return 1;
  }
  return std::fread(buffer, 1, count, s.file);
}

std::size_t StdioFileSystem::write(FileStream& stream, const void* bytes, std::size_t count) {
  StdioStream& s = stdio(stream);
  if (s.last == StdioStream::Last::Read && !stdioSeek(s.file, 0, SEEK_CUR)) return 0;
  s.last = StdioStream::Last::Write;
  return std::fwrite(bytes, 1, count, s.file);
}

bool StdioFileSystem::seek(FileStream& stream, std::int64_t offset) {
  StdioStream& s = stdio(stream);
  if (offset < 0) return false;
  s.last = StdioStream::Last::None;
  return stdioSeek(s.file, offset, SEEK_SET);
}

bool StdioFileSystem::seekToEnd(FileStream& stream) {
  StdioStream& s = stdio(stream);
  s.last = StdioStream::Last::None;
  return stdioSeek(s.file, 0, SEEK_END);
}

std::int64_t StdioFileSystem::tell(FileStream& stream) {
  const std::int64_t at = stdioTell(stdio(stream).file);
  return at < 0 ? -1 : at;
}

bool StdioFileSystem::flush(FileStream& stream) {
  StdioStream& s = stdio(stream);
  if (!s.writable) return true;  // nothing of a read-only stream can be pending
  return std::fflush(s.file) == 0 && stdioSyncToDisk(s.file);
}

bool StdioFileSystem::close(FileStream& stream) {
  StdioStream* s = &stdio(stream);
  const bool closed = std::fclose(s->file) == 0;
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
