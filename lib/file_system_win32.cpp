// The real file system on Windows: the system runtime library's (MSVCRT)
// buffered streams, _commit, and _wfindfirst/_wfindnext; hard links and the
// moves from the kernel. Paths are handed over as the program composes them
// (joinPath), in UTF-8, each turned into UTF-16 for the system's wide call
// (the dialog's build: as bytes to the byte calls; lib/system_path_win32.h).
// The system compares names without regard to case.

#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/file_names.h"
#include "lib/stdio_file_system.h"
#include "lib/system_path_win32.h"

bool stdioSeek(std::FILE* file, std::int64_t offset, int whence) {
  return _fseeki64(file, offset, whence) == 0;
}

std::int64_t stdioTell(std::FILE* file) { return _ftelli64(file); }

bool stdioSyncToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

namespace {

// `path` for the system's call; empty, which names nothing, when it names
// nothing the system could (the call then fails as for a missing file).
SystemPath systemPath(const std::string& path) {
  SystemPath system;
  systemPathOf(path, system);
  return system;
}

struct Win32FolderLock : FolderLock {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;  // the lock file
};

// How often a run takes the lock file anew when the native tool deleted it
// between this run's open and its lock.
constexpr int LOCK_ATTEMPTS = 100;

// Whether `path` still names the file open at `handle`: the same volume and file index.
bool pathLeadsTo(const std::string& path, HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION held;
  if (!GetFileInformationByHandle(handle, &held)) return false;
  const HANDLE named = SYSTEM_CALL(CreateFile)(systemPath(path).text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION seen;
  const bool same = GetFileInformationByHandle(named, &seen) &&
                    seen.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
                    seen.nFileIndexHigh == held.nFileIndexHigh && seen.nFileIndexLow == held.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// Lifts the read-only mark of the plain file at `path`; false when there is
// none to lift or it cannot be lifted.
bool liftReadOnlyMark(const std::string& path) {
  const SystemPath system = systemPath(path);
  const DWORD attributes = SYSTEM_CALL(GetFileAttributes)(system.text);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  return SYSTEM_CALL(SetFileAttributes)(system.text, attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// What a failed open of the lock file means. A missing folder, a disk that
// is write-protected, or a folder where this process may not create files
// cannot be changed by this run either; a lock file that is there but cannot
// be opened (a folder in its place, a read-only mark) is a lock refused. An
// older build holds the file without sharing: a sharing violation is a run.
LockOutcome openRefusal(const std::string& path, DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
      return LockOutcome::Busy;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_WRITE_PROTECT:
      return LockOutcome::NotWritable;
    case ERROR_ACCESS_DENIED:
      return SYSTEM_CALL(GetFileAttributes)(systemPath(path).text) == INVALID_FILE_ATTRIBUTES &&
                     GetLastError() == ERROR_FILE_NOT_FOUND
                 ? LockOutcome::NotWritable
                 : LockOutcome::Refused;
    default:
      return LockOutcome::Refused;
  }
}

HANDLE handleOf(const ReadHandle& file) { return reinterpret_cast<HANDLE>(file.system); }

// errno for the last failed call of the system, for lastFailure: what it tells apart.
void noteFailure() {
  const DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES : EIO;
}

class Win32FileSystem : public StdioFileSystem {
 public:
  // The runtime's stream calls and the Win32 calls alike end in a Win32 call
  // that sets the last error: its message is the system's own words.
  std::string lastFailureText() override {
    const DWORD error = GetLastError();
    if (error == 0) return StdioFileSystem::lastFailureText();
    return wordsOf(error);
  }

  // The system's own words for a Win32 error.
  static std::string wordsOf(DWORD error) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
  }

  // Keeps the failing Win32 call with its error and words, taken at the call.
  void recordWin32Failure(const char* call, const std::string& path, DWORD error) {
    recordFailure(call, path, static_cast<int>(error), wordsOf(error));
  }

#ifdef QUORVEL_ANSI_PATHS
  FileStream* open(const std::string& path, StreamMode mode) override { return openStdio(path, mode); }
#else
  FileStream* open(const std::string& path, StreamMode mode) override {
    freshCall();
    if (path.empty()) return nullptr;
    SystemPath system;
    if (!systemPathOf(path, system)) {
      recordWin32Failure("open", path, GetLastError());
      return nullptr;
    }
    std::FILE* file = _wfopen(system.text, wideModeText(mode));
    if (file == nullptr) failed(nullptr, "open", path);
    return adoptStdio(file, mode, path);
  }

  // The runtime's mode text for a wide open (modeText's, wide).
  static const wchar_t* wideModeText(StreamMode mode) {
    switch (mode) {
      case StreamMode::Read: return L"rb";
      case StreamMode::WriteTruncate: return L"wb";
      case StreamMode::Append: return L"ab";
      case StreamMode::ReadWrite: return L"r+b";
      case StreamMode::ReadWriteCreate: return L"w+b";
    }
    return L"rb";
  }
#endif

  // CreateFile, ReadFile at an offset, GetFileSizeEx and CloseHandle, the
  // calls the native tool makes (open, pread, fstat, close) and no more: the
  // runtime's stream would add its seeks and its own look at the file. A
  // folder is never opened without FILE_FLAG_BACKUP_SEMANTICS.
  bool openToRead(const std::string& path, ReadHandle& file) override {
    SystemPath system;
    if (!systemPathOf(path, system)) {
      file.system = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
      noteFailure();
      return false;
    }
    const HANDLE handle = SYSTEM_CALL(CreateFile)(system.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    file.system = reinterpret_cast<std::intptr_t>(handle);
    if (handle != INVALID_HANDLE_VALUE) return true;
    noteFailure();
    return false;
  }

  std::int64_t readAt(ReadHandle& file, std::int64_t offset, void* buffer, std::size_t count) override {
    if (offset < 0) return -1;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;  // the files read are far below 4 GiB
    if (!ReadFile(handleOf(file), buffer, static_cast<DWORD>(count), &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;  // the offset lies at or past the end
      noteFailure();
      return -1;
    }
    return static_cast<std::int64_t>(got);
  }

  std::int64_t sizeOf(ReadHandle& file) override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handleOf(file), &size)) {
      noteFailure();
      return -1;
    }
    return static_cast<std::int64_t>(size.QuadPart);
  }

  bool closeToRead(ReadHandle& file) override {
    return CloseHandle(handleOf(file)) != 0;
  }

  bool remove(const std::string& path) override {
    SystemPath system;
    if (!systemPathOf(path, system)) return false;
    return SYSTEM_RUNTIME(std::remove, _wremove)(system.text) == 0;
  }

  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists, so it
  // never replaces a file; MOVEFILE_WRITE_THROUGH returns only once the move
  // is on the disk (the two renames of a disk without hard links, a FAT
  // stick, have no journal to keep their order).
  bool rename(const std::string& from, const std::string& to) override {
    return SYSTEM_CALL(MoveFileEx)(systemPath(from).text, systemPath(to).text, MOVEFILE_WRITE_THROUGH) != 0;
  }

  // NTFS gives hard links; FAT and other file systems without them fail,
  // and the caller falls back on plain renames.
  bool link(const std::string& existing, const std::string& newPath) override {
    return SYSTEM_CALL(CreateHardLink)(systemPath(newPath).text, systemPath(existing).text, nullptr) != 0;
  }

  // MoveFileEx rather than ReplaceFile: the replacing move is one rename in
  // the file system (the name shows the old file or the new one, never
  // neither), the same primitive as rename(2) on POSIX, so one transaction and
  // one crash walk serve both platforms. ReplaceFile needs an existing target,
  // carries the old file's attributes and streams over, and has documented
  // partial outcomes (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 leaves the target
  // missing). MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
  bool replace(const std::string& from, const std::string& to) override {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const SystemPath source = systemPath(from);
    const SystemPath target = systemPath(to);
    if (SYSTEM_CALL(MoveFileEx)(source.text, target.text, flags)) return true;
    // Like rename(2), replace a read-only target too (a project copied from a
    // CD keeps the mark): the move refuses it, so lift the mark for the move
    // and put it back if the move still fails.
    const DWORD attributes = SYSTEM_CALL(GetFileAttributes)(target.text);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return false;
    }
    if (!SYSTEM_CALL(SetFileAttributes)(target.text, attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (SYSTEM_CALL(MoveFileEx)(source.text, target.text, flags)) return true;
    SYSTEM_CALL(SetFileAttributes)(target.text, attributes);
    return false;
  }

  // The moves write through; deletes of the runtime leave nothing pending
  // that a program could flush for a folder. A missing folder fails, as on
  // the other file systems.
  bool syncFolder(const std::string& folderPath) override {
    return entryKind(joinPath(folderPath, "")) == EntryKind::Folder;
  }

  // A lock on the first byte of a hidden file in the folder (LockFileEx),
  // which the system drops when the handle closes, also when the process is
  // ended. Wine turns it into a record lock on the host's file, the lock the
  // native tool takes, so the two see each other. Every program takes the
  // file's name away while it holds the lock (see unlockFolder), so a run
  // checks after locking that the name still leads to its file.
  LockOutcome lockFolder(const std::string& folderPath, FolderLock*& lock) override {
    lock = nullptr;
    freshCall();
    const std::string path = joinPath(folderPath, FOLDER_LOCK_FILE_NAME);
    SystemPath system;
    // A folder that no path of the system names cannot be changed by this run either.
    if (!systemPathOf(path, system)) return LockOutcome::NotWritable;
    for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
      const HANDLE handle = SYSTEM_CALL(CreateFile)(system.text, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A project copied from a CD keeps the read-only mark on the lock
        // file a run left: lift it (the file stays the same) and try again.
        if (error == ERROR_ACCESS_DENIED && attempt == 0 && liftReadOnlyMark(path)) continue;
        recordWin32Failure("CreateFile", path, error);
        // A folder or a link (a reparse point) at the name is named as such.
        const DWORD attributes = SYSTEM_CALL(GetFileAttributes)(system.text);
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
          return LockOutcome::InTheWay;
        }
        return openRefusal(path, error);
      }
      OVERLAPPED firstByte = {};
      if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) return LockOutcome::Busy;
        recordWin32Failure("LockFileEx", path, error);
        // Only the system's own "not supported" speaks of a disk without locks.
        return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED
                   ? LockOutcome::Unsupported
                   : LockOutcome::Refused;
      }
      if (pathLeadsTo(path, handle)) {
        deleteStaleLockFiles(path);
        auto* held = new Win32FolderLock;
        held->handle = handle;
        held->path = path;
        lock = held;
        return LockOutcome::Held;
      }
      CloseHandle(handle);
    }
    return LockOutcome::Busy;
  }

  // ".<number>" at the end of `text`, in decimal digits (no locale, no formatting library).
  static void appendDotNumber(std::string& text, unsigned long number) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    text += '.';
    while (count > 0) text += digits[--count];
  }

  // Whether `name` is exactly "<lock file name>.<digits>.<digits>.<digits>",
  // the name unlockFolder moves a lock file aside to.
  static bool isLockFileMovedAside(const char* name, const char* lockName, std::size_t lockLength) {
    if (_strnicmp(name, lockName, lockLength) != 0) return false;
    int numbers = 0;
    const char* at = name + lockLength;
    while (*at != '\0') {
      if (*at != '.') return false;
      const char* const start = ++at;
      while (*at >= '0' && *at <= '9') ++at;
      if (at == start) return false;
      ++numbers;
    }
    return numbers == 3;
  }

  // A program ended between moving its lock file aside and deleting it (Wine
  // can) leaves that name behind: the run that holds the lock deletes such
  // names, and nothing else. One still open elsewhere goes at its last close.
  static void deleteStaleLockFiles(const std::string& lockPath) {
    const std::size_t separator = lockPath.find_last_of("\\/");
    const std::size_t folderLength = separator == std::string::npos ? 0 : separator + 1;
    SYSTEM_CALL(WIN32_FIND_DATA) found;
    std::string path = lockPath + ".*";
    const HANDLE listing = SYSTEM_CALL(FindFirstFile)(systemPath(path).text, &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
      const ProgramName name = programNameOf(found.cFileName);
      if (!isLockFileMovedAside(name.c_str(), lockPath.c_str() + folderLength, lockPath.size() - folderLength)) {
        continue;
      }
      path.resize(folderLength);
      path += name.c_str();
      const SystemPath system = systemPath(path);
      SYSTEM_CALL(SetFileAttributes)(system.text, FILE_ATTRIBUTE_NORMAL);
      SYSTEM_CALL(DeleteFile)(system.text);
    } while (SYSTEM_CALL(FindNextFile)(listing, &found));
    FindClose(listing);
  }

  // Nothing stays in the project: the lock file's name is taken away while
  // the lock is still held, then the handle closes and drops the lock. Safe
  // because the name goes first: a run that opened the file before and locks
  // it after the close finds (pathLeadsTo) that the name no longer leads to
  // its file, and starts again on a new one; a run that comes later creates
  // a new file. The name is taken away by a rename, which is immediate on
  // Windows and under Wine, rather than by a delete: a deleted file that
  // another handle keeps open stays under its name until the last close
  // (Windows' delete-pending, Wine's unlink at the last close), and Wine
  // drops the host's record lock before that unlink, so the native tool
  // could lock and check the old file in between and then lose its name.
  // The file moved aside is then deleted; it goes at the last close of any
  // handle to it. Every open of the lock file shares deletion for this.
  void unlockFolder(FolderLock& lock) override {
    auto& held = static_cast<Win32FolderLock&>(lock);
    if (pathLeadsTo(held.path, held.handle)) {
      // A name of its own: an earlier file moved aside may still be open (and so still there).
      static unsigned movedAside = 0;
      for (int attempt = 0; attempt < 8; ++attempt) {
        std::string aside = held.path;
        for (const unsigned long number : {GetCurrentProcessId(), GetTickCount(), static_cast<DWORD>(++movedAside)}) {
          appendDotNumber(aside, number);
        }
        const SystemPath systemAside = systemPath(aside);
        if (!SYSTEM_CALL(MoveFileEx)(systemPath(held.path).text, systemAside.text, 0)) continue;
        // A read-only mark (a lock file copied from a CD) would keep it from being deleted.
        SYSTEM_CALL(SetFileAttributes)(systemAside.text, FILE_ATTRIBUTE_NORMAL);
        SYSTEM_CALL(DeleteFile)(systemAside.text);
        break;
      }
    }
    CloseHandle(held.handle);  // drops the lock
    delete &held;
  }

  // The runtime ends a listing, and answers a pattern that matches nothing,
  // with ENOENT; any other error means names were not seen. A missing folder
  // also gives ENOENT, so that case asks whether the folder is there.
  bool listFolder(const std::string& pattern,
                  const std::function<bool(const std::string& name)>& onName) override {
    SystemPath system;
    if (!systemPathOf(pattern, system)) return false;
    SYSTEM_RUNTIME(_finddata_t, _wfinddata_t) found;
    const intptr_t handle = SYSTEM_RUNTIME(_findfirst, _wfindfirst)(system.text, &found);
    if (handle == -1) {
      if (errno != ENOENT) return false;
      const std::size_t separator = pattern.find_last_of("\\/");
      std::string folder = separator == std::string::npos ? "." : pattern.substr(0, separator + 1);
      return entryKind(folder) == EntryKind::Folder;
    }
    const unsigned skipped = _A_SUBDIR | _A_HIDDEN | _A_SYSTEM;
    bool complete = true;
    for (;;) {
      if ((found.attrib & skipped) == 0 && !onName(programNameOf(found.name).c_str())) break;
      if (SYSTEM_RUNTIME(_findnext, _wfindnext)(handle, &found) != 0) {
        complete = errno == ENOENT;
        break;
      }
    }
    _findclose(handle);
    return complete;
  }

  EntryKind entryKind(const std::string& path) override {
    std::string native = path;
    // The runtime's stat refuses a trailing separator except after a drive.
    while (native.size() > 1 && (native.back() == '\\' || native.back() == '/') &&
           native[native.size() - 2] != ':') {
      native.pop_back();
    }
    if (native.empty()) native = ".";
    SystemPath system;
    // A path that no path of the system spells names nothing there.
    if (!systemPathOf(native, system)) return EntryKind::Missing;
    struct _stat64 info;
    if (SYSTEM_RUNTIME(_stat64, _wstat64)(system.text, &info) != 0) {
      return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown;
    }
    if ((info.st_mode & _S_IFMT) == _S_IFREG) return EntryKind::File;
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) return EntryKind::Folder;
    return EntryKind::Other;
  }

  // GetFileAttributesEx tells of the entry itself: a reparse point (a
  // symbolic link, a junction) is reported, not followed.
  EntryDetails entryDetails(const std::string& path) override {
    EntryDetails details;
    std::string native = path;
    while (native.size() > 1 && (native.back() == '\\' || native.back() == '/') &&
           native[native.size() - 2] != ':') {
      native.pop_back();
    }
    if (native.empty()) native = ".";
    WIN32_FILE_ATTRIBUTE_DATA data;
    SystemPath system;
    if (!systemPathOf(native, system)) {
      details.kind = EntryKind::Missing;
      return details;
    }
    if (!SYSTEM_CALL(GetFileAttributesEx)(system.text, GetFileExInfoStandard, &data)) {
      const DWORD error = GetLastError();
      details.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing
                                                                                     : EntryKind::Unknown;
      return details;
    }
    const DWORD attributes = data.dwFileAttributes;
    details.symbolicLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? 1 : 0;
    if (details.symbolicLink || (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      details.kind = EntryKind::Other;
    } else {
      details.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
    }
    // FILETIME counts 100 ns steps from 1601-01-01; 11644473600 s lie between that and 1970.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    details.modified = static_cast<std::int64_t>(ticks / 10000000u) - 11644473600LL;
    return details;
  }
};

}  // namespace

// MAX_PATH counts the terminating zero, in the units of the system's calls.
std::size_t longestPathAccepted() { return MAX_PATH - 1; }

std::size_t systemPathLength(const std::string& path) {
#ifdef QUORVEL_ANSI_PATHS
  return path.size();
#else
  SystemPath system;
  if (systemPathOf(path, system)) return wcslen(system.text);
  // Beyond the buffer, or no character: as long as its bytes, which the limit
  // then refuses where the buffer did.
  return GetLastError() == ERROR_FILENAME_EXCED_RANGE ? MAX_PATH : path.size();
#endif
}

namespace {
// At namespace scope, not in the function: a function's static is guarded by
// a lock, which would link the threads library into every program.
Win32FileSystem realSystem;
}  // namespace

FileSystem& realFileSystem() { return realSystem; }
