/*
 * Forwards every FileSystem call to the wrapped system unless a shared check decides it must fail.
 * fails() bumps the per-kind and total counts, tests the stop point and each plan, and records the
 * injected error, so lastFailure, lastFailureText and lastSystemFailure report it instead of the
 * wrapped system's. Stream calls name their file through the path remembered at open in
 * streamPaths_, which close erases. openFails adds the failOpensOf name check after counting, so
 * an open refused by name still counts as an open.
 */
#include "testing/faulting_file_system.h"

#include "lib/ascii_case.h"
#include "lib/file_names.h"

// Indexed by the enum's value, so the fifteen names must stay in the enum's order and match
// FILE_SYSTEM_CALL_KINDS.
const char* fileSystemCallName(FileSystemCall kind) {
  static const char* const names[FILE_SYSTEM_CALL_KINDS] = {
      "open", "read", "write", "seek", "tell", "flush", "close", "remove", "rename", "list", "link", "replace",
      "syncFolder", "inspect", "lock"};
  return names[static_cast<std::size_t>(kind)];
}

void FaultingFileSystem::failNthCall(FileSystemCall kind, int n, bool andLater) {
  // Clearing first makes this replace the plan; the unopenable names and the stop point are kept.
  plans_.clear();
  alsoFailNthCall(kind, n, andLater);
}

void FaultingFileSystem::alsoFailNthCall(FileSystemCall kind, int n, bool andLater) {
  // An n of zero or less adds nothing, so a kind a clean run never called plans no failure.
  if (n > 0) plans_.push_back(Plan{kind, n, andLater});
}

const char* FaultingFileSystem::systemCallName(FileSystemCall kind) {
  // Several kinds share a system name: Seek and Tell both report lseek, Flush and SyncFolder
  // fsync, Rename and Replace rename.
  static const char* const names[FILE_SYSTEM_CALL_KINDS] = {
      "open", "read", "write", "lseek", "lseek", "fsync", "close", "unlink", "rename", "opendir", "link", "rename",
      "fsync", "stat", "fcntl"};
  return names[static_cast<std::size_t>(kind)];
}

FileFailure FaultingFileSystem::lastFailure() {
  // Only the last call decides: once a call has passed through, the wrapped system's own failure
  // is told again.
  if (!lastInjected_) return inner_.lastFailure();
  if (injectedCode_ == EACCES || injectedCode_ == EPERM) return FileFailure::NoPermission;
  return injectedCode_ == EIO ? FileFailure::InputOutput : FileFailure::Unknown;
}

bool FaultingFileSystem::fails(FileSystemCall kind, const std::string& path) {
  // Counting comes before the check, so failed calls are counted too; with stopAfterCalls(3) the
  // fourth call of any kind is the first to fail, as total_ becomes 4 and 4 > 3.
  const int count = ++calls_[static_cast<std::size_t>(kind)];
  ++total_;
  bool fail = stopped();
  for (const Plan& plan : plans_) {
    // For n = 2 with andLater, call 1 of that kind passes and calls 2, 3 and on fail; without
    // andLater only call 2 fails.
    if (kind == plan.kind && (count == plan.n || (plan.andLater && count > plan.n))) fail = true;
  }
  if (fail) {
    ++injected_;
    injectedFailure_ = SystemFailure{systemCallName(kind), path, injectedCode_, injectedWords_};
  }
  lastInjected_ = fail;
  return fail;
}

bool FaultingFileSystem::openFails(const std::string& path) {
  if (fails(FileSystemCall::Open, path)) return true;
  // Only the last name after either separator is compared, so "C:\Proj\RPG_RT.lmt" matches
  // failOpensOf("rpg_rt.lmt").
  const std::size_t separator = path.find_last_of("\\/");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  for (const std::string& unopenable : unopenable_) {
    if (!equalIgnoringAsciiCase(name, unopenable)) continue;
    // The open was already counted by fails above; only the injected total grows here.
    ++injected_;
    lastInjected_ = true;
    injectedFailure_ = SystemFailure{"open", path, injectedCode_, injectedWords_};
    return true;
  }
  return false;
}

FileStream* FaultingFileSystem::open(const std::string& path, StreamMode mode) {
  if (openFails(path)) return nullptr;
  FileStream* stream = inner_.open(path, mode);
  // Remembered so later calls on this stream can name the file in their injected failure.
  if (stream != nullptr) streamPaths_[stream] = path;
  return stream;
}

std::size_t FaultingFileSystem::read(FileStream& stream, void* buffer, std::size_t count) {
  return fails(FileSystemCall::Read, pathOf(stream)) ? 0 : inner_.read(stream, buffer, count);
}

