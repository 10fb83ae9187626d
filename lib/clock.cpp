#include "lib/clock.h"

namespace {

// Set without a lock on the first call: the program runs on one thread.
int timerChoice = TIMER_SOURCE_UNDECIDED;
double counterPeriod = 0.0;  // seconds per count of the performance counter

// Days from 1 January 1970 to the given Gregorian date (proleptic: leap years
// are those divisible by 4, except those divisible by 100 but not by 400).
// Counts whole 400-year eras from 1 March 0000 so that February is the last
// month of each year and the leap day needs no special case.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;                                     // 0 to 399
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0 to 365
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// 30 December 1899 is 25569 days before 1 January 1970.
constexpr std::int64_t SERIAL_OF_1970_01_01 = 25569;

}  // namespace

// The pure Gregorian count from 30 December 1899 makes 1 January 1900 day 2 and
// 1 March 1900 day 61, with no 29 February 1900. This is the OLE Automation date
// of Windows and Visual Basic for every date. Spreadsheets in their 1900 date
// system count 1 January 1900 as day 1 and invent a 29 February 1900 (day 60),
// so they agree with this count only from 1 March 1900 on. Before 30 December
// 1899 the serial simply continues downwards (-0.75 is 29 December 1899, 06:00),
// unlike the OLE encoding, which keeps the time of day as a positive fraction.
double dateSerialFromLocalTime(const LocalDateTime& time) {
  const std::int64_t days = daysFromCivil(time.year, time.month, time.day) + SERIAL_OF_1970_01_01;
  return static_cast<double>(days) + time.hour / 24.0 + time.minute / 1440.0 + time.second / 86400.0;
}

double currentDateSerial() {
  LocalDateTime now{};
  if (!clockSource().localNow(now)) return 0.0;
  return dateSerialFromLocalTime(now);
}

double timerSeconds() {
  ClockSource& source = clockSource();
  if (timerChoice == TIMER_SOURCE_UNDECIDED) {
    std::int64_t countsPerSecond = 0;
    // A frequency of zero or less is no counter either: its reciprocal would be
    // infinite or negative.
    if (source.performanceFrequency(countsPerSecond) && countsPerSecond > 0) {
      counterPeriod = 1.0 / static_cast<double>(countsPerSecond);
      timerChoice = TIMER_SOURCE_PERFORMANCE_COUNTER;
    } else {
      timerChoice = TIMER_SOURCE_TICK_COUNT;
    }
  }
  if (timerChoice == TIMER_SOURCE_PERFORMANCE_COUNTER) {
    return static_cast<double>(source.performanceCounter()) * counterPeriod;
  }
  return source.tickCount() * 0.001;
}

int timerSourceChoice() { return timerChoice; }

void timerResetChoice() {
  timerChoice = TIMER_SOURCE_UNDECIDED;
  counterPeriod = 0.0;
}

ClockSource& clockSource() {
  ClockSource* const installed = ClockSourceSlot::current();
  return installed ? *installed : realClockSource();
}
