// Framing a region with the real program: hovering frames windows and child windows, a click
// selects, a drag selects exactly what was dragged, handles resize and the inside moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

constexpr Rgb kWhite{255, 255, 255};

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << x.error();
    client = x.startTestClient();
    ASSERT_TRUE(client.started());
    for (const scene::SceneWindow* w : {&scene::kRed, &scene::kGreen, &scene::kYellow}) {
      const auto box = x.rootBox(x.findViewableWindow(w->name));
      ASSERT_TRUE(box.has_value()) << w->name;
      boxes.push_back(*box);
    }
    x.movePointer({5, 5});  // over bare root: the whole screen is framed at first
    before = x.grabRoot();
    orvex = x.spawn({orvexBinary()});
    ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
  }
  void TearDown() override {
    x.tapKey(XK_Escape);
    EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  }
  Point centre(const Box& b) const { return {b.x + b.w / 2, b.y + b.h / 2}; }

  XSession x;
  Process client, orvex;
  RootImage before;
  std::vector<Box> boxes;  // red, green (a child of red), yellow
};

}  // namespace

TEST_F(Selection, HoverFramesTheWindowOrChildUnderThePointer) {
  const Box red = boxes[0], green = boxes[1], yellow = boxes[2];
  x.movePointer(centre(yellow));
  expectSelectionShown(x, before, yellow, "hovering yellow", std::nullopt, true);
  x.movePointer(centre(green));
  expectSelectionShown(x, before, green, "hovering the green child", std::nullopt, true);
  x.movePointer({red.x + 10, red.bottom() - 10});  // red, clear of both children
  expectSelectionShown(x, before, red, "hovering red", std::nullopt, true);
}

TEST_F(Selection, ClickSelectsTheWindowAndTheToolbarStandsBelowIt) {
  const Box yellow = boxes[2];
  x.click(centre(yellow));
  // Right-aligned below: narrower than the bar, so its right edge meets the selection's.
  const int barX = yellow.right() - 1 - 339, barY = yellow.bottom() - 1 + 5;
  const Box bar{barX, barY, 339, 30};
  expectSelectionShown(x, before, yellow, "after the click", bar);
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(barX + 1, barY) == kWhite; })) << "the bar is up";
  const RootImage now = x.grabRoot();
  EXPECT_EQ(now.pixel(barX + 337, barY + 29), kWhite);
  EXPECT_EQ(now.pixel(barX, barY), dimmed(before.pixel(barX, barY))) << "the bar's corner is cut";
  EXPECT_EQ(now.pixel(barX - 1, barY + 10), dimmed(before.pixel(barX - 1, barY + 10)));
}

TEST_F(Selection, DragSelectsTheRegionThenHandlesResizeAndTheInsideMoves) {
  // Bare root below the yellow window.
  const Point from{560, 500}, to{860, 700};
  x.drag(from, to);
  expectSelectionShown(x, before, selectionBox(560, 500, 860, 700), "after the drag",
                       Box{860 - 339 - 10, 700, 360, 40});

  // The bottom-right handle, 40 right and 30 down.
  x.drag({860, 700}, {900, 730});
  // Too low now for the bar below it: it stands above.
  expectSelectionShown(x, before, selectionBox(560, 500, 900, 730), "after resizing", Box{900 - 339 - 10, 500 - 40, 360, 40});

  // Inside, 50 up and left.
  x.drag({700, 600}, {650, 550});
  expectSelectionShown(x, before, selectionBox(510, 450, 850, 680), "after moving", Box{850 - 339 - 10, 680, 360, 40});
}

// After a click the pointer rests over the selection: without any further input it takes the
// move shape (the hover step runs although nothing moved).
TEST_F(Selection, AfterAClickTheRestingPointerShowsTheMoveShape) {
  const Box yellow = boxes[2];
  const auto arrow = x.pointerLook();
  ASSERT_TRUE(arrow.has_value());
  x.click(centre(yellow));
  std::optional<XSession::PointerLook> now;
  const bool moved = waitUntil([&] {
    now = x.pointerLook();
    return now && !(now->hotSpot == arrow->hotSpot);
  });
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(moved) << "still the arrow's shape, hot spot " << now->hotSpot.x << "," << now->hotSpot.y;
  // The four-way arrows are symmetric: their hot spot is the middle.
  EXPECT_NEAR(now->hotSpot.x, now->width / 2, 2);
  EXPECT_NEAR(now->hotSpot.y, now->height / 2, 2);
}

TEST(SelectionAtTheScreenEdge, AWindowPartlyOffTheScreenIsFramedByWhatIsOnIt) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient({"--edges"});
  ASSERT_TRUE(client.started());
  x.movePointer({5, 5});
  const RootImage before = x.grabRoot();
  Process orvex = x.spawn({orvexBinary()});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();

  for (const scene::SceneWindow* w : {&scene::kLeftEdge, &scene::kTopEdge}) {
    const auto box = x.rootBox(x.findViewableWindow(w->name));
    ASSERT_TRUE(box.has_value()) << w->name;
    ASSERT_TRUE(box->x < 0 || box->y < 0) << w->name << " is wholly on screen";
    const int left = std::max(box->x, 0), top = std::max(box->y, 0);
    const Box visible{left, top, box->right() - left, box->bottom() - top};
    x.movePointer({visible.x + visible.w / 2, visible.y + visible.h / 2});
    expectSelectionShown(x, before, visible, w->name, std::nullopt, true);
  }
  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
