#pragma once
// Fails a test that leaves process-wide state behind: an open file-table slot,
// or a file system, clock source, processor backend, wide-text heap or
// file-name spelling still installed in place of the real one. It then puts
// the real ones back and frees the slots, so the next test starts clean. The shared test main
// (testing/test_main.cpp) installs it in every test program.

#include <gtest/gtest.h>

class LeftoverStateListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override;
};
