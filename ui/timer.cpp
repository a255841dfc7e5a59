/*
 * Keeps the platform's timer in step with the stored period; each platform call is skipped while
 * the period is 0 or no platform exists.
 */
#include "ui/timer.h"

#include <algorithm>

#include "ui/platform.h"

Timer::~Timer() {
  if (period_ > 0 && hasPlatform()) platform().stopTimer(*this);
}

void Timer::setPeriod(int ms) {
  ms = std::max(ms, 0);
  if (ms == period_) return;
  if (period_ > 0 && hasPlatform()) platform().stopTimer(*this);
  period_ = ms;
  // A 3 ms period starts at a 10 ms interval, yet period() still reads 3.
  if (period_ > 0 && hasPlatform()) platform().startTimer(*this, std::max(period_, kShortestTimerInterval));
}

void Timer::reset() {
  setPeriod(0);
  onTick = nullptr;
}

void Timer::doze() {
  if (period_ > 0 && hasPlatform()) platform().dozeTimer(*this);
}

void Timer::wake() {
  if (period_ > 0 && hasPlatform()) platform().wakeTimer(*this);
}
