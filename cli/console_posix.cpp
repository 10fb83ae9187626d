// The console on Linux and macOS: terminals take UTF-8 as it is.

#include "cli/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

void consoleWrite(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

void consoleEndOfRun() {}

bool consoleStartedByDrop() { return false; }

std::string consoleReadLine() { return ""; }


bool consoleIsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::size_t consoleWidth(std::FILE* stream) {
  winsize size{};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
