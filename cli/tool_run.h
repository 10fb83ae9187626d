#pragma once
// Running the built command-line tool from a test, on the test's own platform.

#include <string>

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

// `text` quoted as one argument for toolRun's command line.
std::string quoted(const std::string& text);

// Runs the tool at `tool` with `arguments` (each already quoted, separated by
// spaces), input empty and output caught in a folder of its own so that the
// project folder sees nothing but the tool. Line ends come back as '\n'.
// `launcher` (POSIX only, already quoted) runs the tool, as "timeout 10" or "strace ...".
ToolRun toolRun(const std::string& tool, const std::string& arguments, const std::string& launcher = "");
