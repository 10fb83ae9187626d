#pragma once
// A stopwatch that measures elapsed time with the timer in seconds and with the
// local calendar clock in days at once, and tells whether a span of seconds has
// passed since it was started. A zero-filled record is a stopwatch that was
// never started; the record holds no resources and may be copied byte for byte.

#include <cstdint>

struct Stopwatch {
  double startTime;  // seconds: timerSeconds when started
  double startDate;  // days: currentDateSerial when started
  double duration;   // seconds after which it counts as expired; 0.0 means no limit
  double stopTime;   // seconds: timerSeconds when stopped; STOPWATCH_UNSET while it runs
  double stopDate;   // days: currentDateSerial when stopped; STOPWATCH_UNSET while it runs
};

// A time field that compares equal to this (or holds a NaN) is not set.
extern const double STOPWATCH_UNSET;

// Restarts the stopwatch from any state with a limit of `duration` seconds (0.0: none).
void stopwatchStart(Stopwatch& stopwatch, double duration);
// Takes the stop readings from any state, replacing earlier ones.
void stopwatchStop(Stopwatch& stopwatch);
// Seconds from the start to the stop, or to now while running; 0.0 when never started.
double stopwatchElapsed(const Stopwatch& stopwatch);
// The same by the calendar clock, in days with a resolution of one second.
double stopwatchElapsedDays(const Stopwatch& stopwatch);
// -1 when it has a limit and at least that many seconds have passed by the timer, else 0.
std::int8_t stopwatchExpired(const Stopwatch& stopwatch);
// -1 when it holds stop readings, else 0.
std::int8_t stopwatchIsStopped(const Stopwatch& stopwatch);
