/*
 * Checks conversions between screen and stage coordinates, whose origin is the virtual screen's
 * top-left, the cursor clip made from an inclusive stage rectangle, and the cut of a pixel box to
 * the virtual screen. SCOPED_TRACE names each table row, so a failure says which case broke.
 */
#include "platform/win32/virtual_screen.h"

#include <gtest/gtest.h>

namespace {

// A primary monitor of 1920 x 1080 at (0, 0) and, in the other rows, a second one beside it.
struct Layout {
  const char* probe;
  VirtualScreen screen;
};
// Rows are left, top, width, height: a 1280-wide monitor on the left makes left -1280 and width
// 1280 + 1920 = 3200; one 1024 tall above makes top -1024 and height 2104.
const Layout kLayouts[] = {
    {"the primary alone", {0, 0, 1920, 1080}},
    {"a monitor to the left", {-1280, 0, 3200, 1080}},
    {"a monitor above and to the left", {-1280, -1024, 3200, 2104}},
    {"a monitor to the right", {0, 0, 3840, 1080}},
};

TEST(VirtualScreen, TheStageOriginIsTheVirtualScreensTopLeft) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.probe);
    const VirtualScreen& s = l.screen;
    EXPECT_EQ(stagePoint(s, {s.left, s.top}), (Point{0, 0}));
    EXPECT_EQ(stagePoint(s, {0, 0}), (Point{-s.left, -s.top})) << "the primary's top-left";
    EXPECT_EQ(stagePoint(s, {s.left + s.width - 1, s.top + s.height - 1}), (Point{s.width - 1, s.height - 1}));
    for (const Point p : {Point{0, 0}, Point{17, 5}, Point{s.width - 1, s.height - 1}, Point{-3, -9}})
      EXPECT_EQ(stagePoint(s, screenPoint(s, p)), p);
    EXPECT_EQ(stageRect(s, {0, 0, 1920, 1080}), (Rect{-s.left, -s.top, 1920 - s.left, 1080 - s.top}));
  }
}

TEST(VirtualScreen, ACursorClipReachesTheLastPixelOfTheInclusiveRectangle) {
  const VirtualScreen left{-1280, -1024, 3200, 2104};
  struct Row {
    const char* probe;
    Rect stage;
    std::optional<Rect> clip;
  };
  // Stage rectangles include their right and bottom pixel and clips end one past it: stage right
  // 1479 gives 1479 - 1280 + 1 = 200.
  const Row rows[] = {
      {"a selection on the primary", {1380, 1124, 1479, 1223}, Rect{100, 100, 200, 200}},
      {"a selection on the left monitor", {0, 0, 9, 4}, Rect{-1280, -1024, -1270, -1019}},
      {"one pixel", {5, 6, 5, 6}, Rect{-1275, -1018, -1274, -1017}},
      {"right before left is no rectangle", {10, 0, 9, 5}, std::nullopt},
      {"bottom above top is no rectangle", {0, 10, 5, 9}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(cursorClip(left, r.stage), r.clip);
  }
}

TEST(VirtualScreen, ASnapshotKeepsWhatLiesOnTheVirtualScreen) {
  const VirtualScreen s{-1280, 0, 3200, 1080};
  struct Row {
    const char* probe;
    PixelBox stage, kept;
  };
  // A box is x, y, width, height: 20 wide from 3190 keeps 3200 - 3190 = 10.
  const Row rows[] = {
      {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"over the left edge", {-5, 0, 10, 10}, {0, 0, 5, 10}},
      {"over the right and bottom edges", {3190, 1075, 20, 20}, {3190, 1075, 10, 5}},
      {"wholly off", {3200, 0, 10, 10}, {}},
      {"no pixels", {5, 5, 0, 3}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(onVirtualScreen(s, r.stage), r.kept);
  }
}

}  // namespace
