// End-to-end driver for quorvel.exe, run under Wine in the same prefix. It starts
// the real program and works its real windows as a user would: clicks buttons,
// types a path into the system file chooser, reads the edit field and the
// message boxes, presses Escape and closes the dialog, and checks exit codes.
//
// dialog_driver.exe QUORVEL_EXE PROJECT_FOLDER FAILING_FOLDER HANDSHAKE_FOLDER
//   PROJECT_FOLDER  a demo project (RPG_RT.ini, map files, RPG_RT.EXE placeholder)
//   FAILING_FOLDER  a folder with an RPG_RT.EXE placeholder but no RPG_RT.ini
//   HANDSHAKE_FOLDER where "screenshot.ready" (the dialog's screen rectangle) is
//                   written once the dialog is up; the driver then waits for
//                   "screenshot.done" so the caller can capture the screen.
// Every wait is bounded; the first failed check prints FAIL and exits with 1.

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource.h"
#include "ui/e2e/driver_support.h"

namespace {

const wchar_t DIALOG_TITLE[] = L"Quorvel- Espa\u00f1ol";
const wchar_t CHOOSER_TITLE[] = L"Elije proyecto";
const wchar_t MESSAGE_CAPTION[] = L"Quorvel";
const char SUCCESS_TEXT[] = "El mapa se ha regenerado           .";
const char FAILURE_TEXT[] = "Error desconocido  .";

std::wstring classOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// WM_GETTEXT is sent, not read from the window record, so that controls of the
// other process (edit fields, statics) answer with their own text.
std::string textOf(HWND window) {
  char text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, STEP_TIMEOUT_MS, &copied)) {
    return "<no answer>";
  }
  return std::string(text, copied);
}

std::string printable(const std::string& bytes) {
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown + "\"";
}

struct WindowQuery {
  DWORD processId;
  const wchar_t* title;
  HWND owner;  // nullptr: any owner
  HWND found;
};

BOOL CALLBACK matchTopWindow(HWND window, LPARAM param) {
  WindowQuery& query = *reinterpret_cast<WindowQuery*>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != query.processId || !IsWindowVisible(window)) return TRUE;
  if (classOf(window) != L"#32770") return TRUE;
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (std::wstring(title) != query.title) return TRUE;
  if (query.owner != nullptr && GetWindow(window, GW_OWNER) != query.owner) return TRUE;
  query.found = window;
  return FALSE;
}

HWND findDialogWindow(DWORD processId, const wchar_t* title, HWND owner = nullptr) {
  WindowQuery query{processId, title, owner, nullptr};
  EnumWindows(matchTopWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

BOOL CALLBACK listTopWindow(HWND window, LPARAM param) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == static_cast<DWORD>(param) && IsWindowVisible(window)) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    std::printf("  window %p class %ls title \"%ls\"\n", static_cast<void*>(window), classOf(window).c_str(),
                title);
  }
  return TRUE;
}

void listWindowsOf(DWORD processId) {
  std::printf("  visible windows of process %lu:\n", static_cast<unsigned long>(processId));
  EnumWindows(listTopWindow, static_cast<LPARAM>(processId));
  std::fflush(stdout);
}

HWND waitForDialogWindow(const PROCESS_INFORMATION& process, const wchar_t* title, HWND owner,
                         DWORD timeoutMs, const char* what) {
  HWND found = nullptr;
  if (!waitUntil([&] { return (found = findDialogWindow(process.dwProcessId, title, owner)) != nullptr; },
                 timeoutMs)) {
    listWindowsOf(process.dwProcessId);
    fail("%s did not appear", what);
  }
  return found;
}

void waitForWindowGone(HWND window, const char* what) {
  if (!waitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, STEP_TIMEOUT_MS)) {
    fail("%s did not close", what);
  }
}

HWND focusOf(DWORD threadId) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
  return info.hwndFocus;
}

