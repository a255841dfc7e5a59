#include "platform/x11/startup_checks.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/screen_grab.h"

namespace {

int realStderr = STDERR_FILENO;  // stderr itself, also while a ToolkitStartWatch holds it
std::string displayShown;        // the display a ToolkitStartWatch watches, for its message

[[noreturn]] void fail(const std::string& line) {
  const std::string text = "orvex: " + line + "\n";
  ssize_t ignored = write(realStderr, text.data(), text.size());
  (void)ignored;
  // The capture thread may still be at work: its shared memory is let go with the process once
  // marked for removal, which it is, or is about to be.
  settleCaptureSegments();
  _exit(1);
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

int connectionLost(Display* display) { fail(std::string("lost the connection to the X display ") + DisplayString(display)); }

QtMessageHandler passOn = nullptr;  // the handler a ToolkitStartWatch stands in front of
bool connectionRefused = false;     // Qt said it could not connect to the display

void watchToolkit(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (message.contains(QLatin1String("could not connect to display"))) connectionRefused = true;
    if (passOn) passOn(type, context, message);
    return;
  }
  // Qt's own fatal message blames the installation; the reason is the warning before it.
  if (connectionRefused)
    fail("cannot open a second connection to the X display " + displayShown +
         ": the server refused it (at its client limit?) or went away");
  fail("Qt cannot start: " + message.section(QLatin1Char('\n'), 0, 0).toStdString());
}

// Whether the server is XWayland by its own account (see openCapturableDisplay).
bool serverIsXWayland(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
  int major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
      major * 100 + minor < 105)
    return false;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (!monitors) return false;
  bool xwayland = false;
  for (int i = 0; i < count && !xwayland; ++i) {
    char* atomName = XGetAtomName(display, monitors[i].name);
    if (!atomName) continue;
    const std::string_view name = atomName, prefix = "XWAYLAND";
    xwayland = name.size() > prefix.size() && name.starts_with(prefix) &&
               name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
    XFree(atomName);
  }
  XRRFreeMonitors(monitors);
  return xwayland;
}

}  // namespace

void installXErrorHandlers() {
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(connectionLost);
}

Display* openCapturableDisplay() {
  const char* sessionType = std::getenv("XDG_SESSION_TYPE");
  if (sessionType && std::strcmp(sessionType, "wayland") == 0) {
    std::fputs("orvex: this is a Wayland session (XDG_SESSION_TYPE=wayland), whose X server cannot read other "
               "programs' windows (they would come out black); log in to an X11 session to use ORVEX\n",
               stderr);
    return nullptr;
  }
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fputs("orvex: DISPLAY is unset, so there is no X display to capture; start ORVEX from an X11 session "
               "(or set DISPLAY, e.g. DISPLAY=:0)\n",
               stderr);
    return nullptr;
  }
  Display* display = XOpenDisplay(name);
  if (!display) {
    std::fprintf(stderr,
                 "orvex: cannot open the X display %s: no X server answers there, or it refuses this user; "
                 "check DISPLAY and XAUTHORITY\n",
                 name);
    return nullptr;
  }
  if (serverIsXWayland(display)) {
    std::fprintf(stderr,
                 "orvex: the X display %s is XWayland, which cannot read other programs' windows (they would "
                 "come out black); log in to an X11 session to use ORVEX\n",
                 DisplayString(display));
    XCloseDisplay(display);
    return nullptr;
  }
  return display;
}

bool screenCanShowOverlay(Display* display) {
  const int screen = DefaultScreen(display);
  const Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  if (visual->c_class == TrueColor && (depth == 16 || depth == 24 || depth == 32)) return true;
  std::fprintf(stderr, "orvex: the screen of %s has %d-bit %s colour; the overlay needs true colour of 16, 24 or 32 bits\n",
               DisplayString(display), depth, visual->c_class == TrueColor ? "true" : "indexed or grey");
  return false;
}

ToolkitStartWatch::ToolkitStartWatch(const char* displayName) {
  displayShown = displayName ? displayName : "";
  // stderr goes to a memory file meanwhile, so that what Xlib and Qt print on their way to
  // giving up is not shown when they do.
  const int saved = dup(STDERR_FILENO);
  const int held = saved >= 0 ? memfd_create("orvex-start", MFD_CLOEXEC) : -1;
  if (held >= 0 && dup2(held, STDERR_FILENO) >= 0) {
    realStderr = saved;
    held_ = held;
  } else {
    if (held >= 0) close(held);
    if (saved >= 0) close(saved);
  }
  previous_ = qInstallMessageHandler(watchToolkit);
  passOn = previous_;
}

ToolkitStartWatch::~ToolkitStartWatch() {
  qInstallMessageHandler(previous_);
  passOn = nullptr;
  if (held_ < 0) return;
  dup2(realStderr, STDERR_FILENO);
  close(realStderr);
  realStderr = STDERR_FILENO;
  char buffer[4096];
  ssize_t n;
  lseek(held_, 0, SEEK_SET);
  while ((n = read(held_, buffer, sizeof buffer)) > 0) {
    ssize_t ignored = write(STDERR_FILENO, buffer, static_cast<size_t>(n));
    (void)ignored;
  }
  close(held_);
}
