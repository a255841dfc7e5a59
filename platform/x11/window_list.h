// The top-level windows of an X display, front to back, for auto-framing.
//
// A top-level window is a child of the root. Under a reparenting window manager that is the
// manager's frame and the application's window (the client) sits inside it: the entry then has
// the frame's rect, the client's title, class and state, and as children the client's own
// children followed by the client itself, so a pointer over the client area frames the client
// and one over the title bar the whole frame. Without a window manager the client is the
// top-level itself and its children are its own.
//
// - Rects are root pixels, border included, right and bottom one past the last pixel, clipped
//   to the screen: a window partly off it is what the user sees of it. A client side decorated
//   window's invisible margin (_GTK_FRAME_EXTENTS) is taken off its rect and off its frame's.
// - Left out entirely: desktop windows (_NET_WM_WINDOW_TYPE_DESKTOP), the caller's own windows
//   and windows with no pixel on the screen; children with none are left out of `children`. Unmapped and input-only windows are listed with visible == false; for a hidden
//   window that belongs to no application (toolkits keep many of them) only the rect is read,
//   and children are read for visible windows only.
// - Windows may vanish while they are read: such a window is skipped, never an error.
#pragma once

#include <vector>

#include "ui/platform.h"

struct _XDisplay;  // Xlib's Display

// The program's own windows, which the list leaves out.
struct OwnWindows {
  long pid = 0;                         // clients whose _NET_WM_PID is this; 0 for none
  std::vector<unsigned long> windows;   // X ids, as top-level or as client
};

std::vector<PlatformWindow> listTopLevelWindows(_XDisplay* display, const OwnWindows& own = {});
