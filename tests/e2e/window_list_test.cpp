// The X11 window list on a private X server, checked against the scene client's windows and a
// few windows the test makes itself: what auto-framing gets to choose from, with a reparenting
// window manager and without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "capture/window_discovery.h"
#include "harness.h"
#include "platform/x11/window_list.h"
#include "test_scene.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace e2e = orvex::e2e;
namespace sc = orvex::e2e::scene;

Rect rectOf(const e2e::Box& b) { return {b.x, b.y, b.right(), b.bottom()}; }

std::string describe(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The whole list, for failure messages.
std::string describe(const std::vector<PlatformWindow>& windows) {
  std::string s;
  for (const PlatformWindow& w : windows) {
    s += "  '" + w.title + "' class '" + w.className + "' " + describe(w.rect) + (w.visible ? "" : " hidden") +
         (w.minimised ? " minimised" : "") + " children";
    for (const Rect& c : w.children) s += " " + describe(c);
    s += "\n";
  }
  return s;
}

const PlatformWindow* findTitled(const std::vector<PlatformWindow>& windows, std::string_view title) {
  for (const PlatformWindow& w : windows)
    if (w.title == title) return &w;
  return nullptr;
}

long indexOf(const std::vector<PlatformWindow>& windows, std::string_view title) {
  const PlatformWindow* w = findTitled(windows, title);
  return w ? w - windows.data() : -1;
}

// The outer box of a window (its X border included), asked of the server directly.
Rect outerRect(Display* dpy, e2e::WindowId w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return {};
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  const int b = a.border_width;
  return {x - b, y - b, x + a.width + b, y + a.height + b};
}

// Position of `w` in the window manager's bottom-to-top list of clients, or -1.
long stackingIndex(Display* dpy, e2e::WindowId w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                     False, XA_WINDOW, &type, &format, &count, &after, &data);
  long index = -1;
  for (unsigned long i = 0; data && i < count; ++i)
    if (reinterpret_cast<const long*>(data)[i] == static_cast<long>(w)) index = static_cast<long>(i);
  if (data) XFree(data);
  return index;
}

e2e::XSessionOptions bareServer() {
  e2e::XSessionOptions options;
  options.windowManager = false;
  return options;
}

struct Scene {
  e2e::WindowId red = 0, green = 0, blue = 0, yellow = 0;
};

Scene findScene(const e2e::XSession& x) {
  return {x.findViewableWindow(sc::kRed.name), x.findViewableWindow(sc::kGreen.name),
          x.findViewableWindow(sc::kBlue.name), x.findViewableWindow(sc::kYellow.name)};
}

TEST(X11WindowList, UnderAReparentingWindowManagerFramesHoldTheClientAndItsChildren) {
  e2e::XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  e2e::Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Display* dpy = x.display();
  const Scene s = findScene(x);
  ASSERT_TRUE(s.red && s.green && s.blue && s.yellow);
  const e2e::WindowId redFrame = x.topLevelOf(s.red), yellowFrame = x.topLevelOf(s.yellow);
  ASSERT_NE(redFrame, s.red) << "openbox reparents its clients";

  const std::vector<PlatformWindow> windows = listTopLevelWindows(dpy);
  SCOPED_TRACE("the list:\n" + describe(windows));

  const PlatformWindow* red = findTitled(windows, sc::kRed.name);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->className, sc::kClientClass);
  EXPECT_TRUE(red->visible);
  EXPECT_FALSE(red->minimised);
  EXPECT_EQ(red->rect, outerRect(dpy, redFrame)) << "the frame, title bar and border included";
  // The blue child is above the green one (created later), and the client comes after its own.
  const std::vector<Rect> redChildren = {rectOf(*x.rootBox(s.blue)), rectOf(*x.rootBox(s.green)),
                                         rectOf(*x.rootBox(s.red))};
  EXPECT_EQ(red->children, redChildren);
  EXPECT_EQ(redChildren[1].left - redChildren[2].left, sc::kGreen.box.x) << "children in root pixels";

  const PlatformWindow* minimised = findTitled(windows, sc::kMinimised.name);
  ASSERT_TRUE(minimised);
  EXPECT_TRUE(minimised->minimised);
  EXPECT_FALSE(minimised->visible);

  // Front to back is the reverse of the window manager's own stacking list.
  const long redStack = stackingIndex(dpy, s.red), yellowStack = stackingIndex(dpy, s.yellow);
  ASSERT_GE(redStack, 0);
  ASSERT_GE(yellowStack, 0);
  EXPECT_EQ(indexOf(windows, sc::kYellow.name) < indexOf(windows, sc::kRed.name), yellowStack > redStack);

  // What auto-framing keeps: the two visible scene windows and nothing of the window manager's.
  const WindowRectList redRects = {redChildren[0], redChildren[1], redChildren[2], outerRect(dpy, redFrame)};
  const WindowRectList yellowRects = {rectOf(*x.rootBox(s.yellow)), outerRect(dpy, yellowFrame)};
  WindowRectList want = yellowStack > redStack ? yellowRects : redRects;
  const WindowRectList& second = yellowStack > redStack ? redRects : yellowRects;
  want.insert(want.end(), second.begin(), second.end());
  // Openbox keeps a mapped 1 x 1 window far off screen: with no pixel on screen it is no target.
  EXPECT_EQ(framingRects(windows), want);
}