// Posted, not sent: the button's handler runs modal loops (the file chooser, the
// message box) that would otherwise hold this driver until they end.
void click(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

void pressKey(HWND focused, WPARAM virtualKey) {
  const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
  PostMessageW(focused, WM_KEYDOWN, virtualKey, 1 | (scanCode << 16));
  PostMessageW(focused, WM_KEYUP, virtualKey, 1 | (scanCode << 16) | (3u << 30));
}

// Lets the program's thread work through what was posted to it.
void settle(const PROCESS_INFORMATION& process) {
  Sleep(300);
  WaitForInputIdle(process.hProcess, STEP_TIMEOUT_MS);
  Sleep(300);
}

bool isRunning(const PROCESS_INFORMATION& process) {
  return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

PROCESS_INFORMATION startQuorvel(const std::string& exe, const std::string& arguments,
                                 const std::string& folder) {
  std::string commandLine = "\"" + exe + "\"" + arguments;
  std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process)) {
    fail("cannot start %s (error %lu)", commandLine.c_str(), GetLastError());
  }
  runningProcess = process.hProcess;
  WaitForInputIdle(process.hProcess, START_TIMEOUT_MS);
  return process;
}

void expectExitCodeZero(PROCESS_INFORMATION& process, const char* how) {
  if (WaitForSingleObject(process.hProcess, STEP_TIMEOUT_MS) != WAIT_OBJECT_0) {
    fail("the process is still running after %s", how);
  }
  DWORD exitCode = 12345;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (exitCode != 0) fail("exit code %lu after %s", exitCode, how);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  runningProcess = nullptr;
  passed("%s ends the process with exit code 0", how);
}

HWND waitForMainDialog(const PROCESS_INFORMATION& process) {
  HWND dialog = waitForDialogWindow(process, DIALOG_TITLE, nullptr, START_TIMEOUT_MS, "the main dialog");
  passed("the dialog \"Quorvel- Espa\xC3\xB1ol\" is up");
  return dialog;
}

std::string projectFieldText(HWND dialog) { return textOf(GetDlgItem(dialog, IDC_PROJECT_PATH)); }

// The dialog window can be found by its title before its controls exist (the
// window is made first, its children after), so the field is waited for.
void expectProjectFieldEmptyAtStart(HWND dialog) {
  std::string shown;
  if (!waitUntil([&] { return (shown = projectFieldText(dialog)) != "<no answer>"; }, STEP_TIMEOUT_MS)) {
    fail("the project field does not answer");
  }
  if (!shown.empty()) fail("the project field is not empty at start: %s", printable(shown).c_str());
}

// --- the file chooser

HWND fileNameField(HWND chooser) {
  // Explorer-style choosers name the field cmb13 (a combo box with an edit
  // inside) or edt1.
  HWND field = GetDlgItem(chooser, 0x047C);
  if (field != nullptr && classOf(field) == L"ComboBox") {
    HWND inner = FindWindowExW(field, nullptr, L"Edit", nullptr);
    if (inner != nullptr) return inner;
  }
  if (field == nullptr) field = GetDlgItem(chooser, 0x0480);
  return field;
}

void chooseFile(const PROCESS_INFORMATION& process, HWND dialog, const std::string& file,
                const std::string& expectedFolder) {
  click(GetDlgItem(dialog, IDC_BROWSE));
  HWND chooser = waitForDialogWindow(process, CHOOSER_TITLE, dialog, STEP_TIMEOUT_MS,
                                     "the file chooser \"Elije proyecto\"");
  passed("\"...\" opens the file chooser \"Elije proyecto\"");

  HWND field = nullptr;
  if (!waitUntil([&] { return (field = fileNameField(chooser)) != nullptr; }, STEP_TIMEOUT_MS)) {
    fail("the chooser has no file name field");
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()), SMTO_ABORTIFHUNG,
                      STEP_TIMEOUT_MS, &ignored);
  if (textOf(field) != file) fail("the chooser's name field holds %s", printable(textOf(field)).c_str());
  click(GetDlgItem(chooser, IDOK));
  if (!waitUntil([&] { return !IsWindow(chooser); }, STEP_TIMEOUT_MS)) {
    listWindowsOf(process.dwProcessId);
    fail("the chooser did not accept %s", file.c_str());
  }
  std::string shown;
  if (!waitUntil([&] { return (shown = projectFieldText(dialog)) == expectedFolder; }, STEP_TIMEOUT_MS)) {
    fail("after choosing %s the project field shows %s, expected %s", file.c_str(), printable(shown).c_str(),
         printable(expectedFolder).c_str());
  }
  passed("choosing %s shows %s", file.c_str(), expectedFolder.c_str());
}

