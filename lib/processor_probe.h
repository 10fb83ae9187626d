#pragma once
// Finds out which x86 processor the program runs on: vendor, family, model and
// stepping, instruction-set extensions, serial number, brand text and an
// estimate of the clock rate.
//
// The instructions (CPUID, RDTSC, the ID bit of EFLAGS), the priority change and
// the timer are reached through a ProcessorBackend, so tests can run the probe
// on scripted processors. The real backend executes the instructions on x86 and
// has none elsewhere.

#include <cstddef>
#include <cstdint>

#include "lib/processor_platform.h"
#include "lib/scoped_override.h"

struct ProcessorInfo {
  char vendor[13];  // up to 12 characters, zero-terminated, zero after the text
  std::uint8_t family;    // leaf 1 EAX bits 8-11
  std::uint8_t model;     // leaf 1 EAX bits 4-7
  std::uint8_t stepping;  // leaf 1 EAX bits 0-3
  std::uint8_t hasMmx;
  std::uint8_t hasMmxExt;  // AMD only
  std::uint8_t hasSse;
  std::uint8_t hasSse2;
  std::uint8_t reservedFlag;  // never set
  std::uint8_t hasSse3;   // Intel only
  std::uint8_t hasSsse3;  // Intel only
  std::uint8_t hasVmx;    // Intel only
  std::uint32_t serialNumber[3];  // Intel only: leaf 1 EAX, leaf 3 EDX, leaf 3 ECX
  std::uint8_t hasEm64t;     // Intel only
  std::uint8_t hasAmd64;     // AMD only
  std::uint8_t has3dNow;     // AMD only
  std::uint8_t has3dNowExt;  // AMD only
  char brand[49];  // up to 48 characters, zero-terminated, zero after the text
  std::int32_t clockMhz;
};

static_assert(offsetof(ProcessorInfo, vendor) == 0);
static_assert(offsetof(ProcessorInfo, family) == 13);
static_assert(offsetof(ProcessorInfo, stepping) == 15);
static_assert(offsetof(ProcessorInfo, hasMmx) == 16);
static_assert(offsetof(ProcessorInfo, reservedFlag) == 20);
static_assert(offsetof(ProcessorInfo, hasVmx) == 23);
static_assert(offsetof(ProcessorInfo, serialNumber) == 24);
static_assert(sizeof(ProcessorInfo::serialNumber) == 12);
static_assert(offsetof(ProcessorInfo, hasEm64t) == 36);
static_assert(offsetof(ProcessorInfo, has3dNowExt) == 39);
static_assert(offsetof(ProcessorInfo, brand) == 40);
static_assert(sizeof(ProcessorInfo::vendor) == 13 && sizeof(ProcessorInfo::brand) == 49);
static_assert(offsetof(ProcessorInfo, clockMhz) == 92);

// 1 when the processor has the CPUID instruction, else 0. Leaves the ID bit of
// EFLAGS inverted.
std::int32_t cpuidAvailable();

// The clock rate in MHz, cut down to a multiple of 10 and plus 10, from the
// time-stamp counter over a busy wait of a little more than 0.2 seconds in the
// high priority class. 0, without waiting, when the processor has no time-stamp
// counter.
std::int32_t estimateClockMhz();

// Everything the probe can find out; what it cannot stays 0 or empty.
ProcessorInfo probeProcessor();

// The backend answers in the platform's raw records (lib/processor_platform.h).
class ProcessorBackend {
 public:
  virtual ~ProcessorBackend() = default;

  // True when RDTSC exists (and with it CPUID); without it the clock is not measured.
  virtual bool hasTimeStampCounter() = 0;
  virtual IdFlagReadings toggleIdFlag() = 0;
  virtual CpuidResult cpuid(std::uint32_t leaf) = 0;
  // The low 32 bits of the time-stamp counter.
  virtual std::uint32_t readTimeStampCounter() = 0;
  // Failures are ignored.
  virtual void setPriorityClass(std::uint32_t priorityClass) = 0;
  // timerSeconds.
  virtual double readTimer() = 0;
};

// The process-wide backend: the real one unless a test installed another.
ProcessorBackend& processorBackend();

// This machine's processor and process.
ProcessorBackend& realProcessorBackend();

// Where a test installs a scripted processor (nullptr: the real one); see lib/scoped_override.h.
using ProcessorBackendSlot = OverrideSlot<ProcessorBackend*>;

// Installs a backend for the lifetime of a scope.
using ScopedProcessorBackend = ScopedOverride<ProcessorBackendSlot>;
