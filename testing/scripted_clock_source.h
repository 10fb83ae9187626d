#pragma once
// A clock source for tests: the readings are whatever the test last set, and
// every read is counted and logged, so a test can check which clocks were read
// and in what order without sleeping.

#include <cstdint>
#include <string>

#include "lib/clock.h"

class ScriptedClockSource final : public ClockSource {
 public:
  // 1024 counts per second keeps every counter reading an exact binary fraction.
  static constexpr std::int64_t COUNTS_PER_SECOND = 1024;

  bool hasCounter = true;
  std::int64_t countsPerSecond = COUNTS_PER_SECOND;
  std::int64_t counter = 0;
  std::uint32_t ticks = 0;
  bool dateReadable = true;
  LocalDateTime date{2000, 2, 29, 12, 0, 0};

  int frequencyReads = 0;
  int counterReads = 0;
  int tickReads = 0;
  int dateReads = 0;
  std::string log;  // one letter per read: f(requency), c(ounter), t(ick count), d(ate)

  bool performanceFrequency(std::int64_t& result) override {
    ++frequencyReads;
    log += 'f';
    if (!hasCounter) return false;
    result = countsPerSecond;
    return true;
  }
  std::int64_t performanceCounter() override {
    ++counterReads;
    log += 'c';
    return counter;
  }
  std::uint32_t tickCount() override {
    ++tickReads;
    log += 't';
    return ticks;
  }
  bool localNow(LocalDateTime& now) override {
    ++dateReads;
    log += 'd';
    if (!dateReadable) return false;
    now = date;
    return true;
  }

  // Sets the counter to read `seconds` (a multiple of 1/1024 for exact readings).
  void setTimer(double seconds) { counter = static_cast<std::int64_t>(seconds * static_cast<double>(countsPerSecond)); }
  int clockReads() const { return counterReads + tickReads + dateReads; }
};
