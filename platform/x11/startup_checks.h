// What can stop the program before its first frame on a real X server. Each is answered with one
// line on stderr and exit code 1, before anything shows and with nothing left behind.
#pragma once

#include <QtGlobal>

struct _XDisplay;  // Xlib's Display

// The process's X error handlers, installed before any thread uses Xlib (they are process-wide,
// and Xlib's default ones end the process): protocol errors are ignored, since every call that
// can fail says so in its own result; a lost connection ends the program with one line. The
// toolkit installs handlers of its own later that behave alike.
void installXErrorHandlers();

// The X display to capture, opened; null when there is none this program can serve, after one
// line on stderr that says why and what to do: DISPLAY unset, no server answering there, or a
// Wayland session. There the X server is XWayland, which cannot read the windows of the Wayland
// programs and hands back black for them; the rule, checked before any window exists:
//  - XDG_SESSION_TYPE=wayland: the login session is Wayland, so DISPLAY is its XWayland;
//  - the server is XWayland by its own account: it has the XWAYLAND extension (23.1 on), or a
//    monitor named XWAYLAND<n> (earlier ones name their outputs so, and RandR makes a monitor of
//    each output).
// WAYLAND_DISPLAY alone says nothing: a Wayland compositor nested in an X11 session sets it.
[[nodiscard]] _XDisplay* openCapturableDisplay();

// Whether the overlay can be drawn on the default screen: a true-colour visual of 16, 24 or 32
// bits. When not, says why on stderr. Reads only what the connection set-up brought.
[[nodiscard]] bool screenCanShowOverlay(_XDisplay* display);

// Held while the toolkit starts (around the QApplication constructor). The toolkit gives up on
// a server that refuses it a connection (at its client limit, or gone) with several lines and
// an abort; while this is held that becomes one line and exit code 1. Whatever else is written
// to stderr meanwhile comes out when it is released.
class ToolkitStartWatch {
 public:
  explicit ToolkitStartWatch(const char* displayName);
  ~ToolkitStartWatch();
  ToolkitStartWatch(const ToolkitStartWatch&) = delete;
  ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;

 private:
  QtMessageHandler previous_ = nullptr;
  int held_ = -1;  // where stderr's writes go meanwhile
};