std::size_t FaultingFileSystem::write(FileStream& stream, const void* bytes, std::size_t count) {
  return fails(FileSystemCall::Write, pathOf(stream)) ? 0 : inner_.write(stream, bytes, count);
}

bool FaultingFileSystem::seek(FileStream& stream, std::int64_t offset) {
  return fails(FileSystemCall::Seek, pathOf(stream)) ? false : inner_.seek(stream, offset);
}

bool FaultingFileSystem::seekToEnd(FileStream& stream) {
  return fails(FileSystemCall::Seek, pathOf(stream)) ? false : inner_.seekToEnd(stream);
}

std::int64_t FaultingFileSystem::tell(FileStream& stream) {
  return fails(FileSystemCall::Tell, pathOf(stream)) ? -1 : inner_.tell(stream);
}

bool FaultingFileSystem::flush(FileStream& stream) {
  return fails(FileSystemCall::Flush, pathOf(stream)) ? false : inner_.flush(stream);
}

bool FaultingFileSystem::close(FileStream& stream) {
  const bool fail = fails(FileSystemCall::Close, pathOf(stream));
  // Erased before the inner close, so the entry goes whether the close fails or not.
  streamPaths_.erase(&stream);
  const bool closed = inner_.close(stream);  // the stream is released in every case
  return closed && !fail;
}

bool FaultingFileSystem::openToRead(const std::string& path, ReadHandle& file) {
  return openFails(path) ? false : inner_.openToRead(path, file);
}

std::int64_t FaultingFileSystem::readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) {
  // No path is passed, so an injected read failure here names no file.
  return fails(FileSystemCall::Read) ? -1 : inner_.readAt(file, offset, buffer, count);
}

std::int64_t FaultingFileSystem::sizeOf(ReadHandle& file) {
  return fails(FileSystemCall::Tell) ? -1 : inner_.sizeOf(file);
}

bool FaultingFileSystem::closeToRead(ReadHandle& file) {
  const bool fail = fails(FileSystemCall::Close);
  const bool closed = inner_.closeToRead(file);  // the file is let go of in every case
  return closed && !fail;
}

bool FaultingFileSystem::remove(const std::string& path) {
  return fails(FileSystemCall::Remove, path) ? false : inner_.remove(path);
}

bool FaultingFileSystem::rename(const std::string& from, const std::string& to) {
  return fails(FileSystemCall::Rename, from + " -> " + to) ? false : inner_.rename(from, to);
}

bool FaultingFileSystem::link(const std::string& existing, const std::string& newPath) {
  return fails(FileSystemCall::Link, existing + " -> " + newPath) ? false : inner_.link(existing, newPath);
}

bool FaultingFileSystem::replace(const std::string& from, const std::string& to) {
  return fails(FileSystemCall::Replace, from + " -> " + to) ? false : inner_.replace(from, to);
}

bool FaultingFileSystem::syncFolder(const std::string& folderPath) {
  return fails(FileSystemCall::SyncFolder, folderPath) ? false : inner_.syncFolder(folderPath);
}

bool FaultingFileSystem::listFolder(const std::string& pattern,
                                    const std::function<bool(const std::string& name)>& onName) {
  // The folder is what fails to be read, as the system's opendir tells it.
  const std::size_t separator = pattern.find_last_of("\\/");
  // A pattern without a separator names no folder, so the failure's path is empty.
  if (fails(FileSystemCall::List, separator == std::string::npos ? std::string() : pattern.substr(0, separator))) {
    return false;
  }
  return inner_.listFolder(pattern, onName);
}

EntryKind FaultingFileSystem::entryKind(const std::string& path) {
  return fails(FileSystemCall::Inspect, path) ? EntryKind::Unknown : inner_.entryKind(path);
}

EntryDetails FaultingFileSystem::entryDetails(const std::string& path) {
  return fails(FileSystemCall::Inspect, path) ? EntryDetails() : inner_.entryDetails(path);
}

LockOutcome FaultingFileSystem::lockFolder(const std::string& folderPath, FolderLock*& lock) {
  lock = nullptr;
  // The failure names the lock file inside the folder, the file the system's fcntl would work on.
  if (!fails(FileSystemCall::Lock, joinPath(folderPath, FOLDER_LOCK_FILE_NAME))) return inner_.lockFolder(folderPath, lock);
  // A system without locks says so with its own errors.
  const bool unsupported = injectedCode_ == ENOLCK || injectedCode_ == ENOSYS || injectedCode_ == EINVAL;
  // ENOLCK, ENOSYS or EINVAL give Unsupported; any other injected code, EIO by default, gives
  // Refused; the lock stays null in both cases.
  return unsupported ? LockOutcome::Unsupported : LockOutcome::Refused;
}
