/*
 * Tests the timer's one-time choice between the performance counter and the tick count, the
 * conversion of a local date and time into a day serial, and both against the real clocks. Each
 * scripted test installs a ScriptedClockSource for its own scope, whose log records each read as a
 * letter: f for the frequency, c for the counter, t for the tick count, d for the local date.
 * timerSeconds makes its choice on its first call and keeps it until timerResetChoice.
 */
#include "lib/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "testing/scripted_clock_source.h"

namespace {

TEST(TimerSeconds, UsesThePerformanceCounterWhenItHasAFrequency) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  // 3584 counts at the scripted 1024 counts a second read as 3584 / 1024 = 3.5 seconds.
  clocks.counter = 3 * 1024 + 512;

  EXPECT_EQ(TIMER_SOURCE_UNDECIDED, timerSourceChoice());
  EXPECT_EQ(3.5, timerSeconds());
  EXPECT_EQ(TIMER_SOURCE_PERFORMANCE_COUNTER, timerSourceChoice());
  EXPECT_EQ(0, clocks.tickReads);
}

TEST(TimerSeconds, AsksForTheFrequencyOnlyOnTheFirstCall) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);

  for (int call = 0; call < 3; ++call) {
    clocks.counter = 1024 * call;
    EXPECT_EQ(call, timerSeconds());
  }
  // One frequency read on the first call, then one counter read per call.
  EXPECT_EQ("fccc", clocks.log);
}

TEST(TimerSeconds, FallsBackToTheTickCountWithoutAPerformanceCounter) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.hasCounter = false;
  clocks.ticks = 1500;

  // Ticks are milliseconds: 1500 * 0.001 = 1.5 seconds.
  EXPECT_EQ(1500 * 0.001, timerSeconds());
  EXPECT_EQ(TIMER_SOURCE_TICK_COUNT, timerSourceChoice());
  clocks.ticks = 1501;
  EXPECT_EQ(1501 * 0.001, timerSeconds());
  EXPECT_EQ("ftt", clocks.log);
}

TEST(TimerSeconds, KeepsTheTickCountForTheLifeOfTheProcess) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.hasCounter = false;
  clocks.ticks = 20;
  timerSeconds();

  // A counter that turns up later is not taken: readings must come from one source.
  clocks.hasCounter = true;
  clocks.counter = 99 * 1024;
  EXPECT_EQ(20 * 0.001, timerSeconds());
  EXPECT_EQ(1, clocks.frequencyReads);
  EXPECT_EQ(0, clocks.counterReads);
  EXPECT_EQ(TIMER_SOURCE_TICK_COUNT, timerSourceChoice());
}

TEST(TimerSeconds, ResettingTheChoiceMakesItChooseAgain) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.hasCounter = false;
  timerSeconds();
  ASSERT_EQ(TIMER_SOURCE_TICK_COUNT, timerSourceChoice());

  clocks.hasCounter = true;
  timerResetChoice();
  EXPECT_EQ(TIMER_SOURCE_UNDECIDED, timerSourceChoice());
  clocks.counter = 2048;
  EXPECT_EQ(2.0, timerSeconds());
  EXPECT_EQ(TIMER_SOURCE_PERFORMANCE_COUNTER, timerSourceChoice());
}

TEST(TimerSeconds, AFrequencyOfZeroCountsAsNoCounter) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  // A frequency of 0 leads to the tick count just as a missing counter does, so 7 ticks read as
  // 0.007 seconds.
  clocks.countsPerSecond = 0;
  clocks.ticks = 7;

  EXPECT_EQ(7 * 0.001, timerSeconds());
  EXPECT_EQ(TIMER_SOURCE_TICK_COUNT, timerSourceChoice());
}

TEST(TimerSeconds, TheTickCountWrapsAfterTwoToThe32Milliseconds) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.hasCounter = false;

  clocks.ticks = 0xFFFFFFFFu;
  EXPECT_EQ(4294967295.0 * 0.001, timerSeconds());
  // The 32-bit count wraps from 4294967295 to 0, and the reading drops back to 0.0 with it: no
  // correction is made for the wrap.
  clocks.ticks += 1;
  EXPECT_EQ(0.0, timerSeconds());
}

