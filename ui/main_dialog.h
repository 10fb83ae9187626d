#pragma once
// The main dialog (IDD_MAIN): choose the project's RPG_RT.EXE, regenerate its map
// tree, report the outcome in a message box.

#include <cstddef>

#include "ui/win32_api.h"

constexpr std::size_t PROJECT_PATH_BUFFER_SIZE = 260;

// The chosen project folder as a NUL-terminated ANSI string, empty at start-up.
// It is what "Generar arbol" hands to the regeneration, and the read-only edit
// field (IDC_PROJECT_PATH) is only ever set from it.
extern char projectPathBuffer[PROJECT_PATH_BUFFER_SIZE];

// The dialog procedure given to DialogBoxParamA: 1 for WM_INITDIALOG, WM_CLOSE
// and every WM_COMMAND, 0 for everything else.
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
