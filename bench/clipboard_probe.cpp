// Copy figures on the X display in DISPLAY, one run: the capture window shown with a screen-sized
// picture; then the copy as the copy button makes it (the clipboard set, the window closed), and
// the times, in milliseconds from that moment, until the window is destroyed on the server
// ("windows_gone_ms") and until the program would exit ("program_end_ms"). Then xclip pastes the
// PNG: the first paste right away (it may wait for the encoding in the clipboard's child), then a
// second one. Prints one line of key=value pairs.
// `clipboard_probe --root-picture` only lays that picture on the root window, for the whole
// program to capture a desktop whose PNG is of a realistic size, and ends.
#include <QApplication>
#include <QTimer>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "output/encoders.h"
#include "platform/x11/x11_platform.h"
#include "ui/sprite_stage.h"

#include <X11/Xlib.h>  // last: its macros clash with Qt's names
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A screen-like picture: smooth bands and a noisy third, so the PNG is of a realistic size.
PictureBytes picture(int width, int height) {
  PictureBytes p = makeBlankBmp(width, height, 24);
  const auto info = readBmpInfo(p);
  uint8_t* d = p.mutableData();
  uint32_t seed = 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = d + info->rowOffset(y) + static_cast<size_t>(x) * 3;
      seed = seed * 1103515245 + 12345;
      const bool noisy = x > width * 2 / 3;
      px[0] = static_cast<uint8_t>(noisy ? seed >> 16 : x / 16);
      px[1] = static_cast<uint8_t>(y / 9);
      px[2] = static_cast<uint8_t>((x / 40 + y / 40) % 2 ? 230 : 30);
    }
  return p;
}

// The root window's background, kept after this client ends.
int layRootPicture() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  const int screen = DefaultScreen(dpy);
  const int width = DisplayWidth(dpy, screen), height = DisplayHeight(dpy, screen);
  const PictureBytes bmp = picture(width, height);
  const auto info = readBmpInfo(bmp);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = bmp.data() + info->rowOffset(y) + static_cast<size_t>(x) * 3;
      pixels[static_cast<size_t>(y) * width + x] = px[0] | px[1] << 8 | px[2] << 16;
    }
  const Window root = RootWindow(dpy, screen);
  const Pixmap pixmap = XCreatePixmap(dpy, root, width, height, DefaultDepth(dpy, screen));
  XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
  XPutImage(dpy, pixmap, DefaultGC(dpy, screen), image, 0, 0, 0, 0, width, height);
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(dpy, root, pixmap);
  XClearWindow(dpy, root);
  XSetCloseDownMode(dpy, RetainPermanent);
  XCloseDisplay(dpy);
  return 0;
}

double timedPaste() {
  const auto t = Clock::now();
  if (std::system("xclip -o -selection clipboard -t image/png > /dev/null") != 0) return -1;
  return msSince(t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--root-picture") return layRootPicture();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  X11Platform platform;
  platform.setClipboardServerProgram(ORVEX_BINARY);
  setPlatform(&platform);
  const PictureBytes bmp = picture(platform.screenWidth(), platform.screenHeight());
  SpriteStage stage;
  stage.reset(platform.screenWidth(), platform.screenHeight());
  platform.attachCaptureStage(stage);
  platform.moveCaptureWindow(0, 0, platform.screenWidth(), platform.screenHeight());
  platform.showCaptureWindow();

  double gone = -1, end = -1;
  Clock::time_point start;
  std::thread waiter;
  Display* display = nullptr;
  QTimer::singleShot(500, [&] {
    Display* watcher = XOpenDisplay(nullptr);
    Window window = 0;
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle() && w->title() == QStringLiteral("ORVEX")) window = w->winId();
    XSelectInput(watcher, window, StructureNotifyMask);
    XSync(watcher, False);
    start = Clock::now();
    std::thread wait([&, watcher] {
      // Given up after 5 s: gone stays -1.
      while (msSince(start) < 5000) {
        while (XPending(watcher)) {
          XEvent e;
          XNextEvent(watcher, &e);
          if (e.type == DestroyNotify) {
            gone = msSince(start);
            return;
          }
        }
        pollfd p{ConnectionNumber(watcher), POLLIN, 0};
        poll(&p, 1, 10);
      }
    });
    platform.setClipboard({{"image/png", [bmp] { return encodePng(bmp); }},
                           {"image/bmp", [bmp] { return bmp.toVector(); }}});
    platform.closeCaptureWindow();
    // The toolkit sends the window's destruction when the loop next waits, as after a click.
    waiter = std::move(wait);
    display = watcher;
  });
  QApplication::exec();
  end = msSince(start);
  waiter.join();
  XCloseDisplay(display);
  const double first = timedPaste(), second = timedPaste();
  std::printf("windows_gone_ms=%.1f program_end_ms=%.1f first_paste_ms=%.1f paste_ms=%.1f\n", gone, end, first, second);
  // Another client takes the clipboard: the child ends.
  std::system("printf x | xclip -i -selection clipboard -loops 1 >/dev/null 2>&1 &");
  while (platform.clipboardServer() > 0 && !platform.reapClipboardServer()) poll(nullptr, 0, 10);
  setPlatform(nullptr);
  return 0;
}
