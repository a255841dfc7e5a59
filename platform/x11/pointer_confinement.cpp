#include "platform/x11/pointer_confinement.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

bool PointerConfinement::confine(Display* display, int x, int y, int width, int height) {
  release();
  if (!display || width < 1 || height < 1) return false;
  int eventBase = 0, errorBase = 0, major = 5, minor = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase) || !XFixesQueryVersion(display, &major, &minor) ||
      major < 5)
    return false;
  const Window root = DefaultRootWindow(display);
  // A pointer moving right or down onto a barrier stops one pixel before it, moving left or up
  // it stops on it: the right and bottom barriers lie just past the last column and row.
  const int left = x, top = y, right = x + width, bottom = y + height;
  barriers_ = {
      XFixesCreatePointerBarrier(display, root, left, top, left, bottom, BarrierPositiveX, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, right, top, right, bottom, BarrierNegativeX, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, left, top, right, top, BarrierPositiveY, 0, nullptr),
      XFixesCreatePointerBarrier(display, root, left, bottom, right, bottom, BarrierNegativeY, 0, nullptr),
  };
  display_ = display;
  left_ = left;
  top_ = top;
  right_ = right - 1;
  bottom_ = bottom - 1;
  XFlush(display);
  return true;
}

void PointerConfinement::release() {
  if (!display_) return;
  for (unsigned long& barrier : barriers_) {
    if (barrier != 0) XFixesDestroyPointerBarrier(display_, barrier);
    barrier = 0;
  }
  XFlush(display_);
  display_ = nullptr;
}

bool PointerConfinement::putBack(int& x, int& y) {
  if (!display_) return false;
  const int inX = std::clamp(x, left_, right_), inY = std::clamp(y, top_, bottom_);
  if (inX == x && inY == y) return false;
  x = inX;
  y = inY;
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
  XFlush(display_);
  return true;
}
