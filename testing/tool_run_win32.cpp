// Runs the tool with CreateProcess, its standard streams on files. The tests run
// under Wine, which shows the Unix root as drive Z:, so a tool path given in Unix
// form (as the build knows it) is turned into that drive's form.

#include <windows.h>

#include <algorithm>

#include "lib/wide_text.h"
#include "testing/tool_run.h"
#include "testing/temporary_folder.h"

namespace {

std::string windowsPathOf(const std::string& path) {
  std::string result = !path.empty() && path[0] == '/' ? "Z:" + path : path;
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string withLineFeeds(std::string text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

}  // namespace

// The quoting that the C runtime's command-line parser undoes: backslashes are
// literal except before a quote.
std::string quoted(const std::string& text) {
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, '\\');
  return result + "\"";
}

ToolRun toolRun(const std::string& tool, const std::string& arguments, const std::string&,
                const std::vector<std::string>&) {
  ToolRun run{-1, "", ""};
  TemporaryFolder output;
  {
    const HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritableFile(output.pathOf("out"), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritableFile(output.pathOf("err"), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // The command line in UTF-16, so that a folder named in any script reaches the tool whole.
    std::u16string units;
    utf16OfUtf8(quoted(windowsPathOf(tool)) + " " + arguments, units);
    std::wstring commandLine(units.begin(), units.end());
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) != 0) {
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code) != 0) run.exitCode = static_cast<int>(code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
  }
  run.out = withLineFeeds(output.readFile("out").value_or(""));
  run.err = withLineFeeds(output.readFile("err").value_or(""));
  return run;
}

std::string testInterfaceLanguage() {
  char isoName[16] = "";
  GetLocaleInfoA(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SISO639LANGNAME, isoName, sizeof isoName);
  return isoName;
}
