#pragma once
// Pure helpers of the console output: no I/O, built and tested everywhere.

#include <cstddef>
#include <string>
#include <vector>

#include "report/readable_text.h"

// `text` with every line longer than the console's `width` (in columns: a
// Chinese or Japanese character takes two) broken between words, or between
// Chinese or Japanese characters where their punctuation allows, so a console
// never cuts a word or a character in two; a line's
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
