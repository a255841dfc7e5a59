/*
 * Checks listedWindows, which turns Windows' facts about each window into the platform's window
 * list: hidden, cloaked and own windows drop out, minimised ones stay flagged, order is kept, DWM
 * frame bounds replace the window rectangle when they have area, and every rectangle moves into
 * stage pixels. The last test runs that list through framingRects.
 */
#include "platform/win32/window_list.h"

#include <gtest/gtest.h>

#include "capture/window_discovery.h"

namespace {

// A visible record whose class name comes from its title, so a test can see the class carried
// through.
WindowRecord shown(const std::string& title, Rect rect) {
  WindowRecord r;
  r.visible = true;
  r.title = title;
  r.className = title + " class";
  r.windowRect = rect;
  return r;
}

std::vector<std::string> titles(const std::vector<PlatformWindow>& windows) {
  std::vector<std::string> out;
  for (const PlatformWindow& w : windows) out.push_back(w.title);
  return out;
}

TEST(ListedWindows, HiddenCloakedAndOwnWindowsAreLeftOutAndTheOrderIsKept) {
  std::vector<WindowRecord> records = {shown("front", {0, 0, 10, 10}), shown("hidden", {0, 0, 10, 10}),
                                       shown("cloaked", {0, 0, 10, 10}), shown("ours", {0, 0, 10, 10}),
                                       shown("minimised", {0, 0, 10, 10}), shown("back", {0, 0, 10, 10})};
  records[1].visible = false;
  records[2].cloaked = true;
  records[3].ours = true;
  records[4].minimised = true;
  // A virtual screen at (0, 0) leaves the rectangles as they are.
  const std::vector<PlatformWindow> listed = listedWindows(records, {0, 0, 100, 100});
  EXPECT_EQ(titles(listed), (std::vector<std::string>{"front", "minimised", "back"}));
  ASSERT_EQ(listed.size(), 3u);
  // The framing leaves out minimised windows itself, by this flag.
  EXPECT_TRUE(listed[1].minimised);
  EXPECT_FALSE(listed[0].minimised);
  EXPECT_EQ(listed[0].className, "front class");
}

TEST(ListedWindows, DwmFrameBoundsStandForTheWindowRectWhereTheyHoldPixels) {
  struct Row {
    const char* probe;
    std::optional<Rect> frame;
    Rect want;
  };
  const Rect windowRect{92, 43, 708, 557};  // 7 pixels of invisible resize border on three sides
  // A frame of zero width or height holds no pixels, so the window rectangle stays.
  const Row rows[] = {
      {"no answer from DWM", std::nullopt, windowRect},
      {"the visible frame", Rect{99, 43, 701, 550}, Rect{99, 43, 701, 550}},
      {"an empty frame", Rect{0, 0, 0, 0}, windowRect},
      {"a frame with no height", Rect{99, 43, 701, 43}, windowRect},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    WindowRecord w = shown("w", windowRect);
    w.frameBounds = r.frame;
    const std::vector<PlatformWindow> listed = listedWindows({w}, {0, 0, 1920, 1080});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].rect, r.want);
  }
}

TEST(ListedWindows, RectanglesAndChildrenMoveToStagePixels) {
  WindowRecord w = shown("editor", {-1000, -500, -200, 100});
  w.frameBounds = Rect{-993, -500, -207, 93};
  w.children = {{-990, -470, -210, -400}, {-990, -400, -210, 90}};
  const VirtualScreen leftAndAbove{-1280, -1024, 3200, 2104};
  const std::vector<PlatformWindow> listed = listedWindows({w}, leftAndAbove);
  ASSERT_EQ(listed.size(), 1u);
  // Stage pixels are screen ones less the origin: -993 + 1280 = 287 and 93 + 1024 = 1117; the
  // frame, not the window rectangle, is what moves.
  EXPECT_EQ(listed[0].rect, (Rect{287, 524, 1073, 1117}));
  // Children move by the same offset: -470 + 1024 = 554.
  EXPECT_EQ(listed[0].children, (std::vector<Rect>{{290, 554, 1070, 624}, {290, 624, 1070, 1114}}));
}

// The whole way from Windows' facts to the rectangles the framing uses: a window on the primary
// monitor beside one on a monitor to its left frames where it shows on the stage.
TEST(ListedWindows, TheFramingFindsAWindowOnEitherMonitor) {
  const VirtualScreen screen{-1280, 0, 3200, 1080};
  WindowRecord primary = shown("primary", {100, 100, 300, 200});
  WindowRecord left = shown("left", {-1200, 50, -1000, 150});
  left.children = {{-1190, 60, -1010, 80}};
  const WindowRectList rects = framingRects(listedWindows({primary, left}, screen));
  // The left window is 1280 + (-1200) = 80 from the stage's left; its child comes before its own
  // rectangle in the expected list.
  EXPECT_EQ(rects, (WindowRectList{{1380, 100, 1580, 200}, {90, 60, 270, 80}, {80, 50, 280, 150}}));
}

}  // namespace
