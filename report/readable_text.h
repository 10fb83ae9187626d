#pragma once
// A text read from a project (a title, a map name, a file name) as the user
// reads it: as UTF-8, in the code page the project's maker wrote it in. Pure
// but for the system's conversion of each character (lib/code_page.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/project_code_page.h"

// A stretch of a text that is either well-formed UTF-8 or not.
struct TextRun {
  std::size_t begin = 0;
  std::size_t size = 0;
  bool utf8 = true;
};

// `text` cut into alternating runs of well-formed UTF-8 and of other bytes, in
// order and covering every byte; none for an empty text.
std::vector<TextRun> utf8Runs(const std::string& text);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// A text the project holds (its title, a node's name) ready to print as UTF-8:
// read in the project's code page, each byte of a sequence that holds no
// character of it shown as \xNN, so every byte stays told apart.
std::string projectText(std::string_view bytes, const ProjectCodePage& codePage);
// The same at the end of `text`.
void appendProjectText(std::string& text, std::string_view bytes, const ProjectCodePage& codePage);

// A file name as the file system gave it (a copy's, a map file's): as it is
// when it is well-formed UTF-8, as the native system's names mostly are and
// the Windows programs' always are; else read in the project's code page (a
// folder unpacked from an archive made on the maker's system).
std::string fileNameText(std::string_view name, const ProjectCodePage& codePage);
