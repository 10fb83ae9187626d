/*
 * Test helpers for byte strings: sameBytes compares two strings whole and, on a mismatch, reports
 * both sizes and a hex dump of each made by hexText; bytesOf builds bytes from hex text, and
 * EXPECT_BYTES and ASSERT_BYTES wrap sameBytes in gtest checks.
 */
#pragma once
// Test helpers: byte texts compared whole and shown in hex when they differ.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::string hexText(const std::string& bytes) {
  std::string out;
  char cell[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Sixteen bytes per line, joined by spaces: byte 16 starts a new line, so three bytes 01 02 03
    // print as "01 02 03".
    if (i > 0) out.push_back(i % 16 == 0 ? '\n' : ' ');
    // The four-character cell holds two hex digits and the terminating zero.
    std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
    out += cell;
  }
  return out;
}

inline ::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "bytes differ (" << actual.size() << " vs " << expected.size()
                                       << " bytes)\nactual:\n"
                                       << hexText(actual) << "\nexpected:\n"
                                       << hexText(expected);
}

// Builds a byte text from hex pairs, spaces ignored: bytesOf("0A 4C").
inline std::string bytesOf(const std::string& hex) {
  std::string bytes;
  int high = -1;
  // Any non-hex character is skipped, even between the two digits of a pair: "A B" gives the
  // single byte 0xAB.
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    // A lone trailing digit is never written: bytesOf("ABC") gives one byte, 0xAB.
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return bytes;
}

#define EXPECT_BYTES(actual, expected) EXPECT_TRUE(sameBytes((actual), (expected)))
#define ASSERT_BYTES(actual, expected) ASSERT_TRUE(sameBytes((actual), (expected)))
