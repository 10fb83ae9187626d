#include "cli/console_text.h"

#include <cstdint>

#include "report/translation.h"

const char* const PRESS_ENTER_TEXT = N_("Pulse Intro para cerrar esta ventana.\n");

bool waitsForEnterAtEnd(unsigned long processesOnConsole, bool inputIsConsole, bool outputIsConsole) {
  return processesOnConsole == 1 && inputIsConsole && outputIsConsole;
}

namespace {

// The characters of a UTF-8 text: its bytes but for continuation bytes.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// One line (without its end) wrapped at `limit` characters, appended to `out`.
void appendWrapped(std::string& out, const std::string& line, std::size_t limit) {
  std::size_t characters = 0;
  for (const char byte : line) characters += startsCharacter(byte) ? 1 : 0;
  if (characters <= limit) {
    out += line;
    return;
  }
  std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) indent = 0;
  if (line.compare(indent, 2, "- ") == 0) indent += 2;
  if (indent > limit / 2) indent = 0;
  std::size_t begin = 0;  // of the rest of the line, in bytes
  std::size_t lead = 0;   // spaces put before the rest
  for (;;) {
    // The byte after `limit - lead` characters, and the last space before it.
    std::size_t at = begin;
    std::size_t taken = 0;
    std::size_t space = std::string::npos;
    while (at < line.size() && taken < limit - lead) {
      if (line[at] == ' ' && at > begin) space = at;
      ++at;
      while (at < line.size() && !startsCharacter(line[at])) ++at;
      ++taken;
    }
    if (at >= line.size()) {
      out.append(lead, ' ');
      out.append(line, begin, std::string::npos);
      return;
    }
    // A break at the space before the next word; a word longer than a line is cut.
    const std::size_t end = line[at] == ' ' ? at : space != std::string::npos ? space : at;
    out.append(lead, ' ');
    out.append(line, begin, end - begin);
    out += '\n';
    begin = line.find_first_not_of(' ', end);
    if (begin == std::string::npos) return;
    lead = indent;
  }
}

}  // namespace

std::string wrapText(const std::string& text, std::size_t width) {
  constexpr std::size_t NARROWEST = 20;
  if (width < NARROWEST) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    appendWrapped(out, text.substr(begin, end == std::string::npos ? std::string::npos : end - begin), width - 1);
    if (end == std::string::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}
