/*
 * Starts the lock-holding process with fork: the child takes the lock through the real file
 * system, sends its LockOutcome as one byte over a pipe and then sleeps until it is killed. The
 * parent blocks until that byte arrives, so the constructor returns only once the outcome is
 * known. holdLockWhenAsked has nothing to do here.
 */
#include "testing/lock_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const std::string& folder) {
  int answer[2];
  // Without a pipe no process is started; outcome_ stays Refused and process_ stays 0, so kill
  // does nothing.
  if (pipe(answer) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    FolderLock* lock = nullptr;
    const char outcome = static_cast<char>(realFileSystem().lockFolder(folder, lock));
    if (write(answer[1], &outcome, 1) != 1) _exit(1);
    // The child never returns or unlocks; the lock ends only with its death.
    for (;;) pause();
  }
  close(answer[1]);
  char outcome = 0;
  // If fork failed or the child exited without writing, the read fails and outcome_ stays Refused.
  if (child > 0 && read(answer[0], &outcome, 1) == 1) outcome_ = static_cast<LockOutcome>(outcome);
  close(answer[0]);
  process_ = child > 0 ? child : 0;
}

LockHolder::~LockHolder() { kill(); }

void LockHolder::kill() {
  if (process_ == 0) return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  waitpid(static_cast<pid_t>(process_), nullptr, 0);
  process_ = 0;
}

void holdLockWhenAsked() {}
