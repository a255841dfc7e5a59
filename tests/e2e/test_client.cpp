// orvex_test_client: shows the windows of test_scene.h on $DISPLAY, prints the ready line once
// all of them are on screen, then stays up until killed. With --edges it also shows the windows
// that stand partly off the screen.
//
// Colours are window background pixels, so the X server repaints them on every exposure and the
// client never has to draw.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

#include "test_scene.h"

namespace {

using namespace orvex::e2e;
using namespace orvex::e2e::scene;

unsigned long allocPixel(Display* dpy, Rgb colour) {
  XColor c{};
  c.red = static_cast<unsigned short>(colour.r * 257);
  c.green = static_cast<unsigned short>(colour.g * 257);
  c.blue = static_cast<unsigned short>(colour.b * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  XAllocColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
  return c.pixel;
}

Window createWindow(Display* dpy, Window parent, const SceneWindow& s) {
  Window w = XCreateSimpleWindow(dpy, parent, s.box.x, s.box.y, static_cast<unsigned>(s.box.w),
                                 static_cast<unsigned>(s.box.h), 0, 0, allocPixel(dpy, s.colour));
  XSelectInput(dpy, w, ExposureMask | StructureNotifyMask);
  XStoreName(dpy, w, s.name);
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False),
                  XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(s.name), static_cast<int>(strlen(s.name)));
  return w;
}

// StaticGravity asks the window manager to leave the client area itself at (x, y) and put its
// frame around it, rather than putting the frame's corner there.
Window createTopLevel(Display* dpy, const SceneWindow& s) {
  Window w = createWindow(dpy, DefaultRootWindow(dpy), s);
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  hints.x = s.box.x;
  hints.y = s.box.y;
  hints.width = s.box.w;
  hints.height = s.box.h;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(dpy, w, &hints);
  // Never focused, so the window manager never redraws the frames in their focused look: the
  // screen stays as it was when the client said it was ready.
  XWMHints wmHints{};
  wmHints.flags = InputHint;
  wmHints.input = False;
  XSetWMHints(dpy, w, &wmHints);
  std::string cls = kClientClass;
  XClassHint classHint{cls.data(), cls.data()};
  XSetClassHint(dpy, w, &classHint);
  // So that a window list can tell a program's own windows by their process.
  const long pid = getpid();
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  return w;
}

// The ancestor that is a child of the root: the window manager's frame, or the window itself.
Window topLevelOf(Display* dpy, Window w) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return w;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

bool windowManagerRuns(Display* dpy, int screen) {
  std::string selection = "WM_S" + std::to_string(screen);
  return XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
}

}  // namespace

int main(int argc, char** argv) {
  const bool edges = argc > 1 && std::string(argv[1]) == "--edges";
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    fprintf(stderr, "orvex_test_client: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  if (DisplayWidth(dpy, screen) < kMinScreenWidth || DisplayHeight(dpy, screen) < kMinScreenHeight) {
    fprintf(stderr, "orvex_test_client: screen smaller than %dx%d\n", kMinScreenWidth, kMinScreenHeight);
    return 1;
  }

  Window root = RootWindow(dpy, screen);
  XSetWindowBackground(dpy, root, allocPixel(dpy, kRootColour));
  XClearWindow(dpy, root);

  Window red = createTopLevel(dpy, kRed);
  Window green = createWindow(dpy, red, kGreen);
  Window blue = createWindow(dpy, red, kBlue);
  Window yellow = createTopLevel(dpy, kYellow);
  Window minimised = createTopLevel(dpy, kMinimised);
  XMapSubwindows(dpy, red);
  XMapWindow(dpy, red);
  XMapWindow(dpy, yellow);
  XMapWindow(dpy, minimised);
  std::set<Window> unexposed{red, green, blue, yellow};
  if (edges)
    for (const SceneWindow* s : {&kLeftEdge, &kTopEdge}) {
      const Window w = createTopLevel(dpy, *s);
      XMapWindow(dpy, w);
      unexposed.insert(w);
    }

  // Without a window manager nobody would act on an iconify request: withdraw instead, which
  // leaves the window just as invisible. A window manager may animate the iconify with the frame
  // still mapped, so it counts as hidden once window and frame are both unmapped.
  const bool managed = windowManagerRuns(dpy, screen);
  std::set<Window> toUnmap;
  enum { Mapping, Hiding, Hidden } minimisedState = Mapping;
  while (!unexposed.empty() || minimisedState != Hidden) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == Expose) {
      unexposed.erase(ev.xexpose.window);
    } else if (ev.type == MapNotify && ev.xmap.window == minimised && minimisedState == Mapping) {
      const Window frame = topLevelOf(dpy, minimised);
      if (frame != minimised) XSelectInput(dpy, frame, StructureNotifyMask);
      toUnmap = {minimised, frame};
      if (managed)
        XIconifyWindow(dpy, minimised, screen);
      else
        XUnmapWindow(dpy, minimised);
      minimisedState = Hiding;
    } else if ((ev.type == UnmapNotify || ev.type == DestroyNotify) && minimisedState == Hiding) {
      toUnmap.erase(ev.type == UnmapNotify ? ev.xunmap.window : ev.xdestroywindow.window);
      if (toUnmap.empty()) minimisedState = Hidden;
    }
  }
  XSync(dpy, False);
  printf("%s\n", kReadyLine);
  fflush(stdout);

  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
  }
}
