/*
 * Drives Timer on a FakePlatform clock and checks its scheduling rules. The period reads back as
 * set, and a negative period is stored as 0. Short periods tick no faster than every 10 ms.
 * Rewriting the same period keeps the pending tick. A tick handler may stop its own timer, and a
 * dozing timer stays quiet until wake() or pointer movement.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "ui/timer.h"

TEST(Timer, ReadReturnsExactlyWhatWasWrittenAndNegativeCountsAsZero) {
  FakePlatform fake;
  Timer t("t");
  for (int v : {5, 1, 6, 0, 11, 10, 3}) {
    t.setPeriod(v);
    EXPECT_EQ(t.period(), v);
  }
  t.setPeriod(-4);
  EXPECT_EQ(t.period(), 0);
  EXPECT_FALSE(fake.running(t));
}

TEST(Timer, PeriodsBelowTheShortestIntervalTickAtIt) {
  FakePlatform fake;
  Timer t("t");
  int ticks = 0;
  t.onTick = [&] { ++ticks; };
  t.setPeriod(1);
  fake.advance(100);
  // Period 1 over 100 ms gives 10 ticks, one per 10 ms, not 100.
  EXPECT_EQ(ticks, 10);
  t.setPeriod(25);
  ticks = 0;
  fake.advance(100);
  // At 25 ms the ticks fall at 25, 50, 75 and 100.
  EXPECT_EQ(ticks, 4);
  t.setPeriod(0);
  fake.advance(100);
  EXPECT_EQ(ticks, 4);
}

TEST(Timer, RewritingTheCurrentPeriodDoesNotDelayTheNextTick) {
  FakePlatform fake;
  Timer t("t");
  std::vector<int> at;
  t.onTick = [&] { at.push_back(fake.now()); };
  t.setPeriod(30);
  fake.advance(20);
  t.setPeriod(30);  // same value: the tick due at 30 stays due at 30
  fake.advance(20);
  EXPECT_EQ(at, (std::vector<int>{30}));
  t.setPeriod(31);  // a new value restarts: next tick 31 ms after now (40)
  fake.advance(40);
  EXPECT_EQ(at, (std::vector<int>{30, 71}));
}

TEST(Timer, AHandlerMayStopItsOwnTimer) {
  FakePlatform fake;
  Timer t("t");
  int ticks = 0;
  t.onTick = [&] { if (++ticks == 2) t.setPeriod(0); };
  t.setPeriod(10);
  fake.advance(100);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(t.period(), 0);
}

TEST(Timer, ADozingTimerSleepsUntilInputOrAWake) {
  FakePlatform fake;
  Timer t("t");
  int ticks = 0;
  t.onTick = [&] { ++ticks; };
  t.setPeriod(1);
  t.wake();  // not dozing: changes nothing
  fake.advance(10);
  EXPECT_EQ(ticks, 1);
  t.doze();
  fake.advance(100);
  EXPECT_EQ(ticks, 1);
  t.wake();
  fake.advance(10);
  EXPECT_EQ(ticks, 2);
  t.doze();
  fake.movePointer(3, 4);
  fake.advance(10);
  EXPECT_EQ(ticks, 3);
}
