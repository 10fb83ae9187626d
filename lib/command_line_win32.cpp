// CommandLineToArgvW splits the command line as the runtime splits argv
// (quotes, and backslashes literal except before a quote).

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "lib/command_line.h"
#include "lib/wide_text.h"

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the wide line (out of memory), the runtime's reading is all there is.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    const std::size_t length = std::wcslen(wide[i]);
    arguments.push_back(utf8OfUtf16(std::u16string(wide[i], wide[i] + length)));
  }
  LocalFree(wide);
  return arguments;
}