struct DateCase {
  LocalDateTime time;
  double serial;
};

// Day 0 is 30 December 1899, and 1 January 1970 is day 25569, the value the real-clock test below
// adds to Unix seconds.
TEST(DateSerial, CountsGregorianDaysFrom30December1899) {
  const DateCase cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 0, 0, 0}, 2.0},
      {{1900, 2, 28, 0, 0, 0}, 60.0},
      // 1900 is not a leap year: 1 March follows 28 February (spreadsheets say 61 too,
      // after their invented 29 February 1900).
      {{1900, 3, 1, 0, 0, 0}, 61.0},
      {{1970, 1, 1, 0, 0, 0}, 25569.0},
      {{2000, 2, 28, 0, 0, 0}, 36584.0},
      {{2000, 2, 29, 0, 0, 0}, 36585.0},  // 2000 is divisible by 400: a leap year
      {{2000, 3, 1, 0, 0, 0}, 36586.0},
      {{2100, 2, 28, 0, 0, 0}, 73109.0},
      {{2100, 3, 1, 0, 0, 0}, 73110.0},  // 2100 is divisible by 100 only: no 29 February
      {{1600, 2, 29, 0, 0, 0}, -109512.0},
      {{1899, 12, 29, 0, 0, 0}, -1.0},
      {{9999, 12, 31, 0, 0, 0}, 2958465.0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day);
    EXPECT_EQ(c.serial, dateSerialFromLocalTime(c.time));
  }
}

// The time of day adds hours / 24: 06:30 adds 6.5 / 24, and 06:00 on day -1 gives -1 + 0.25 =
// -0.75.
TEST(DateSerial, AddsTheTimeOfDayAsAFractionOfADay) {
  const DateCase cases[] = {
      {{2000, 2, 29, 12, 0, 0}, 36585.5},
      {{2000, 2, 29, 6, 0, 0}, 36585.25},
      {{2000, 2, 29, 6, 30, 0}, 36585.0 + 6.5 / 24},
      {{2000, 2, 29, 23, 59, 59}, 36586.0 - 1.0 / 86400},
      {{1899, 12, 30, 0, 0, 1}, 1.0 / 86400},
      // Before the origin the serial simply continues downwards.
      {{1899, 12, 29, 6, 0, 0}, -0.75},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.hour << ":" << c.time.minute << ":" << c.time.second);
    EXPECT_DOUBLE_EQ(c.serial, dateSerialFromLocalTime(c.time));
  }
}

TEST(CurrentDateSerial, ReadsTheLocalTimeOnce) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.date = LocalDateTime{2000, 3, 1, 18, 0, 0};

  // 18:00 adds 18 / 24 = 0.75 to day 36586, and the log shows a single date read.
  EXPECT_EQ(36586.75, currentDateSerial());
  EXPECT_EQ("d", clocks.log);
}

TEST(CurrentDateSerial, IsZeroWhenTheLocalTimeCannotBeRead) {
  ScriptedClockSource clocks;
  ScopedClockSource scope(clocks);
  clocks.dateReadable = false;

  // 0.0 is also the serial of midnight on 30 December 1899, so the value alone cannot tell a
  // failed read from that moment.
  EXPECT_EQ(0.0, currentDateSerial());
}

TEST(RealClocks, TimerDoesNotRunBackwards) {
  // Reset so that the choice is made against the real clocks rather than kept from an earlier
  // test.
  timerResetChoice();
  const double first = timerSeconds();
  const double second = timerSeconds();
  EXPECT_TRUE(std::isfinite(first));
  EXPECT_LE(first, second);
  EXPECT_NE(TIMER_SOURCE_UNDECIDED, timerSourceChoice());
}

TEST(RealClocks, DateSerialMatchesTheSystemClockWithinTheTimeZoneOffset) {
  // Time zones lie within 14 hours of UTC, so local and UTC serials differ by less than a day.
  const double utcSerial = 25569.0 + static_cast<double>(std::time(nullptr)) / 86400.0;
  const double localSerial = currentDateSerial();
  // 15 / 24 of a day is 15 hours, one more than the widest offset.
  EXPECT_NEAR(utcSerial, localSerial, 15.0 / 24);
}

}  // namespace
