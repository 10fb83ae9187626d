// The priority class of the own process on Windows.

#include <windows.h>

#include "lib/processor_platform.h"

void processSetPriorityClass(std::uint32_t priorityClass) {
  SetPriorityClass(GetCurrentProcess(), priorityClass);  // the result is ignored
}
