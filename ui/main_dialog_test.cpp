/*
 * Drives mainDialogProc directly with window messages and checks what the dialog does through the
 * recorded Win32 calls and regeneration requests. The fixture resets both recorders, clears
 * projectPathBuffer and sets appInstance before each test. Looped tests call SetUp again, so each
 * case starts clean. Browse tests set the chooser's answer before sending IDC_BROWSE; generate
 * tests usually browse first so the buffer holds a folder. The last tests pin which commands and
 * messages are handled (return 1) and which are left to the system (return 0).
 */
#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "testing/hex_bytes.h"
#include "ui/app_instance.h"
#include "testing/regeneration_double.h"
#include "testing/win32_api_double.h"

namespace {

using Calls = std::vector<std::string>;

// Packs a WM_COMMAND wParam, with the notification code in the high word and the control id in the
// low word; commandFor(IDC_EXIT, 1) is 0x10000 | IDC_EXIT.
WPARAM commandFor(unsigned id, unsigned notification = 0) {
  return static_cast<WPARAM>((notification << 16) | id);
}

class MainDialog : public testing::Test {
 protected:
  // Looped cases also call this at their top, so it must leave no state behind from the case
  // before.
  void SetUp() override {
    resetWin32Double();
    resetRegenerationDouble();
    std::memset(projectPathBuffer, 0, sizeof projectPathBuffer);
    // A nonzero, recognisable instance, so that each icon load can be matched against appInstance.
    appInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x10000000});
  }

  // Every message goes to the same fakeDialog() handle, and the checks compare recorded owners and
  // targets against that handle.
  INT_PTR send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return mainDialogProc(fakeDialog(), message, wParam, lParam);
  }

  INT_PTR command(unsigned id) { return send(WM_COMMAND, commandFor(id)); }

  // Presses "..." with the chooser answering `chosen` (or cancelling when nullopt).
  INT_PTR browse(const std::optional<std::string>& chosen) {
    win32Double().chooserWrites = chosen;
    // A nonzero result tells the dialog a file was chosen; 0 is a cancel, whatever chooserWrites
    // holds.
    win32Double().chooserResult = chosen ? 1 : 0;
    return command(IDC_BROWSE);
  }
};

// WM_INITDIALOG returns 1 and loads IDI_APP once for each icon size. The test checks the order of
// the calls and of the two WM_SETICON kinds, and the path buffer stays empty.
TEST_F(MainDialog, InitDialogSetsTheBigThenTheSmallIconAndLetsTheSystemFocus) {
  EXPECT_EQ(send(WM_INITDIALOG), 1);

  const Win32Double& w = win32Double();
  EXPECT_EQ(w.calls, (Calls{"LoadIconA", "SendMessageA", "LoadIconA", "SendMessageA"}));
  ASSERT_EQ(w.iconLoads.size(), 2u);
  for (const LoadIconCall& load : w.iconLoads) {
    EXPECT_EQ(load.instance, appInstance);
    EXPECT_EQ(load.iconName, MAKEINTRESOURCEA(IDI_APP));
  }
  ASSERT_EQ(w.sentMessages.size(), 2u);
  const WPARAM expectedKinds[] = {ICON_BIG, ICON_SMALL};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(w.sentMessages[i].window, fakeDialog());
    EXPECT_EQ(w.sentMessages[i].message, static_cast<UINT>(WM_SETICON));
    EXPECT_EQ(w.sentMessages[i].wParam, expectedKinds[i]) << "icon message " << i;
    EXPECT_EQ(w.sentMessages[i].lParam, reinterpret_cast<LPARAM>(w.iconHandle));
  }
  EXPECT_EQ(projectPathBuffer[0], '\0');
}

// The edit field is read first, with the same 260 limit the chooser record gives as nMaxFile, so
// typed text becomes the chooser's starting file.
TEST_F(MainDialog, BrowseReadsTheEditFieldBeforeOpeningTheChooser) {
  win32Double().editText = "C:\\Viejo";
  browse(std::nullopt);

  const Win32Double& w = win32Double();
  ASSERT_FALSE(w.calls.empty());
  EXPECT_EQ(w.calls.front(), "GetDlgItemTextA");
  ASSERT_EQ(w.textReads.size(), 1u);
  EXPECT_EQ(w.textReads[0].dialog, fakeDialog());
  EXPECT_EQ(w.textReads[0].itemId, IDC_PROJECT_PATH);
  EXPECT_EQ(w.textReads[0].maxCount, 260);
  ASSERT_EQ(w.chooserCalls.size(), 1u);
  // The chooser starts from the folder shown in the edit field.
  EXPECT_EQ(w.chooserCalls[0].initialFile, "C:\\Viejo");
}

