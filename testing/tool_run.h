#pragma once
// Running the built command-line tool from a test, on the test's own platform.

#include <string>
#include <vector>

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
// `locale` (POSIX only): the locale variables the tool sees, as "LANG=en_US.UTF-8";
// the test's own LANGUAGE, LC_ALL, LC_MESSAGES and LANG are never passed on, so a
// run speaks the same language on every tester's machine. On Windows the tool
// follows the interface language instead, which under Wine the test program
// has from the LC_ALL it was started with (cli/CMakeLists.txt).
ToolRun toolRun(const std::string& tool, const std::string& arguments, const std::string& launcher = "",
                const std::vector<std::string>& locale = {});

// The test program's interface language on Windows ("es", "en"...), which the
// tool run from it follows; empty natively.
std::string testInterfaceLanguage();

// The command as the tool names it in its sentences.
#ifdef _WIN32
inline const std::string TOOL = "quorvel-cli";
#else
inline const std::string TOOL = "quorvel";
#endif

#ifdef QUORVEL_BINARY
// Runs the built quorvel (its path given by the test's build) with
// `arguments`, already quoted; `launcher` as for toolRun.
inline ToolRun runQuorvel(const std::string& arguments, const std::string& launcher = "") {
  return toolRun(QUORVEL_BINARY, arguments, launcher);
}
#endif
