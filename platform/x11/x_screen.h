// What the X server says about the screen and the pointer, in device pixels. Qt's own figures
// are logical and rounded at fractional scale factors, and describe one monitor, while the
// overlay covers the whole X screen that the capture froze.
#pragma once

#include "ui/geometry.h"

struct _XDisplay;

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Qt's own connection to the X server; null without a Qt application on X11.
_XDisplay* xDisplay();
// The default screen's size (all monitors together); 0 x 0 without a display.
ScreenSize xScreenSize(_XDisplay* display);
// The pointer on the default screen's root; (0, 0) without a display or off this screen.
Point xPointerPosition(_XDisplay* display);
// Sends what the connection holds to the server now; nothing without a display.
void xFlush(_XDisplay* display);
// Gives the keyboard focus to a viewable window at the server's current time, so that no
// earlier focus change (a window manager's, made while no window of ours had the focus)
// outranks it; nothing without a display.
void xTakeFocus(_XDisplay* display, unsigned long window);
// The window that has the keyboard focus at the server now; 0 without a display or with none.
unsigned long xFocusWindow(_XDisplay* display);
