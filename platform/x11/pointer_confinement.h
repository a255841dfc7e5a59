// Keeps the pointer inside a rectangle of the screen while a stroke is drawn. X confines an
// active pointer grab to a window, so the rectangle becomes an input-only window at the bottom
// of the stack (never under the pointer, so it takes no events) and the capture window grabs
// the pointer, confined to it.
//
// The confinement ends with release(), with the destruction of this object, and, should the
// program die, with its connection: the server drops a client's grabs and windows when it goes.
#pragma once

#include "ui/geometry.h"

struct _XDisplay;

class PointerConfinement {
 public:
  PointerConfinement() = default;
  PointerConfinement(const PointerConfinement&) = delete;
  PointerConfinement& operator=(const PointerConfinement&) = delete;
  ~PointerConfinement() { release(); }

  // Confines the pointer to the device-pixel box (x, y, width, height) by a grab for
  // grabWindow, whose events keep arriving as before. Replaces a confinement in force.
  // Answers whether the server granted the grab.
  bool confine(_XDisplay* display, unsigned long grabWindow, int x, int y, int width, int height);
  void release();
  bool active() const { return window_ != 0; }

 private:
  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;  // the input-only window the pointer is confined to
};
