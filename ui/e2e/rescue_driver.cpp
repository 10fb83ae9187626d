// End-to-end driver for quorvel-rescate.exe, run under Wine in the same prefix.
// It starts the real program on a damaged project and works its window as a
// user would, by keyboard: reads the tree control's items back through its
// messages, holds the project as another run would and presses Alt+R, then
// rescues (Alt+R), undoes (Alt+D) and closes (Alt+C), keeping a copy of the map
// tree file after each step for the caller to compare.
//
// rescue_driver.exe RESCATE_EXE PROJECT_FOLDER HANDSHAKE_FOLDER OUT_FOLDER OTHER_PROJECT
//   shows the details (Alt+T), opens OTHER_PROJECT dropped onto the window, then
//   PROJECT_FOLDER\RPG_RT.EXE again with the chooser (Alt+A);
//   writes OUT_FOLDER\items.txt (one line per item: line, depth without the
//   folds, icon, text; a fold's line is "fold"), rescued.lmt, undone.lmt and
//   undone.bak; "screenshot.ready" as the e2e dialog driver does.
// rescue_driver.exe RESCATE_EXE PROJECT_FOLDER en
//   only checks the English button texts and closes with Alt+C.
// rescue_driver.exe RESCATE_EXE PROJECT_FOLDER layout [dpi]
//   only lays the window out at three sizes, with the details folded and
//   shown, and checks each control's rectangle: inside the client area and
//   apart from the others; with "dpi", then tells it the DPI changed and
//   checks again; then closes with Alt+C.
// rescue_driver.exe RESCATE_EXE PROJECT_FOLDER items OUT_FILE
//   only writes the tree's items to OUT_FILE (as items.txt above) and the path
//   the window shows after them, then closes with Alt+C.
// The arguments are taken from the wide command line, so a folder is named in
// any script whatever the system's code page.
// Every wait is bounded; the first failed check prints FAIL and exits with 1.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "ui/e2e/driver_support.h"

namespace {

std::string utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring textOf(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                           STEP_TIMEOUT_MS, &copied)) {
    return L"<no answer>";
  }
  return std::wstring(text, copied);
}

// A visible top-level window of one process, by its class and (when given) its title.
struct WindowQuery {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* title;  // nullptr: any
  HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
  WindowQuery& query = *reinterpret_cast<WindowQuery*>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId == query.processId && IsWindowVisible(window) && std::wstring(name) == query.className &&
      (query.title == nullptr || textOf(window) == query.title)) {
    query.found = window;
    return FALSE;
  }
  return TRUE;
}

// The window, once it is there within `timeoutMs`; nullptr when it never came.
HWND waitForWindowOf(DWORD processId, const wchar_t* className, const wchar_t* title, DWORD timeoutMs) {
  WindowQuery query{processId, className, title, nullptr};
  waitUntil([&] { EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&query)); return query.found != nullptr; },
            timeoutMs);
  return query.found;
}

std::wstring wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
  return text;
}

PROCESS_INFORMATION start(const std::string& exe, const std::string& project) {
  const std::string commandLine = "\"" + exe + "\" \"" + project + "\"";
  std::wstring line = wide(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    fail("cannot start %s (error %lu)", commandLine.c_str(), GetLastError());
  }
  runningProcess = process.hProcess;
  WaitForInputIdle(process.hProcess, START_TIMEOUT_MS);
  return process;
}

HWND waitForWindow(const PROCESS_INFORMATION& process) {
  HWND const window = waitForWindowOf(process.dwProcessId, L"QuorvelRescueWindow", nullptr, START_TIMEOUT_MS);
  if (window == nullptr) fail("the rescue window did not appear");
  return window;
}

HWND focusOf(DWORD threadId) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
  return info.hwndFocus;
}

void settle(const PROCESS_INFORMATION& process) {
  Sleep(300);
  WaitForInputIdle(process.hProcess, STEP_TIMEOUT_MS);
  Sleep(300);
}

