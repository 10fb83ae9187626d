// Runs the tool through the shell.

#include <sys/wait.h>

#include <cstdlib>

#include "testing/tool_run.h"
#include "testing/temporary_folder.h"

// Wraps the text in single quotes and turns each embedded quote into '\'', which closes the quote,
// adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// env -u drops the four locale variables before the given settings are added. The tool reads
// /dev/null and writes into files in its own temporary folder, which are read after std::system
// returns. A run ended by a signal, not a normal exit, reports exit code -1.
ToolRun toolRun(const std::string& tool, const std::string& arguments, const std::string& launcher,
                const std::vector<std::string>& locale) {
  TemporaryFolder output;
  std::string environment = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG";
  for (const std::string& setting : locale) environment += " " + quoted(setting);
  const std::string command = environment + " " + launcher + " " + quoted(tool) + " " + arguments + " </dev/null >" + quoted(output.pathOf("out")) +
                              " 2>" + quoted(output.pathOf("err"));
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = output.readFile("out").value_or("");
  run.err = output.readFile("err").value_or("");
  return run;
}

std::string testInterfaceLanguage() { return ""; }
