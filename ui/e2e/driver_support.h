#pragma once
// What both end-to-end drivers (dialog_driver.exe, rescue_driver.exe) share:
// bounded waits, and the one way they report a passed check or stop at the
// first failed one (ending the program under test, so that Wine does not wait
// for it).

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

constexpr DWORD STEP_TIMEOUT_MS = 20000;
constexpr DWORD START_TIMEOUT_MS = 60000;  // the first start of a fresh prefix is slow
constexpr DWORD POLL_MS = 50;

// The program under test, once started: ended by fail().
inline HANDLE runningProcess = nullptr;

[[noreturn]] inline void fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("FAIL: ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputs("\n", stdout);
  va_end(args);
  std::fflush(stdout);
  if (runningProcess != nullptr) TerminateProcess(runningProcess, 99);
  std::exit(1);
}

inline void passed(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("ok: ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputs("\n", stdout);
  va_end(args);
  std::fflush(stdout);
}

template <typename Condition>
bool waitUntil(Condition condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(POLL_MS);
  }
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail("cannot write %s", path.c_str());
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Writes the window's screen rectangle to HANDSHAKE\screenshot.ready and waits
// for the caller (scripts/lib/wine_desktop.sh wait_for_driver) to answer with
// screenshot.done once it has the picture.
inline void offerScreenshot(HWND window, const std::string& handshake) {
  RECT rect;
  GetWindowRect(window, &rect);
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top,
                rect.left, rect.top);
  const std::string done = handshake + "\\screenshot.done";
  writeFile(handshake + "\\screenshot.ready", geometry);
  if (!waitUntil([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, STEP_TIMEOUT_MS)) {
    fail("no screenshot was taken");
  }
  passed("screenshot of the window at %s", geometry);
}