// Alt and a letter, as the focused control gets them once the message loop
// has translated the key: one WM_SYSCHAR (a posted key-down would be
// translated into a second one).
void pressAlt(const PROCESS_INFORMATION& process, wchar_t letter) {
  HWND focused = focusOf(process.dwThreadId);
  if (focused == nullptr) fail("nothing has the focus");
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(towupper(letter)), MAPVK_VK_TO_VSC);
  const LPARAM altDown = 1 | (static_cast<LPARAM>(scan) << 16) | (1 << 29);
  PostMessageW(focused, WM_SYSCHAR, static_cast<WPARAM>(letter), altDown);
  settle(process);
}

void pressTab(const PROCESS_INFORMATION& process) {
  HWND focused = focusOf(process.dwThreadId);
  const UINT scan = MapVirtualKeyW(VK_TAB, MAPVK_VK_TO_VSC);
  PostMessageW(focused, WM_KEYDOWN, VK_TAB, 1 | (scan << 16));
  PostMessageW(focused, WM_KEYUP, VK_TAB, 1 | (scan << 16) | (3u << 30));
  settle(process);
}

void expectLabel(HWND window, int id, const std::wstring& label) {
  const std::wstring shown = textOf(GetDlgItem(window, id));
  if (shown != label) fail("the button %d reads \"%s\", expected \"%s\"", id, utf8(shown).c_str(), utf8(label).c_str());
}

void expectEnabled(HWND window, int id, bool enabled, const char* name) {
  if ((IsWindowEnabled(GetDlgItem(window, id)) != FALSE) != enabled) {
    fail("%s is %s", name, enabled ? "disabled" : "enabled");
  }
}

void expectExitCodeZero(PROCESS_INFORMATION& process, const char* how) {
  if (WaitForSingleObject(process.hProcess, STEP_TIMEOUT_MS) != WAIT_OBJECT_0) fail("still running after %s", how);
  DWORD exitCode = 12345;
  GetExitCodeProcess(process.hProcess, &exitCode);
  if (exitCode != 0) fail("exit code %lu after %s", exitCode, how);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  runningProcess = nullptr;
  passed("%s ends the program with exit code 0", how);
}

// --- the tree control of the other process, read through its messages

class RemoteItem {
 public:
  explicit RemoteItem(HANDLE process) : process_(process) {
    memory_ = VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + TEXT_CHARS * sizeof(wchar_t), MEM_COMMIT,
                             PAGE_READWRITE);
    if (memory_ == nullptr) fail("cannot reserve memory in the program (error %lu)", GetLastError());
  }
  ~RemoteItem() { VirtualFreeEx(process_, memory_, 0, MEM_RELEASE); }
  RemoteItem(const RemoteItem&) = delete;
  RemoteItem& operator=(const RemoteItem&) = delete;

  TVITEMW read(HWND tree, HTREEITEM item, std::wstring& text) {
    TVITEMW asked = {};
    asked.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    asked.hItem = item;
    asked.stateMask = TVIS_BOLD | TVIS_EXPANDED;
    asked.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(memory_) + sizeof(TVITEMW));
    asked.cchTextMax = TEXT_CHARS;
    SIZE_T moved = 0;
    WriteProcessMemory(process_, memory_, &asked, sizeof asked, &moved);
    if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory_))) fail("TVM_GETITEMW failed");
    TVITEMW answer = {};
    ReadProcessMemory(process_, memory_, &answer, sizeof answer, &moved);
    wchar_t buffer[TEXT_CHARS] = {};
    ReadProcessMemory(process_, asked.pszText, buffer, sizeof buffer, &moved);
    buffer[TEXT_CHARS - 1] = L'\0';
    text = buffer;
    return answer;
  }

 private:
  static constexpr int TEXT_CHARS = 1024;
  HANDLE process_;
  void* memory_ = nullptr;
};

