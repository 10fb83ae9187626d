#pragma once
// The code page a project's texts (its title, its map names) are read in,
// decided once for the project from the bytes it holds, and carried with what
// is decided from its reading (the check, the rescue's plan), so that every
// view shows the names alike. The code page is for people to read: bytes on
// the disk are never rewritten in it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/code_page.h"

struct ProjectReading;
struct TreeFile;

// How the code page was decided.
enum CodePageSource : std::uint8_t {
  CODE_PAGE_FROM_SYSTEM,  // the system's: the texts hold nothing beyond ASCII, or too little to tell
  CODE_PAGE_DETECTED,     // told from the texts' bytes
  CODE_PAGE_CHOSEN,       // the user's choice (--encoding, the rescue window's)
};

struct ProjectCodePage {
  CodePage codePage = CODE_PAGE_WINDOWS_1252;
  CodePageSource source = CODE_PAGE_FROM_SYSTEM;
  bool beyondAscii = false;  // some text holds a byte beyond ASCII: the code page changes what is shown
};

// The code page of `texts`: `chosen` when it is a known code page, else the one
// they read best in (core/text/code_page_detection.h), else `system` (or
// Windows-1252 where the system's is none of the known code pages). Pure but
// for the system's conversion of each character.
ProjectCodePage codePageOfTexts(const std::vector<std::string_view>& texts, CodePage chosen, CodePage system);

// The texts of a project, in the order they count: the title, the names of the
// map tree file's nodes (those damage cut too), and, when it is missing,
// unreadable, damaged or only the plain run's, those of the backup and then of
// the other copies read; a copy named to rescue from comes right after the title.
std::vector<std::string_view> projectTexts(const ProjectReading& reading);

// The project's code page: the one the user chose (chosenCodePage()), else
// told from projectTexts, else the system's (systemCodePage()).
ProjectCodePage projectCodePage(const ProjectReading& reading);

// The same for the plain run, from the title and the two files it read.
ProjectCodePage projectCodePage(const std::string& title, const TreeFile& current, const TreeFile& backup);
