/*
 * Starts the test program again with its standard output on a pipe and the folder named in an
 * environment variable. In that copy holdLockWhenAsked, run by the test main, finds the variable,
 * takes the lock through the real file system, writes the outcome as one byte and sleeps for good.
 * The constructor reads that byte; kill terminates the process and waits on its handle, which the
 * object keeps until then.
 */
#include "testing/lock_holder.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Names the folder that a test program started as a LockHolder holds.
constexpr const char* HOLD_VARIABLE = "QUORVEL_TEST_HOLD_LOCK";

}  // namespace

LockHolder::LockHolder(const std::string& folder) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) return;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return;
  // Only the write end is inherited; once the parent closes its own write end below, a child that
  // exits without writing makes ReadFile fail instead of blocking forever.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // The started copy is steered by holdLockWhenAsked through the variable; the flag asks
  // GoogleTest only to list tests, so the copy runs no tests.
  std::string commandLine = "\"" + std::string(self) + "\" --gtest_list_tests";
  // The variable is set only around CreateProcessA, so the child inherits it while this process is
  // left without it.
  SetEnvironmentVariableA(HOLD_VARIABLE, folder.c_str());
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process) != 0;
  SetEnvironmentVariableA(HOLD_VARIABLE, nullptr);
  CloseHandle(writeEnd);
  if (started) {
    CloseHandle(process.hThread);
    // The process handle is kept as a number; kill casts it back, terminates, waits and closes it.
    process_ = reinterpret_cast<long long>(process.hProcess);
    char outcome = 0;
    DWORD got = 0;
    if (ReadFile(readEnd, &outcome, 1, &got, nullptr) && got == 1) outcome_ = static_cast<LockOutcome>(outcome);
  }
  CloseHandle(readEnd);
}

LockHolder::~LockHolder() { kill(); }

void LockHolder::kill() {
  if (process_ == 0) return;
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  // The holder is ended from outside with exit code 9; it never releases the lock itself.
  TerminateProcess(process, 9);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  process_ = 0;
}

void holdLockWhenAsked() {
  const char* folder = std::getenv(HOLD_VARIABLE);
  if (folder == nullptr) return;
  FolderLock* lock = nullptr;
  const char outcome = static_cast<char>(realFileSystem().lockFolder(folder, lock));
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &outcome, 1, &written, nullptr);
  // Sleeping forever keeps the lock until the parent terminates this process.
  for (;;) Sleep(INFINITE);
}