// Every field of the record is checked, so any field left unset shows up here. lpstrFile is
// projectPathBuffer itself, so the chooser writes straight into the dialog's path. The filter is
// compared as 23 raw bytes because NULs separate its parts.
TEST_F(MainDialog, ChooserRecordIsClearedAndFilledForRpgRtExe) {
  browse(std::nullopt);

  ASSERT_EQ(win32Double().chooserCalls.size(), 1u);
  const ChooserCall& call = win32Double().chooserCalls[0];
  const OPENFILENAMEA& r = call.record;
  EXPECT_EQ(r.lStructSize, 76u);
  EXPECT_EQ(r.hwndOwner, fakeDialog());
  EXPECT_EQ(r.hInstance, win32Double().moduleHandle);
  EXPECT_TRUE(sameBytes(std::string("RPG_RT.EXE\0RPG_RT.EXE\0\0", 23), call.filterBytes));
  EXPECT_EQ(r.lpstrCustomFilter, nullptr);
  EXPECT_EQ(r.nMaxCustFilter, 0u);
  EXPECT_EQ(r.nFilterIndex, 0u);
  EXPECT_EQ(r.lpstrFile, projectPathBuffer);
  EXPECT_EQ(r.nMaxFile, 260u);
  EXPECT_EQ(r.lpstrFileTitle, nullptr);
  EXPECT_EQ(r.nMaxFileTitle, 0u);
  EXPECT_EQ(r.lpstrInitialDir, nullptr);
  EXPECT_TRUE(sameBytes("Elije proyecto", call.title));
  EXPECT_EQ(r.Flags, 0x1804u);
  EXPECT_EQ(r.nFileOffset, 0u);
  EXPECT_EQ(r.nFileExtension, 0u);
  EXPECT_EQ(r.lpstrDefExt, nullptr);
  EXPECT_EQ(r.lCustData, 0);
  EXPECT_EQ(r.lpfnHook, nullptr);
  EXPECT_EQ(r.lpTemplateName, nullptr);
  EXPECT_EQ(r.pvReserved, nullptr);
  EXPECT_EQ(r.dwReserved, 0u);
  EXPECT_EQ(r.FlagsEx, 0u);
  // The chooser's instance is asked for just before the chooser opens.
  EXPECT_EQ(win32Double().calls, (Calls{"GetDlgItemTextA", "GetModuleHandleA", "GetOpenFileNameA"}));
}

struct ChosenCase {
  std::string chosen;
  std::string folder;
};

// The folder is the chosen path less its last 11 bytes (a backslash plus RPG_RT.EXE), and is empty
// when the path is shorter than that. The cut is by length only: C:\Juego\Game.exe has 17 bytes
// and keeps 6, C:\Jue; RPG_RT.EXE has 10 and keeps none; the 258-byte path keeps 247.
TEST_F(MainDialog, ChoosingAFileShowsItsFolderInTheBufferAndTheEditField) {
  const ChosenCase cases[] = {
      {"C:\\Juego\\RPG_RT.EXE", "C:\\Juego"},
      {"D:\\RPG_RT.EXE", "D:"},
      {"C:\\Juego\\Game.exe", "C:\\Jue"},
      {"C:\\RPG_RT.EX", "C"},
      {"RPG_RT.EXE", ""},
      {"C:\\" + std::string(244, 'a') + "\\RPG_RT.EXE", "C:\\" + std::string(244, 'a')},
  };
  for (const ChosenCase& c : cases) {
    // Fresh state for each case; the edit field starts with another folder so the write to it is
    // visible.
    SetUp();
    win32Double().editText = "C:\\Viejo";
    EXPECT_EQ(browse(c.chosen), 1);

    const Win32Double& w = win32Double();
    EXPECT_TRUE(sameBytes(c.folder, projectPathBuffer)) << "chosen: " << c.chosen;
    ASSERT_EQ(w.textWrites.size(), 1u) << "chosen: " << c.chosen;
    EXPECT_EQ(w.textWrites[0].dialog, fakeDialog());
    EXPECT_EQ(w.textWrites[0].itemId, IDC_PROJECT_PATH);
    EXPECT_TRUE(sameBytes(c.folder, w.editText)) << "chosen: " << c.chosen;
    EXPECT_EQ(w.calls, (Calls{"GetDlgItemTextA", "GetModuleHandleA", "GetOpenFileNameA", "lstrlenA",
                              "SetDlgItemTextA"}));
    EXPECT_TRUE(w.messageBoxes.empty());
    EXPECT_TRUE(w.endDialogs.empty());
  }
}

