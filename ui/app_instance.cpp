/*
 * Holds the executable's module handle; null until start-up assigns it.
 */
#include "ui/app_instance.h"

HINSTANCE appInstance = nullptr;
