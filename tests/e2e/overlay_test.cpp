// The real program on a private X server: the frozen, dimmed overlay and the ways out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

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

// The overlay is up: the window under the pointer (the yellow one) bright and framed over the
// frozen screen dimmed, every other pixel.
void expectOverlayFramingYellow(XSession& x, const Launched& l, const Box& yellow) {
  ASSERT_NE(l.overlay, 0u) << l.orvex.stderrText();
  expectSelectionShown(x, l.before, yellow, "the overlay", std::nullopt, true);
}

// The pointer over the yellow window; its box on the root.
Box pointAtYellow(XSession& x) {
  const auto yellow = x.rootBox(x.findViewableWindow(scene::kYellow.name));
  EXPECT_TRUE(yellow.has_value());
  if (!yellow) return {};
  x.movePointer({yellow->x + yellow->w / 2, yellow->y + yellow->h / 2});
  return *yellow;
}

class Overlay : public ::testing::TestWithParam<const char*> {};  // the Qt scale factor

}  // namespace

// At every scale factor, fractional ones included, the overlay covers every device pixel of the
// screen, and a drag to the last pixel selects it.
TEST_P(Overlay, FramesTheWindowUnderThePointerOverTheDimmedScreenAndEscEndsIt) {
  XSession x({.width = 1280, .height = 800});
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const RootImage scene = x.grabRoot();
  // Known pixels of the scene, as a sanity check of the picture the overlay is compared with.
  const auto red = x.rootBox(x.findViewableWindow(scene::kRed.name));
  ASSERT_TRUE(red.has_value());
  ASSERT_EQ(scene.pixel(red->x + 5, red->y + 5), scene::kRed.colour);

  const Box yellow = pointAtYellow(x);
  Launched l = launchOnScene(x, {{"QT_SCALE_FACTOR", GetParam()}});
  expectOverlayFramingYellow(x, l, yellow);
  EXPECT_EQ(x.grabRoot().pixel(red->x + 5, red->y + 5), (Rgb{102, 0, 0}));
  EXPECT_EQ(x.grabRoot().pixel(2, 2), dimmed(scene::kRootColour));

  // Too low for the toolbar below: it stands above, right-aligned.
  const Point corner{x.width() - 1, x.height() - 1};
  x.drag({960, 560}, corner);
  expectSelectionShown(x, l.before, selectionBox(960, 560, corner.x, corner.y), "dragged to the last pixel",
                       Box{corner.x - 339 - 10, 560 - 40, 360, 40});

  x.tapKey(XK_Escape);
  EXPECT_EQ(l.orvex.waitExit(), 0) << l.orvex.stderrText();
}

INSTANTIATE_TEST_SUITE_P(, Overlay, ::testing::Values("1", "1.25", "1.5", "1.75", "2"), [](const auto& info) {
  std::string name = std::string("scale") + info.param;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

// Held, the right button opens the menu, which stays open after the release.
TEST(OverlayMenu, HeldRightButtonOpensTheMenuAndCancelEndsWithCodeZero) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const Box yellow = pointAtYellow(x);
  Launched l = launchOnScene(x);
  expectOverlayFramingYellow(x, l, yellow);

  x.movePointer({300, 300});
  x.press(Button::Right);
  const WindowId menu = waitForMenu(x, l.overlay);
  x.release(Button::Right);
  ASSERT_NE(menu, 0u);
  const Box box = *x.rootBox(menu);
  EXPECT_LE(std::abs(box.x - 300), 2) << "the menu opens at the pointer";
  EXPECT_TRUE(x.isViewable(menu)) << "the release leaves the menu open";
  EXPECT_TRUE(l.orvex.running());
  // Three items split by two separators: the middle one is "取消截图".
  x.click({box.x + box.w / 2, box.y + box.h / 2});
  EXPECT_EQ(l.orvex.waitExit(), 0) << l.orvex.stderrText();
}

// A quick right click where it has an action: on the dimmed backdrop while editing it returns to
// auto-framing; on the framed window it ends the program. No menu opens.
TEST(OverlayMenu, RightClicksCancelTheEditingThenEndTheProgram) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  x.movePointer({560, 500});  // bare root
  Launched l = launchOnScene(x);
  ASSERT_NE(l.overlay, 0u) << l.orvex.stderrText();

  x.drag({560, 500}, {760, 650});
  expectSelectionShown(x, l.before, selectionBox(560, 500, 760, 650), "the dragged region",
                       Box{760 - 339 - 10, 650, 360, 40});
  x.click({980, 60}, Button::Right);  // bare root, dimmed
  // Auto-framing again: the pointer is over bare root, so the whole screen is framed, and the
  // toolbar is gone.
  expectSelectionShown(x, l.before, Box{0, 0, x.width(), x.height()}, "after the cancel", std::nullopt, true);
  EXPECT_EQ(waitForMenu(x, l.overlay, std::chrono::milliseconds(700)), 0u) << "no menu opened";

  x.click({980, 60}, Button::Right);  // on the framed screen, in auto-frame
  EXPECT_EQ(l.orvex.waitExit(), 0) << l.orvex.stderrText();
}
