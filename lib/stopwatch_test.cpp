/*
 * Tests the stopwatch against a scripted clock source that each fixture test installs, so the
 * timer and the calendar date are set by hand and every read of either is logged and counted. Most
 * tests start from startedAtTenSeconds, move the clocks, then check the elapsed values, the expiry
 * and which clocks each call reads. One table of expiry cases is run twice: once while the
 * stopwatch runs and once after it is stopped at the same elapsed time. The last test runs without
 * the scripted source, on the real clocks, and checks only ranges.
 */
#include "lib/stopwatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "lib/clock.h"
#include "testing/scripted_clock_source.h"

namespace {

constexpr std::int8_t TRUE_BYTE = -1;
constexpr std::int8_t FALSE_BYTE = 0;
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

class StopwatchTest : public testing::Test {
 protected:
  // Declared before scope, so the source is built before it is installed, and scope, destroyed
  // first, undoes the installation before the source goes away.
  ScriptedClockSource clocks;
  ScopedClockSource scope{clocks};

  // A stopwatch started at 10 s on the timer and at noon of 29 February 2000.
  Stopwatch startedAtTenSeconds(double duration) {
    clocks.setTimer(10.0);
    clocks.date = LocalDateTime{2000, 2, 29, 12, 0, 0};
    Stopwatch stopwatch{};
    stopwatchStart(stopwatch, duration);
    return stopwatch;
  }
};

TEST_F(StopwatchTest, AZeroFilledRecordWasNeverStarted) {
  Stopwatch stopwatch;
  std::memset(&stopwatch, 0, sizeof stopwatch);

  EXPECT_EQ(0.0, stopwatchElapsed(stopwatch));
  EXPECT_EQ(0.0, stopwatchElapsedDays(stopwatch));
  // Checked before stopwatchExpired, which reads the timer even without a limit because it takes
  // its end reading before it weighs the limit.
  EXPECT_EQ(0, clocks.clockReads()) << "the elapsed values need no clock before a start";
  EXPECT_EQ(FALSE_BYTE, stopwatchExpired(stopwatch));
  EXPECT_EQ(FALSE_BYTE, stopwatchIsStopped(stopwatch));
}

TEST_F(StopwatchTest, StartReadsTheTimerThenTheDateAndClearsTheStopReadings) {
  Stopwatch stopwatch{1.0, 2.0, 3.0, 4.0, 5.0};  // any earlier state
  clocks.setTimer(10.0);
  clocks.date = LocalDateTime{2000, 2, 29, 12, 0, 0};
  clocks.log.clear();

  stopwatchStart(stopwatch, 1.5);

  // The log holds a c for each timer read and a d for each date read; only the last two entries
  // are checked, timer first.
  EXPECT_EQ("cd", clocks.log.substr(clocks.log.size() - 2));
  EXPECT_EQ(10.0, stopwatch.startTime);
  // Noon adds half a day to the date serial of 29 February 2000.
  EXPECT_EQ(36585.5, stopwatch.startDate);
  EXPECT_EQ(1.5, stopwatch.duration);
  EXPECT_EQ(STOPWATCH_UNSET, stopwatch.stopTime);
  EXPECT_EQ(STOPWATCH_UNSET, stopwatch.stopDate);
  EXPECT_EQ(FALSE_BYTE, stopwatchIsStopped(stopwatch));
}

TEST_F(StopwatchTest, ARunningStopwatchReadsExactlyOneClockPerCall) {
  Stopwatch stopwatch = startedAtTenSeconds(5.0);
  clocks.setTimer(12.25);
  clocks.date = LocalDateTime{2000, 2, 29, 18, 0, 0};
  clocks.log.clear();

  // 12.25 - 10.0 on the timer; below, 18:00 - 12:00 is a quarter of a day, and each call adds
  // exactly one entry to the log.
  EXPECT_EQ(2.25, stopwatchElapsed(stopwatch));
  EXPECT_EQ("c", clocks.log);
  EXPECT_EQ(0.25, stopwatchElapsedDays(stopwatch));
  EXPECT_EQ("cd", clocks.log);
  EXPECT_EQ(FALSE_BYTE, stopwatchExpired(stopwatch));
  // Expiry reads the timer again, never the date.
  EXPECT_EQ("cdc", clocks.log);
}

TEST_F(StopwatchTest, ElapsedGrowsWithTheTimerWhileRunning) {
  Stopwatch stopwatch = startedAtTenSeconds(0.0);
  for (double now : {10.0, 10.5, 11.0, 70.0}) {
    clocks.setTimer(now);
    EXPECT_EQ(now - 10.0, stopwatchElapsed(stopwatch));
  }
}

TEST_F(StopwatchTest, ElapsedDaysFollowTheCalendarAcrossMidnight) {
  clocks.date = LocalDateTime{2000, 2, 28, 23, 59, 30};
  Stopwatch stopwatch{};
  stopwatchStart(stopwatch, 0.0);
  clocks.date = LocalDateTime{2000, 2, 29, 0, 0, 30};

  // 23:59:30 to 00:00:30 is 60 of the 86400 seconds in a day; compared as near because 60/86400
  // has no exact binary value.
  EXPECT_NEAR(60.0 / 86400, stopwatchElapsedDays(stopwatch), 1e-9);
}

// One row of EXPIRY_CASES; the same rows drive the running test and the stopped test, so both must
// give the same answer for each row.
struct ExpiryCase {
  double duration;
  double elapsed;  // seconds on the timer since the start
  std::int8_t expired;
};

// Elapsed values are multiples of 1/1024 so that the timer reads them exactly.
const ExpiryCase EXPIRY_CASES[] = {
    {0.0, 0.0, FALSE_BYTE},        // no limit
    {0.0, 100000.0, FALSE_BYTE},   // no limit however long it runs
    {1.5, 1535.0 / 1024, FALSE_BYTE},
    {1.5, 1.5, TRUE_BYTE},  // reaching the limit exactly counts as expired
    {1.5, 2.0, TRUE_BYTE},
    {-1.0, 0.0, TRUE_BYTE},  // a negative limit has passed at once
    {NOT_A_NUMBER, 0.0, FALSE_BYTE},  // a NaN limit is no limit
    {NOT_A_NUMBER, 100000.0, FALSE_BYTE},
};

TEST_F(StopwatchTest, ExpiresWhenTheTimerReachesTheLimitWhileRunning) {
  for (const ExpiryCase& c : EXPIRY_CASES) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", elapsed " << c.elapsed);
    Stopwatch stopwatch = startedAtTenSeconds(c.duration);
    // The fixture starts at 10.0, so this sets the elapsed time; 1535/1024 is one 1024th short of
    // the 1.5 limit and must not expire.
    clocks.setTimer(10.0 + c.elapsed);
    EXPECT_EQ(c.expired, stopwatchExpired(stopwatch));
  }
}

