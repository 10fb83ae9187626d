#include "testing/stream_reading.h"

bool streamOpenToRead(FileSystem& fs, const std::string& path, ReadHandle& file) {
  // The position is where the stream stands, so that reading on needs no seek.
  file.stream = fs.open(path, StreamMode::Read);
  file.position = 0;
  return file.stream != nullptr;
}

std::int64_t streamReadAt(FileSystem& fs, ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0) return -1;
  if (offset != file.position) {
    file.position = -1;
    if (!fs.seek(*file.stream, offset)) return -1;
    file.position = offset;
  }
  // The streams tell the end of a file and a failed read alike; the size tells them apart.
  const std::size_t got = fs.read(*file.stream, buffer, count);
  file.position += static_cast<std::int64_t>(got);
  if (got == count) return static_cast<std::int64_t>(got);
  const std::int64_t size = fs.sizeOf(file);
  return size == file.position ? static_cast<std::int64_t>(got) : -1;
}

std::int64_t streamSizeOf(FileSystem& fs, ReadHandle& file) {
  file.position = -1;
  if (!fs.seekToEnd(*file.stream)) return -1;
  const std::int64_t size = fs.tell(*file.stream);
  file.position = size;
  return size;
}

bool streamCloseToRead(FileSystem& fs, ReadHandle& file) {
  return fs.close(*file.stream);
}

