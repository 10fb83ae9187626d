#pragma once
// The library's two clocks: `timerSeconds`, a high-resolution timer in seconds,
// and `currentDateSerial`, the local calendar clock as a day serial number.
//
// Both read the machine through a ClockSource, so tests can install a scripted
// one and check the timer's once-made choice of source without sleeping. The
// real sources are thin: QueryPerformanceCounter and GetTickCount on Windows,
// clock_gettime(CLOCK_MONOTONIC) on POSIX.

#include <cstdint>

#include "lib/scoped_override.h"

// A local date and time as the calendar clock reports it, in whole seconds.
struct LocalDateTime {
  int year;    // full year, e.g. 2000
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 60 (a leap second)
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;

  // Counts per second of the high-resolution counter; false when there is none.
  virtual bool performanceFrequency(std::int64_t& countsPerSecond) = 0;
  virtual std::int64_t performanceCounter() = 0;
  // Milliseconds since the system started; wraps to 0 after 2^32 ms (about 49.7 days).
  virtual std::uint32_t tickCount() = 0;
  // The calendar time in whole seconds converted to local time; false when the
  // conversion fails.
  virtual bool localNow(LocalDateTime& now) = 0;
};

// Seconds since an arbitrary fixed origin. The first call chooses the source
// once for the life of the process: the performance counter when it has a
// frequency, else the millisecond tick count.
double timerSeconds();

// The local date and time as days since 30 December 1899 with the time of day as
// the fraction; resolution one second. 0.0 when the local time cannot be read.
double currentDateSerial();

// Day serial of a local date and time (see currentDateSerial); pure arithmetic.
double dateSerialFromLocalTime(const LocalDateTime& time);

// The timer's process-wide choice of source.
constexpr int TIMER_SOURCE_UNDECIDED = 0;
constexpr int TIMER_SOURCE_TICK_COUNT = 1;
constexpr int TIMER_SOURCE_PERFORMANCE_COUNTER = 2;
int timerSourceChoice();

// The process-wide clock source: the platform's real one unless a test installed another.
ClockSource& clockSource();

// Forgets the timer's choice of source, so the next timerSeconds chooses again. For tests.
void timerResetChoice();

// The platform's real clocks.
ClockSource& realClockSource();

// Where a test installs other clocks (nullptr: the real ones); see
// lib/scoped_override.h. Installing forgets the timer's choice of source, so
// the timer chooses afresh from the installed clocks and again from the
// previous ones afterwards.
struct ClockSourceSlot : OverrideSlot<ClockSource*> {
  static Value exchange(Value replacement) {
    const Value previous = OverrideSlot::exchange(replacement);
    timerResetChoice();
    return previous;
  }
};

// Installs a clock source for the lifetime of a scope.
using ScopedClockSource = ScopedOverride<ClockSourceSlot>;
