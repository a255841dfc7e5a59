/*
 * Wraps Qt's own X11 connection in small Xlib queries and commands: the screen size, the pointer
 * position, the focus window, taking the focus, and flushing. Each function returns zeros or does
 * nothing when the display is null.
 */
#include "platform/x11/x_screen.h"

#include <QGuiApplication>

#include <X11/Xlib.h>  // last: its macros clash with ordinary names

Display* xDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

ScreenSize xScreenSize(Display* dpy) {
  if (!dpy) return {};
  const int screen = DefaultScreen(dpy);
  return {DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
}

Point xPointerPosition(Display* dpy) {
  if (!dpy) return {};
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // XQueryPointer fails when the pointer is on another screen, and this then reports (0, 0).
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask)) return {};
  return {x, y};
}

void xFlush(Display* display) {
  if (display) XFlush(display);
}

unsigned long xFocusWindow(Display* display) {
  if (!display) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // A focus of PointerRoot is reported as 0, the same as no focus.
  return focus == PointerRoot ? 0 : focus;
}

void xTakeFocus(Display* display, unsigned long window) {
  if (!display) return;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}
