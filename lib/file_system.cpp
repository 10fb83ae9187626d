#include "lib/file_system.h"

namespace {
FileSystem* installed = nullptr;
FileNameSpelling spelling = nullptr;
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

FileNameSpelling FileNameSpellingSlot::current() { return spelling; }

FileNameSpelling FileNameSpellingSlot::exchange(FileNameSpelling replacement) {
  const FileNameSpelling previous = spelling;
  spelling = replacement;
  return previous;
}

std::string spelledFileName(const std::string& name) { return spelling ? spelling(name) : name; }
