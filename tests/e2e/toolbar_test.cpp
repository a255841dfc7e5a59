// The toolbar and the settings panel with the real program: a tool chosen by its button, a width
// and a colour picked in its panel, the editing cancelled with a right click on the backdrop, and
// the program left with the exit button.
#include <gtest/gtest.h>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
// Where button n's 24 x 20 picture stands in the bar.
constexpr int kButtonX[] = {12, 39, 66, 93, 120, 147, 174, 201, 228, 254, 281, 309};
Point buttonCentre(Point bar, int n) { return {bar.x + kButtonX[n - 1] + 12, bar.y + 5 + 10}; }

}  // namespace

TEST(Toolbar, ChooseAToolPickWidthAndColourCancelThenExit) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  x.movePointer({560, 500});  // bare root
  const RootImage before = x.grabRoot();
  Process orvex = x.spawn({orvexBinary()});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();

  // The bar right-aligned below the region; too low for the panel below it, so it opens above
  // the bar, over the selection.
  x.drag({560, 400}, {760, 650});
  const Point bar{760 - kBarWidth, 650 + 5};
  expectSelectionShown(x, before, selectionBox(560, 400, 760, 650), "the region", Box{bar.x - 10, bar.y, 360, 40});
  x.click(buttonCentre(bar, 1));  // rectangle
  const Point panel{bar.x, bar.y + 30 - 80 - 35};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(panel.x + 90, panel.y + 2) == (Rgb{255, 255, 255}); }))
      << "the rectangle's panel above the bar";

  // Width 4, then swatch 3 (235, 70, 70): the width dots are redrawn in that colour.
  x.click({panel.x + 8 + 36 * 3 + 8, panel.y + 5 + 8});
  x.click({panel.x + 5 + 25 * 2 + 10, panel.y + 29 + 10});
  const Point dot{panel.x + 8 + 36 * 3 + 8, panel.y + 5 + 8};
  EXPECT_TRUE(waitUntil([&] { return x.grabRoot().pixel(dot) == (Rgb{235, 70, 70}); })) << "the width dots in red";

  // A right click on the dimmed backdrop: framing follows the pointer again, over bare root the
  // whole screen; bar and panel are gone.
  x.click({980, 60}, Button::Right);
  expectSelectionShown(x, before, Box{0, 0, x.width(), x.height()}, "back to auto-framing");

  const auto yellow = x.rootBox(x.findViewableWindow(scene::kYellow.name));
  ASSERT_TRUE(yellow.has_value());
  x.click({yellow->x + yellow->w / 2, yellow->y + yellow->h / 2});
  const Point bar2{yellow->right() - 1 - kBarWidth, yellow->bottom() - 1 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar2.x + 1, bar2.y) == (Rgb{255, 255, 255}); }));
  x.click(buttonCentre(bar2, 11));  // exit
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
