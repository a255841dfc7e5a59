// orvex: freeze the screen first, then start Qt and the program.
#include <QApplication>
#include <cstdio>
#include <thread>

#include "app/capture_window.h"
#include "app/globals.h"
#include "platform/x11/screen_grab.h"
#include "platform/x11/x11_platform.h"

#include <X11/Xlib.h>  // last: its macros (None, Status) clash with ordinary names

int main(int argc, char** argv) {
  traceStartup("main");
  // The frozen moment is the moment of launch: the capture is taken first thing, on its own
  // connection and thread, and turned into a picture while Qt starts on the main thread.
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "orvex: cannot open the X display\n");
    return 1;
  }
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
  QApplication app(argc, argv);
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
