// A modal dialog run above the capture window. Such a dialog is outside the window manager's
// care: were it to go while it has the keyboard focus, the focus would fall back to the root,
// and the window manager would give it to a window of its own at a time later than any event
// Qt could cite when asking for it back (the question before replacing a file closes, and the
// save dialog comes back without the keyboard). So, as it closes, the dialog first hands the
// focus to the window named here, the overlay.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QWindow>
#include <type_traits>

#include "platform/x11/x_screen.h"

template <class Base>
class DialogAbove : public Base {
 public:
  QWindow* focusAfter = nullptr;

  // A dialog closes through done(); a message box closes on a button without it, but says which
  // button first.
  template <class... Args>
  explicit DialogAbove(Args&&... args) : Base(std::forward<Args>(args)...) {
    if constexpr (std::is_base_of_v<QMessageBox, Base>)
      QObject::connect(this, &QMessageBox::buttonClicked, this, [this] { handOver(); });
  }
  void done(int result) override {
    handOver();
    Base::done(result);
  }

 private:
  void handOver() {
    if (focusAfter && focusAfter->isVisible()) xTakeFocus(xDisplay(), focusAfter->winId());
  }
};