// A cancel writes nothing, and the buffer keeps the edit field's text that was read before the
// chooser opened.
TEST_F(MainDialog, CancellingTheChooserChangesNothing) {
  win32Double().editText = "C:\\Viejo";
  EXPECT_EQ(browse(std::nullopt), 1);

  const Win32Double& w = win32Double();
  EXPECT_TRUE(w.textWrites.empty());
  EXPECT_EQ(w.editText, "C:\\Viejo");
  EXPECT_TRUE(sameBytes("C:\\Viejo", projectPathBuffer));
  EXPECT_TRUE(w.messageBoxes.empty());
  EXPECT_TRUE(w.endDialogs.empty());
}

// Bytes the chooser leaves when it fails must not survive: the buffer ends up holding the edit
// field's text again, and the field is not rewritten.
TEST_F(MainDialog, AFailedChooserCannotLeaveStrayBytesInTheBuffer) {
  // A chooser whose buffer was too small reports the size it needed in the
  // buffer's first bytes and returns 0.
  win32Double().editText = "C:\\Viejo";
  win32Double().chooserWrites = std::string("\x2C\x01");
  win32Double().chooserResult = 0;
  command(IDC_BROWSE);

  EXPECT_TRUE(sameBytes("C:\\Viejo", projectPathBuffer));
  EXPECT_EQ(win32Double().editText, "C:\\Viejo");
  EXPECT_TRUE(win32Double().textWrites.empty());
}

struct ResultCase {
  std::uint8_t result;
  std::string text;
  UINT style;
};

// The calls are cleared after browsing so that only the generate step's calls are compared. Result
// 0 must give the 0x40 information style, and any other result the 0x10 error style.
TEST_F(MainDialog, GenerateRegeneratesTheChosenFolderAndReportsTheResult) {
  const ResultCase cases[] = {
      {0, "El mapa se ha regenerado           .", 0x40},
      {1, "Error desconocido  .", 0x10},
  };
  for (const ResultCase& c : cases) {
    SetUp();
    browse("C:\\Juego\\RPG_RT.EXE");
    win32Double().calls.clear();
    regenerationDouble().result = c.result;

    EXPECT_EQ(command(IDC_GENERATE), 1);

    const Win32Double& w = win32Double();
    EXPECT_EQ(regenerationDouble().folders, std::vector<std::string>{"C:\\Juego"});
    EXPECT_EQ(w.calls, (Calls{"regenerateMapTree", "MessageBoxA"}));
    ASSERT_EQ(w.messageBoxes.size(), 1u);
    EXPECT_EQ(w.messageBoxes[0].owner, fakeDialog());
    EXPECT_TRUE(sameBytes(c.text, w.messageBoxes[0].text)) << "result " << int(c.result);
    EXPECT_TRUE(sameBytes("Quorvel", w.messageBoxes[0].caption));
    EXPECT_EQ(w.messageBoxes[0].type, c.style) << "result " << int(c.result);
    EXPECT_TRUE(w.endDialogs.empty());
    // The dialog stays as it was: same folder, ready for another run.
    EXPECT_TRUE(sameBytes("C:\\Juego", projectPathBuffer));
  }
}

// With nothing chosen the buffer is empty, and generate still runs with an empty folder rather
// than refusing.
TEST_F(MainDialog, GenerateBeforeChoosingHandsAnEmptyFolder) {
  regenerationDouble().result = 1;
  EXPECT_EQ(command(IDC_GENERATE), 1);

  EXPECT_EQ(regenerationDouble().folders, std::vector<std::string>{""});
  ASSERT_EQ(win32Double().messageBoxes.size(), 1u);
  EXPECT_EQ(win32Double().messageBoxes[0].text, "Error desconocido  .");
}

