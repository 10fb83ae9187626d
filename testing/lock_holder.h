#pragma once
// Test support: another process that takes a folder's lock (lockFolder of the
// platform's real file system) and keeps it until it is killed, as a run of
// another program would. On POSIX a fork of the test; on Windows the test
// program itself started again, which holdLockWhenAsked (in the test main)
// turns into the holder.
//
//   LockHolder other(folder);            // returns once the other process has answered
//   ASSERT_EQ(other.outcome(), LockOutcome::Held);
//   ... lockFolder(folder) is Busy ...
//   other.kill();                        // ended at once, never letting go itself

#include <string>

#include "lib/file_system.h"

class LockHolder {
 public:
  explicit LockHolder(const std::string& folder);
  ~LockHolder();  // kills the process if still running
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // What the other process's lockFolder gave; Refused when it could not be started.
  LockOutcome outcome() const { return outcome_; }
  // Ends the process at once and waits until it is gone.
  void kill();

 private:
  LockOutcome outcome_ = LockOutcome::Refused;
  long long process_ = 0;  // the pid, or the process handle
};

// In the test main: when the program was started as a LockHolder, takes the
// lock, tells the outcome on the standard output and waits to be killed
// (never returns); otherwise returns at once.
void holdLockWhenAsked();
