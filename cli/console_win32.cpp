// The console on Windows. A console shows text in its own code page (often 850
// for Spanish), so UTF-8 bytes written to it would show as "TÃ­tulo"; it is
// given UTF-16 through WriteConsoleW instead: a path in any script shows as
// its folder is named, as far as the console's font draws it. Runs that are
// not well-formed UTF-8 (the system's own words for an error, in the ANSI code
// page) are read in the ANSI code page.

#include <windows.h>

#include "cli/console.h"
#include "cli/console_text.h"
#include "report/translation.h"

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::wstring wideText(const std::string& text) {
  std::wstring wide;
  for (const TextRun& run : utf8Runs(text)) {
    const UINT codePage = run.utf8 ? CP_UTF8 : CP_ACP;
    const char* bytes = text.data() + run.begin;
    const int size = static_cast<int>(run.size);
    const int length = MultiByteToWideChar(codePage, 0, bytes, size, nullptr, 0);
    if (length <= 0) continue;
    const std::size_t at = wide.size();
    wide.resize(at + static_cast<std::size_t>(length));
    MultiByteToWideChar(codePage, 0, bytes, size, &wide[at], length);
  }
  return wide;
}

}  // namespace

std::size_t consoleWidth(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!isConsole(handle) || GetConsoleScreenBufferInfo(handle, &info) == 0) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool consoleIsTerminal(std::FILE* stream) {
  return isConsole(GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE));
}

void consoleWrite(std::FILE* stream, const std::string& text) {
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!isConsole(handle)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);
  const std::wstring wide = wideText(text);
  DWORD written = 0;
  WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool consoleStartedByDrop() {
  // Decided once, at the first call (main makes it first of all): a process
  // that attaches to the console later, a helper or a test, changes nothing.
  static const bool startedByDrop = [] {
    DWORD processes[2];
    const DWORD count = GetConsoleProcessList(processes, 2);
    return waitsForEnterAtEnd(count, isConsole(GetStdHandle(STD_INPUT_HANDLE)),
                              isConsole(GetStdHandle(STD_OUTPUT_HANDLE)));
  }();
  return startedByDrop;
}

std::string consoleReadLine() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string line;
  wchar_t typed[64];
  DWORD read = 0;
  while (ReadConsoleW(input, typed, 64, &read, nullptr) != 0 && read > 0) {
    for (DWORD i = 0; i < read; ++i) {
      if (typed[i] == L'\r' || typed[i] == L'\n') return line;
      // Only the answer's letters matter; anything outside ASCII is kept as '?'.
      line += typed[i] < 0x80 ? static_cast<char>(typed[i]) : '?';
    }
  }
  return line;
}

void consoleEndOfRun() {
  if (!consoleStartedByDrop()) return;
  consoleWrite(stdout, std::string("\n") + translated(PRESS_ENTER_TEXT));
  consoleReadLine();
}

