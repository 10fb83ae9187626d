// CPUID, RDTSC and the ID bit of EFLAGS on x86, in 32-bit and 64-bit builds.
// On any other processor processor_platform_other.cpp stands in.

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <x86intrin.h>

#include "lib/processor_platform.h"

namespace {
constexpr std::uint32_t EFLAGS_ID = 0x200000;  // bit 21
constexpr unsigned LEAF_1_EDX_TSC = 1u << 4;
}  // namespace

bool cpuHasTimeStampCounter() {
  // __get_cpuid makes the EFLAGS test for CPUID itself in 32-bit builds and
  // checks that leaf 1 exists; RDTSC is announced by leaf 1 EDX bit 4.
  static const bool present = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & LEAF_1_EDX_TSC) != 0;
  }();
  return present;
}

// __readeflags and __writeeflags are pushf/pop and push/popf in the build's
// width; the compiler knows they use the stack (the 64-bit red zone stays safe).
IdFlagReadings cpuToggleIdFlag() {
  const auto before = __readeflags();
  __writeeflags(before ^ EFLAGS_ID);
  const auto after = __readeflags();
  return IdFlagReadings{before, after};
}

CpuidResult cpuExecuteCpuid(std::uint32_t leaf) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
  return CpuidResult{eax, ebx, ecx, edx};
}

std::uint32_t cpuReadTimeStampCounter() { return static_cast<std::uint32_t>(__rdtsc()); }

#endif
