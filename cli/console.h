#pragma once
// Where the command-line tool's texts go. The texts are UTF-8, paths among them
// (lib/command_line.h, lib/system_path_win32.h).
//
// Natively the bytes go to the stream unchanged. On Windows a console is given
// wide text (WriteConsoleW), so Spanish shows whatever the console's code page;
// output redirected to a file or a pipe gets the bytes unchanged (UTF-8), with
// the C runtime's CRLF line ends.

#include <cstddef>
#include <cstdio>
#include <string>

void consoleWrite(std::FILE* stream, const std::string& text);

// How many characters a line of the console showing the stream holds; 0 when
// the stream is not a console or its width is unknown.
std::size_t consoleWidth(std::FILE* stream);

// Whether the stream is shown on a terminal (a console), not written to a file or a pipe.
bool consoleIsTerminal(std::FILE* stream);

// True when the tool owns its console alone with both input and output on it:
// on Windows, a window opened for it by dropping a folder onto the program.
// Never natively, nor when input or output is redirected. Decided at the first
// call, which main makes first.
bool consoleStartedByDrop();

// A line typed at the console, without its line end; empty when none can be read.
std::string consoleReadLine();

// Called once as the tool ends. On Windows, when the tool owns its console alone
// (it was started by dropping a folder onto it, so the window closes with it),
// waits for Enter so the outcome can be read.
void consoleEndOfRun();

