/*
 * Stands in for regenerateMapTree in tests: each call is logged in the shared win32 double's call
 * list, its folder kept, and the scripted result returned.
 */
#include "testing/regeneration_double.h"

#include "core/writing/regeneration.h"
#include "testing/win32_api_double.h"

namespace {
RegenerationDouble state;
}

RegenerationDouble& regenerationDouble() { return state; }
void resetRegenerationDouble() { state = RegenerationDouble{}; }

std::uint8_t regenerateMapTree(const std::string& projectFolder) {
  win32Double().calls.push_back("regenerateMapTree");
  state.folders.push_back(projectFolder);
  return state.result;
}
