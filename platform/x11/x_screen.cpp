#include "platform/x11/x_screen.h"

#include <X11/Xlib.h>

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
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask)) return {};
  return {x, y};
}

void xFlush(Display* display) {
  if (display) XFlush(display);
}

void xTakeFocus(Display* display, unsigned long window) {
  if (!display) return;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}
