// A project folder dropped onto quorvel-cli.exe after the dialog's plain run:
// the tool gets a console of its own, checks, asks, and an "s" typed into that
// console brings every name, parent and the start block back from
// RPG_RT.lmt.bak. Windows only (run under Wine): the test makes the tool's
// console, attaches to it and types as a user would.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/map_tree_test_builder.h"
#include "testing/hex_bytes.h"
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

TEST(QuorvelDrop, AfterAPlainRunADropAndAnSBringTheNamedTreeBack) {
  TemporaryFolder project;
  const std::string nested = nestedTree().bytes();
  writeNestedProject(project, nested);
  // The dialog's run: the same engine as the tool's plain run.
  ASSERT_EQ(toolRun(QUORVEL_BINARY, quoted(project.path())).exitCode, 0);
  ASSERT_NE(project.readFile("RPG_RT.lmt"), nested);

  // A drop starts the tool with the folder as its argument and a console of its own.
  std::string command = quoted(windowsPathOf(QUORVEL_BINARY)) + " " + quoted(project.path());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                             &startup, &process));
  FreeConsole();
  bool attached = false;
  for (int tries = 0; tries < 100 && !attached; ++tries) {
    attached = AttachConsole(process.dwProcessId) != 0;
    if (!attached) Sleep(50);
  }
  EXPECT_TRUE(attached);
  // The answer, then the Enter that closes the window.
  EXPECT_TRUE(attached && typeIntoConsole(L"s\r\r"));
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  FreeConsole();
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the tool did not finish";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_BYTES(project.readFile("RPG_RT.lmt").value_or(""), nested);
  EXPECT_BYTES(project.readFile("RPG_RT.lmt.bak").value_or(""), nested);
}

}  // namespace
