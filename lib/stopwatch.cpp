#include "lib/stopwatch.h"

#include <cmath>

#include "lib/clock.h"

const double STOPWATCH_UNSET = 0.0;

namespace {

constexpr std::int8_t TRUTH_TRUE = -1;
constexpr std::int8_t TRUTH_FALSE = 0;

// The comparison is exact; a NaN, which equals nothing, counts as not set too.
bool isSet(double field) { return !std::isnan(field) && field != STOPWATCH_UNSET; }

}  // namespace

void stopwatchStart(Stopwatch& stopwatch, double duration) {
  stopwatch.startTime = timerSeconds();
  stopwatch.startDate = currentDateSerial();
  stopwatch.duration = duration;
  stopwatch.stopTime = STOPWATCH_UNSET;
  stopwatch.stopDate = STOPWATCH_UNSET;
}

void stopwatchStop(Stopwatch& stopwatch) {
  stopwatch.stopTime = timerSeconds();
  stopwatch.stopDate = currentDateSerial();
}

double stopwatchElapsed(const Stopwatch& stopwatch) {
  if (!isSet(stopwatch.startTime)) return STOPWATCH_UNSET;
  const double end = isSet(stopwatch.stopTime) ? stopwatch.stopTime : timerSeconds();
  return end - stopwatch.startTime;
}

double stopwatchElapsedDays(const Stopwatch& stopwatch) {
  if (!isSet(stopwatch.startDate)) return STOPWATCH_UNSET;
  const double end = isSet(stopwatch.stopDate) ? stopwatch.stopDate : currentDateSerial();
  return end - stopwatch.startDate;
}

// Judged by the timer alone, never by the calendar clock; reaching the limit
// exactly counts as expired.
std::int8_t stopwatchExpired(const Stopwatch& stopwatch) {
  const bool hasLimit = isSet(stopwatch.duration);
  const double end = isSet(stopwatch.stopTime) ? stopwatch.stopTime : timerSeconds();
  return hasLimit && end - stopwatch.startTime >= stopwatch.duration ? TRUTH_TRUE : TRUTH_FALSE;
}

std::int8_t stopwatchIsStopped(const Stopwatch& stopwatch) {
  return isSet(stopwatch.stopTime) ? TRUTH_TRUE : TRUTH_FALSE;
}
