#pragma once
// Folder-listing patterns as the Windows matcher reads them, so that a pattern
// such as "map????.lmu" lists the same names on every platform.

#include <string>

// True when `name` matches `pattern`, letters compared without regard to case
// (ASCII only). '*' matches any run of characters, dots included. '?' matches
// one character other than a dot; where the name has a dot or has ended it may
// also match nothing, so "map????.lmu" matches "map12.lmu". A '.' matches a dot,
// or the end of the name when only '*' and '?' follow it in the pattern
// ("*.*" matches "README").
bool wildcardMatch(const std::string& pattern, const std::string& name);
