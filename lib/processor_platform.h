#pragma once
// The platform pieces behind the real processor backend: the x86 instructions
// (processor_platform_x86.cpp, or processor_platform_other.cpp on any other
// processor) and the priority of the own process (process_priority_win32.cpp,
// process_priority_posix.cpp).

#include <cstdint>

#include "lib/processor_probe.h"

bool cpuHasTimeStampCounter();
IdFlagReadings cpuToggleIdFlag();
CpuidResult cpuExecuteCpuid(std::uint32_t leaf);
std::uint32_t cpuReadTimeStampCounter();

void processSetPriorityClass(std::uint32_t priorityClass);
