/*
 * Sends every caller to one file system, a test's installed one or else the real one, and builds
 * on its calls: a folder's names from a "*" listing, a user's text after a failure, and scopes
 * that wrap one instance's run readings or folder lock, taken at construction and used again at
 * destruction.
 */
#include "lib/file_system.h"

#include "lib/file_names.h"

FileSystem& fileSystem() {
  FileSystem* const installed = FileSystemSlot::current();
  return installed ? *installed : realFileSystem();
}

bool FileSystem::listFolderNames(const std::string& folder, std::vector<std::string>& names) {
  return listFolder(joinPath(folder, "*"), [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
}

std::string failedCallText(const SystemFailure& failure, const char* operation, const std::string& path) {
  std::string text;
  std::string why;
  // A failure the file system recorded itself comes first, with its call, its own path when it has
  // one, and its words. Otherwise the caller's operation and path are used, with the system's last
  // words.
  if (failure.call != nullptr) {
    text = failure.call;
    text += ' ';
    text += failure.path.empty() ? path : failure.path;
    why = failure.words;
  } else {
    text = operation;
    text += ' ';
    text += path;
    why = fileSystem().lastFailureText();
  }
  if (!why.empty()) {
    text += ": ";
    text += why;
  }
  return text;
}

std::string failedCallText(const char* operation, const std::string& path) {
  return failedCallText(fileSystem().lastSystemFailure(), operation, path);
}

FolderReadScope::FolderReadScope() : system_(&fileSystem()) { system_->beginRun(); }

FolderReadScope::~FolderReadScope() { system_->endRun(); }

FolderLockScope::FolderLockScope(const std::string& folderPath)
    : system_(&fileSystem()), outcome_(system_->lockFolder(folderPath, lock_)) {
  // Held, Busy and NotWritable leave systemSays_ empty. Only the three refusals read the failure
  // text, right after lockFolder, before another call replaces it.
  if (outcome_ != LockOutcome::Refused && outcome_ != LockOutcome::Unsupported && outcome_ != LockOutcome::InTheWay) {
    return;
  }
  systemSays_ = failedCallText("lock", folderPath);
}

FolderLockScope::~FolderLockScope() {
  if (lock_ != nullptr) system_->unlockFolder(*lock_);
}

std::string spelledFileName(const std::string& name) {
  const FileNameSpelling spelling = FileNameSpellingSlot::current();
  return spelling ? spelling(name) : name;
}
