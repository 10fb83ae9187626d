/*
 * Replaces the Win32 calls of ui/win32_api.h with functions that add their name to one shared
 * Win32Double record, keep their arguments, and answer from fields a test sets beforehand.
 * win32Double() hands out the record; resetWin32Double() replaces it with a blank one holding
 * fresh fake module and icon handles.
 */
#include "testing/win32_api_double.h"

#include <cstdint>
#include <cstring>

namespace {

Win32Double state;

// The integer only serves as the handle's value; nothing here dereferences it.
template <typename Handle>
Handle fakeHandle(std::uintptr_t value) {
  return reinterpret_cast<Handle>(value);
}

}  // namespace

Win32Double& win32Double() { return state; }

void resetWin32Double() {
  // The blank record leaves both handles null; the reset gives them non-null values a test can
  // compare with what LoadIconA and GetModuleHandleA return.
  state = Win32Double{};
  state.moduleHandle = fakeHandle<HMODULE>(0x400000);
  state.iconHandle = fakeHandle<HICON>(0x1C0);
}

HWND fakeDialog() { return fakeWindow(0x1234); }
// Shifting by 4 keeps handles distinct for distinct n: fakeDialog gives 0x1234 << 4 = 0x12340.
HWND fakeWindow(int n) { return fakeHandle<HWND>(static_cast<std::uintptr_t>(n) << 4); }

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
  state.calls.push_back("LoadIconA");
  state.iconLoads.push_back({instance, iconName});
  return state.iconHandle;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  state.calls.push_back("SendMessageA");
  state.sentMessages.push_back({window, message, wParam, lParam});
  return 0;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int itemId, LPSTR text, int maxCount) {
  state.calls.push_back("GetDlgItemTextA");
  state.textReads.push_back({dialog, itemId, maxCount, std::string()});
  // With no room even for the NUL, the read is recorded and nothing is written.
  if (maxCount <= 0) return 0;
  std::size_t length = state.editText.size();
  // Copies at most maxCount - 1 bytes and then the NUL: for editText "C:\Juego" (8 bytes) and
  // maxCount 5, four bytes are copied and 4 is returned.
  if (length > static_cast<std::size_t>(maxCount - 1)) length = maxCount - 1;
  std::memcpy(text, state.editText.data(), length);
  text[length] = '\0';
  return static_cast<UINT>(length);
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int itemId, LPCSTR text) {
  state.calls.push_back("SetDlgItemTextA");
  state.textWrites.push_back({dialog, itemId, 0, text});
  // The written text becomes the field's content, so a later GetDlgItemTextA reads it back.
  state.editText = text;
  return 1;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  state.calls.push_back("GetModuleHandleA");
  // Only a null name, which asks for the program's own module, gets a handle; any other name gets
  // null.
  return moduleName == nullptr ? state.moduleHandle : nullptr;
}

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA chooser) {
  state.calls.push_back("GetOpenFileNameA");
  ChooserCall call{};
  // The record and its texts are copied before the scripted answer is written, so initialFile
  // holds the buffer as the chooser opened it.
  call.record = *chooser;
  if (chooser->lpstrFilter != nullptr) {
    // A filter list ends at the first empty string.
    const char* p = chooser->lpstrFilter;
    while (*p != '\0') p += std::strlen(p) + 1;
    // p rests on the NUL that ends the list, and p + 1 keeps it, so the copied bytes end with two
    // NULs.
    call.filterBytes.assign(chooser->lpstrFilter, p + 1);
  }
  if (chooser->lpstrTitle != nullptr) call.title = chooser->lpstrTitle;
  if (chooser->lpstrFile != nullptr) call.initialFile = chooser->lpstrFile;
  state.chooserCalls.push_back(call);

  // Writes only when a test scripted an answer and the buffer can hold at least the NUL; longer
  // text is cut to nMaxFile - 1 bytes. The scripted result is returned whether or not anything was
  // written.
  if (state.chooserWrites && chooser->lpstrFile != nullptr && chooser->nMaxFile > 0) {
    const std::string& written = *state.chooserWrites;
    std::size_t length = written.size();
    if (length > chooser->nMaxFile - 1) length = chooser->nMaxFile - 1;
    std::memcpy(chooser->lpstrFile, written.data(), length);
    chooser->lpstrFile[length] = '\0';
  }
  return state.chooserResult;
}

int WINAPI lstrlenA(LPCSTR text) {
  state.calls.push_back("lstrlenA");
  return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  state.calls.push_back("MessageBoxA");
  state.messageBoxes.push_back({owner, text, caption, type});
  // Every message box is answered as if OK were pressed.
  return 1;  // IDOK
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  state.calls.push_back("EndDialog");
  state.endDialogs.push_back({dialog, result});
  return 1;
}
