#include "platform/x11/startup_checks.h"

#include <string>

#include <unistd.h>

#include <X11/Xlib.h>

namespace {

int realStderr = STDERR_FILENO;

[[noreturn]] void fail(const std::string& line) {
  const std::string text = "orvex: " + line + "\n";
  ssize_t ignored = write(realStderr, text.data(), text.size());
  (void)ignored;
  // The capture thread may still be at work; its shared memory is already marked for removal.
  _exit(1);
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

int connectionLost(Display* display) { fail(std::string("lost the connection to the X display ") + DisplayString(display)); }

}  // namespace

void installXErrorHandlers() {
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(connectionLost);
}
