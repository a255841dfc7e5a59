// Pinning with the real program: a framed region taken from the capture menu lies on the desktop
// exactly where it was cut from, with its shadow only where a compositor can show it; it is
// dragged by the window manager, saves from its own menu, and Esc ends the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The pinned picture's window: the program's one managed window (the overlay, its menu and the
// shadow are all out of the window manager's hands), once it is viewable.
WindowId waitForReferenceWindow(XSession& x) {
  WindowId found = 0;
  (void)waitUntil([&] {
    for (WindowId w : x.findWindows("ORVEX")) {
      XWindowAttributes a;
      if (x.isViewable(w) && XGetWindowAttributes(x.display(), w, &a) && !a.override_redirect) found = w;
    }
    return found != 0;
  });
  return found;
}

std::string describe(const std::optional<Box>& b) {
  if (!b) return "gone";
  return std::to_string(b->w) + " x " + std::to_string(b->h) + " at " + std::to_string(b->x) + "," +
         std::to_string(b->y);
}

// The region framed by a drag, then "截参考图" from the capture menu; the pinned window is
// expected exactly over the region.
Pinned pin(XSession& x, const Box& region = kRegion, EnvList env = {}) {
  Pinned p;
  x.movePointer({560, 500});
  p.before = x.grabRoot();
  p.orvex = x.spawn({orvexBinary()}, std::move(env));
  const WindowId overlay = x.waitForFullScreenWindow("ORVEX");
  EXPECT_NE(overlay, 0u) << p.orvex.stderrText();
  if (overlay == 0) return p;
  x.drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
  const Point bar{region.right() - 1 - 339, region.bottom() - 1 + 5};
  EXPECT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  x.click({region.x + region.w / 2, region.y + region.h / 2}, Button::Right);
  const WindowId menu = waitForProgramWindow(x, [&](const Box& b) { return isMenu(b, region); });
  EXPECT_NE(menu, 0u) << "the capture menu";
  if (menu == 0) return p;
  x.click(firstMenuItem(*x.rootBox(menu)));
  p.window = waitForReferenceWindow(x);
  EXPECT_NE(p.window, 0u) << "the pinned window";
  if (p.window == 0) return p;
  EXPECT_TRUE(waitUntil([&] { return x.rootBox(p.window) == region; }))
      << "pinned as " << describe(x.rootBox(p.window)) << " instead of " << describe(region);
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

namespace {

// A desktop on which each pixel differs from every other within two pixels of it, so that a
// picture shown one pixel off, or a strange pixel beside it, cannot pass for the desktop. The
// root is tiled with it; the same pixmap is the root picture a compositor paints.
void paintPatternedRoot(XSession& x) {
  constexpr int kW = 251, kH = 241;  // odd, so that the tiles line up with nothing
  Display* dpy = x.display();
  const int screen = DefaultScreen(dpy);
  const ::Window root = RootWindow(dpy, screen);
  const Pixmap tile = XCreatePixmap(dpy, root, kW, kH, static_cast<unsigned>(DefaultDepth(dpy, screen)));
  XImage* image = XGetImage(dpy, tile, 0, 0, kW, kH, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const Visual* visual = DefaultVisual(dpy, screen);
  const auto place = [](unsigned long value, unsigned long mask) {
    while (mask && !(mask & 1)) mask >>= 1, value <<= 1;
    return value;
  };
  for (int y = 0; y < kH; ++y)
    for (int x0 = 0; x0 < kW; ++x0)
      XPutPixel(image, x0, y,
                place((x0 * 5) & 255, visual->red_mask) | place((y * 7) & 255, visual->green_mask) |
                    place(((x0 + y) * 3) & 255, visual->blue_mask));
  GC gc = XCreateGC(dpy, tile, 0, nullptr);
  XPutImage(dpy, tile, gc, image, 0, 0, 0, 0, kW, kH);
  XFreeGC(dpy, gc);
  XDestroyImage(image);
  XSetWindowBackgroundPixmap(dpy, root, tile);
  XChangeProperty(dpy, root, XInternAtom(dpy, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&tile), 1);
  XClearWindow(dpy, root);
  XSync(dpy, False);
}

// What the screen must show with the picture of `region` pinned at `at`: the desktop as it was,
// the picture 1:1 inside `at`, and, with a compositor, the two rings around it and nothing else.
void expectPinnedAt(XSession& x, const Pinned& p, const Box& region, const Box& at, bool rings) {
  EXPECT_TRUE(waitUntil([&] { return x.rootBox(p.window) == at; }))
      << "at " << describe(x.rootBox(p.window)) << " instead of " << describe(at);
  const Box band{at.x - 2, at.y - 2, at.w + 4, at.h + 4};
  const auto wrongPixel = [&](const RootImage& now) -> std::optional<Point> {
    for (int y = 0; y < now.height(); ++y)
      for (int x0 = 0; x0 < now.width(); ++x0) {
        const Point q{x0, y};
        if (at.contains(q)) {
          if (now.pixel(q) != p.before.pixel(region.x + x0 - at.x, region.y + y - at.y)) return q;
        } else if (!(rings && band.contains(q)) && now.pixel(q) != p.before.pixel(q)) {
          return q;
        }
      }
    return std::nullopt;
  };
  std::optional<Point> bad;
  if (!waitUntil([&] { return !(bad = wrongPixel(x.grabRoot())); })) {
    x.grabRoot().savePpm("/tmp/orvex-e2e-reference-pinned.ppm");
    ADD_FAILURE() << "wrong pixel at " << bad->x << "," << bad->y << " for the picture " << describe(at)
                  << " (screen in /tmp/orvex-e2e-reference-pinned.ppm)";
  }
  if (rings && !waitUntil([&] { return ringsAround(x.grabRoot(), at, &p.before); })) {
    x.grabRoot().savePpm("/tmp/orvex-e2e-reference-rings.ppm");
    ADD_FAILURE() << "no rings around " << describe(at) << " (screen in /tmp/orvex-e2e-reference-rings.ppm)";
  }
}

struct PinCase {
  const char* name;
  const char* scale;  // QT_SCALE_FACTOR
  int screenWidth, screenHeight;
  Box region;     // device pixels
  Point grip;     // where the window is taken for the drag, from its top-left
  Point drag;     // how far it is dragged
  bool compositor;
};

const PinCase kPinCases[] = {
    {"scale1_odd_place_odd_size", "1", 1920, 1080, {1101, 551, 399, 299}, {3, 5}, {-37, 41}, true},
    {"scale1_5_even_place_odd_size", "1.5", 1920, 1080, {1100, 550, 401, 301}, {200, 150}, {-33, 57}, false},
    {"scale1_5_even_place_odd_size_shadowed", "1.5", 1920, 1080, {1100, 550, 401, 301}, {1, 1}, {-33, 57}, true},
    {"scale1_5_odd_place_even_size", "1.5", 1920, 1080, {301, 201, 400, 300}, {398, 298}, {50, 45}, true},
    {"scale1_5_odd_place_odd_size", "1.5", 1920, 1080, {1001, 602, 403, 97}, {7, 90}, {77, -65}, true},
    {"scale2_even_place_odd_size", "2", 3840, 2160, {1100, 550, 401, 301}, {200, 150}, {1001, 503}, true},
    {"scale2_odd_place_even_size", "2", 3840, 2160, {2001, 1001, 402, 302}, {3, 300}, {-999, -1}, true},
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class PinnedAtScale : public ::testing::TestWithParam<PinCase> {};

}  // namespace

// At every scale factor the pinned window takes exactly the region's device pixels and shows
// them 1:1, before and after a drag by an odd number of pixels, its shadow tight around it.
TEST_P(PinnedAtScale, LiesExactlyOverTheRegionAndStaysOneToOneWhenDragged) {
  const PinCase& c = GetParam();
  XSession x({.width = c.screenWidth, .height = c.screenHeight});
  ASSERT_TRUE(x.ok()) << x.error();
  paintPatternedRoot(x);
  Process compositor;
  if (c.compositor) {
    compositor = x.spawn({"xcompmgr"});
    ASSERT_TRUE(compositor.started()) << compositor.error();
    const Atom selection = XInternAtom(x.display(), "_NET_WM_CM_S0", False);
    ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(x.display(), selection) != 0; })) << "xcompmgr is up";
  }
  Pinned p = pin(x, c.region, {{"QT_SCALE_FACTOR", c.scale}});
  ASSERT_NE(p.window, 0u) << p.orvex.stderrText();
  expectPinnedAt(x, p, c.region, c.region, c.compositor);

  const Point grip{c.region.x + c.grip.x, c.region.y + c.grip.y};
  x.movePointer(grip);
  x.press();
  for (int i = 1; i <= 4; ++i) x.movePointer({grip.x + c.drag.x * i / 4, grip.y + c.drag.y * i / 4});
  x.release();
  expectPinnedAt(x, p, c.region, c.region.movedTo({c.region.x + c.drag.x, c.region.y + c.drag.y}), c.compositor);

  ASSERT_TRUE(x.waitForFocusIn(p.window));
  x.tapKey(XK_Escape);
  EXPECT_EQ(p.orvex.waitExit(), 0) << p.orvex.stderrText();
}

