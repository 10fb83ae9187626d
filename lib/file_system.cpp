#include "lib/file_system.h"

FileSystem& fileSystem() {
  FileSystem* const installed = FileSystemSlot::current();
  return installed ? *installed : realFileSystem();
}

namespace {

// openToRead through the streams of a file system without a reading of its own.
struct StreamReadHandle : ReadHandle {
  FileStream* stream = nullptr;
  std::int64_t position = 0;  // where the stream stands, so that reading on needs no seek
};

}  // namespace

ReadHandle* FileSystem::openToRead(const std::string& path) {
  FileStream* stream = open(path, StreamMode::Read);
  if (stream == nullptr) return nullptr;
  auto* handle = new StreamReadHandle;
  handle->stream = stream;
  return handle;
}

std::int64_t FileSystem::readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) {
  auto& handle = static_cast<StreamReadHandle&>(file);
  if (offset < 0) return -1;
  if (offset != handle.position) {
    handle.position = -1;
    if (!seek(*handle.stream, offset)) return -1;
    handle.position = offset;
  }
  // The streams tell the end of a file and a failed read alike; the size tells them apart.
  const std::size_t got = read(*handle.stream, buffer, count);
  handle.position += static_cast<std::int64_t>(got);
  if (got == count) return static_cast<std::int64_t>(got);
  const std::int64_t size = sizeOf(file);
  return size == handle.position ? static_cast<std::int64_t>(got) : -1;
}

std::int64_t FileSystem::sizeOf(ReadHandle& file) {
  auto& handle = static_cast<StreamReadHandle&>(file);
  handle.position = -1;
  if (!seekToEnd(*handle.stream)) return -1;
  const std::int64_t size = tell(*handle.stream);
  handle.position = size;
  return size;
}

bool FileSystem::closeToRead(ReadHandle& file) {
  auto* handle = &static_cast<StreamReadHandle&>(file);
  const bool closed = close(*handle->stream);
  delete handle;
  return closed;
}

FolderReadScope::FolderReadScope() : system_(&fileSystem()) { system_->beginRun(); }

FolderReadScope::~FolderReadScope() { system_->endRun(); }

FolderLockScope::FolderLockScope(const std::string& folderPath)
    : system_(&fileSystem()), outcome_(system_->lockFolder(folderPath, lock_)) {}

FolderLockScope::~FolderLockScope() {
  if (lock_ != nullptr) system_->unlockFolder(*lock_);
}

std::string spelledFileName(const std::string& name) {
  const FileNameSpelling spelling = FileNameSpellingSlot::current();
  return spelling ? spelling(name) : name;
}
