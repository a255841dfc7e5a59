// Window discovery for auto-framing: the rectangles of the visible top-level windows and of their
// direct children, gathered once at start-up into windowRects, and the rectangle under a point.
//
// Rectangles here are window rectangles in screen pixels: right and bottom are one past the
// window's last pixel. windowRects runs front to back, and each accepted window's children come
// right before the window itself, so the first rectangle that holds a point is the innermost
// window of the frontmost one there.
#pragma once

#include <vector>

#include "state/globals.h"
#include "ui/geometry.h"
#include "ui/platform.h"

// Whether a window may be framed: it is visible, not minimised, and not one of the desktop's own
// windows (wallpaper, input helpers), told by their fixed titles and classes.
bool acceptedForFraming(const PlatformWindow& window);

// A window that hangs over the top or left screen edge by n pixels is taken to hang over the
// opposite edge by as much too (a maximised window's border): both edges are pulled in by n.
// A platform whose window managers hang nothing over the edge (X11) hands out rectangles
// already clipped to the screen, which this leaves as they are.
Rect adjustedWindowRect(Rect r);

// The framing rectangles of `windows` (front to back): for each accepted window its children's
// adjusted rectangles, then its own.
WindowRectList framingRects(const std::vector<PlatformWindow>& windows);

// Appends framingRects of the platform's windows to windowRects; start-up empties it before.
void discoverWindows();

// The first rectangle of windowRects that holds `p`, or the whole screen (0, 0, width, height).
Rect windowRectAt(Point p);