TEST_F(StopwatchTest, ExpiresWhenTheStopReadingReachesTheLimit) {
  for (const ExpiryCase& c : EXPIRY_CASES) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", elapsed " << c.elapsed);
    Stopwatch stopwatch = startedAtTenSeconds(c.duration);
    clocks.setTimer(10.0 + c.elapsed);
    // Once stopped, expiry is judged from the stop reading, so the later jump of the timer past
    // every limit changes no row.
    stopwatchStop(stopwatch);
    clocks.setTimer(1000000.0);  // later readings must not matter
    EXPECT_EQ(c.expired, stopwatchExpired(stopwatch));
  }
}

TEST_F(StopwatchTest, ExpiryIsJudgedByTheTimerNotTheCalendar) {
  Stopwatch stopwatch = startedAtTenSeconds(60.0);
  clocks.setTimer(11.0);
  clocks.date = LocalDateTime{2000, 3, 1, 12, 0, 0};  // a day later by the calendar

  // 11.0 - 10.0 is one second of a 60-second limit, while the calendar has moved a whole day.
  EXPECT_EQ(FALSE_BYTE, stopwatchExpired(stopwatch));
}

TEST_F(StopwatchTest, AStoppedStopwatchAnswersWithoutReadingAClock) {
  Stopwatch stopwatch = startedAtTenSeconds(1.5);
  clocks.setTimer(12.0);
  clocks.date = LocalDateTime{2000, 2, 29, 18, 0, 0};
  stopwatchStop(stopwatch);
  clocks.setTimer(500.0);
  clocks.date = LocalDateTime{2001, 1, 1, 0, 0, 0};
  // Taken after the stop, so only reads made inside the loop could change the count.
  const int readsBefore = clocks.clockReads();

  for (int call = 0; call < 3; ++call) {
    // 12.0 - 10.0 = 2.0 seconds, past the 1.5 limit, and 18:00 - 12:00 = 0.25 day, all from stored
    // readings; three rounds show the answers never drift.
    EXPECT_EQ(2.0, stopwatchElapsed(stopwatch));
    EXPECT_EQ(0.25, stopwatchElapsedDays(stopwatch));
    EXPECT_EQ(TRUE_BYTE, stopwatchExpired(stopwatch));
    EXPECT_EQ(TRUE_BYTE, stopwatchIsStopped(stopwatch));
  }
  EXPECT_EQ(readsBefore, clocks.clockReads());
}

TEST_F(StopwatchTest, StopReadsTheTimerThenTheDate) {
  Stopwatch stopwatch = startedAtTenSeconds(0.0);
  clocks.setTimer(13.0);
  clocks.date = LocalDateTime{2000, 3, 1, 0, 0, 0};
  clocks.log.clear();

  stopwatchStop(stopwatch);

  EXPECT_EQ("cd", clocks.log);
  EXPECT_EQ(13.0, stopwatch.stopTime);
  // Midnight of 1 March is one whole day after the start of 29 February, whose noon was 36585.5.
  EXPECT_EQ(36586.0, stopwatch.stopDate);
}