TEST(X11WindowList, TheProgramsOwnWindowsAreLeftOutByProcessOrById) {
  e2e::XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  e2e::Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const Scene s = findScene(x);
  ASSERT_TRUE(s.red && s.yellow);

  const auto byPid = listTopLevelWindows(x.display(), {client.pid(), {}});
  for (const char* name : {sc::kRed.name, sc::kYellow.name, sc::kMinimised.name})
    EXPECT_FALSE(findTitled(byPid, name)) << name << "\n" << describe(byPid);

  const auto byClientId = listTopLevelWindows(x.display(), {0, {s.red}});
  EXPECT_FALSE(findTitled(byClientId, sc::kRed.name)) << describe(byClientId);
  EXPECT_TRUE(findTitled(byClientId, sc::kYellow.name)) << describe(byClientId);

  const auto byFrameId = listTopLevelWindows(x.display(), {0, {x.topLevelOf(s.yellow)}});
  EXPECT_FALSE(findTitled(byFrameId, sc::kYellow.name)) << describe(byFrameId);
  EXPECT_TRUE(findTitled(byFrameId, sc::kRed.name)) << describe(byFrameId);
}

// A top-level window of the test's own, mapped, titled.
Window makeWindow(Display* dpy, const char* title, int x, int y, int w, int h, int border = 0) {
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                                   static_cast<unsigned>(h), static_cast<unsigned>(border), 0, 0);
  XStoreName(dpy, win, title);
  return win;
}

void setLongs(Display* dpy, Window w, const char* property, std::vector<long> values, Atom type = XA_CARDINAL) {
  XChangeProperty(dpy, w, XInternAtom(dpy, property, False), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

TEST(X11WindowList, WithoutAWindowManagerTopLevelsAreTheClients) {
  e2e::XSession x(bareServer());
  ASSERT_TRUE(x.ok()) << x.error();
  e2e::Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Display* dpy = x.display();

  // A desktop window over the whole screen, sent to the bottom.
  Window desktop = makeWindow(dpy, "orvex-desktop", 0, 0, x.width(), x.height());
  const long desktopType = static_cast<long>(XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False));
  setLongs(dpy, desktop, "_NET_WM_WINDOW_TYPE", {desktopType}, XA_ATOM);
  XMapWindow(dpy, desktop);
  XLowerWindow(dpy, desktop);
  // A client-side decorated window with a 2-pixel X border, a shadow margin of left 10, right 20,
  // top 5, bottom 30, and one child 50, 40 inside its border.
  Window csd = makeWindow(dpy, "orvex-csd", 600, 500, 300, 200, 2);
  setLongs(dpy, csd, "_GTK_FRAME_EXTENTS", {10, 20, 5, 30});
  Window csdChild = XCreateSimpleWindow(dpy, csd, 50, 40, 30, 20, 0, 0, 0);
  XMapWindow(dpy, csdChild);
  XMapWindow(dpy, csd);
  // Not on screen: never mapped, and mapped but input-only.
  makeWindow(dpy, "orvex-unmapped", 10, 10, 50, 50);
  XSetWindowAttributes none{};
  Window inputOnly = XCreateWindow(dpy, DefaultRootWindow(dpy), 20, 20, 60, 60, 0, 0, InputOnly, CopyFromParent, 0,
                                   &none);
  XMapWindow(dpy, inputOnly);
  XSync(dpy, False);

  const std::vector<PlatformWindow> windows = listTopLevelWindows(dpy);
  SCOPED_TRACE("the list:\n" + describe(windows));
  EXPECT_FALSE(findTitled(windows, "orvex-desktop"));

  const PlatformWindow* csdWindow = findTitled(windows, "orvex-csd");
  ASSERT_TRUE(csdWindow);
  EXPECT_EQ(csdWindow->rect, (Rect{600 + 10, 500 + 5, 600 + 304 - 20, 500 + 204 - 30}));
  EXPECT_EQ(csdWindow->children, (std::vector<Rect>{{652, 542, 682, 562}}));

  const PlatformWindow* red = findTitled(windows, sc::kRed.name);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->className, sc::kClientClass);
  const Rect redRect = rectOf(sc::kRed.box);
  EXPECT_EQ(red->rect, redRect);
  auto inRed = [&](const e2e::Box& b) {
    return Rect{redRect.left + b.x, redRect.top + b.y, redRect.left + b.right(), redRect.top + b.bottom()};
  };
  EXPECT_EQ(red->children, (std::vector<Rect>{inRed(sc::kBlue.box), inRed(sc::kGreen.box)}));

  // Front to back as mapped: the test's windows above the scene, yellow above red; the desktop,
  // the hidden windows and the withdrawn one are never framed.
  const WindowRectList want = {{652, 542, 682, 562}, csdWindow->rect, rectOf(sc::kYellow.box),
                               inRed(sc::kBlue.box), inRed(sc::kGreen.box), redRect};
  EXPECT_EQ(framingRects(windows), want);
}

