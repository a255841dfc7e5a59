// Pinning with the real program: a framed region taken from the capture menu lies on the desktop
// exactly where it was cut from, with its shadow only where a compositor can show it; it is
// dragged by the window manager, saves from its own menu, and Esc ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace orvex::e2e;

namespace {

// Over the red window and its two children: colours to get wrong.
constexpr Box kRegion{130, 150, 321, 203};

// A viewable window of the program whose box satisfies `fits`, or 0 on timeout.
WindowId waitForProgramWindow(XSession& x, const std::function<bool(const Box&)>& fits) {
  WindowId found = 0;
  (void)waitUntil([&] {
    for (WindowId w : x.findWindows("ORVEX")) {
      const auto box = x.rootBox(w);
      if (x.isViewable(w) && box && fits(*box)) found = w;
    }
    return found != 0;
  });
  return found;
}

// Its first item, of three split by two separators.
Point firstMenuItem(const Box& menu) { return {menu.x + menu.w / 2, menu.y + menu.h / 6}; }

bool isMenu(const Box& b, const Box& notThis) {
  return b.w < 400 && b.h > 20 && !(b.w == notThis.w && b.h == notThis.h) &&
         !(b.w == notThis.w + 4 && b.h == notThis.h + 4);
}

struct Pinned {
  Process orvex;
  RootImage before;
  WindowId window = 0;
};

// The region framed by a drag, then "截参考图" from the capture menu.
Pinned pin(XSession& x) {
  Pinned p;
  x.movePointer({560, 500});
  p.before = x.grabRoot();
  p.orvex = x.spawn({orvexBinary()});
  const WindowId overlay = x.waitForFullScreenWindow("ORVEX");
  EXPECT_NE(overlay, 0u) << p.orvex.stderrText();
  if (overlay == 0) return p;
  x.drag({kRegion.x, kRegion.y}, {kRegion.right() - 1, kRegion.bottom() - 1});
  const Point bar{kRegion.right() - 1 - 339, kRegion.bottom() - 1 + 5};
  EXPECT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  x.click({kRegion.x + kRegion.w / 2, kRegion.y + kRegion.h / 2}, Button::Right);
  const WindowId menu = waitForProgramWindow(x, [](const Box& b) { return isMenu(b, kRegion); });
  EXPECT_NE(menu, 0u) << "the capture menu";
  if (menu == 0) return p;
  x.click(firstMenuItem(*x.rootBox(menu)));
  p.window = waitForProgramWindow(x, [](const Box& b) { return b == kRegion; });
  EXPECT_NE(p.window, 0u) << "a window exactly over the region";
  return p;
}

// The first pixel of the screen that differs from `want`, outside `skip`.
std::optional<Point> firstDifference(const RootImage& now, const RootImage& want, const std::optional<Box>& skip) {
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if ((!skip || !skip->contains({x, y})) && !(now.pixel(x, y) == want.pixel(x, y))) return Point{x, y};
  return std::nullopt;
}

// The desktop beneath darkened by black at the alpha.
bool darkenedBy(Rgb shown, Rgb beneath, int alpha) {
  const auto near = [&](uint8_t s, uint8_t b) { return std::abs(s - b * (255 - alpha) / 255) <= 2; };
  return near(shown.r, beneath.r) && near(shown.g, beneath.g) && near(shown.b, beneath.b);
}

// Left and right of the window, halfway down, and above and below it, halfway across: the outer
// ring at alpha 50, the inner one at 100. Beneath them lies what `beneath` shows there, or,
// without it, what the screen shows a few pixels further out.
bool ringsAround(const RootImage& now, const Box& b, const RootImage* beneath = nullptr) {
  bool all = true;
  const auto under = [&](Point p) {
    if (beneath) return beneath->pixel(p);
    return now.pixel(p.x + (p.x < b.x ? -8 : p.x >= b.right() ? 8 : 0), p.y + (p.y < b.y ? -8 : p.y >= b.bottom() ? 8 : 0));
  };
  for (int side = 0; side < 4; ++side) {
    const Point outer = side == 0 ? Point{b.x - 2, b.y + b.h / 2}
                        : side == 1 ? Point{b.right() + 1, b.y + b.h / 2}
                        : side == 2 ? Point{b.x + b.w / 2, b.y - 2}
                                    : Point{b.x + b.w / 2, b.bottom() + 1};
    const Point inner{outer.x + (side == 0 ? 1 : side == 1 ? -1 : 0), outer.y + (side == 2 ? 1 : side == 3 ? -1 : 0)};
    all = all && darkenedBy(now.pixel(outer), under(outer), 50) && darkenedBy(now.pixel(inner), under(inner), 100);
  }
  return all;
}

void expectRingsAround(const RootImage& now, const RootImage& beneath, const Box& b) {
  const Point outer[] = {{b.x - 2, b.y + b.h / 2}, {b.right() + 1, b.y + b.h / 2}, {b.x + b.w / 2, b.y - 2},
                         {b.x + b.w / 2, b.bottom() + 1}};
  for (const Point& o : outer) {
    const Point inner{o.x + (o.x < b.x ? 1 : o.x >= b.right() ? -1 : 0),
                      o.y + (o.y < b.y ? 1 : o.y >= b.bottom() ? -1 : 0)};
    EXPECT_TRUE(darkenedBy(now.pixel(o), beneath.pixel(o), 50)) << "outer ring at " << o.x << "," << o.y;
    EXPECT_TRUE(darkenedBy(now.pixel(inner), beneath.pixel(inner), 100)) << "inner ring at " << inner.x << "," << inner.y;
  }
}

std::vector<Rgb> decodeWithImageMagick(XSession& x, const std::string& file, int w, int h) {
  const std::string raw = file + ".rgb";
  Process convert = x.spawn({"convert", file, "-depth", "8", "rgb:" + raw});
  if (!convert.started() || convert.waitExit() != 0) return {};
  std::vector<Rgb> pixels;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3 + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n != bytes.size() - 1) return {};
    for (size_t i = 0; i + 2 < n; i += 3) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  }
  return pixels;
}

