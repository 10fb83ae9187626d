// Paths in UTF-8: any name of any script, and a half surrogate pair that a
// Windows name may hold, goes to the wide calls and comes back the same.

#include "lib/system_path_win32.h"

#include "lib/wide_text.h"

bool systemPathOf(const std::string& path, SystemPath& system) {
  system.text[0] = L'\0';
  std::u16string units;
  if (!utf16OfUtf8(path, units)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (units.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  for (std::size_t i = 0; i < units.size(); ++i) system.text[i] = static_cast<wchar_t>(units[i]);
  system.text[units.size()] = L'\0';
  return true;
}

ProgramName programNameOf(const wchar_t* name) { return utf8OfUtf16(std::u16string(name, name + wcslen(name))); }
