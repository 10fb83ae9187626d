#pragma once
// What both end-to-end drivers (dialog_driver.exe, rescue_driver.exe) share:
// bounded waits, and the one way they report a passed check or stop at the
// first failed one (ending the program under test, so that Wine does not wait
// for it).

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
