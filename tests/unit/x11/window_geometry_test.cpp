/*
 * Checks withoutFrameExtents, which insets a window rectangle by margins read as left, right, top,
 * bottom, and onScreenPart, which clips a rectangle to a screen of the given size. Bad,
 * overflowing or too large margins keep the whole window; a rectangle with nothing on screen gives
 * no part.
 */
#include "platform/x11/window_geometry.h"

#include <gtest/gtest.h>

namespace {

// The largest signed 32-bit value.
constexpr long kIntMax = 2147483647;

TEST(WithoutFrameExtents, MarginsComeOffOnlyWhenTheyLeaveSomethingOfTheWindow) {
  const Rect window{489, 300, 789, 500};  // 300 x 200
  struct Row {
    const char* probe;
    std::vector<long> extents;  // left, right, top, bottom
    Rect want;
  };
  // A shadow of 10, 20, 5, 30 gives 489 + 10 = 499, 300 + 5 = 305, 789 - 20 = 769 and 500 - 30 =
  // 470; margins of 150 and 150 leave zero width and so keep the window.
  const Row rows[] = {
      {"a shadow on every side", {10, 20, 5, 30}, {499, 305, 769, 470}},
      {"no property", {}, window},
      {"too few items", {10, 20, 5}, window},
      {"extra items are ignored", {1, 2, 3, 4, 99}, {490, 303, 787, 496}},
      {"one pixel left", {150, 149, 0, 199}, {639, 300, 640, 301}},
      {"the sides meet", {150, 150, 0, 0}, window},
      {"the largest 32-bit margin on the left", {kIntMax, 0, 0, 0}, window},
      {"the largest on every side", {kIntMax, kIntMax, kIntMax, kIntMax}, window},
      {"all bits set, as an unsigned card", {0xffffffffL, 0, 0, 0}, window},
      {"a negative margin would grow the window", {-1, 0, 0, 0}, window},
      {"a bottom larger than the window", {0, 0, 10, 200}, window},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(withoutFrameExtents(window, r.extents), r.want);
  }
  // Near the top of int's range the inset itself must not overflow either.
  const Rect far{kIntMax - 100, 0, kIntMax - 10, 50};
  EXPECT_EQ(withoutFrameExtents(far, {kIntMax, 0, 0, 0}), far);
  EXPECT_EQ(withoutFrameExtents(far, {0, kIntMax, 0, 0}), far);
}

TEST(OnScreenPart, AWindowIsClippedToTheScreenAndOneWhollyOffItIsNothing) {
  struct Row {
    const char* probe;
    Rect window;
    std::optional<Rect> want;
  };
  // The screen is 1024 x 768 from (0, 0); a rectangle only touching its edge, or empty, yields
  // nothing.
  const Row rows[] = {
      {"on screen", {10, 20, 300, 400}, Rect{10, 20, 300, 400}},
      {"150 of 300 columns off the left", {-150, 480, 150, 640}, Rect{0, 480, 150, 640}},
      {"100 of 160 rows off the top", {560, -100, 860, 60}, Rect{560, 0, 860, 60}},
      {"over the right and bottom edges", {900, 700, 1100, 900}, Rect{900, 700, 1024, 768}},
      {"larger than the screen on every side", {-8, -8, 1032, 776}, Rect{0, 0, 1024, 768}},
      {"ending at the left edge", {-300, 10, 0, 100}, std::nullopt},
      {"starting at the right edge", {1024, 10, 1200, 100}, std::nullopt},
      {"above the screen", {10, -300, 100, 0}, std::nullopt},
      {"below the screen", {10, 768, 100, 900}, std::nullopt},
      {"far off, as window managers park windows", {-32000, -32000, -31999, -31999}, std::nullopt},
      {"empty", {50, 50, 50, 80}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(onScreenPart(r.window, 1024, 768), r.want);
  }
}

}  // namespace
