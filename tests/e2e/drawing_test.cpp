// Drawing with the real program: a rectangle dragged inside the selection shows in the chosen
// colour, and while the button is down the pointer cannot leave the selection; afterwards it can.
#include <gtest/gtest.h>

#include <optional>

#include <X11/keysym.h>

#include "harness.h"

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
constexpr Rgb kRed{235, 70, 70};  // the third swatch

// The first pixel of a colour in a box of the screen, rows top-down.
std::optional<Point> findColour(const RootImage& image, Box box, Rgb colour) {
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x)
      if (image.pixel(x, y) == colour) return Point{x, y};
  return std::nullopt;
}

}  // namespace

TEST(Drawing, ARectangleShowsInItsColourAndThePointerStaysInsideWhileDrawing) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  x.movePointer({900, 700});
  Process orvex = x.spawn({orvexBinary()});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();

  x.drag({200, 150}, {700, 550});
  const Point bar{700 - kBarWidth, 550 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  x.click({bar.x + 12 + 12, bar.y + 15});  // the rectangle tool
  // Its panel opens below the bar; pick the red swatch in it.
  std::optional<Point> swatch;
  ASSERT_TRUE(waitUntil([&] {
    swatch = findColour(x.grabRoot(), Box{bar.x - 100, bar.y + 30, 500, 150}, kRed);
    return swatch.has_value();
  })) << "the panel's red swatch";
  x.click({swatch->x + 4, swatch->y + 4});

  // Pressed and dragged at once, without a rest first.
  x.drag({300, 250}, {450, 400});
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(300, 320) == kRed; })) << "the left edge";
  const RootImage drawn = x.grabRoot();
  EXPECT_EQ(drawn.pixel(375, 250), kRed) << "the top edge";
  EXPECT_EQ(drawn.pixel(450, 320), kRed) << "the right edge";
  EXPECT_EQ(drawn.pixel(375, 400), kRed) << "the bottom edge";
  EXPECT_NE(drawn.pixel(375, 320), kRed) << "inside";

  // During a stroke the pointer stops at the selection's last pixels, right and bottom included:
  // a mouse moving out in small steps is held at the edge...
  x.movePointer({600, 450});
  x.press();
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(600, 450) == kRed; })) << "the stroke began";
  for (int i = 0; i < 20; ++i) x.movePointerBy(25, 20);
  EXPECT_EQ(x.pointerPosition(), (Point{700, 550}));
  for (int i = 0; i < 40; ++i) x.movePointerBy(-20, 0);
  EXPECT_EQ(x.pointerPosition(), (Point{200, 550}));
  // ...and a jump to a place outside (a tablet's absolute position) is put back on the edge.
  x.movePointer({100, 20});
  EXPECT_TRUE(waitUntil([&] { return x.pointerPosition() == (Point{200, 150}); })) << "put back at the top-left";
  x.release();
  x.movePointer({1000, 760});
  EXPECT_TRUE(waitUntil([&] { return x.pointerPosition() == (Point{1000, 760}); })) << "free after the stroke";
  for (int i = 0; i < 5; ++i) x.movePointerBy(-20, -20);
  EXPECT_EQ(x.pointerPosition(), (Point{900, 660}));

  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
