#pragma once
// The characters most of what Chinese and Korean makers write is made of: what
// tells GBK, Big5 and UHC apart when the bytes of a name read as characters in
// each (core/text/code_page_detection.h). Made by scripts/common-characters.py.

#include <cstddef>

// Each list in the order of the characters' values, ending in a zero.
extern const char16_t COMMON_SIMPLIFIED_CHINESE[];
extern const std::size_t COMMON_SIMPLIFIED_CHINESE_COUNT;
extern const char16_t COMMON_TRADITIONAL_CHINESE[];
extern const std::size_t COMMON_TRADITIONAL_CHINESE_COUNT;
extern const char16_t COMMON_HANGUL[];
extern const std::size_t COMMON_HANGUL_COUNT;
