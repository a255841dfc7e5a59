// The top-level windows for auto-framing, front to back, in stage pixels.
//
// EnumWindows visits the top-level windows in Z order, front first. A window is listed when it
// is visible (IsWindowVisible), not cloaked by DWM (on another virtual desktop, a suspended store
// app: visible to Windows, absent from the screen) and not one of this process's windows. Its
// rectangle is DWM's extended frame bounds where DWM gives them, which leave out the invisible
// resize borders of Windows 10 and later, else GetWindowRect; its children are its direct
// children's window rectangles in Z order, whatever their visibility. Right and bottom are one
// past the last pixel; nothing is clipped to the screen (the framing adjusts a maximised
// window's overhang itself).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/virtual_screen.h"
#include "ui/platform.h"

// What Windows says of one top-level window, in screen pixels: the facts the list is made from.
struct WindowRecord {
  bool visible = false;             // IsWindowVisible
  bool cloaked = false;             // DWMWA_CLOAKED is set
  bool ours = false;                // made by this process
  bool minimised = false;           // IsIconic
  Rect windowRect;                  // GetWindowRect
  std::optional<Rect> frameBounds;  // DWMWA_EXTENDED_FRAME_BOUNDS, when DWM answered
  std::string title;                // GetWindowTextW, "" when it has none
  std::string className;            // GetClassNameW
  std::vector<Rect> children;       // direct children's GetWindowRect, front to back
};

// The listed windows among `records` (front to back), moved to stage pixels. Frame bounds with
// no pixel in them (DWM's answer for a window it does not compose) count as none.
std::vector<PlatformWindow> listedWindows(const std::vector<WindowRecord>& records, const VirtualScreen& screen);

// Every top-level window now, front to back. Only what listedWindows needs is read: a window
// that is hidden, cloaked or ours is recorded without its title, class, frame or children.
std::vector<WindowRecord> enumerateWindows();
