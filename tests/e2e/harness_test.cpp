// The harness and the scene client checked against each other: every later end-to-end test
// trusts that the window queries say where pixels are, and that XTest input lands as asked.
#include <gtest/gtest.h>

// After gtest: Xlib's Bool and None macros would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <fstream>

#include "harness.h"
#include "test_scene.h"

namespace {

using namespace orvex::e2e;
namespace sc = orvex::e2e::scene;

std::string describe(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

struct Placed {
  const sc::SceneWindow* scene;
  Box box;  // where the window queries say it is
};

// What is wrong on screen now; empty when every scene window shows its colour exactly where the
// window queries place it and the root colour fills everything outside the windows' frames.
std::string sceneProblem(const XSession& x, const RootImage& image, bool exactPlaces) {
  std::vector<Placed> placed;  // in stacking order: children above their parent
  std::vector<Box> frames;     // decorations are the window manager's business, not checked
  for (const sc::SceneWindow* s : {&sc::kRed, &sc::kGreen, &sc::kBlue, &sc::kYellow}) {
    const WindowId w = x.findViewableWindow(s->name);
    const std::optional<Box> box = w ? x.rootBox(w) : std::nullopt;
    if (!box) return std::string(s->name) + " is not viewable";
    if (box->w != s->box.w || box->h != s->box.h) return std::string(s->name) + " has the wrong size";
    placed.push_back({s, *box});
    if (std::optional<Box> frame = x.rootBox(x.topLevelOf(w))) frames.push_back(*frame);
  }
  const Box& red = placed[0].box;
  for (const Placed& child : {placed[1], placed[2]})
    if (child.box.x != red.x + child.scene->box.x || child.box.y != red.y + child.scene->box.y)
      return std::string(child.scene->name) + " is not where its parent puts it";
  if (exactPlaces)
    for (const Placed& top : {placed[0], placed[3]})
      if (top.box != top.scene->box)
        return std::string(top.scene->name) + " is not where it asked to be";

  const std::vector<WindowId> minimised = x.findWindows(sc::kMinimised.name);
  if (minimised.empty()) return "the minimised window does not exist";
  for (WindowId w : minimised)
    if (x.isViewable(w)) return "the minimised window is viewable";

  long wrong = 0;
  std::string first;
  for (int y = 0; y < image.height(); ++y)
    for (int xx = 0; xx < image.width(); ++xx) {
      const Point p{xx, y};
      std::optional<Rgb> expected;
      for (auto it = placed.rbegin(); it != placed.rend() && !expected; ++it)
        if (it->box.contains(p)) expected = it->scene->colour;
      if (!expected &&
          std::none_of(frames.begin(), frames.end(), [&](const Box& f) { return f.contains(p); }))
        expected = sc::kRootColour;
      if (!expected || image.pixel(p) == *expected) continue;
      if (wrong++ == 0)
        first = "pixel (" + std::to_string(xx) + "," + std::to_string(y) + ") is " +
                describe(image.pixel(p)) + ", expected " + describe(*expected);
    }
  if (wrong) return first + "; " + std::to_string(wrong) + " pixels wrong";
  return {};
}

struct SceneCase {
  const char* name;
  bool windowManager;
  friend void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }
};

class SceneOnScreen : public testing::TestWithParam<SceneCase> {};

TEST_P(SceneOnScreen, showsEachColourWhereTheWindowQueriesPlaceIt) {
  XSessionOptions options;
  options.windowManager = GetParam().windowManager;
  XSession x(options);
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());

  // The screen is taken at once and checked once: later tests take their "before" picture as
  // soon as the client is ready, so by then nothing may still be on its way (a frame being
  // drawn, an iconify animation). Without a window manager nothing may move a window, so the
  // client's own numbers must hold.
  const RootImage image = x.grabRoot();
  const std::string problem = sceneProblem(x, image, !GetParam().windowManager);
  if (!problem.empty()) {
    const std::string path = std::string("e2e_scene_") + GetParam().name + ".ppm";
    ADD_FAILURE() << problem << " (screen saved to " << path << ")";
    (void)image.savePpm(path);
  }
}