HTREEITEM nextItem(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

void dumpItems(const PROCESS_INFORMATION& process, HWND tree, HTREEITEM first, int depth, int folds,
               RemoteItem& remote, std::string& out, int& count) {
  for (HTREEITEM item = first; item != nullptr; item = nextItem(tree, item, TVGN_NEXT)) {
    std::wstring text;
    const TVITEMW read = remote.read(tree, item, text);
    const bool fold = read.lParam == -1;
    char head[64];
    if (fold) {
      std::snprintf(head, sizeof head, "fold\t%d\t%d\t", depth - folds, read.iImage);
    } else {
      std::snprintf(head, sizeof head, "%ld\t%d\t%d\t", static_cast<long>(read.lParam), depth - folds, read.iImage);
    }
    out += head + utf8(text) + ((read.state & TVIS_BOLD) ? "\tbold" : "") + "\n";
    ++count;
    dumpItems(process, tree, nextItem(tree, item, TVGN_CHILD), depth + 1, folds + (fold ? 1 : 0), remote, out, count);
  }
}

std::string readFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  std::fclose(file);
  return bytes;
}

std::wstring summaryOf(HWND window) { return textOf(GetDlgItem(window, IDC_RESCUE_SUMMARY)); }

// Waits for the summary to change from `before` and returns it.
// The window sets the sentence first and the rest after it: once it changed,
// the program's thread is let finish before anything else is looked at.
std::wstring waitForNewSummary(const PROCESS_INFORMATION& process, HWND window, const std::wstring& before,
                               const char* after) {
  std::wstring now;
  if (!waitUntil([&] { return (now = summaryOf(window)) != before; }, STEP_TIMEOUT_MS)) {
    fail("the first sentence did not change after %s", after);
  }
  settle(process);
  return summaryOf(window);
}

// The chooser's file name field: cmb13 (a combo box with an edit inside) or edt1.
HWND fileNameField(HWND chooser) {
  HWND field = GetDlgItem(chooser, 0x047C);
  if (field != nullptr) {
    wchar_t name[64] = {};
    GetClassNameW(field, name, 64);
    HWND inner = std::wstring(name) == L"ComboBox" ? FindWindowExW(field, nullptr, L"Edit", nullptr) : nullptr;
    if (inner != nullptr) return inner;
  }
  return field != nullptr ? field : GetDlgItem(chooser, 0x0480);
}

int englishLabels(const std::string& exe, const std::string& project) {
  PROCESS_INFORMATION process = start(exe, project);
  HWND window = waitForWindow(process);
  if (!waitUntil([&] { return textOf(GetDlgItem(window, IDC_RESCUE_CLOSE)) == L"&Close"; }, STEP_TIMEOUT_MS)) {
    fail("the close button reads \"%s\" on an English Windows", utf8(textOf(GetDlgItem(window, IDC_RESCUE_CLOSE))).c_str());
  }
  expectLabel(window, IDC_RESCUE_OPEN, L"&Open project\u2026");
  expectLabel(window, IDC_RESCUE_RESCUE, L"&Rescue");
  expectLabel(window, IDC_RESCUE_UNDO, L"&Undo");
  passed("on an English Windows the buttons read &Open project..., &Rescue, &Undo, &Close");
  pressAlt(process, L'c');
  expectExitCodeZero(process, "Alt+C");
  std::puts("PASS");
  return 0;
}

// The items of the tree the window shows for `project`, and the path it shows.
int itemsOnly(const std::string& exe, const std::string& project, const std::string& outFile) {
  PROCESS_INFORMATION process = start(exe, project);
  HWND window = waitForWindow(process);
  HWND tree = GetDlgItem(window, IDC_RESCUE_TREE);
  if (!waitUntil([&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0; }, STEP_TIMEOUT_MS)) {
    fail("the tree of %s shows no items: \"%s\"", project.c_str(), utf8(summaryOf(window)).c_str());
  }
  settle(process);
  RemoteItem remote(process.hProcess);
  std::string items;
  int count = 0;
  dumpItems(process, tree, nextItem(tree, nullptr, TVGN_ROOT), 0, 0, remote, items, count);
  items += "path\t" + utf8(textOf(GetDlgItem(window, IDC_RESCUE_PATH))) + "\n";
  writeFile(outFile, items);
  passed("%d items read back through TVM_GETITEMW", count);
  pressAlt(process, L'c');
  expectExitCodeZero(process, "Alt+C");
  std::puts("PASS");
  return 0;
}

