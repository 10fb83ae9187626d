// A processor other than x86 has no CPUID, no time-stamp counter and no ID bit:
// the ID bit never changes, so cpuidAvailable answers 0, and the clock is not
// measured. processor_platform_x86.cpp is the x86 counterpart.

#if !defined(__i386__) && !defined(__x86_64__)

#include "lib/processor_platform.h"

bool cpuHasTimeStampCounter() { return false; }
IdFlagReadings cpuToggleIdFlag() { return IdFlagReadings{0, 0}; }
CpuidResult cpuExecuteCpuid(std::uint32_t) { return CpuidResult{0, 0, 0, 0}; }
std::uint32_t cpuReadTimeStampCounter() { return 0; }

#endif
