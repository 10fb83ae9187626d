#pragma once
// The one comparison of texts without regard to case: ASCII letters only, every
// other byte as it is (the project's names, the settings file's keys, the
// command line's words). Used for file names, "GameTitle" and "RPG_RT.EXE".

#include <string>

// The letter folded to lower case (ASCII only; other bytes unchanged).
inline char foldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both texts are equal without regard to case (ASCII folding).
bool equalIgnoringAsciiCase(const std::string& a, const std::string& b);

// Orders texts without regard to case, byte-wise after ASCII folding; texts
// equal that way are ordered by their raw bytes, so the order is total.
bool lessIgnoringAsciiCase(const std::string& a, const std::string& b);
