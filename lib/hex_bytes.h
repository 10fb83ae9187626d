#pragma once
// Test support (header only, for GoogleTest targets): compares byte strings
// whole and prints both in hex on failure.
//
// Usage: EXPECT_TRUE(sameBytes(expected, actual));

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

inline std::string hexBytes(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i > 0) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

inline ::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "bytes differ from offset " << at << "\n  expected (" << expected.size()
                                       << "): " << hexBytes(expected) << "\n    actual (" << actual.size()
                                       << "): " << hexBytes(actual);
}
