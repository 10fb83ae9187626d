#include "lib/file_system.h"

FileSystem& fileSystem() {
  FileSystem* const installed = FileSystemSlot::current();
  return installed ? *installed : realFileSystem();
}

FolderReadScope::FolderReadScope() : system_(&fileSystem()) { system_->beginRun(); }

FolderReadScope::~FolderReadScope() { system_->endRun(); }

std::string spelledFileName(const std::string& name) {
  const FileNameSpelling spelling = FileNameSpellingSlot::current();
  return spelling ? spelling(name) : name;
}
