// Two monitors on one X screen, the primary one on the right, not at (0, 0): the overlay covers
// the whole screen that was frozen, on either monitor, and a region framed on the primary one
// stands exactly where it was dragged.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

class TwoMonitors : public ::testing::TestWithParam<const char*> {};  // the Qt scale factor

bool run(XSession& x, std::vector<std::string> argv) {
  Process p = x.spawn(std::move(argv));
  return p.started() && p.waitExit() == 0;
}

}  // namespace

TEST_P(TwoMonitors, TheOverlayCoversBothAndARegionOnThePrimaryIsExact) {
  XSession x({.width = 2048, .height = 768});
  ASSERT_TRUE(x.ok()) << x.error();
  // The left monitor is taller than the right, primary one, so part of the screen is on no monitor.
  ASSERT_TRUE(run(x, {"xrandr", "--setmonitor", "left", "1024/270x768/200+0+0", "none"}));
  ASSERT_TRUE(run(x, {"xrandr", "--setmonitor", "*right", "1024/270x700/190+1024+0", "none"}));
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const auto yellow = x.rootBox(x.findViewableWindow(scene::kYellow.name));
  ASSERT_TRUE(yellow.has_value());
  x.movePointer({yellow->x + 20, yellow->y + 20});
  const RootImage before = x.grabRoot();

  Process orvex = x.spawn({orvexBinary()}, {{"QT_SCALE_FACTOR", GetParam()}});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
  expectSelectionShown(x, before, *yellow, "yellow framed on the left monitor", std::nullopt, true);

  // On the primary monitor, against the screen's right edge; the toolbar stands below.
  const Point from{1500, 200}, to{2047, 400};
  x.drag(from, to);
  expectSelectionShown(x, before, selectionBox(from.x, from.y, to.x, to.y), "a region on the right monitor",
                       Box{to.x - 339 - 10, to.y, 360, 40});

  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

INSTANTIATE_TEST_SUITE_P(, TwoMonitors, ::testing::Values("1", "1.5"), [](const auto& info) {
  return std::string(info.param) == "1" ? "scale1" : "scale1_5";
});
