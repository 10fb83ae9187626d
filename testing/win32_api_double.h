#pragma once
// Test-only native stand-in for the Win32 calls of ui/win32_api.h. It records what
// the dialog asked for, in order, and answers from a script: the edit field's
// text, what the file chooser writes and returns. resetWin32Double() before each test.

#include <optional>
#include <string>
#include <vector>

#include "ui/win32_api.h"

struct LoadIconCall {
  HINSTANCE instance;
  LPCSTR iconName;
};

struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct DlgItemTextCall {
  HWND dialog;
  int itemId;
  int maxCount;          // GetDlgItemTextA only
  std::string text;      // SetDlgItemTextA only
};

// The chooser record as GetOpenFileNameA received it, with the texts it points to.
struct ChooserCall {
  OPENFILENAMEA record;
  std::string filterBytes;  // up to and including the NUL pair that ends the list
  std::string title;
  std::string initialFile;  // the buffer's text when the chooser opened
};

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

struct EndDialogCall {
  HWND dialog;
  INT_PTR result;
};

struct Win32Double {
  // Names of the calls in the order they were made (regenerateMapTree included
  // when the regeneration double is linked).
  std::vector<std::string> calls;

  HMODULE moduleHandle;
  HICON iconHandle;

  // The edit field IDC_PROJECT_PATH: GetDlgItemTextA reads it, SetDlgItemTextA writes it.
  std::string editText;

  // What the chooser writes into its file buffer (nothing when empty) and returns.
  std::optional<std::string> chooserWrites;
  BOOL chooserResult = 0;

  std::vector<LoadIconCall> iconLoads;
  std::vector<SentMessage> sentMessages;
  std::vector<DlgItemTextCall> textReads;
  std::vector<DlgItemTextCall> textWrites;
  std::vector<ChooserCall> chooserCalls;
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<EndDialogCall> endDialogs;
};

Win32Double& win32Double();
void resetWin32Double();

// Distinct fake handles for the tests.
HWND fakeDialog();
HWND fakeWindow(int n);