// --- the layout, read through the window's own Win32 answers

struct ControlBox {
  int id;
  const char* name;
};
constexpr ControlBox CONTROLS[] = {
    {IDC_RESCUE_OPEN, "Abrir proyecto"}, {IDC_RESCUE_PATH, "the path"},      {IDC_RESCUE_CODE_PAGE, "the code page"},
    {IDC_RESCUE_SUMMARY, "the sentence"}, {IDC_RESCUE_TREE, "the tree"},      {IDC_RESCUE_DETAILS_TEXT, "the details"},
    {IDC_RESCUE_REASON, "the reason"},    {IDC_RESCUE_RESCUE, "Rescatar"},    {IDC_RESCUE_UNDO, "Deshacer"},
    {IDC_RESCUE_DETAILS, "Detalles"},     {IDC_RESCUE_CLOSE, "Cerrar"},
};

// Each shown control's rectangle lies inside the client area and apart from
// every other one; the buttons and the tree are not empty. Returns the client size.
SIZE checkControlBoxes(const PROCESS_INFORMATION& process, HWND window, const char* where) {
  settle(process);
  RECT client;
  GetClientRect(window, &client);
  struct Shown {
    const char* name;
    RECT box;
  };
  std::vector<Shown> shown;
  for (const ControlBox& control : CONTROLS) {
    HWND child = GetDlgItem(window, control.id);
    if (child == nullptr) fail("%s: the window has no %s", where, control.name);
    if (!IsWindowVisible(child)) continue;
    RECT box;
    GetWindowRect(child, &box);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    if (box.right <= box.left || box.bottom <= box.top) {
      if (control.id == IDC_RESCUE_REASON) continue;  // no reason to tell: nothing there
      fail("%s: %s is empty (%ld,%ld-%ld,%ld)", where, control.name, box.left, box.top, box.right, box.bottom);
    }
    if (box.left < 0 || box.top < 0 || box.right > client.right || box.bottom > client.bottom) {
      fail("%s: %s (%ld,%ld-%ld,%ld) is not inside the client area %ldx%ld", where, control.name, box.left, box.top,
           box.right, box.bottom, client.right, client.bottom);
    }
    shown.push_back({control.name, box});
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t k = i + 1; k < shown.size(); ++k) {
      RECT both;
      if (IntersectRect(&both, &shown[i].box, &shown[k].box)) {
        fail("%s: %s (%ld,%ld-%ld,%ld) and %s (%ld,%ld-%ld,%ld) overlap", where, shown[i].name, shown[i].box.left,
             shown[i].box.top, shown[i].box.right, shown[i].box.bottom, shown[k].name, shown[k].box.left,
             shown[k].box.top, shown[k].box.right, shown[k].box.bottom);
      }
    }
  }
  passed("%s: the client area is %ldx%ld; its %zu controls lie inside it, apart", where, client.right, client.bottom,
         shown.size());
  return {client.right, client.bottom};
}

// The window at three sizes (asked far too small, middling, filling the
// screen), with the details folded and shown: every control whole and apart.
// Asked too small, it keeps its least size.
void checkLayoutAtThreeSizes(const PROCESS_INFORMATION& process, HWND window) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Asked {
    const char* name;
    int width;
    int height;
  };
  const Asked sizes[] = {{"asked 200x150", 200, 150},
                         {"middling", screenWidth * 3 / 4, screenHeight * 3 / 4},
                         {"the whole screen", screenWidth, screenHeight}};
  for (const bool details : {false, true}) {
    if (details) {
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_RESCUE_DETAILS, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_RESCUE_DETAILS)));
      settle(process);
    }
    SIZE least = {0, 0};
    for (const Asked& size : sizes) {
      SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
      char where[96];
      std::snprintf(where, sizeof where, "%s, details %s", size.name, details ? "shown" : "folded");
      const SIZE client = checkControlBoxes(process, window, where);
      if (least.cx == 0) {
        RECT outer;
        GetWindowRect(window, &outer);
        if (outer.right - outer.left <= size.width || outer.bottom - outer.top <= size.height) {
          fail("%s: the window took %ldx%ld, below its least size", where, outer.right - outer.left,
               outer.bottom - outer.top);
        }
        least = client;
      } else if (client.cx < least.cx || client.cy < least.cy) {
        fail("%s: the client area %ldx%ld is below the least %ldx%ld", where, client.cx, client.cy, least.cx, least.cy);
      }
    }
  }
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_RESCUE_DETAILS, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_RESCUE_DETAILS)));
  settle(process);
}

