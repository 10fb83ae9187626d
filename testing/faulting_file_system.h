#pragma once
// Test support: wraps another FileSystem and makes the N-th call of one kind
// fail, so a test can walk every failure point of an operation in turn.
//
// Usage:
//   MemoryFileSystem disk;  // or realFileSystem()
//   FaultingFileSystem counting(disk);
//   { ScopedFileSystem installed(counting); runTheOperation(); }
//   const int writes = counting.calls(FileSystemCall::Write);  // clean run
//   for (int n = 1; n <= writes; ++n) {
//     MemoryFileSystem fresh;  ... same files ...
//     FaultingFileSystem faulty(fresh);
//     faulty.failNthCall(FileSystemCall::Write, n);
//     ScopedFileSystem installed(faulty);
//     runTheOperation();  // then check the outcome and that faulty.faultInjected()
//   }
//
// A failing call does not reach the wrapped system, except close, which always
// releases the stream and then reports failure. Failing calls return: open
// nullptr; read and write 0 bytes; seek, seekToEnd, flush, close, remove,
// rename, link, replace and syncFolder false; tell -1; listFolder yields no
// name and false; entryKind and entryDetails Unknown (entryDetails counts as Inspect); lockFolder Refused.
// The reading without a stream counts as its stream's calls: openToRead as
// Open (false), readAt as Read (-1), sizeOf as Tell (-1), closeToRead as
// Close (the file is still let go of). beginRun, endRun
// and unlockFolder are passed on uncounted (the system lets go of a killed
// process's lock). Streams are the wrapped system's own. seekToEnd counts as Seek.
//
// A crash walk stops the "process" instead: after stopAfterCalls(n), the first
// n calls (of any kind) reach the wrapped system and every later one fails as
// above, so the wrapped disk keeps exactly what a process killed at that
// moment had done (close still releases the stream, as the system closes the
// files of a killed process).

#include <array>
#include <cerrno>
#include <map>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/file_system.h"

enum class FileSystemCall {
  Open, Read, Write, Seek, Tell, Flush, Close, Remove, Rename, List, Link, Replace, SyncFolder, Inspect, Lock
};
constexpr std::size_t FILE_SYSTEM_CALL_KINDS = 15;

// "open", "read", ... for test messages.
const char* fileSystemCallName(FileSystemCall kind);

class FaultingFileSystem : public FileSystem {
 public:
  explicit FaultingFileSystem(FileSystem& inner) : inner_(inner) {}

  // The n-th call (1-based, counted from construction or resetCalls) of `kind`
  // fails; with `andLater`, every call of that kind from the n-th on fails.
  // Replaces any earlier plan; n <= 0 plans no failure.
  void failNthCall(FileSystemCall kind, int n, bool andLater = false);
  // Adds a failure to the plan, for double faults (a failed write, then a failed delete).
  void alsoFailNthCall(FileSystemCall kind, int n, bool andLater = false);
  // Besides the plan, every open (a stream's or openToRead) of a path whose
  // last name is `name` (in any case) fails, as a file that cannot be read: for a test of
  // one file among the project's. Counted as opens; kept by failNthCall.
  void failOpensOf(const std::string& name) { unopenable_.push_back(name); }
  // Every call after the first n (of all kinds, counted from construction or
  // resetCalls) fails; n < 0 stops nothing. Kept by failNthCall.
  void stopAfterCalls(int n) { stopAfter_ = n; }
  void clearFailure() { plans_.clear(); unopenable_.clear(); stopAfter_ = -1; }
  // The error a failing call fails with: its number (errno's, on every
  // platform) and the system's words for it; a failing disk's by default.
  void injectError(int code, const std::string& words) {
    injectedCode_ = code;
    injectedWords_ = words;
  }

  // Calls of `kind` so far, failed ones included.
  int calls(FileSystemCall kind) const { return calls_[static_cast<std::size_t>(kind)]; }
  // Calls of every kind so far.
  int totalCalls() const { return total_; }
  // Whether the stop planned by stopAfterCalls has come.
  bool stopped() const { return stopAfter_ >= 0 && total_ > stopAfter_; }
  void resetCalls() { calls_ = {}; total_ = 0; injected_ = 0; }
  // How many calls were made to fail.
  int faultsInjected() const { return injected_; }
  bool faultInjected() const { return injected_ > 0; }

  FileStream* open(const std::string& path, StreamMode mode) override;
  std::size_t read(FileStream& stream, void* buffer, std::size_t count) override;
  std::size_t write(FileStream& stream, const void* bytes, std::size_t count) override;
  bool seek(FileStream& stream, std::int64_t offset) override;
  bool seekToEnd(FileStream& stream) override;
  std::int64_t tell(FileStream& stream) override;
  bool flush(FileStream& stream) override;
  bool close(FileStream& stream) override;
  bool openToRead(const std::string& path, ReadHandle& file) override;
  std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) override;
  std::int64_t sizeOf(ReadHandle& file) override;
  bool closeToRead(ReadHandle& file) override;
  bool remove(const std::string& path) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& existing, const std::string& newPath) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool syncFolder(const std::string& folderPath) override;
  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override;
  EntryKind entryKind(const std::string& path) override;
  EntryDetails entryDetails(const std::string& path) override;
  LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) override;
  void unlockFolder(FolderLock& lock) override { inner_.unlockFolder(lock); }
  void beginRun() override { inner_.beginRun(); }
  void endRun() override { inner_.endRun(); }
  // A failure this file system made is told with the error injected, as the
  // system's own call of that kind would tell it ("write", "unlink", "fsync"...).
  FileFailure lastFailure() override;
  std::string lastFailureText() override { return lastInjected_ ? injectedWords_ : inner_.lastFailureText(); }
  SystemFailure lastSystemFailure() override { return lastInjected_ ? injectedFailure_ : inner_.lastSystemFailure(); }
  void keepSystemFailure(const SystemFailure& failure) override {
    lastInjected_ = true;
    injectedFailure_ = failure;
  }
  // The system's name of the call a kind stands for: "open", "write", "unlink"...
  static const char* systemCallName(FileSystemCall kind);

 private:
  // Counts the call and tells whether it must fail.
  // `path` names what the call works on ("" for a stream's or a handle's own file).
  bool fails(FileSystemCall kind, const std::string& path = std::string());
  // The same for an open of `path`, which also fails when failOpensOf names it.
  bool openFails(const std::string& path);
  // The path a stream was opened at.
  std::string pathOf(const FileStream& stream) const {
    const auto found = streamPaths_.find(&stream);
    return found == streamPaths_.end() ? std::string() : found->second;
  }

  struct Plan {
    FileSystemCall kind;
    int n;
    bool andLater;
  };

  FileSystem& inner_;
  std::array<int, FILE_SYSTEM_CALL_KINDS> calls_{};
  int total_ = 0;
  std::vector<Plan> plans_;
  std::vector<std::string> unopenable_;
  int stopAfter_ = -1;
  int injected_ = 0;
  bool lastInjected_ = false;  // the last call was made to fail here
  int injectedCode_ = EIO;
  std::string injectedWords_ = "Input/output error";
  SystemFailure injectedFailure_;  // of the last call made to fail
  std::map<const FileStream*, std::string> streamPaths_;
};
