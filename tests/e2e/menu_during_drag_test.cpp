// A menu opened while the left button drags the mosaic's blur knob, with the real program: the
// menu takes the left button's release, which the program never sees. The knob must stay where
// the drag left it, and the mosaic must still paint its blocks.
#include <gtest/gtest.h>

#include <optional>

#include <X11/keysym.h>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
constexpr Rgb kWhite{255, 255, 255};

// The first pixel of `box` where the screen differs from `before`.
std::optional<Point> firstChange(const RootImage& before, const RootImage& now, const Box& box) {
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x)
      if (now.pixel(x, y) != before.pixel(x, y)) return Point{x, y};
  return std::nullopt;
}

}  // namespace

TEST(MenuDuringADrag, TheKnobStaysAndTheMosaicStillPaints) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const auto red = x.rootBox(x.findViewableWindow(scene::kRed.name));
  ASSERT_TRUE(red.has_value());
  x.movePointer({red->x + 200, red->y + 150});
  const RootImage before = x.grabRoot();
  Process orvex = x.spawn({orvexBinary()});
  const WindowId overlay = x.waitForFullScreenWindow("ORVEX");
  ASSERT_NE(overlay, 0u) << orvex.stderrText();

  // A region over the red window and its green child; the bar right-aligned below it, the
  // mosaic's panel below the bar, its slider's track 57 and 37 pixels into the panel.
  const Point from{red->x + 20, red->y + 30}, to{red->x + 380, red->y + 280};
  x.drag(from, to);
  const Point bar{to.x - kBarWidth, to.y + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == kWhite; })) << "the toolbar";
  x.click({bar.x + 174 + 12, bar.y + 15});  // the mosaic tool
  const Point panel{bar.x + 89, bar.y + 30 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(panel.x + 90, panel.y + 2) == kWhite; })) << "its panel";
  const Point track{panel.x + 57, panel.y + 37};
  const int knobTop = track.y - 5;

  // Pressed on the knob's ring (value 5: the knob's box starts 10 pixels into the track) and
  // dragged 70 pixels right: 81 pixels along the track, value 2 + floor(81 * 23 / 110) = 18,
  // where the knob's box starts floor(16 * 110 / 23) - 4 = 72 pixels into the track. Its top
  // row is ring from the box's column 4 to 9.
  x.movePointer({track.x + 11, track.y + 2});
  x.press();
  for (int i = 1; i <= 7; ++i) x.movePointer({track.x + 11 + 10 * i, track.y + 2});
  const Point knobTopAfterDrag{track.x + 72 + 6, knobTop};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(knobTopAfterDrag) != kWhite; })) << "the knob followed";

  // The menu opens at the right press and takes both releases; Esc closes it.
  x.press(Button::Right);
  const WindowId menu = waitForMenu(x, overlay);
  ASSERT_NE(menu, 0u) << "the menu";
  x.release(Button::Right);
  x.release();
  x.tapKey(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return !x.isViewable(menu); })) << "Esc closes the menu";
  ASSERT_TRUE(orvex.running());

  // A stroke across the border of the green child: the blocks of 18 pixels there mix red and
  // green, a colour the picture did not have. The pointer leaves the slider far to its left.
  const int rowY = red->y + 90;
  x.drag({red->x + 25, rowY}, {red->x + 100, rowY});
  const Box border{red->x + 38, rowY - 2, 18, 5};
  std::optional<Point> changed;
  const bool painted = waitUntil([&] {
    changed = firstChange(before, x.grabRoot(), border);
    return changed.has_value();
  });
  EXPECT_TRUE(painted) << "the mosaic stroke left the picture as it was";

  EXPECT_NE(x.grabRoot().pixel(knobTopAfterDrag), kWhite) << "the knob stays where the drag left it";

  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
