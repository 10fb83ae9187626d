#pragma once
// Rebuilds a project's map tree file from the map files in its folder and keeps
// the previous map tree file as the backup.

#include <cstdint>
#include <string>

constexpr std::uint8_t REGEN_OK = 0;
constexpr std::uint8_t REGEN_FAILED = 1;

// projectFolder: the folder path without a trailing separator.
std::uint8_t regenerateMapTree(const std::string& projectFolder);
