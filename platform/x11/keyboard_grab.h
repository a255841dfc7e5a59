// The capture window's hold on the keyboard. A hotkey daemon that started the program may still
// hold the keyboard until its key comes up, so a grab that fails is tried again from the event
// loop for a while rather than given up: nothing waits for it, the first frame least of all.
#pragma once

#include <QTimer>

class QWindow;

class KeyboardGrab {
 public:
  explicit KeyboardGrab(QWindow& window);
  // Takes the keyboard now, or keeps trying every kRetryMs for up to kGiveUpMs.
  void take();
  void release();

 private:
  static constexpr int kRetryMs = 30;
  static constexpr int kGiveUpMs = 1500;
  QWindow& window_;
  QTimer retry_;
  int triesLeft_ = 0;
};
