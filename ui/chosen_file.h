#pragma once
// Turns the file picked in the file chooser into the project folder path.

#include <cstddef>
#include <string>

// The bytes cut off a chosen file: a backslash and the ten characters of RPG_RT.EXE.
constexpr std::size_t CHOSEN_FILE_SUFFIX_LENGTH = 11;

// The chosen path without its last CHOSEN_FILE_SUFFIX_LENGTH bytes, whatever the
// file is called; empty when the path is no longer than that.
std::string folderOfChosenFile(const std::string& chosenPath);
