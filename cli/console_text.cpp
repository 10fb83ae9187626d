#include "cli/console_text.h"

#include <cstdint>

#include "report/translation.h"

const char* const PRESS_ENTER_TEXT = N_("Pulse Intro para cerrar esta ventana.\n");

bool waitsForEnterAtEnd(unsigned long processesOnConsole, bool inputIsConsole, bool outputIsConsole) {
  return processesOnConsole == 1 && inputIsConsole && outputIsConsole;
}

namespace {

// One character of a UTF-8 text: its code point and where the next begins.
// A stray or cut sequence counts as one character of its first byte.
struct Character {
  char32_t code;
  std::size_t next;
};

Character characterAt(const std::string& text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (length == 1 || at + length > text.size()) return {lead, at + 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return {lead, at + 1};
    code = code << 6 | (byte & 0x3F);
  }
  return {code, at + length};
}

// The characters a terminal draws two columns wide: Chinese, Japanese and
// Korean script, their punctuation and the full-width forms (Unicode's East
// Asian Wide and Fullwidth ranges, the ones the tool's languages use).
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::size_t columnsOf(char32_t c) { return isWide(c) ? 2 : 1; }

// Punctuation that never begins a line (a closing mark, a comma, a full stop)
// and that never ends one (an opening mark), as Japanese and Chinese set text.
bool neverBeginsALine(char32_t c) {
  static const char32_t closing[] = {U'、', U'。', U'，', U'．', U'：', U'；', U'？', U'！', U'）', U'」',
                                     U'』', U'】', U'〕', U'〉', U'》', U'”', U'’', U'ー', U'…', U'・'};
  for (const char32_t each : closing) {
    if (c == each) return true;
  }
  return false;
}

bool neverEndsALine(char32_t c) {
  static const char32_t opening[] = {U'（', U'「', U'『', U'【', U'〔', U'〈', U'《', U'“', U'‘'};
  for (const char32_t each : opening) {
    if (c == each) return true;
  }
  return false;
}

// Whether a line may break between `before` and `after` without a space:
// between two characters where one is Chinese or Japanese, whose words run on
// without spaces, unless punctuation forbids it.
bool breaksBetween(char32_t before, char32_t after) {
  return (isWide(before) || isWide(after)) && before != U' ' && after != U' ' && !neverBeginsALine(after) &&
         !neverEndsALine(before);
}

std::size_t columnsOfLine(const std::string& line) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size();) {
    const Character character = characterAt(line, at);
    columns += columnsOf(character.code);
    at = character.next;
  }
  return columns;
}

// One line (without its end) wrapped at `limit` columns, appended to `out`.
void appendWrapped(std::string& out, const std::string& line, std::size_t limit) {
  if (columnsOfLine(line) <= limit) {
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
    // The first character past `limit - lead` columns, and the last place before
    // it where the line may break: a space, or between Chinese or Japanese characters.
    std::size_t at = begin;
    std::size_t columns = 0;
    std::size_t space = std::string::npos;
    std::size_t between = std::string::npos;
    char32_t previous = U' ';
    char32_t next = U' ';
    while (at < line.size()) {
      const Character character = characterAt(line, at);
      next = character.code;
      if (columns + columnsOf(next) > limit - lead) break;
      if (next == U' ' && at > begin) space = at;
      if (at > begin && breaksBetween(previous, next)) between = at;
      columns += columnsOf(next);
      previous = next;
      at = character.next;
    }
    if (at >= line.size()) {
      out.append(lead, ' ');
      out.append(line, begin, std::string::npos);
      return;
    }
    // At a space the space goes; between characters nothing does; a word
    // longer than a line is cut.
    std::size_t end = at;
    bool atSpace = false;
    if (line[at] == ' ') {
      atSpace = true;
    } else if (breaksBetween(previous, next)) {
      end = at;
    } else if (space != std::string::npos && (between == std::string::npos || space > between)) {
      end = space;
      atSpace = true;
    } else if (between != std::string::npos) {
      end = between;
    }
    out.append(lead, ' ');
    out.append(line, begin, end - begin);
    out += '\n';
    begin = atSpace ? line.find_first_not_of(' ', end) : end;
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