// The least client size the window keeps when asked far too small.
SIZE leastClientSize(const PROCESS_INFORMATION& process, HWND window) {
  SetWindowPos(window, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  settle(process);
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// The window told that it moved to a monitor of one and a half times the DPI,
// as Windows tells it (WM_DPICHANGED with the new DPI and a suggested
// rectangle, which lives in the program's memory): it lays itself out anew
// at the new font, and its least size grows with it.
void checkDpiChange(const PROCESS_INFORMATION& process, HWND window) {
  const SIZE before = leastClientSize(process, window);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int newDpi = dpi * 3 / 2;
  RECT suggested = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  void* remote = VirtualAllocEx(process.hProcess, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
  SIZE_T moved = 0;
  if (remote == nullptr || !WriteProcessMemory(process.hProcess, remote, &suggested, sizeof suggested, &moved)) {
    fail("cannot write the suggested rectangle (error %lu)", GetLastError());
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(newDpi, newDpi),
                           reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, STEP_TIMEOUT_MS, &ignored)) {
    fail("the window did not answer WM_DPICHANGED");
  }
  VirtualFreeEx(process.hProcess, remote, 0, MEM_RELEASE);
  char where[64];
  std::snprintf(where, sizeof where, "after a change to %d DPI", newDpi);
  checkControlBoxes(process, window, where);
  const SIZE after = leastClientSize(process, window);
  checkControlBoxes(process, window, "at the least size after it");
  if (after.cx * 10 < before.cx * 13 || after.cy <= before.cy) {
    fail("after the change to %d DPI the least size is %ldx%ld, against %ldx%ld before", newDpi, after.cx, after.cy,
         before.cx, before.cy);
  }
  passed("after the change to %d DPI the least size grew from %ldx%ld to %ldx%ld", newDpi, before.cx, before.cy,
         after.cx, after.cy);
}

// rescue_driver.exe RESCATE_EXE PROJECT layout: the layout checks alone.
int layoutOnly(const std::string& exe, const std::string& project, bool dpiChange) {
  PROCESS_INFORMATION process = start(exe, project);
  HWND window = waitForWindow(process);
  HWND tree = GetDlgItem(window, IDC_RESCUE_TREE);
  if (!waitUntil([&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0; }, STEP_TIMEOUT_MS)) {
    fail("the tree of %s shows no items", project.c_str());
  }
  passed("the window speaks its language: \"%s\", \"%s\"", utf8(textOf(GetDlgItem(window, IDC_RESCUE_OPEN))).c_str(),
         utf8(textOf(GetDlgItem(window, IDC_RESCUE_DETAILS))).c_str());
  checkLayoutAtThreeSizes(process, window);
  if (dpiChange) checkDpiChange(process, window);
  // The close button's own mnemonic differs between languages: it is pressed.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_RESCUE_CLOSE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_RESCUE_CLOSE)));
  expectExitCodeZero(process, "the close button");
  std::puts("PASS");
  return 0;
}

// Whether `control`'s label fits it whole in the font the window gives its
// controls (the system's message font at 9 points, at the screen's DPI: a font
// handle does not cross processes), measured as a button draws it (the '&'
// left out), against the button's inside; both widths go into `widths` ("72/96").
bool textFits(HWND control, std::string& widths) {
  const std::wstring text = textOf(control);
  HDC dc = GetDC(control);
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW look = metrics.lfMessageFont;
  look.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontIndirectW(&look);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT drawn = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &drawn, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(control, dc);
  RECT inside = {};
  GetClientRect(control, &inside);
  widths = std::to_string(drawn.right) + "/" + std::to_string(inside.right - inside.left);
  return drawn.right <= inside.right - inside.left;
}

// The tree's items and the buttons' labels the window shows for `project` in
// the interface language, each button with whether its label fits it; closes
// the window as the system does (no mnemonic: they differ by language).
int labels(const std::string& exe, const std::string& project, const std::string& outFile) {
  PROCESS_INFORMATION process = start(exe, project);
  HWND window = waitForWindow(process);
  HWND tree = GetDlgItem(window, IDC_RESCUE_TREE);
  if (!waitUntil([&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0; }, STEP_TIMEOUT_MS)) {
    fail("the tree of %s shows no items: \"%s\"", project.c_str(), utf8(summaryOf(window)).c_str());
  }
  settle(process);
  RemoteItem remote(process.hProcess);
  std::string items;
  int count = 0;
  dumpItems(process, tree, nextItem(tree, nullptr, TVGN_ROOT), 0, 0, remote, items, count);
  const struct {
    int id;
    const char* name;
  } buttons[] = {{IDC_RESCUE_OPEN, "open"},       {IDC_RESCUE_RESCUE, "rescue"}, {IDC_RESCUE_UNDO, "undo"},
                 {IDC_RESCUE_DETAILS, "details"}, {IDC_RESCUE_CLOSE, "close"}};
  for (const auto& button : buttons) {
    HWND control = GetDlgItem(window, button.id);
    std::string widths;
    const bool fits = textFits(control, widths);
    items += std::string("button\t") + button.name + "\t" + utf8(textOf(control)) + "\t" +
             (fits ? "fits" : "clipped") + "\t" + widths + "\n";
  }
  writeFile(outFile, items);
  passed("%d items and 5 buttons read back", count);
  PostMessageW(window, WM_CLOSE, 0, 0);
  expectExitCodeZero(process, "closing the window");
  std::puts("PASS");
  return 0;
}

}  // namespace

int main() {
  // Rectangles in the screen's own pixels, whatever the DPI, as the window lays itself out.
  SetProcessDPIAware();
  int argc = 0;
  wchar_t** wideArguments = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(utf8(wideArguments[i]));
  std::vector<char*> argvStorage;
  for (std::string& argument : arguments) argvStorage.push_back(argument.data());
  char** argv = argvStorage.data();
  if (argc == 5 && std::string(argv[3]) == "items") return itemsOnly(argv[1], argv[2], argv[4]);
  if (argc == 4 && std::string(argv[3]) == "en") return englishLabels(argv[1], argv[2]);
  if (argc == 5 && std::string(argv[3]) == "labels") return labels(argv[1], argv[2], argv[4]);
  if (argc == 4 && std::string(argv[3]) == "layout") return layoutOnly(argv[1], argv[2], false);
  if (argc == 5 && std::string(argv[3]) == "layout" && std::string(argv[4]) == "dpi") {
    return layoutOnly(argv[1], argv[2], true);
  }
  if (argc != 6) {
    std::fputs("usage: rescue_driver RESCATE_EXE PROJECT_FOLDER HANDSHAKE_FOLDER OUT_FOLDER OTHER_PROJECT\n", stderr);
    return 2;
  }
  const std::string exe = argv[1];
  const std::string project = argv[2];
  const std::string handshake = argv[3];
  const std::string out = argv[4];
  const std::string other = argv[5];
  const std::string mapTree = project + "\\RPG_RT.lmt";

  PROCESS_INFORMATION process = start(exe, project);
  HWND window = waitForWindow(process);
  HWND tree = GetDlgItem(window, IDC_RESCUE_TREE);
  if (!waitUntil([&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0; }, STEP_TIMEOUT_MS)) {
    fail("the tree shows no items");
  }
  passed("the project given as the argument is open; the tree shows %ld items",
         static_cast<long>(SendMessageW(tree, TVM_GETCOUNT, 0, 0)));

  expectLabel(window, IDC_RESCUE_OPEN, L"&Abrir proyecto\u2026");
  expectLabel(window, IDC_RESCUE_RESCUE, L"&Rescatar");
  expectLabel(window, IDC_RESCUE_UNDO, L"&Deshacer");
  expectLabel(window, IDC_RESCUE_CLOSE, L"&Cerrar");
  expectEnabled(window, IDC_RESCUE_RESCUE, true, "\"Rescatar\"");
  expectEnabled(window, IDC_RESCUE_UNDO, false, "\"Deshacer\" without a backup");
  passed("the buttons read &Abrir proyecto..., &Rescatar, &Deshacer, &Cerrar");

  {
    RemoteItem remote(process.hProcess);
    std::string items;
    int count = 0;
    dumpItems(process, tree, nextItem(tree, nullptr, TVGN_ROOT), 0, 0, remote, items, count);
    writeFile(out + "\\items.txt", items);
    passed("%d items read back through TVM_GETITEMW", count);
  }
  checkControlBoxes(process, window, "as it opens");
  offerScreenshot(window, handshake);

  // The tab order: every control that acts, in turn.
  SetForegroundWindow(window);
  const std::vector<int> order = {IDC_RESCUE_OPEN, IDC_RESCUE_CODE_PAGE, IDC_RESCUE_TREE, IDC_RESCUE_RESCUE,
                                  IDC_RESCUE_DETAILS, IDC_RESCUE_CLOSE};
  if (GetDlgCtrlID(focusOf(process.dwThreadId)) != IDC_RESCUE_OPEN) {
    fail("the focus starts on the control %d, not on \"Abrir proyecto\"", GetDlgCtrlID(focusOf(process.dwThreadId)));
  }
  for (std::size_t step = 1; step <= order.size(); ++step) {
    pressTab(process);
    const int at = GetDlgCtrlID(focusOf(process.dwThreadId));
    if (at != order[step % order.size()]) fail("Tab number %zu went to %d, expected %d", step, at, order[step % order.size()]);
  }
  passed("Tab visits Abrir proyecto, the code page, the tree, Rescatar, Detalles and Cerrar in turn");

  // Another run holds the project: Alt+R says it is busy and changes nothing.
  const std::string before = readFile(mapTree);
  const std::string lockPath = project + "\\RPG_RT.lmt.lock";
  HANDLE lock = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
  OVERLAPPED firstByte = {};
  if (lock == INVALID_HANDLE_VALUE ||
      !LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte)) {
    fail("cannot hold the project (error %lu)", GetLastError());
  }
  std::wstring summary = summaryOf(window);
  pressAlt(process, L'r');
  summary = waitForNewSummary(process, window, summary, "Alt+R on a busy project");
  if (summary.find(L"Otra ejecuci\u00f3n") == std::wstring::npos || summary.find(L"Windows dice: ") == std::wstring::npos) {
    fail("a busy project reads \"%s\"", utf8(summary).c_str());
  }
  std::wstring told = summary.substr(0, summary.find(L"\r\n\r\n"));
  for (std::size_t at = told.find(L"\r\n"); at != std::wstring::npos; at = told.find(L"\r\n", at)) told.replace(at, 2, L" / ");
  std::printf("  %s\n", utf8(told).c_str());
  if (readFile(mapTree) != before) fail("the busy project's map tree file changed");
  if (GetFileAttributesA((project + "\\RPG_RT.lmt.bak").c_str()) != INVALID_FILE_ATTRIBUTES) {
    fail("the busy project got a backup");
  }
  UnlockFileEx(lock, 0, 1, 0, &firstByte);
  CloseHandle(lock);
  passed("Alt+R on a project another run holds says it is busy and changes nothing");

  // Alt+R: the rescue.
  pressAlt(process, L'r');
  summary = waitForNewSummary(process, window, summary, "Alt+R");
  if (summary.find(L"\u00abDeshacer\u00bb") == std::wstring::npos) fail("after the rescue: \"%s\"", utf8(summary).c_str());
  expectEnabled(window, IDC_RESCUE_RESCUE, false, "\"Rescatar\" after the rescue");
  expectEnabled(window, IDC_RESCUE_UNDO, true, "\"Deshacer\" after the rescue");
  writeFile(out + "\\rescued.lmt", readFile(mapTree));
  passed("Alt+R rescues: %s", utf8(summary.substr(0, 60)).c_str());

  // Alt+D: the undo.
  pressAlt(process, L'd');
  summary = waitForNewSummary(process, window, summary, "Alt+D");
  if (summary.find(L"Deshecho") != 0) fail("after the undo: \"%s\"", utf8(summary).c_str());
  writeFile(out + "\\undone.lmt", readFile(mapTree));
  writeFile(out + "\\undone.bak", readFile(project + "\\RPG_RT.lmt.bak"));
  expectEnabled(window, IDC_RESCUE_RESCUE, true, "\"Rescatar\" after the undo");
  passed("Alt+D undoes: %s", utf8(summary.substr(0, 60)).c_str());

  // Alt+T: the details, folded until asked for.
  HWND detailsText = GetDlgItem(window, IDC_RESCUE_DETAILS_TEXT);
  if (IsWindowVisible(detailsText)) fail("the details are shown before they are asked for");
  pressAlt(process, L't');
  if (!IsWindowVisible(detailsText) || textOf(detailsText).empty()) fail("Alt+T does not show the details");
  passed("Alt+T shows the details: %s", utf8(textOf(detailsText).substr(0, 40)).c_str());

  // A folder dropped onto the window opens it: the drop's file list is made
  // in the program's memory, where DragQueryFile reads it.
  {
    std::string list(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(list.data(), &header, sizeof header);
    list += other;
    list.append(2, '\0');
    void* remote = VirtualAllocEx(process.hProcess, nullptr, list.size(), MEM_COMMIT, PAGE_READWRITE);
    SIZE_T moved = 0;
    if (remote == nullptr || !WriteProcessMemory(process.hProcess, remote, list.data(), list.size(), &moved)) {
      fail("cannot make the drop's file list (error %lu)", GetLastError());
    }
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
    std::wstring path;
    const std::wstring expected(other.begin(), other.end());
    if (!waitUntil([&] { return (path = textOf(GetDlgItem(window, IDC_RESCUE_PATH))) == expected; }, STEP_TIMEOUT_MS)) {
      fail("after dropping %s the window shows \"%s\"", other.c_str(), utf8(path).c_str());
    }
    settle(process);
    passed("a folder dropped onto the window opens it: %s", other.c_str());
  }

  // Alt+A: the system's file chooser opens another project by its RPG_RT.EXE.
  pressAlt(process, L'a');
  HWND const chooser = waitForWindowOf(process.dwProcessId, L"#32770", L"Abrir proyecto", STEP_TIMEOUT_MS);
  if (chooser == nullptr) fail("Alt+A does not open the file chooser \"Abrir proyecto\"");
  HWND field = nullptr;
  if (!waitUntil([&] { return (field = fileNameField(chooser)) != nullptr; }, STEP_TIMEOUT_MS)) {
    fail("the chooser has no file name field");
  }
  const std::string chosen = project + "\\RPG_RT.EXE";
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()), SMTO_ABORTIFHUNG,
                      STEP_TIMEOUT_MS, &ignored);
  PostMessageW(GetDlgItem(chooser, IDOK), BM_CLICK, 0, 0);
  std::wstring path;
  const std::wstring expected(project.begin(), project.end());
  if (!waitUntil([&] { return (path = textOf(GetDlgItem(window, IDC_RESCUE_PATH))) == expected; }, STEP_TIMEOUT_MS)) {
    fail("after choosing %s the window shows \"%s\"", chosen.c_str(), utf8(path).c_str());
  }
  settle(process);
  passed("Alt+A opens the chooser; choosing %s opens its folder", chosen.c_str());

  pressAlt(process, L'c');
  expectExitCodeZero(process, "Alt+C");
  std::puts("PASS");
  return 0;
}
