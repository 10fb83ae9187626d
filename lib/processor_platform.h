#pragma once
// The platform pieces behind the real processor backend: the x86 instructions
// (processor_platform_x86.cpp, or processor_platform_other.cpp on any other
// processor) and the priority of the own process (process_priority_win32.cpp,
// process_priority_posix.cpp), and the raw records they answer in.

#include <cstdint>

// Windows priority classes; other platforms map them onto their own scheduling priority.
constexpr std::uint32_t PRIORITY_CLASS_NORMAL = 0x20;
constexpr std::uint32_t PRIORITY_CLASS_HIGH = 0x80;

struct CpuidResult {
  std::uint32_t eax;
  std::uint32_t ebx;
  std::uint32_t ecx;
  std::uint32_t edx;
};

// EFLAGS read before and after writing it back with the ID bit inverted.
struct IdFlagReadings {
  std::uint64_t before;
  std::uint64_t after;
};

bool cpuHasTimeStampCounter();
IdFlagReadings cpuToggleIdFlag();
CpuidResult cpuExecuteCpuid(std::uint32_t leaf);
std::uint32_t cpuReadTimeStampCounter();

void processSetPriorityClass(std::uint32_t priorityClass);