// --- the message box

struct IconMatch {
  HWND control;
  long long differenceFromInformation;
  long long differenceFromError;
};

BOOL CALLBACK findIconControl(HWND child, LPARAM param) {
  if (classOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
  }
  return TRUE;
}

// A 32-bit top-down bitmap selected into a memory device context, to draw
// into and read back as pixels.
class PixelCanvas {
 public:
  PixelCanvas(HDC compatibleWith, int width, int height) : count_(width * height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    memory_ = CreateCompatibleDC(compatibleWith);
    bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(memory_, bitmap_);
  }
  ~PixelCanvas() {
    SelectObject(memory_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
  }
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  HDC dc() const { return memory_; }
  void fill(DWORD colour) { std::fill(bits_, bits_ + count_, colour); }
  std::vector<DWORD> pixels() const {
    GdiFlush();
    return std::vector<DWORD>(bits_, bits_ + count_);
  }

 private:
  int count_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  DWORD* bits_ = nullptr;
};

std::vector<DWORD> capturePixels(HDC source, int x, int y, int width, int height) {
  PixelCanvas canvas(source, width, height);
  BitBlt(canvas.dc(), 0, 0, width, height, source, x, y, SRCCOPY);
  return canvas.pixels();
}

// The system icon drawn the way a static icon control draws it: over the
// control's background, at the control's size.
std::vector<DWORD> renderIcon(LPCSTR systemIcon, int width, int height, DWORD background) {
  HDC screen = GetDC(nullptr);
  std::vector<DWORD> rendered;
  {
    PixelCanvas canvas(screen, width, height);
    canvas.fill(background);
    DrawIconEx(canvas.dc(), 0, 0, LoadIconA(nullptr, systemIcon), width, height, 0, nullptr, DI_NORMAL);
    rendered = canvas.pixels();
  }
  ReleaseDC(nullptr, screen);
  return rendered;
}

long long difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  long long sum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      sum += std::labs(static_cast<long>((a[i] >> shift) & 0xFF) - static_cast<long>((b[i] >> shift) & 0xFF));
    }
  }
  return sum;
}

