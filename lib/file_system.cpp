#include "lib/file_system.h"

namespace {
FileSystem* installed = nullptr;
}

FileSystem& fileSystem() { return installed ? *installed : realFileSystem(); }

FileSystem* FileSystemSlot::current() { return installed; }

FileSystem* FileSystemSlot::exchange(FileSystem* replacement) {
  FileSystem* previous = installed;
  installed = replacement;
  return previous;
}

FolderReadScope::FolderReadScope() : system_(&fileSystem()) { system_->beginRun(); }

FolderReadScope::~FolderReadScope() { system_->endRun(); }