// The buffer holds two strings separated by a NUL, and only the part before the first NUL, C:\A,
// is handed on.
TEST_F(MainDialog, GenerateHandsTheBufferUpToItsNul) {
  std::memcpy(projectPathBuffer, "C:\\A\0C:\\B", 10);
  command(IDC_GENERATE);
  EXPECT_EQ(regenerationDouble().folders, std::vector<std::string>{"C:\\A"});
}

// Four runs on one folder each get their own message box in order, so no result carries over
// between runs.
TEST_F(MainDialog, EveryRunIsReportedAgain) {
  browse("C:\\Juego\\RPG_RT.EXE");
  const std::uint8_t results[] = {1, 0, 0, 1};
  for (std::uint8_t result : results) {
    regenerationDouble().result = result;
    command(IDC_GENERATE);
  }
  const Win32Double& w = win32Double();
  ASSERT_EQ(w.messageBoxes.size(), 4u);
  const UINT styles[] = {0x10, 0x40, 0x40, 0x10};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.messageBoxes[i].type, styles[i]) << "run " << i;
  EXPECT_EQ(regenerationDouble().folders.size(), 4u);
}

// The second case puts 1 in the high word, so only the low word's id may decide. Closing ends the
// dialog with 0 and makes no other call.
TEST_F(MainDialog, SalirAndTheCloseButtonEndTheDialogWithZero) {
  struct Closing {
    const char* how;
    UINT message;
    WPARAM wParam;
  };
  const Closing ways[] = {
      {"Salir", WM_COMMAND, commandFor(IDC_EXIT)},
      {"Salir, notification in the high word", WM_COMMAND, commandFor(IDC_EXIT, 1)},
      {"close button", WM_CLOSE, 0},
  };
  for (const Closing& way : ways) {
    SetUp();
    EXPECT_EQ(send(way.message, way.wParam), 1) << way.how;
    const Win32Double& w = win32Double();
    ASSERT_EQ(w.endDialogs.size(), 1u) << way.how;
    EXPECT_EQ(w.endDialogs[0].dialog, fakeDialog()) << way.how;
    EXPECT_EQ(w.endDialogs[0].result, 0) << way.how;
    EXPECT_EQ(w.calls, Calls{"EndDialog"}) << way.how;
  }
}

// Enter, Escape, 0, the static and edit ids and unknown ids all return 1, yet they make no call
// and leave the buffer as it was set.
TEST_F(MainDialog, EscapeAndOtherCommandsAreHandledButDoNothing) {
  const unsigned ids[] = {2 /* Escape: IDCANCEL */, 1 /* Enter: IDOK */, 0, IDC_DESCRIPTION,
                          IDC_PROJECT_PATH, 1009, 0xFFFF};
  for (unsigned id : ids) {
    SetUp();
    std::memcpy(projectPathBuffer, "C:\\Juego", 9);
    win32Double().editText = "C:\\Juego";
    EXPECT_EQ(command(id), 1) << "id " << id;
    EXPECT_TRUE(win32Double().calls.empty()) << "id " << id;
    EXPECT_TRUE(regenerationDouble().folders.empty()) << "id " << id;
    EXPECT_TRUE(sameBytes("C:\\Juego", projectPathBuffer)) << "id " << id;
  }
}

// These messages return 0 and make no call, even with a wParam shaped like the exit command.
TEST_F(MainDialog, OtherMessagesAreLeftToTheSystem) {
  const UINT messages[] = {0x0000, 0x0002 /* WM_DESTROY */, 0x000F /* WM_PAINT */,
                           WM_SETICON, 0x0100 /* WM_KEYDOWN */, 0x0112 /* WM_SYSCOMMAND */,
                           0x0136 /* WM_CTLCOLORDLG */, 0x0400 /* WM_USER */};
  for (UINT message : messages) {
    EXPECT_EQ(send(message, commandFor(IDC_EXIT)), 0) << "message " << message;
  }
  EXPECT_TRUE(win32Double().calls.empty());
}

}  // namespace