IconMatch compareIcon(HWND box) {
  IconMatch match{nullptr, -1, -1};
  EnumChildWindows(box, findIconControl, reinterpret_cast<LPARAM>(&match.control));
  if (match.control == nullptr) fail("the message box shows no icon");
  RECT rect;
  GetWindowRect(match.control, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  const std::vector<DWORD> shown = capturePixels(screen, rect.left, rect.top, width, height);
  ReleaseDC(nullptr, screen);
  const DWORD background = shown.empty() ? 0 : shown[0];
  match.differenceFromInformation = difference(shown, renderIcon(IDI_INFORMATION, width, height, background));
  match.differenceFromError = difference(shown, renderIcon(IDI_ERROR, width, height, background));
  return match;
}

HWND messageTextControl(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text != nullptr ? text : GetDlgItem(box, 100);
}

void generateAndExpect(const PROCESS_INFORMATION& process, HWND dialog, const char* expectedText,
                       bool expectInformationIcon) {
  click(GetDlgItem(dialog, IDC_GENERATE));
  HWND box = waitForDialogWindow(process, MESSAGE_CAPTION, dialog, STEP_TIMEOUT_MS,
                                 "the message box \"Quorvel\"");
  HWND textControl = nullptr;
  if (!waitUntil([&] { return (textControl = messageTextControl(box)) != nullptr; }, STEP_TIMEOUT_MS)) {
    fail("the message box has no text control");
  }
  const std::string text = textOf(textControl);
  if (text != expectedText) {
    fail("the message box reads %s, expected %s", printable(text).c_str(), printable(expectedText).c_str());
  }
  Sleep(500);  // let the box paint before its icon is compared
  const IconMatch icon = compareIcon(box);
  const bool showsInformation = icon.differenceFromInformation < icon.differenceFromError;
  std::printf("  icon difference: information %lld, error %lld\n", icon.differenceFromInformation,
              icon.differenceFromError);
  if (showsInformation != expectInformationIcon) {
    fail("the message box shows the %s icon", showsInformation ? "information" : "error");
  }
  passed("\"Generar arbol\" shows %s under \"Quorvel\" with the %s icon", printable(text).c_str(),
         expectInformationIcon ? "information" : "error");

  click(GetDlgItem(box, IDOK));
  waitForWindowGone(box, "the message box");
  settle(process);
  if (!isRunning(process) || !IsWindowVisible(dialog)) fail("the dialog closed with the message box");
  passed("the dialog stays open after the message box");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: dialog_driver QUORVEL_EXE PROJECT_FOLDER FAILING_FOLDER HANDSHAKE_FOLDER\n", stderr);
    return 2;
  }
  const std::string exe = argv[1];
  const std::string project = argv[2];
  const std::string failing = argv[3];
  const std::string handshake = argv[4];

  // First run: the whole tour, ended with "Salir".
  PROCESS_INFORMATION process = startQuorvel(exe, "", project);
  HWND dialog = waitForMainDialog(process);
  HWND browse = GetDlgItem(dialog, IDC_BROWSE);
  if (!waitUntil([&] { return focusOf(process.dwThreadId) == browse; }, STEP_TIMEOUT_MS)) {
    fail("the focus is on the control with id %d, not on \"...\"", GetDlgCtrlID(focusOf(process.dwThreadId)));
  }
  passed("the focus is on \"...\"");
  expectProjectFieldEmptyAtStart(dialog);
  passed("the project field starts empty");
  offerScreenshot(dialog, handshake);

  chooseFile(process, dialog, project + "\\RPG_RT.EXE", project);
  generateAndExpect(process, dialog, SUCCESS_TEXT, true);

  chooseFile(process, dialog, failing + "\\RPG_RT.EXE", failing);
  generateAndExpect(process, dialog, FAILURE_TEXT, false);

  pressKey(focusOf(process.dwThreadId), VK_ESCAPE);
  settle(process);
  if (!isRunning(process) || !IsWindowVisible(dialog)) fail("Escape closed the dialog");
  if (projectFieldText(dialog) != failing) fail("Escape changed the project field");
  passed("Escape leaves the dialog open and unchanged");

  // Tab visits the three buttons in turn; the read-only field is not a stop.
  const int tabOrder[] = {IDC_BROWSE, IDC_GENERATE, IDC_EXIT};
  for (int press = 0; press < 4; ++press) {
    const int from = GetDlgCtrlID(focusOf(process.dwThreadId));
    int at = 0;
    while (at < 3 && tabOrder[at] != from) ++at;
    if (at == 3) fail("the focus is on the control with id %d, not on a button", from);
    const int expected = tabOrder[(at + 1) % 3];
    pressKey(focusOf(process.dwThreadId), VK_TAB);
    if (!waitUntil([&] { return GetDlgCtrlID(focusOf(process.dwThreadId)) == expected; }, STEP_TIMEOUT_MS)) {
      fail("Tab from the control %d went to %d, expected %d", from, GetDlgCtrlID(focusOf(process.dwThreadId)),
           expected);
    }
  }
  passed("Tab visits \"...\", \"Generar arbol\" and \"Salir\" in turn");

  click(GetDlgItem(dialog, IDC_EXIT));
  expectExitCodeZero(process, "\"Salir\"");

  // Second run, with arguments that must make no difference, ended with the
  // caption's close button.
  process = startQuorvel(exe, " /regenerar C:\\otro", project);
  dialog = waitForMainDialog(process);
  expectProjectFieldEmptyAtStart(dialog);
  PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  expectExitCodeZero(process, "the close button");

  std::puts("PASS");
  return 0;
}