std::vector<std::string> netWmStates(XSession& x, WindowId w) {
  Display* dpy = x.display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success && data) {
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(dpy, reinterpret_cast<Atom*>(data)[i]);
      names.push_back(name ? name : "");
      if (name) XFree(name);
    }
    XFree(data);
  }
  return names;
}

}  // namespace

TEST(Reference, WithoutACompositorThePinnedRegionShowsAloneAndItsMenuSavesIt) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Pinned p = pin(x);
  ASSERT_NE(p.window, 0u) << p.orvex.stderrText();

  // The overlay gone, the screen is the desktop as it was: the pinned pixels are the region's
  // own at the same place, and no black frame lies around them.
  std::optional<Point> bad;
  if (!waitUntil([&] { return !(bad = firstDifference(x.grabRoot(), p.before, std::nullopt)); })) {
    x.grabRoot().savePpm("/tmp/orvex-e2e-reference.ppm");
    ADD_FAILURE() << "the screen differs from the desktop at " << bad->x << "," << bad->y
                  << " (screen in /tmp/orvex-e2e-reference.ppm)";
  }
  const std::vector<std::string> states = netWmStates(x, p.window);
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());

  const std::string file = x.scratchDir() + "/pinned.png";
  x.click({kRegion.x + 40, kRegion.y + 30}, Button::Right);
  const WindowId menu = waitForProgramWindow(x, [](const Box& b) { return isMenu(b, kRegion); });
  ASSERT_NE(menu, 0u) << "the pinned window's menu";
  x.click(firstMenuItem(*x.rootBox(menu)));  // "保存图片"
  const WindowId dialog = x.waitForViewableWindow("另存为");
  ASSERT_NE(dialog, 0u) << p.orvex.stderrText();
  ASSERT_TRUE(x.waitForFocusIn(dialog)) << "keys typed now would go elsewhere";
  x.tapKeys({XK_Control_L, XK_a});
  x.typeText(file);
  x.tapKey(XK_Return);
  EXPECT_EQ(p.orvex.waitExit(), 0) << p.orvex.stderrText();
  const std::vector<Rgb> saved = decodeWithImageMagick(x, file, kRegion.w, kRegion.h);
  ASSERT_EQ(saved.size(), static_cast<size_t>(kRegion.w * kRegion.h));
  for (int y = 0; y < kRegion.h; ++y)
    for (int x0 = 0; x0 < kRegion.w; ++x0)
      ASSERT_EQ(saved[static_cast<size_t>(y) * kRegion.w + x0], p.before.pixel(kRegion.x + x0, kRegion.y + y))
          << x0 << "," << y;
}

