#pragma once
// Test-only stand-in for regenerateMapTree: records each folder it was handed and
// returns a scripted result code.

#include <cstdint>
#include <string>
#include <vector>

struct RegenerationDouble {
  std::vector<std::string> folders;
  std::uint8_t result = 0;
};

RegenerationDouble& regenerationDouble();
void resetRegenerationDouble();
