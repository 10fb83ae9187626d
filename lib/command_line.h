#pragma once
// A program's arguments, as UTF-8 like every path of the program. Natively the
// bytes the system gave. On Windows the wide command line (GetCommandLineW),
// so that a folder named in any script arrives whole: the runtime's byte argv
// holds the ANSI code page's reading, '?' for every character it lacks.

#include <string>
#include <vector>

// The arguments after the program's own name.
std::vector<std::string> commandLineArguments(int argc, char** argv);
