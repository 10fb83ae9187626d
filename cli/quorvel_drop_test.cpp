// A project folder dropped onto quorvel-cli.exe after the dialog's plain run:
// the tool gets a console of its own, checks, asks, and an "s" typed into that
// console brings every name, parent and the start block back from
// RPG_RT.lmt.bak. Windows only (run under Wine): the test makes the tool's
// console, attaches to it and types as a user would.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/map_tree_test_builder.h"
#include "testing/hex_bytes.h"
#include "testing/demo_project.h"
#include "testing/temporary_folder.h"
#include "testing/tool_run.h"

namespace {

std::string windowsPathOf(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

void writeNestedProject(const TemporaryFolder& folder, const std::string& tree) {
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  writeSoundDatabase(folder);
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) folder.writeFile(name, "");
  folder.writeFile("RPG_RT.lmt", tree);
}

// Types `text` into the console this process is attached to.
bool typeIntoConsole(const std::wstring& text) {
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  bool typed = true;
  for (const wchar_t c : text) {
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
      keys[i].EventType = KEY_EVENT;
      keys[i].Event.KeyEvent.bKeyDown = i == 0;
      keys[i].Event.KeyEvent.wRepeatCount = 1;
      keys[i].Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      keys[i].Event.KeyEvent.uChar.UnicodeChar = c;
    }
    DWORD written = 0;
    typed = typed && WriteConsoleInputW(input, keys, 2, &written) && written == 2;
  }
  CloseHandle(input);
  return typed;
}

// One drop onto a fresh project after a plain run: starts the tool with a
// console of its own, types the answer and the closing Enter into it, and
// gives back the tool's exit code (-1 when it did not finish).
long dropAndAnswerYes(const TemporaryFolder& project) {
  std::string command = quoted(windowsPathOf(QUORVEL_BINARY)) + " " + quoted(project.path());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  FreeConsole();
  bool attached = false;
  for (int tries = 0; tries < 100 && !attached; ++tries) {
    attached = AttachConsole(process.dwProcessId) != 0;
    if (!attached) Sleep(50);
  }
  // Typed keys wait in the console's input; the test leaves at once, as the
  // tool tells a drop by being alone on its console.
  const bool typed = attached && typeIntoConsole(L"s\r\r");
  FreeConsole();
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return typed && waited == WAIT_OBJECT_0 ? static_cast<long>(exitCode) : -1;
}

TEST(QuorvelDrop, AfterAPlainRunADropAndAnSBringTheNamedTreeBack) {
  const std::string nested = nestedTree().bytes();
  // The test is a second process on the tool's console while it types: if
  // the tool looks at its console in that moment it takes itself for a run
  // from a command prompt. Such a try says nothing of the tool; it is made
  // again, a few times at most.
  for (int attempt = 1; attempt <= 6; ++attempt) {
    SCOPED_TRACE(attempt);
    TemporaryFolder project;
    writeNestedProject(project, nested);
    // The dialog's run: the same engine as the tool's plain run.
    ASSERT_EQ(toolRun(QUORVEL_BINARY, quoted(project.path())).exitCode, 0);
    ASSERT_NE(project.readFile("RPG_RT.lmt"), nested);
    const long exitCode = dropAndAnswerYes(project);
    ASSERT_GE(exitCode, 0) << "the tool did not start or did not finish";
    EXPECT_EQ(exitCode, 0);
    const std::string tree = project.readFile("RPG_RT.lmt").value_or("");
    if (tree != nested && attempt < 6) continue;
    EXPECT_BYTES(tree, nested);
    EXPECT_BYTES(project.readFile("RPG_RT.lmt.bak").value_or(""), nested);
    return;
  }
}

}  // namespace
