// The clocks on Windows: the performance counter, GetTickCount for systems
// without one, and the runtime library's calendar time converted to local time.

#include <windows.h>

#include <ctime>

#include "lib/clock.h"

namespace {

class Win32ClockSource final : public ClockSource {
 public:
  bool performanceFrequency(std::int64_t& countsPerSecond) override {
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency)) return false;
    countsPerSecond = frequency.QuadPart;
    return true;
  }

  std::int64_t performanceCounter() override {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
  }

  std::uint32_t tickCount() override { return GetTickCount(); }

  bool localNow(LocalDateTime& now) override {
    const std::time_t seconds = std::time(nullptr);
    if (seconds == static_cast<std::time_t>(-1)) return false;
    // The runtime library keeps the result per thread; it is copied out at once.
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr) return false;
    now = LocalDateTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                        local->tm_hour,        local->tm_min,     local->tm_sec};
    return true;
  }
};

}  // namespace

ClockSource& realClockSource() {
  static Win32ClockSource source;
  return source;
}