TEST(Reference, WithACompositorItsShadowFollowsADragAndEscEndsTheProgram) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Process compositor = x.spawn({"xcompmgr"});
  ASSERT_TRUE(compositor.started()) << compositor.error();
  const Atom selection = XInternAtom(x.display(), "_NET_WM_CM_S0", False);
  ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(x.display(), selection) != 0; })) << "xcompmgr is up";
  // It paints the bare desktop itself, in its own grey, once it composes the screen.
  ASSERT_TRUE(waitUntil([&] { return !(x.grabRoot().pixel(2, 2) == scene::kRootColour); })) << "xcompmgr composes";
  Pinned p = pin(x);
  ASSERT_NE(p.window, 0u) << p.orvex.stderrText();
  const Box withRings{kRegion.x - 2, kRegion.y - 2, kRegion.w + 4, kRegion.h + 4};
  std::optional<Point> bad;
  if (!waitUntil([&] { return !(bad = firstDifference(x.grabRoot(), p.before, withRings)); })) {
    const RootImage now = x.grabRoot();
    now.savePpm("/tmp/orvex-e2e-reference.ppm");
    p.before.savePpm("/tmp/orvex-e2e-reference-before.ppm");
    FAIL() << "the screen differs from the desktop at " << bad->x << "," << bad->y << " (screen in /tmp/orvex-e2e-reference.ppm)";
  }
  EXPECT_TRUE(waitUntil([&] { return darkenedBy(x.grabRoot().pixel(kRegion.x - 1, kRegion.y + 50), p.before.pixel(kRegion.x - 1, kRegion.y + 50), 100); }))
      << "the shadow shown";
  expectRingsAround(x.grabRoot(), p.before, kRegion);

  // Dragged by its middle at once, as a quick hand does: pressed and moved without a rest.
  const Point middle{kRegion.x + kRegion.w / 2, kRegion.y + kRegion.h / 2};
  x.movePointer(middle);
  x.press();
  for (int i = 1; i <= 7; ++i) x.movePointer({middle.x + 10 * i, middle.y + 50 * i});
  const Box moved{kRegion.x + 70, kRegion.y + 350, kRegion.w, kRegion.h};
  EXPECT_TRUE(waitUntil([&] { return x.rootBox(p.window) == moved; }))
      << "at " << x.rootBox(p.window)->x << "," << x.rootBox(p.window)->y << " for " << moved.x << "," << moved.y;
  x.release();
  EXPECT_TRUE(waitUntil([&] {
    const RootImage now = x.grabRoot();
    return darkenedBy(now.pixel(moved.x - 1, moved.y + 50), p.before.pixel(moved.x - 1, moved.y + 50), 100) &&
           now.pixel(kRegion.x - 1, kRegion.y + 50) == p.before.pixel(kRegion.x - 1, kRegion.y + 50);
  })) << "the shadow moved along";
  const RootImage now = x.grabRoot();
  expectRingsAround(now, p.before, moved);
  for (int y = 0; y < moved.h; y += 5)
    for (int x0 = 0; x0 < moved.w; x0 += 5)
      ASSERT_EQ(now.pixel(moved.x + x0, moved.y + y), p.before.pixel(kRegion.x + x0, kRegion.y + y)) << x0 << "," << y;

  ASSERT_TRUE(x.waitForFocusIn(p.window));
  x.tapKey(XK_Escape);
  EXPECT_EQ(p.orvex.waitExit(), 0) << p.orvex.stderrText();
}

TEST(Reference, ACompositorThatComesLaterBringsTheShadow) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Pinned p = pin(x);
  ASSERT_NE(p.window, 0u) << p.orvex.stderrText();
  ASSERT_TRUE(waitUntil([&] { return !firstDifference(x.grabRoot(), p.before, std::nullopt); })) << "no shadow yet";
  Process compositor = x.spawn({"xcompmgr"});
  ASSERT_TRUE(compositor.started()) << compositor.error();
  EXPECT_TRUE(waitUntil([&] { return ringsAround(x.grabRoot(), kRegion); })) << "the shadow once xcompmgr composes";
  compositor.kill();
  EXPECT_TRUE(waitUntil([&] { return !firstDifference(x.grabRoot(), p.before, std::nullopt); }))
      << "gone with the compositor, leaving no black frame";
  ASSERT_TRUE(x.waitForFocusIn(p.window));
  x.tapKey(XK_Escape);
  EXPECT_EQ(p.orvex.waitExit(), 0) << p.orvex.stderrText();
}
