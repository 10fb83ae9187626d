// A character's value in a code page through the system's own conversion
// (MultiByteToWideChar), with no table in the program; the system's code page
// is its ANSI code page.

#include <windows.h>

#include "lib/code_page.h"

bool systemCharacterOf(CodePage codePage, const char* bytes, std::size_t size, char32_t& value) {
  wchar_t wide[4];
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), wide, 4);
  // Exactly one character, and no pair of surrogates: none of these code pages
  // has a character beyond the first plane.
  if (length != 1) return false;
  value = static_cast<char32_t>(wide[0]);
  return true;
}

CodePage platformCodePage() { return static_cast<CodePage>(GetACP()); }
