// The real program on a private X server: the frozen, dimmed overlay and the ways out of it.
#include <gtest/gtest.h>

#include "harness.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

Rgb dimmed(Rgb c) {
  return {static_cast<uint8_t>(c.r * 40 / 100), static_cast<uint8_t>(c.g * 40 / 100), static_cast<uint8_t>(c.b * 40 / 100)};
}

// The first pixel of the screen that is not the frozen screen at floor(40 %), if any.
std::optional<Point> firstUndimmedPixel(const RootImage& before, const RootImage& now) {
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (now.pixel(x, y) != dimmed(before.pixel(x, y))) return Point{x, y};
  return std::nullopt;
}

struct Launched {
  Process orvex;
  WindowId overlay = 0;
  RootImage before;
};

Launched launchOnScene(XSession& x, EnvList env = {}) {
  Launched l;
  l.before = x.grabRoot();
  l.orvex = x.spawn({orvexBinary()}, std::move(env));
  l.overlay = x.waitForFullScreenWindow("ORVEX");
  return l;
}

// The overlay is up and shows the whole frozen screen dimmed, every pixel.
void expectDimmedOverlay(XSession& x, const Launched& l) {
  ASSERT_NE(l.overlay, 0u) << l.orvex.stderrText();
  std::optional<Point> bad;
  const bool settled = waitUntil([&] {
    bad = firstUndimmedPixel(l.before, x.grabRoot());
    return !bad.has_value();
  });
  if (!settled) {
    const RootImage now = x.grabRoot();
    now.savePpm("/tmp/orvex-e2e-overlay.ppm");
    const Rgb was = l.before.pixel(*bad), is = now.pixel(*bad);
    FAIL() << "pixel (" << bad->x << "," << bad->y << ") was " << int(was.r) << "," << int(was.g) << "," << int(was.b)
           << " and shows " << int(is.r) << "," << int(is.g) << "," << int(is.b) << " (screen in /tmp/orvex-e2e-overlay.ppm)";
  }
}

// The popup menu: a viewable window of the program that is not the overlay.
WindowId waitForMenu(XSession& x, WindowId overlay) {
  WindowId menu = 0;
  (void)waitUntil([&] {
    for (WindowId w : x.findWindows("ORVEX"))
      if (w != overlay && x.isViewable(w)) {
        const auto box = x.rootBox(w);
        if (box && box->w < x.width() && box->h > 20) menu = w;
      }
    return menu != 0;
  });
  return menu;
}

class Overlay : public ::testing::TestWithParam<int> {};  // the Qt scale factor

}  // namespace

TEST_P(Overlay, ShowsTheFrozenScreenAtFortyPercentAndEscEndsIt) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const RootImage scene = x.grabRoot();
  // Known pixels of the scene, as a sanity check of the picture the overlay is compared with.
  const auto red = x.rootBox(x.findViewableWindow(scene::kRed.name));
  ASSERT_TRUE(red.has_value());
  ASSERT_EQ(scene.pixel(red->x + 5, red->y + 5), scene::kRed.colour);

  Launched l = launchOnScene(x, {{"QT_SCALE_FACTOR", std::to_string(GetParam())}});
  expectDimmedOverlay(x, l);
  EXPECT_EQ(x.grabRoot().pixel(red->x + 5, red->y + 5), (Rgb{102, 0, 0}));
  EXPECT_EQ(x.grabRoot().pixel(2, 2), dimmed(scene::kRootColour));

  x.tapKey(XK_Escape);
  EXPECT_EQ(l.orvex.waitExit(), 0) << l.orvex.stderrText();
}

INSTANTIATE_TEST_SUITE_P(, Overlay, ::testing::Values(1, 2), [](const auto& info) {
  return "scale" + std::to_string(info.param);
});

TEST(OverlayMenu, CancelTheScreenshotEndsWithCodeZero) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  Launched l = launchOnScene(x);
  expectDimmedOverlay(x, l);

  x.click({300, 300}, Button::Right);
  const WindowId menu = waitForMenu(x, l.overlay);
  ASSERT_NE(menu, 0u);
  const Box box = *x.rootBox(menu);
  EXPECT_LE(std::abs(box.x - 300), 2) << "the menu opens at the pointer";
  // Three items split by two separators: the middle one is "取消截图".
  x.click({box.x + box.w / 2, box.y + box.h / 2});
  EXPECT_EQ(l.orvex.waitExit(), 0) << l.orvex.stderrText();
}
