// The clocks on POSIX: CLOCK_MONOTONIC serves both as the high-resolution counter
// (nanosecond counts) and, cut to 32 bits of milliseconds, as the tick count, which
// then wraps after about 49.7 days as the Windows one does.

#include <time.h>

#include "lib/clock.h"

namespace {

class PosixClockSource final : public ClockSource {
 public:
  bool performanceFrequency(std::int64_t& countsPerSecond) override {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    countsPerSecond = NANOSECONDS_PER_SECOND;
    return true;
  }

  std::int64_t performanceCounter() override {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
  }

  std::uint32_t tickCount() override {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
  }

  bool localNow(LocalDateTime& now) override {
    const time_t seconds = time(nullptr);
    if (seconds == static_cast<time_t>(-1)) return false;
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return false;
    now = LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
    return true;
  }

 private:
  static constexpr std::int64_t NANOSECONDS_PER_SECOND = 1000000000;
};

}  // namespace

ClockSource& realClockSource() {
  static PosixClockSource source;
  return source;
}
