#pragma once
// Pure helpers of the console output: no I/O, built and tested everywhere.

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

// `text` with every line longer than the console's `width` (in characters)
// broken between words, so a console never cuts a word in two; a line's
// continuation keeps its indent (and a "- " item's). Lines stay one column
// short of the width, where a console would move on by itself. A width of 0
// (not a console) or too narrow to wrap in leaves the text as it is.
std::string wrapText(const std::string& text, std::size_t width);

// Whether the tool should wait for Enter before it ends: it is alone on its
// console (a window opened for it by a drop onto the program) and both input and
// output are that console (never when redirected, as in scripts and tests).
bool waitsForEnterAtEnd(unsigned long processesOnConsole, bool inputIsConsole, bool outputIsConsole);

// The line shown before waiting, in Spanish (translated() gives the user's language).
extern const char* const PRESS_ENTER_TEXT;
