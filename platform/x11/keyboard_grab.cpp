/*
 * Grabs the keyboard at once, or retries from a timer every 30 ms, stopping on success or after 50
 * tries (1500 / 30).
 */
#include "platform/x11/keyboard_grab.h"

#include <QWindow>

KeyboardGrab::KeyboardGrab(QWindow& window) : window_(window) {
  retry_.setInterval(kRetryMs);
  QObject::connect(&retry_, &QTimer::timeout, [this] {
    if (window_.setKeyboardGrabEnabled(true) || --triesLeft_ <= 0) retry_.stop();
  });
}

void KeyboardGrab::take() {
  if (window_.setKeyboardGrabEnabled(true)) {
    retry_.stop();
    return;
  }
  triesLeft_ = kGiveUpMs / kRetryMs;
  retry_.start();
}

void KeyboardGrab::release() {
  retry_.stop();
  window_.setKeyboardGrabEnabled(false);
}
