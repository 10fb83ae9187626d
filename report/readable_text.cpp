/*
 * Sorts bytes into well-formed UTF-8 and the rest, one sequence at a time: utf8SequenceAt measures
 * a single sequence, and the public functions walk a text with it. utf8Runs groups the results
 * into runs, and isValidUtf8 stops at the first bad sequence. fileNameText keeps a valid name as
 * it is; otherwise it reads the name in the project's code page, as projectText does.
 */
#include "report/readable_text.h"

#include <cstdint>

namespace {

// Length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A lead byte of E0 needs a second byte from A0 up, which refuses overlong forms; ED caps the
    // second byte at 9F, which keeps out surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs a second byte from 90 up, which refuses overlong forms; F4 caps it at 8F, which
    // stops at U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the text's end counts as not UTF-8.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::vector<TextRun> utf8Runs(const std::string& text) {
  std::vector<TextRun> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t sequence = utf8SequenceAt(text, at);
    const bool utf8 = sequence != 0;
    if (runs.empty() || runs.back().utf8 != utf8) runs.push_back(TextRun{at, 0, utf8});
    // A bad byte is taken alone, so C3 41 gives a one-byte non-UTF-8 run, then a UTF-8 run at 41.
    const std::size_t step = utf8 ? sequence : 1;
    runs.back().size += step;
    at += step;
  }
  return runs;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t sequence = utf8SequenceAt(text, at);
    if (sequence == 0) return false;
    at += sequence;
  }
  return true;
}

void appendProjectText(std::string& text, std::string_view bytes, const ProjectCodePage& codePage) {
  appendTextInCodePage(text, bytes, codePage.codePage);
}

std::string projectText(std::string_view bytes, const ProjectCodePage& codePage) {
  return textInCodePage(bytes, codePage.codePage);
}

std::string fileNameText(std::string_view name, const ProjectCodePage& codePage) {
  if (isValidUtf8(name)) return std::string(name);
  return textInCodePage(name, codePage.codePage);
}
