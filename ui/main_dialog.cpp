#include "ui/main_dialog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/writing/regeneration.h"
#include "res/resource.h"
#include "ui/app_instance.h"
#include "ui/chosen_file.h"
#include "ui/regeneration_message.h"

char projectPathBuffer[PROJECT_PATH_BUFFER_SIZE] = {};

namespace {

// One entry whose label and pattern are both RPG_RT.EXE; the literal's own NUL
// supplies the second NUL that ends the list.
constexpr char CHOOSER_FILTER[] = "RPG_RT.EXE\0RPG_RT.EXE\0";
constexpr char CHOOSER_TITLE[] = "Elije proyecto";
constexpr DWORD CHOOSER_FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
// The record size without the fields added after Windows NT 4 (pvReserved,
// dwReserved, FlagsEx), which every version of the chooser accepts.
constexpr DWORD CHOOSER_RECORD_SIZE = 76;
constexpr char MESSAGE_CAPTION[] = "Quorvel";

static_assert(MESSAGE_ICON_INFORMATION == MB_ICONINFORMATION && MESSAGE_ICON_ERROR == MB_ICONERROR);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(CHOOSER_RECORD_SIZE == offsetof(OPENFILENAMEA, pvReserved));
#endif

void setWindowIcons(HWND dialog) {
  HICON bigIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_APP));
  SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  HICON smallIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(IDI_APP));
  SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

void storeInBuffer(const std::string& text) {
  const std::size_t length = text.size() < PROJECT_PATH_BUFFER_SIZE ? text.size() : PROJECT_PATH_BUFFER_SIZE - 1;
  std::memcpy(projectPathBuffer, text.data(), length);
  projectPathBuffer[length] = '\0';
}

void browseForProject(HWND dialog) {
  GetDlgItemTextA(dialog, IDC_PROJECT_PATH, projectPathBuffer, PROJECT_PATH_BUFFER_SIZE);
  // A chooser that fails may leave other bytes in the buffer (the size it needed,
  // when the path was too long); the buffer must keep agreeing with the edit field.
  const std::string shownFolder(projectPathBuffer);

  OPENFILENAMEA chooser;
  std::memset(&chooser, 0, sizeof chooser);
  chooser.lStructSize = CHOOSER_RECORD_SIZE;
  chooser.hwndOwner = dialog;
  chooser.hInstance = GetModuleHandleA(nullptr);
  chooser.lpstrFilter = CHOOSER_FILTER;
  chooser.lpstrFile = projectPathBuffer;
  chooser.nMaxFile = PROJECT_PATH_BUFFER_SIZE;
  chooser.lpstrTitle = CHOOSER_TITLE;
  chooser.Flags = CHOOSER_FLAGS;
  if (GetOpenFileNameA(&chooser) == 0) {
    storeInBuffer(shownFolder);
    return;
  }

  storeInBuffer(folderOfChosenFile(std::string(projectPathBuffer, lstrlenA(projectPathBuffer))));
  SetDlgItemTextA(dialog, IDC_PROJECT_PATH, projectPathBuffer);
}

void regenerateProject(HWND dialog) {
  const std::uint8_t result = regenerateMapTree(std::string(projectPathBuffer));
  const RegenerationMessage message = regenerationMessage(result);
  MessageBoxA(dialog, message.text.c_str(), MESSAGE_CAPTION, MB_OK | message.iconStyle);
}

void onCommand(HWND dialog, WORD commandId) {
  switch (commandId) {
    case IDC_BROWSE:
      browseForProject(dialog);
      break;
    case IDC_GENERATE:
      regenerateProject(dialog);
      break;
    case IDC_EXIT:
      EndDialog(dialog, 0);
      break;
    default:
      // Escape arrives as IDCANCEL (2) and deliberately does not close the dialog.
      break;
  }
}

}  // namespace

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      setWindowIcons(dialog);
      return 1;  // the system then focuses the first tab stop, "..."
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_COMMAND:
      onCommand(dialog, LOWORD(wParam));
      return 1;
    default:
      return 0;
  }
}
