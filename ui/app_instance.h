#pragma once
// The module handle of the program's own executable, set once at start-up and
// read by the main dialog to load its icon.

#include "ui/win32_api.h"

extern HINSTANCE appInstance;
