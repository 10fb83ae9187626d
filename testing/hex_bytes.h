#pragma once
// Test support (header only, for GoogleTest targets): compares byte strings
// whole and prints both in hex on failure.
//
// Usage: EXPECT_TRUE(sameBytes(expected, actual)), or EXPECT_BYTES(actual, expected);
// bytesOf("0A 4C") builds a byte string from hex pairs.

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

// Builds a byte string from hex pairs; anything that is not a hex digit is skipped.
inline std::string bytesOf(const std::string& hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return bytes;
}

#define EXPECT_BYTES(actual, expected) EXPECT_TRUE(sameBytes((expected), (actual)))
#define ASSERT_BYTES(actual, expected) ASSERT_TRUE(sameBytes((expected), (actual)))
