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
#include "lib/file_names.h"
#include "lib/code_page.h"
#include "lib/file_system.h"
#include "lib/whole_file.h"
#include "res/resource.h"
#include "ui/chosen_file.h"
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
  std::string folder;  // the project's, in the system's code page; empty until one is opened
};

Window w;

std::wstring widen(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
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

// --- layout: the tree fills what the rest leaves

int textHeight(HWND control, int width) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, w.font);
  RECT box = {0, 0, width, 0};
  DrawTextW(dc, text.c_str(), length, &box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return box.bottom;
}

void layout() {
  RECT client;
  GetClientRect(w.main, &client);
  const int margin = scaled(8);
  const int gap = scaled(6);
  const int buttonHeight = scaled(26);
  const int width = client.right - 2 * margin;
  int y = margin;
  const int openWidth = scaled(150);
  const int codePageWidth = scaled(230);
  MoveWindow(w.open, margin, y, openWidth, buttonHeight, TRUE);
  MoveWindow(w.path, margin + openWidth + gap, y + scaled(5), width - openWidth - codePageWidth - 2 * gap,
             buttonHeight - scaled(5), TRUE);
  // A combo box's height holds its dropped list.
  MoveWindow(w.codePage, client.right - margin - codePageWidth, y + scaled(1), codePageWidth, scaled(320), TRUE);
  y += buttonHeight + gap;
  const int summaryHeight = textHeight(w.summary, width);
  MoveWindow(w.summary, margin, y, width, summaryHeight, TRUE);
  y += summaryHeight + gap;

  const int bottom = client.bottom - margin - buttonHeight;
  const int buttonWidth = scaled(100);
  HWND buttons[] = {w.rescue, w.undo, w.details, w.close};
  int x = client.right - margin - 4 * buttonWidth - 3 * gap;
  for (HWND button : buttons) {
    MoveWindow(button, x, bottom, buttonWidth, buttonHeight, TRUE);
    x += buttonWidth + gap;
  }
  // Why "Rescatar" is out of use: a line of its own above the buttons.
  const int reasonHeight = GetWindowTextLengthW(w.reason) > 0 ? textHeight(w.reason, width) : 0;
  const int reasonTop = bottom - (reasonHeight > 0 ? reasonHeight + gap : 0);
  MoveWindow(w.reason, margin, reasonTop, width, reasonHeight, TRUE);

  int treeBottom = reasonTop - gap;
  if (w.detailsShown) {
    const int detailsHeight = (treeBottom - y) * 2 / 5;
    MoveWindow(w.detailsText, margin, treeBottom - detailsHeight, width, detailsHeight, TRUE);
    treeBottom -= detailsHeight + gap;
  }
  MoveWindow(w.tree, margin, y, width, treeBottom > y ? treeBottom - y : 0, TRUE);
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

bool backupIsThere() { return !w.folder.empty() && fileIsAt(joinPath(w.folder, BACKUP_FILE_NAME)); }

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
  EnableWindow(w.undo, backupIsThere() ? TRUE : FALSE);
  EnableWindow(w.details, view.details.empty() ? FALSE : TRUE);
  // A button that pressed itself out of use leaves the keyboard on the tree.
  HWND focused = GetFocus();
  if (GetActiveWindow() == w.main && (focused == nullptr || !IsWindowEnabled(focused))) SetFocus(w.tree);
  layout();
}

// The plan of a rescue of the project as it is now; `before`, what to say first.
RescueView currentPlan(const std::string& before) {
  RescueView view;
  const RunCause refused = projectFolderProblem(w.folder);
  if (refused != CAUSE_NONE) {
    view = failedView(tr("No se puede abrir este proyecto.\n") + translated(causeMessage(refused)) + "\n");
  } else {
    // One reading, one plan: the check's preview is the rescue the button would run.
    const ProjectCheck check = checkReading(readProjectToRescue(w.folder, ""));
    const RescueReport& plan = check.preview;
    view = plan.ok ? plannedView(check, plan)
                   : failedView(rescueFailureText(plan) + systemErrorText(plan.cause, GetLastError(), plan.systemSays));
  }
  view.summary = before + view.summary;
  return view;
}

void openProject(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  w.folder = folder ? path : folderOfChosenFile(path);
  SetWindowTextW(w.path, widen(w.folder, CP_ACP).c_str());
  SetLastError(0);
  show(currentPlan(""));
}

void chooseProject() {
  char file[MAX_PATH] = {};
  const std::wstring title = widen(tr("Abrir proyecto"), CP_UTF8);
  OPENFILENAMEA chooser = {};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = w.main;
  chooser.lpstrFilter = "RPG_RT.EXE\0RPG_RT.EXE\0";
  chooser.lpstrFile = file;
  chooser.nMaxFile = MAX_PATH;
  const int titleSize = WideCharToMultiByte(CP_ACP, 0, title.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansiTitle(static_cast<std::size_t>(titleSize), '\0');
  WideCharToMultiByte(CP_ACP, 0, title.c_str(), -1, ansiTitle.data(), titleSize, nullptr, nullptr);
  chooser.lpstrTitle = ansiTitle.c_str();
  chooser.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameA(&chooser)) openProject(file);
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
  show(rescuedView(done, w.folder));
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
  layout();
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
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = scaled(520);
      limits->ptMinTrackSize.y = scaled(300);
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
      layout();
      return 0;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      char path[MAX_PATH] = {};
      const UINT length = DragQueryFileA(drop, 0, path, MAX_PATH);
      DragFinish(drop);
      if (length != 0) openProject(std::string(path, length));
      return 0;
    }
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      // The statics on the window's own background.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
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
  if (__argc > 1) openProject(__argv[1]);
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
