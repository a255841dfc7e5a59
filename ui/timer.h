// Timer: a period in milliseconds that is also the handler's mode code.
//
// A read returns exactly the value last written (a negative write counts as 0). Writing the value
// the timer already has changes nothing: it is not restarted, so its next tick is not delayed.
// Any other write stops the timer and, when above 0, starts it again with that interval; the
// platform never ticks faster than kShortestTimerInterval. Ticks run on the UI thread.
#pragma once

#include <functional>
#include <string>

constexpr int kShortestTimerInterval = 10;  // ms; shorter periods tick at this rate

class Timer {
 public:
  explicit Timer(std::string name) : name_(std::move(name)) {}
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void setPeriod(int ms);
  int period() const { return period_; }
  const std::string& name() const { return name_; }

  // Stops without a handler call and forgets the handler: the start state.
  void reset();

  // No ticks until the next user input; the period stays as it is. For a handler whose result
  // depends only on the input and that just changed nothing.
  void doze();
  // Ticks again at its period if dozing: for a change the timer's handler follows that did not
  // come from input.
  void wake();

  // Called by the platform when the interval has passed.
  void tick() {
    if (onTick) onTick();
  }

  std::function<void()> onTick;

 private:
  std::string name_;
  int period_ = 0;
};
