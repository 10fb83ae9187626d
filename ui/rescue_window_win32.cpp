// quorvel-rescate.exe: the rescue window for those who never open a console.
// It opens a project (the chooser, the program's argument, or a folder or
// RPG_RT.EXE dropped onto it), shows what --rescue would write as a tree with
// each node's fate, rescues, undoes the last write, and tells every failure
// with its cause and the system's own text. What it shows is ui/rescue_view's
// rendering of the command-line tool's own report of the same run.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/check_messages.h"
#include "report/cli_messages.h"
#include "report/language_choice.h"
#include "core/writing/project_path.h"
#include "report/translation.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/outcome_texts.h"
#include "core/project/project_file_names.h"
#include "core/project/project_files.h"
#include "core/project/project_reading.h"
#include "core/writing/project_rescue.h"
#include "lib/command_line.h"
#include "lib/file_names.h"
#include "lib/code_page.h"
#include "lib/file_system.h"
#include "lib/wide_text.h"
#include "lib/whole_file.h"
#include "res/resource.h"
#include "ui/chosen_file.h"
#include "ui/rescue_layout.h"
#include "ui/rescue_view.h"

namespace {

constexpr wchar_t WINDOW_CLASS[] = L"QuorvelRescueWindow";
constexpr int BASE_DPI = 96;

struct Window {
  HWND main = nullptr;
  HWND open = nullptr;
  HWND path = nullptr;
  HWND summary = nullptr;
  HWND tree = nullptr;
  HWND detailsText = nullptr;
  HWND reason = nullptr;
  HWND rescue = nullptr;
  HWND undo = nullptr;
  HWND details = nullptr;
  HWND close = nullptr;
  HWND codePage = nullptr;  // the choice of the code page the names are read in
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int dpi = BASE_DPI;
  bool detailsShown = false;
  ReadingPrint shown;  // what the plan on the screen was made from
  std::string folder;  // the project's, in UTF-8 as every path of the program; empty until one is opened
};

Window w;

std::wstring widen(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// A path the system gave (a chosen or dropped file), as the program spells paths.
std::string programPath(const wchar_t* wide) {
  return utf8OfUtf16(std::u16string(wide, wide + lstrlenW(wide)));
}

// A text of the catalogs (UTF-8), its line ends as an edit control wants them.
std::wstring shown(const std::string& utf8) {
  std::wstring wide = widen(utf8, CP_UTF8);
  std::wstring lines;
  for (wchar_t c : wide) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

void setText(HWND control, const std::string& utf8) { SetWindowTextW(control, shown(utf8).c_str()); }

int scaled(int pixels) { return MulDiv(pixels, w.dpi, BASE_DPI); }

int dpiOf(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto dpiForWindow =
      reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (dpiForWindow != nullptr && window != nullptr) return static_cast<int>(dpiForWindow(window));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Whether a cause comes from a system call that failed, whose error code then tells more.
bool causeFromTheSystem(RunCause cause) {
  switch (cause) {
    case CAUSE_BUSY:
    case CAUSE_LOCK_REFUSED:
    case CAUSE_LOCK_FAILED:
    case CAUSE_COPY_NOT_POSSIBLE:
    case CAUSE_BACKUP_NOT_POSSIBLE:
    case CAUSE_CANNOT_OPEN:
    case CAUSE_WRITE_FAILED:
    case CAUSE_LISTING_FAILED:
    case CAUSE_SOURCE_UNREADABLE:
    case CAUSE_BACKUP_UNREADABLE:
    case CAUSE_MAP_TREE_UNREADABLE:
    case CAUSE_TEMPORARY_STUCK:
      return true;
    default:
      return false;
  }
}

// The system's own words for the error code of a failed call; empty for none,
// for a cause that no system call gave (a missing title, no map files), and
// when the core already told the failing call's words (coreSays).
std::string systemErrorText(RunCause cause, DWORD error, const std::string& coreSays) {
  if (!coreSays.empty() || error == 0 || !causeFromTheSystem(cause)) return std::string();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length != 0 ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.pop_back();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return tr("Windows dice: {1} (error {2})", utf8, static_cast<unsigned long>(error)) + "\n";
}

// --- drawing: the fonts and the fate icons at the window's DPI

void makeFont() {
  if (w.font != nullptr) DeleteObject(w.font);
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  font.lfHeight = -MulDiv(9, w.dpi, 72);
  w.font = CreateFontIndirectW(&font);
}

// One disc of colour with a sign on it, per RescueIcon.
void makeImages() {
  struct Look {
    COLORREF colour;
    const wchar_t* sign;
  };
  static const Look LOOKS[ICON_COUNT] = {
      {RGB(128, 128, 128), L"="}, {RGB(0, 128, 128), L"R"}, {RGB(30, 90, 200), L"B"},
      {RGB(120, 60, 180), L"C"},  {RGB(20, 150, 40), L"+"}, {RGB(200, 150, 0), L"*"},
      {RGB(230, 120, 0), L">"},   {RGB(200, 30, 30), L"x"},
  };
  if (w.images != nullptr) ImageList_Destroy(w.images);
  const int size = scaled(16);
  w.images = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, ICON_COUNT, 0);
  HDC screen = GetDC(nullptr);
  HDC canvas = CreateCompatibleDC(screen);
  LOGFONTW signFont = {};
  signFont.lfHeight = -scaled(11);
  signFont.lfWeight = FW_BOLD;
  lstrcpyW(signFont.lfFaceName, L"Tahoma");
  HFONT font = CreateFontIndirectW(&signFont);
  for (const Look& look : LOOKS) {
    HBITMAP image = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previousBitmap = SelectObject(canvas, image);
    RECT all = {0, 0, size, size};
    HBRUSH white = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(canvas, &all, white);
    DeleteObject(white);
    HBRUSH disc = CreateSolidBrush(look.colour);
    HGDIOBJ previousBrush = SelectObject(canvas, disc);
    HGDIOBJ previousPen = SelectObject(canvas, GetStockObject(NULL_PEN));
    Ellipse(canvas, 0, 0, size + 1, size + 1);
    SelectObject(canvas, previousPen);
    SelectObject(canvas, previousBrush);
    DeleteObject(disc);
    HGDIOBJ previousFont = SelectObject(canvas, font);
    SetBkMode(canvas, TRANSPARENT);
    SetTextColor(canvas, RGB(255, 255, 255));
    DrawTextW(canvas, look.sign, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(canvas, previousFont);
    SelectObject(canvas, previousBitmap);
    ImageList_AddMasked(w.images, image, RGB(255, 0, 255));
    DeleteObject(image);
  }
  DeleteObject(font);
  DeleteDC(canvas);
  ReleaseDC(nullptr, screen);
  TreeView_SetImageList(w.tree, w.images, TVSIL_NORMAL);
}

// --- layout: every control placed from its measured size at the window's font

std::wstring textOfControl(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A device context with the window's font selected, for measuring.
class Measuring {
 public:
  Measuring() : dc_(GetDC(w.main)), previous_(SelectObject(dc_, w.font)) {}
  ~Measuring() {
    SelectObject(dc_, previous_);
    ReleaseDC(w.main, dc_);
  }
  Measuring(const Measuring&) = delete;
  Measuring& operator=(const Measuring&) = delete;

  // One line's width; a button's label loses its '&' as the button draws it.
  int lineWidth(const std::wstring& text) const {
    RECT box = {0, 0, 0, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_SINGLELINE);
    return box.right;
  }
  // The height of a static control's text wrapped to `width`, with the flags it draws with.
  int wrappedHeight(const std::wstring& text, int width) const {
    if (text.empty()) return 0;
    RECT box = {0, 0, width, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    return box.bottom;
  }
  int lineHeight() const {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The sizes of the controls as they are now: their labels, the widest code
// page entry and the wrapped texts at the window's font.
RescueMeasures measures() {
  const Measuring measuring;
  RescueMeasures m;
  m.margin = scaled(8);
  m.gap = scaled(6);
  m.lineHeight = measuring.lineHeight();
  // A button holds its label with room on both sides, and is never narrower
  // than the system's usual button.
  const int padding = 2 * scaled(12) + 2 * GetSystemMetrics(SM_CXEDGE);
  m.buttonHeight = std::max(scaled(25), m.lineHeight + scaled(10));
  m.openWidth = std::max(scaled(88), measuring.lineWidth(textOfControl(w.open)) + padding);
  int widest = 0;
  for (const std::string& label : {tr("&Rescatar"), tr("&Deshacer"), tr("De&talles"), tr("Ocultar de&talles"),
                                   tr("&Cerrar")}) {
    widest = std::max(widest, measuring.lineWidth(widen(label, CP_UTF8)));
  }
  m.buttonWidth = std::max(scaled(88), widest + padding);
  int widestEntry = 0;
  const LRESULT entries = SendMessageW(w.codePage, CB_GETCOUNT, 0, 0);
  for (LRESULT entry = 0; entry < entries; ++entry) {
    const LRESULT length = SendMessageW(w.codePage, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0);
    if (length <= 0) continue;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(w.codePage, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    widestEntry = std::max(widestEntry, measuring.lineWidth(text));
  }
  m.codePageWidth = widestEntry + GetSystemMetrics(SM_CXVSCROLL) + scaled(16);
  RECT closed;
  GetWindowRect(w.codePage, &closed);
  m.codePageHeight = closed.bottom - closed.top;
  m.pathLeast = scaled(120);
  // The tree shows four maps at least; the details three lines.
  const int itemHeight = std::max(static_cast<int>(TreeView_GetItemHeight(w.tree)), m.lineHeight);
  m.treeLeast = 4 * itemHeight + 2 * GetSystemMetrics(SM_CYEDGE);
  m.detailsLeast = 3 * m.lineHeight + 2 * GetSystemMetrics(SM_CYEDGE);
  m.detailsShown = w.detailsShown;
  const std::wstring summary = textOfControl(w.summary);
  const std::wstring reason = textOfControl(w.reason);
  // The texts are measured again at each width asked, with a context of their own.
  m.summaryHeight = [summary](int width) { return Measuring().wrappedHeight(summary, width); };
  m.reasonHeight = [reason](int width) { return Measuring().wrappedHeight(reason, width); };
  return m;
}

// The outer size of the window for a client area of `client`.
SIZE windowSizeFor(LayoutSize client) {
  RECT box = {0, 0, client.width, client.height};
  AdjustWindowRectEx(&box, static_cast<DWORD>(GetWindowLongW(w.main, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(w.main, GWL_EXSTYLE)));
  return {box.right - box.left, box.bottom - box.top};
}

void place(HDWP& moves, HWND control, const LayoutBox& box, int extraHeight = 0) {
  if (moves != nullptr) {
    moves = DeferWindowPos(moves, control, nullptr, box.left, box.top, box.width, box.height + extraHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void layout() {
  if (w.main == nullptr || w.tree == nullptr) return;
  RECT client;
  GetClientRect(w.main, &client);
  const RescueMeasures m = measures();
  const RescueLayout at = layOutRescueWindow(m, client.right, client.bottom);
  HDWP moves = BeginDeferWindowPos(12);
  place(moves, w.open, at.open);
  place(moves, w.path, at.path);
  // A combo box's height holds its dropped list.
  place(moves, w.codePage, at.codePage, scaled(300));
  place(moves, w.summary, at.summary);
  place(moves, w.tree, at.tree);
  if (w.detailsShown) place(moves, w.detailsText, at.details);
  place(moves, w.reason, at.reason);
  const HWND buttons[BOTTOM_BUTTONS] = {w.rescue, w.undo, w.details, w.close};
  for (std::size_t i = 0; i < BOTTOM_BUTTONS; ++i) place(moves, buttons[i], at.buttons[i]);
  if (moves != nullptr) EndDeferWindowPos(moves);
  // Everything drawn afresh: a text wrapped anew leaves nothing of its old lines.
  RedrawWindow(w.main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// After the texts changed: the window grows to its least size if it is now
// below it (as far as the screen's work area allows), then lays itself out.
void fitToTexts() {
  RECT client;
  GetClientRect(w.main, &client);
  const LayoutSize least = leastClientSize(measures());
  if (client.right < least.width || client.bottom < least.height) {
    const SIZE outer = windowSizeFor({std::max<int>(client.right, least.width), std::max<int>(client.bottom, least.height)});
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(w.main, MONITOR_DEFAULTTONEAREST), &monitor);
    const int width = std::min<int>(outer.cx, monitor.rcWork.right - monitor.rcWork.left);
    const int height = std::min<int>(outer.cy, monitor.rcWork.bottom - monitor.rcWork.top);
    SetWindowPos(w.main, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  layout();
}

void applyFont() {
  for (HWND control : {w.open, w.path, w.codePage, w.summary, w.tree, w.detailsText, w.reason, w.rescue, w.undo,
                       w.details, w.close}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), TRUE);
  }
}

// --- what is shown

void showTree(const std::vector<RescueItem>& items) {
  SendMessageW(w.tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(w.tree);
  std::vector<HTREEITEM> parents;
  std::vector<HTREEITEM> folds;
  for (const RescueItem& item : items) {
    parents.resize(item.depth);
    const std::wstring text = widen(item.text, CP_UTF8);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parents.empty() ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = item.icon;
    insert.item.iSelectedImage = item.icon;
    insert.item.lParam = item.line;
    insert.item.stateMask = TVIS_BOLD;
    insert.item.state = item.start ? TVIS_BOLD : 0;
    HTREEITEM inserted = reinterpret_cast<HTREEITEM>(
        SendMessageW(w.tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    parents.push_back(inserted);
    if (item.line < 0) folds.push_back(inserted);
  }
  // Everything open but the folded runs.
  for (HTREEITEM item = TreeView_GetRoot(w.tree); item != nullptr;) {
    if (std::find(folds.begin(), folds.end(), item) == folds.end()) TreeView_Expand(w.tree, item, TVE_EXPAND);
    HTREEITEM next = TreeView_GetChild(w.tree, item);
    if (next == nullptr || std::find(folds.begin(), folds.end(), item) != folds.end()) {
      next = nullptr;
      for (HTREEITEM up = item; up != nullptr && next == nullptr; up = TreeView_GetParent(w.tree, up)) {
        next = TreeView_GetNextSibling(w.tree, up);
      }
    }
    item = next;
  }
  SendMessageW(w.tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(w.tree, nullptr, TRUE);
}

// The choice's entries, the automatic one naming the code page it gave the project shown.
void fillCodePageChoices(const ProjectCodePage* shown) {
  const LRESULT selected = SendMessageW(w.codePage, CB_GETCURSEL, 0, 0);
  SendMessageW(w.codePage, CB_RESETCONTENT, 0, 0);
  for (const std::string& choice : codePageChoices(shown)) {
    SendMessageW(w.codePage, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(choice, CP_UTF8).c_str()));
  }
  SendMessageW(w.codePage, CB_SETCURSEL, selected == CB_ERR ? 0 : static_cast<WPARAM>(selected), 0);
}

void show(const RescueView& view) {
  w.shown = view.shown;
  setText(w.summary, view.summary);
  showTree(view.items);
  setText(w.detailsText, view.details);
  setText(w.reason, view.canRescue ? std::string() : view.whyNot);
  // The automatic entry names what it gave to names it changes; a choice made shows itself.
  const bool told = !view.items.empty() && view.codePage.beyondAscii && view.codePage.source != CODE_PAGE_CHOSEN;
  fillCodePageChoices(told ? &view.codePage : nullptr);
  EnableWindow(w.rescue, view.canRescue ? TRUE : FALSE);
  EnableWindow(w.undo, view.canUndo ? TRUE : FALSE);
  EnableWindow(w.details, view.details.empty() ? FALSE : TRUE);
  // A button that pressed itself out of use leaves the keyboard on the tree.
  HWND focused = GetFocus();
  if (GetActiveWindow() == w.main && (focused == nullptr || !IsWindowEnabled(focused))) SetFocus(w.tree);
  fitToTexts();
}

// The plan of a rescue of the project as it is now; `before`, what to say first.
RescueView currentPlan(const std::string& before) {
  RescueView view;
  const RunCause refused = projectFolderProblem(w.folder);
  if (refused != CAUSE_NONE) {
    view = failedView(tr("No se puede abrir este proyecto.\n") + translated(causeMessage(refused)) + "\n");
  } else {
    // One reading, one plan: the check's, of the whole project, whose preview
    // is the rescue the button would run.
    const ProjectReading reading = readWholeProject(w.folder, "");
    const ProjectCheck check = checkReading(reading);
    const RescueReport& plan = check.preview;
    view = plannedView(check, plan);
    if (!plan.ok) view.summary += systemErrorText(plan.cause, GetLastError(), plan.systemSays);
    view.canUndo = undoWouldChange(reading);
  }
  view.summary = before + view.summary;
  return view;
}

void openProject(const std::string& path) {
  const bool folder = fileSystem().entryKind(joinPath(path, "")) == EntryKind::Folder;
  w.folder = folder ? path : folderOfChosenFile(path);
  SetWindowTextW(w.path, widen(w.folder, CP_UTF8).c_str());
  SetLastError(0);
  show(currentPlan(""));
}

void chooseProject() {
  wchar_t file[MAX_PATH] = {};
  const std::wstring title = widen(tr("Abrir proyecto"), CP_UTF8);
  OPENFILENAMEW chooser = {};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = w.main;
  chooser.lpstrFilter = L"RPG_RT.EXE\0RPG_RT.EXE\0";
  chooser.lpstrFile = file;
  chooser.nMaxFile = MAX_PATH;
  chooser.lpstrTitle = title.c_str();
  chooser.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameW(&chooser)) openProject(programPath(file));
}

void rescueNow() {
  if (w.folder.empty()) return;
  SetLastError(0);
  // Only the plan on the screen is written: a project changed meanwhile is shown again.
  const RescueReport done = rescueProject(w.folder, "", false, &w.shown);
  const DWORD error = GetLastError();
  if (!done.ok) {
    // Nothing (or only what the text says) changed: the plan as it now stands, the failure first.
    // The core's own words of the failing call come first; the error code
    // read after it only when the core carried none.
    show(currentPlan(rescueFailureText(done) + systemErrorText(done.cause, error, done.systemSays) + "\n"));
    return;
  }
  // The project as the rescue left it: what the rest of it still stops, in the check's words.
  show(rescuedView(done, checkReading(readWholeProject(w.folder, ""))));
}

void undoNow() {
  if (w.folder.empty()) return;
  SetLastError(0);
  const UndoReport undone = undoLastWrite(w.folder);
  const DWORD error = GetLastError();
  if (undone.cause != CAUSE_NONE) {
    show(currentPlan(undoFailureText(undone) + systemErrorText(undone.cause, error, undone.systemSays) + "\n"));
    return;
  }
  show(currentPlan(undoneText(undone) + "\n"));
}

// Another code page chosen: the project is read again and its names drawn in it.
void chooseCodePage() {
  const LRESULT entry = SendMessageW(w.codePage, CB_GETCURSEL, 0, 0);
  CodePageChoiceSlot::exchange(CodePageChoice{entry == CB_ERR ? CODE_PAGE_NONE : codePageOfChoice(static_cast<std::size_t>(entry))});
  if (!w.folder.empty()) show(currentPlan(""));
}

void toggleDetails() {
  w.detailsShown = !w.detailsShown;
  ShowWindow(w.detailsText, w.detailsShown ? SW_SHOW : SW_HIDE);
  setText(w.details, w.detailsShown ? tr("Ocultar de&talles") : tr("De&talles"));
  fitToTexts();
}

HWND control(const wchar_t* className, const std::string& text, DWORD style, int id, DWORD extended = 0) {
  return CreateWindowExW(extended, className, shown(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, w.main,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void createControls() {
  w.open = control(L"BUTTON", tr("&Abrir proyecto…"), WS_TABSTOP | BS_PUSHBUTTON, IDC_RESCUE_OPEN);
  w.path = control(L"STATIC", tr("Elija el RPG_RT.EXE del proyecto, o arrástrelo aquí."), SS_NOPREFIX | SS_ENDELLIPSIS,
                   IDC_RESCUE_PATH);
  w.codePage = control(WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_RESCUE_CODE_PAGE);
  fillCodePageChoices(nullptr);
  w.summary = control(L"STATIC", "", SS_NOPREFIX, IDC_RESCUE_SUMMARY);
  w.tree = control(WC_TREEVIEWW, "", WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                   IDC_RESCUE_TREE, WS_EX_CLIENTEDGE);
  w.detailsText = control(L"EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                          IDC_RESCUE_DETAILS_TEXT, WS_EX_CLIENTEDGE);
  ShowWindow(w.detailsText, SW_HIDE);
  w.reason = control(L"STATIC", "", SS_NOPREFIX, IDC_RESCUE_REASON);
  w.rescue = control(L"BUTTON", tr("&Rescatar"), WS_TABSTOP | BS_PUSHBUTTON, IDC_RESCUE_RESCUE);
  w.undo = control(L"BUTTON", tr("&Deshacer"), WS_TABSTOP | BS_PUSHBUTTON, IDC_RESCUE_UNDO);
  w.details = control(L"BUTTON", tr("De&talles"), WS_TABSTOP | BS_PUSHBUTTON, IDC_RESCUE_DETAILS);
  w.close = control(L"BUTTON", tr("&Cerrar"), WS_TABSTOP | BS_PUSHBUTTON, IDC_RESCUE_CLOSE);
  EnableWindow(w.rescue, FALSE);
  EnableWindow(w.undo, FALSE);
  EnableWindow(w.details, FALSE);
  setText(w.summary, tr("Abra un proyecto para ver lo que el rescate haría con su árbol de mapas."));
  setText(w.reason, tr("Primero abra un proyecto."));
}

void onCommand(int id, int notification) {
  switch (id) {
    case IDC_RESCUE_CODE_PAGE:
      if (notification == CBN_SELCHANGE) chooseCodePage();
      break;
    case IDC_RESCUE_OPEN: chooseProject(); break;
    case IDC_RESCUE_RESCUE: rescueNow(); break;
    case IDC_RESCUE_UNDO: undoNow(); break;
    case IDC_RESCUE_DETAILS: toggleDetails(); break;
    case IDC_RESCUE_CLOSE:
    case IDCANCEL: DestroyWindow(w.main); break;
    default: break;
  }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      w.main = window;
      w.dpi = dpiOf(window);
      makeFont();
      createControls();
      applyFont();
      makeImages();
      DragAcceptFiles(window, TRUE);
      return 0;
    case WM_SIZE:
      layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Every button and every line whole: the least size of what is shown now.
      if (w.tree == nullptr) return 0;
      const SIZE least = windowSizeFor(leastClientSize(measures()));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = least.cx;
      limits->ptMinTrackSize.y = least.cy;
      return 0;
    }
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another DPI
      w.dpi = HIWORD(wParam);
      makeFont();
      applyFont();
      makeImages();
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      fitToTexts();
      return 0;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      // As long as the path is: the program refuses one too long itself, and says so.
      std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
      const UINT length = DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size()));
      DragFinish(drop);
      if (length != 0) openProject(programPath(path.c_str()));
      return 0;
    }
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      // The statics on the window's own background, painted whole each time,
      // so a text wrapped anew never shows through its old lines.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  const ScopedLanguage language{catalogOfLanguage(systemLanguage(availableLanguages()))};
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  // Drawn whole again on every change of size.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = WINDOW_CLASS;
  RegisterClassExW(&windowClass);

  const int dpi = dpiOf(nullptr);
  const std::wstring title = widen(tr("Quorvel: rescate del árbol de mapas"), CP_UTF8);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, WINDOW_CLASS, title.c_str(),
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, MulDiv(620, dpi, BASE_DPI),
                                MulDiv(440, dpi, BASE_DPI), nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  // A folder or RPG_RT.EXE dropped onto the program's icon is its argument.
  const std::vector<std::string> arguments = commandLineArguments(__argc, __argv);
  if (!arguments.empty()) openProject(arguments.front());
  ShowWindow(window, showCommand);
  SetFocus(w.open);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