INSTANTIATE_TEST_SUITE_P(, PinnedAtScale, ::testing::ValuesIn(kPinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pinning also copies: the copy is served by the program's binary started afresh in its serving
// mode (not a copy of the whole program's memory), and when another client takes the clipboard
// that server ends and is reaped at once, though the program runs on for its pinned picture.
TEST(Reference, TheCopysServerIsTheServingModeAndIsReapedWhileThePictureStaysPinned) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Pinned p = pin(x);
  ASSERT_NE(p.window, 0u) << p.orvex.stderrText();
  const auto children = [&] { return childrenOf(p.orvex.pid()); };
  ASSERT_TRUE(waitUntil([&] { return children().size() == 1; })) << children().size() << " children";
  const ProcessInfo server = children().front();
  const std::string binary = std::filesystem::canonical(orvexBinary()).string();
  EXPECT_EQ(server.exe, binary);
  EXPECT_EQ(server.args, (std::vector<std::string>{binary, "--serve-clipboard"}));
  // The server takes the clipboard a moment after it starts; a client that took it earlier would
  // lose it to the server.
  const Atom clipboard = XInternAtom(x.display(), "CLIPBOARD", False);
  ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(x.display(), clipboard) != 0; }));
  Process paste = x.spawn({"sh", "-c", "xclip -o -selection clipboard -t image/png | wc -c"});
  EXPECT_EQ(paste.waitExit(), 0) << paste.stderrText();
  EXPECT_FALSE(paste.stdoutLines().empty() || paste.stdoutLines().front() == "0") << "the picture is pasted";

  Process other = x.spawn({"sh", "-c", "printf later | xclip -i -selection clipboard"});
  std::string left;
  EXPECT_TRUE(waitUntil([&] {
    left.clear();
    for (const ProcessInfo& c : children()) left += std::to_string(c.pid) + " in state " + c.state + "; ";
    return left.empty();
  })) << "the server ended and was reaped, but left: " << left;
  EXPECT_TRUE(p.orvex.running()) << "the program still runs for its pinned picture";
  ASSERT_TRUE(x.waitForFocusIn(p.window));
  x.tapKey(XK_Escape);
  EXPECT_EQ(p.orvex.waitExit(), 0) << p.orvex.stderrText();
}
