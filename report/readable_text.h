#pragma once
// A text read from a project (a title, a map name) as the user reads it: as
// UTF-8, whatever code page wrote it. Pure: no I/O.

#include <cstddef>
#include <string>
#include <vector>

// A stretch of a text that is either well-formed UTF-8 or not (a name in the
// system's ANSI code page, read from the project).
struct TextRun {
  std::size_t begin = 0;
  std::size_t size = 0;
  bool utf8 = true;
};

// `text` cut into alternating runs of well-formed UTF-8 and of other bytes, in
// order and covering every byte; none for an empty text.
std::vector<TextRun> utf8Runs(const std::string& text);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(const std::string& text);

// A text from a project (a title, a map name) ready to print as UTF-8: as it
// is when it already is UTF-8, else read as Windows-1252 (the five bytes that
// code page leaves undefined become the control characters of their value),
// so every byte stays told apart and nothing is lost.
std::string readableText(const std::string& text);
