// orvex: freeze the screen first, then start Qt and the program.
#include <QApplication>
#include <cstdio>

#include "app/capture_window.h"
#include "platform/x11/screen_grab.h"
#include "platform/x11/x11_platform.h"

#include <X11/Xlib.h>  // last: its macros (None, Status) clash with ordinary names

int main(int argc, char** argv) {
  // The frozen moment is the moment of launch: capture before Qt spends time starting.
  PictureBytes screen;
  if (Display* dpy = XOpenDisplay(nullptr)) {
    screen = grabRootWindow(dpy);
    XCloseDisplay(dpy);
  } else {
    std::fprintf(stderr, "orvex: cannot open the X display\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  // The overlay paints with the raster engine: probing for GL integration only delays the
  // first frame.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ORVEX"));
  QApplication::setQuitOnLastWindowClosed(false);
  X11Platform platform(std::move(screen));
  setPlatform(&platform);
  startProgram();
  const int code = QApplication::exec();
  setPlatform(nullptr);
  return code;
}
