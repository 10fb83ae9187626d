// The main of every test program: GoogleTest's, plus the listener that fails a
// test leaving process-wide state behind, and the lock holder's second life.
#include <gtest/gtest.h>

#include "testing/leftover_state_listener.h"
#include "testing/lock_holder.h"

int main(int argc, char** argv) {
  // A test program started again to hold a lock in another process (testing/lock_holder.h).
  holdLockWhenAsked();
  ::testing::InitGoogleTest(&argc, argv);
  // Appended after the result printer, it hears of a test's end before it does.
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverStateListener);
  return RUN_ALL_TESTS();
}
