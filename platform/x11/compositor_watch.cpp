/*
 * Tracks whether the _NET_WM_CM_S<screen> selection has an owner. The constructor asks XFixes for
 * owner-change events on the root window and installs itself in Qt's native event stream. Each
 * such event brings a fresh XGetSelectionOwner query, and the callback runs only when the answer
 * flips. Without XFixes, the answer taken at construction stays for good.
 */
#include "platform/x11/compositor_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <string>

#include "platform/x11/x_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {
constexpr int kXcbEventMask = 0x7f;  // the top bit marks events sent by another client
}  // namespace

CompositorWatch::CompositorWatch(std::function<void(bool)> changed) : changed_(std::move(changed)) {
  display_ = xDisplay();
  if (!display_) return;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
  selection_ = XInternAtom(display_, name.c_str(), False);
  int errorBase = 0;
  if (XFixesQueryExtension(display_, &eventBase_, &errorBase)) {
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    QCoreApplication::instance()->installNativeEventFilter(this);
  } else {
    eventBase_ = -1;
  }
  // This is read after the input is selected. A change before it shows in this answer, and a
  // change after it arrives as an event.
  running_ = ownerPresent();
}

CompositorWatch::~CompositorWatch() {
  // Nothing was selected or installed when there was no display or no XFixes, so there is nothing
  // to undo.
  if (eventBase_ < 0 || !display_) return;
  XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_, 0);
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositorWatch::ownerPresent() const {
  return display_ && XGetSelectionOwner(display_, selection_) != 0;
}

// Any change of the selection's owner is asked again: the event says who took it, not whether
// anyone holds it by the time it is read.
bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || eventBase_ < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(message);
  if ((bytes[0] & kXcbEventMask) != eventBase_ + XFixesSelectionNotify) return false;
  const bool now = ownerPresent();
  // An event that leaves the answer unchanged, such as one owner replacing another, never reaches
  // the callback.
  if (now == running_) return false;
  running_ = now;
  if (changed_) changed_(now);
  // Always false, so Qt still handles the event as usual.
  return false;
}