INSTANTIATE_TEST_SUITE_P(, SceneOnScreen,
                         testing::Values(SceneCase{"openbox", true}, SceneCase{"bare", false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<XEvent> takeEvents(Display* dpy) {
  std::vector<XEvent> events;
  while (XPending(dpy)) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    events.push_back(ev);
  }
  return events;
}

TEST(XTestInput, arrivesAsThePointerAndKeyEventsOfAUser) {
  // A bare server and a window of our own over the whole screen: nothing else takes the input.
  XSessionOptions bare;
  bare.windowManager = false;
  XSession x(bare);
  ASSERT_TRUE(x.ok()) << x.error();
  Display* dpy = x.display();
  const Window window =
      XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(x.width()),
                          static_cast<unsigned>(x.height()), 0, 0, 0);
  XSelectInput(dpy, window, ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask);
  XMapWindow(dpy, window);
  XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
  XSync(dpy, False);

  for (Point p : {Point{0, 0}, Point{x.width() - 1, x.height() - 1}, Point{517, 301}}) {
    x.movePointer(p);
    EXPECT_EQ(x.pointerPosition(), p);
  }
  XSync(dpy, True);  // drop the motion so far

  x.drag({100, 100}, {300, 200}, Button::Left, 4);
  x.tapKeys({XK_Control_L, XK_z});
  x.typeText("aB");

  std::vector<XEvent> events;
  auto keyPresses = [&] {
    return std::count_if(events.begin(), events.end(),
                         [](const XEvent& e) { return e.type == KeyPress; });
  };
  const bool allKeys = waitUntil([&] {
    for (const XEvent& e : takeEvents(dpy)) events.push_back(e);
    return keyPresses() == 5;
  });
  ASSERT_TRUE(allKeys) << keyPresses() << " key presses arrived";

  std::vector<std::string> seen;
  for (XEvent& e : events) {
    if (e.type == ButtonPress || e.type == ButtonRelease)
      seen.push_back(std::string(e.type == ButtonPress ? "press " : "release ") +
                     std::to_string(e.xbutton.button) + " at " + std::to_string(e.xbutton.x_root) + "," +
                     std::to_string(e.xbutton.y_root));
    else if (e.type == MotionNotify)
      seen.push_back(std::string(e.xmotion.state & Button1Mask ? "drag" : "move") + " to " +
                     std::to_string(e.xmotion.x_root) + "," + std::to_string(e.xmotion.y_root));
    else if (e.type == KeyPress) {
      KeySym sym = NoSymbol;
      char text[8];
      XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
      seen.push_back(std::string("key ") + (e.xkey.state & ControlMask ? "ctrl+" : "") +
                     XKeysymToString(sym));
    }
  }
  const std::vector<std::string> expected = {"move to 100,100",      "press 1 at 100,100",
                                             "drag to 150,125",      "drag to 200,150",
                                             "drag to 250,175",      "drag to 300,200",
                                             "release 1 at 300,200", "key Control_L",
                                             "key ctrl+z",           "key a",
                                             "key Shift_L",          "key B"};
  EXPECT_EQ(seen, expected);

  // Everything pressed was released again.
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
  EXPECT_EQ(mask & (Button1Mask | Button2Mask | Button3Mask | ShiftMask | ControlMask), 0u);
  char keys[32];
  XQueryKeymap(dpy, keys);
  EXPECT_TRUE(std::all_of(std::begin(keys), std::end(keys), [](char k) { return k == 0; }));
}

// Gone, or a zombie that nobody reaps: either way it no longer runs.
bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, command, state;
  return !(stat >> pidField >> command >> state) || state == "Z";
}

TEST(Process, reportsOutputAndExitCodeAndEndsItsWholeGroup) {
  Process missing = Process::spawn({"orvex-no-such-program"});
  EXPECT_FALSE(missing.started());
  EXPECT_NE(missing.error().find("orvex-no-such-program"), std::string::npos) << missing.error();

  Process exits = Process::spawn({"sh", "-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(exits.waitExit(), 3);
  EXPECT_TRUE(exits.waitForLine("out"));
  EXPECT_TRUE(waitUntil([&] { return exits.stderrText() == "err\n"; })) << exits.stderrText();

  // A grandchild in the background must go with its parent, as Xvfb's or a program's helpers do.
  Process tree = Process::spawn({"sh", "-c", "sleep 60 & echo $!; wait"});
  ASSERT_TRUE(waitUntil([&] { return !tree.stdoutLines().empty(); }));
  const pid_t grandchild = std::stoi(tree.stdoutLines().front());
  tree.kill();
  EXPECT_TRUE(waitUntil([&] { return processEnded(grandchild); }));
}

}  // namespace