TEST_F(StopwatchTest, StoppingTwiceReplacesTheStopReadings) {
  Stopwatch stopwatch = startedAtTenSeconds(0.0);
  clocks.setTimer(11.0);
  clocks.date = LocalDateTime{2000, 2, 29, 13, 12, 0};
  stopwatchStop(stopwatch);
  clocks.setTimer(14.0);
  clocks.date = LocalDateTime{2000, 2, 29, 18, 0, 0};
  stopwatchStop(stopwatch);

  // 14.0 - 10.0 from the second stop and 18:00 - 12:00 = 0.25 day; the first stop's 11.0 and 13:12
  // no longer count.
  EXPECT_EQ(4.0, stopwatchElapsed(stopwatch));
  EXPECT_EQ(0.25, stopwatchElapsedDays(stopwatch));
}

TEST_F(StopwatchTest, StartingAgainAfterAStopRestartsIt) {
  Stopwatch stopwatch = startedAtTenSeconds(1.5);
  clocks.setTimer(20.0);
  stopwatchStop(stopwatch);
  ASSERT_EQ(TRUE_BYTE, stopwatchExpired(stopwatch));

  stopwatchStart(stopwatch, 1.5);

  EXPECT_EQ(FALSE_BYTE, stopwatchIsStopped(stopwatch));
  // The timer still reads 20.0, now the start, and the date has not moved, so both spans are zero.
  EXPECT_EQ(0.0, stopwatchElapsed(stopwatch));
  EXPECT_EQ(0.0, stopwatchElapsedDays(stopwatch));
  EXPECT_EQ(FALSE_BYTE, stopwatchExpired(stopwatch));
  clocks.setTimer(20.5);
  EXPECT_EQ(0.5, stopwatchElapsed(stopwatch));
}

TEST_F(StopwatchTest, ANeverStartedStopwatchThatIsStoppedStillReportsNothingElapsed) {
  Stopwatch stopwatch{};
  clocks.setTimer(30.0);
  stopwatchStop(stopwatch);

  // Stop writes its readings whatever the start holds, but with startTime 0.0 the elapsed calls
  // return 0.0, and a 0.0 duration is no limit.
  EXPECT_EQ(TRUE_BYTE, stopwatchIsStopped(stopwatch));
  EXPECT_EQ(0.0, stopwatchElapsed(stopwatch));
  EXPECT_EQ(0.0, stopwatchElapsedDays(stopwatch));
  EXPECT_EQ(FALSE_BYTE, stopwatchExpired(stopwatch));
}

TEST_F(StopwatchTest, ATimeFieldHoldingANaNCountsAsNotSet) {
  Stopwatch stopwatch = startedAtTenSeconds(0.0);
  stopwatch.stopTime = NOT_A_NUMBER;
  stopwatch.stopDate = NOT_A_NUMBER;
  clocks.setTimer(12.0);

  EXPECT_EQ(FALSE_BYTE, stopwatchIsStopped(stopwatch));
  EXPECT_EQ(2.0, stopwatchElapsed(stopwatch));  // read afresh, not NaN
  // The date is read afresh too and still reads noon, so zero days.
  EXPECT_EQ(0.0, stopwatchElapsedDays(stopwatch));

  // NaN start fields are not set either, so both elapsed calls return 0.0 before any subtraction.
  Stopwatch neverStarted{NOT_A_NUMBER, NOT_A_NUMBER, 0.0, 0.0, 0.0};
  EXPECT_EQ(0.0, stopwatchElapsed(neverStarted));
  EXPECT_EQ(0.0, stopwatchElapsedDays(neverStarted));
}

TEST_F(StopwatchTest, AByteForByteCopyAnswersTheSame) {
  Stopwatch stopwatch = startedAtTenSeconds(1.5);
  Stopwatch copy;
  std::memcpy(&copy, &stopwatch, sizeof copy);
  clocks.setTimer(11.0);

  // Copied at timer 10.0 and read at 11.0: both give 1.0 second and not expired under the 1.5
  // limit.
  EXPECT_EQ(stopwatchElapsed(stopwatch), stopwatchElapsed(copy));
  EXPECT_EQ(stopwatchExpired(stopwatch), stopwatchExpired(copy));
}

TEST(StopwatchRealClocks, MeasuresAStartAndAStop) {
  timerResetChoice();
  Stopwatch stopwatch{};
  stopwatchStart(stopwatch, 3600.0);
  stopwatchStop(stopwatch);

  EXPECT_EQ(TRUE_BYTE, stopwatchIsStopped(stopwatch));
  // Start and stop follow each other at once, so only the sign and range of the spans can be
  // checked.
  EXPECT_GE(stopwatchElapsed(stopwatch), 0.0);
  // The calendar clock may be set back meanwhile; it moves by far less than a day.
  EXPECT_LT(std::abs(stopwatchElapsedDays(stopwatch)), 1.0);
  EXPECT_GT(stopwatch.startDate, 36526.0);  // after 1 January 2000
}

}  // namespace
