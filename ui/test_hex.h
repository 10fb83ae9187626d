#pragma once
// Test helper: byte texts compared through their hex form, so a failure shows
// every byte (spaces and zero bytes included).

#include <cstdio>
#include <string>

inline std::string hexOf(const std::string& bytes) {
  std::string hex;
  char pair[4];
  for (unsigned char byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    hex += pair;
  }
  if (!hex.empty()) hex.pop_back();
  return hex;
}
