// orvex: freeze the screen first, then start Qt and the program.
#include <QApplication>
#include <optional>
#include <string>
#include <thread>

#include "app/capture_window.h"
#include "state/globals.h"
#include "platform/x11/clipboard_server.h"
#include "platform/x11/command_line.h"
#include "platform/x11/screen_grab.h"
#include "platform/x11/startup_checks.h"
#include "platform/x11/x11_platform.h"

#include <X11/Xlib.h>  // last: its macros (None, Status) clash with ordinary names

int main(int argc, char** argv) {
  // A copy's server is this binary again, exec'd so that it holds nothing of the program's
  // memory but what it serves; it never starts the toolkit.
  if (const std::optional<int> code = serveClipboardIfAsked(argc, argv)) return *code;
  if (const std::optional<int> code = handleCommandLine(argc, argv)) return *code;
  traceStartup("main");
  // The frozen moment is the moment of launch: the capture is taken first thing, on its own
  // connection and thread, and turned into a picture while Qt starts on the main thread.
  installXErrorHandlers();  // before the capture thread: they are the whole process's
  Display* dpy = openCapturableDisplay();  // says why when there is none
  if (!dpy) return 1;
  if (!screenCanShowOverlay(dpy)) {
    XCloseDisplay(dpy);
    return 1;
  }
  const std::string displayName = DisplayString(dpy);  // the capture thread closes dpy
  PictureBytes screen;
  std::thread grabber([dpy, &screen] {
    screen = grabRootWindow(dpy);
    XCloseDisplay(dpy);
    traceStartup("screen grabbed");
  });
  qputenv("QT_QPA_PLATFORM", "xcb");
  // The overlay paints with the raster engine: probing for GL integration only delays the
  // first frame.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  std::optional<ToolkitStartWatch> watch(std::in_place, displayName.c_str());
  QApplication app(argc, argv);
  watch.reset();
  QApplication::setApplicationName(QStringLiteral("ORVEX"));
  QApplication::setQuitOnLastWindowClosed(false);
  traceStartup("application up");
  // The window and its frame memory are made while the capture thread still works.
  X11Platform platform;
  traceStartup("window prepared");
  grabber.join();
  platform.setScreen(std::move(screen));
  setPlatform(&platform);
  startProgram();
  traceStartup("program started");
  const int code = QApplication::exec();
  resetProgramState();  // the drawing layer's fonts and images must not outlive the application
  setPlatform(nullptr);
  return code;
}
