// Process start-up and shutdown: run the main dialog modally, then end the process
// with exit code 0 whatever happened. Command-line arguments are ignored.

#include "res/resource.h"
#include "ui/app_instance.h"
#include "ui/main_dialog.h"
#include "ui/win32_api.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  appInstance = GetModuleHandleA(nullptr);
  // Its result is not needed: the process ends the same way whether the dialog
  // ran or could not be created.
  DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, mainDialogProc, 0);
  ExitProcess(0);
}
