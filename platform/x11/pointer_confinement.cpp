#include "platform/x11/pointer_confinement.h"

#include <X11/Xlib.h>

bool PointerConfinement::confine(Display* display, Window grabWindow, int x, int y, int width, int height) {
  release();
  if (!display || grabWindow == 0 || width < 1 || height < 1) return false;
  display_ = display;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // the window manager neither frames nor moves it
  window_ = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, CWOverrideRedirect,
                          &attributes);
  XMapWindow(display, window_);
  XLowerWindow(display, window_);
  // Every pointer event goes to the grab window (owner events off), so the confining window
  // never sees one even where it lies under the pointer.
  const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  const int status =
      XGrabPointer(display, grabWindow, False, mask, GrabModeAsync, GrabModeAsync, window_, None, CurrentTime);
  XFlush(display);
  if (status != GrabSuccess) {
    release();
    return false;
  }
  return true;
}

void PointerConfinement::release() {
  if (!display_ || window_ == 0) return;
  XUngrabPointer(display_, CurrentTime);
  XDestroyWindow(display_, window_);
  XFlush(display_);
  window_ = 0;
}