// Shadow margins come from any program: ones that leave nothing of the window are ignored
// whole, however large, and never overflow.
TEST(X11WindowList, ShadowMarginsThatDoNotFitTheWindowAreIgnored) {
  e2e::XSession x(bareServer());
  ASSERT_TRUE(x.ok()) << x.error();
  Display* dpy = x.display();
  struct Row {
    const char* title;
    std::vector<long> extents;  // left, right, top, bottom
  };
  const Row rows[] = {
      {"orvex-left-max", {2147483647, 0, 0, 0}},
      {"orvex-all-max", {2147483647, 2147483647, 2147483647, 2147483647}},
      {"orvex-all-ones", {0xffffffffL, 0xffffffffL, 0xffffffffL, 0xffffffffL}},
      {"orvex-sides-meet", {150, 150, 0, 0}},
      {"orvex-bottom-too-big", {0, 0, 10, 200}},
  };
  for (const Row& r : rows) {
    Window w = makeWindow(dpy, r.title, 489, 300, 300, 200);
    setLongs(dpy, w, "_GTK_FRAME_EXTENTS", r.extents);
    XMapWindow(dpy, w);
  }
  XSync(dpy, False);
  const std::vector<PlatformWindow> windows = listTopLevelWindows(dpy);
  for (const Row& r : rows) {
    const PlatformWindow* w = findTitled(windows, r.title);
    ASSERT_TRUE(w) << r.title << "\n" << describe(windows);
    EXPECT_EQ(w->rect, (Rect{489, 300, 789, 500})) << r.title << " is " << describe(w->rect);
  }
}

std::atomic<int> callerErrors{0};
int countingHandler(Display*, XErrorEvent*) {
  ++callerErrors;
  return 0;
}

TEST(X11WindowList, WindowsThatVanishWhileListedAreSkipped) {
  e2e::XSession x(bareServer());
  ASSERT_TRUE(x.ok()) << x.error();
  e2e::Process client = x.startTestClient();
  ASSERT_TRUE(client.started());

  // Another connection creates and destroys windows with children as fast as it can, so some
  // vanish between the requests that read them. Their errors must not reach the caller's error
  // handler: Xlib's default one ends the process.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    Display* other = XOpenDisplay(x.displayName().c_str());
    if (!other) return;
    while (!stop) {
      Window w = makeWindow(other, "orvex-churn", 5, 5, 40, 40);
      for (int i = 0; i < 3; ++i) XCreateSimpleWindow(other, w, i, i, 5, 5, 0, 0, 0);
      XMapSubwindows(other, w);
      XMapWindow(other, w);
      XFlush(other);
      XDestroyWindow(other, w);
    }
    XSync(other, False);
    XCloseDisplay(other);
  });
  callerErrors = 0;
  const XErrorHandler previous = XSetErrorHandler(countingHandler);
  size_t redFound = 0;
  for (int i = 0; i < 300; ++i) redFound += findTitled(listTopLevelWindows(x.display()), sc::kRed.name) != nullptr;
  stop = true;
  churn.join();
  EXPECT_EQ(XSetErrorHandler(previous), countingHandler) << "the caller's error handler is back";
  EXPECT_EQ(callerErrors, 0);
  EXPECT_EQ(redFound, 300u) << "the steady windows are listed every time";
}

}  // namespace
