// A stand-in program that carries the resources, so they can be checked
// before the dialog program is built from the same resource object.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
