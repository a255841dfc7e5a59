#include "platform/x11/startup_checks.h"

#include <QString>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

int realStderr = STDERR_FILENO;  // stderr itself, also while a ToolkitStartWatch holds it
std::string displayShown;        // the display a ToolkitStartWatch watches, for its message

[[noreturn]] void fail(const std::string& line) {
  const std::string text = "orvex: " + line + "\n";
  ssize_t ignored = write(realStderr, text.data(), text.size());
  (void)ignored;
  // The capture thread may still be at work; its shared memory is already marked for removal.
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

}  // namespace

void installXErrorHandlers() {
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(connectionLost);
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
