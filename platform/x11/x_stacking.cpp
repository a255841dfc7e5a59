#include "platform/x11/x_stacking.h"

#include "platform/x11/x_screen.h"

#include <QGuiApplication>

#include <X11/Xlib.h>  // last: its macros clash with ordinary names

namespace {

// The window's ancestor among the root's children; 0 when the window is gone.
Window topLevelOf(Display* dpy, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

}  // namespace

void stackJustAbove(unsigned long long window, unsigned long long owner) {
  Display* dpy = xDisplay();
  if (!dpy) return;
  const Window top = topLevelOf(dpy, static_cast<Window>(owner));
  if (top == 0 || top == static_cast<Window>(window)) return;
  XWindowChanges changes{};
  changes.sibling = top;
  changes.stack_mode = Above;
  XConfigureWindow(dpy, static_cast<Window>(window), CWSibling | CWStackMode, &changes);
  XFlush(dpy);
}
