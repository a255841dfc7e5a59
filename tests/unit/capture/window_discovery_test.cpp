/*
 * Checks how windows are chosen and framed. acceptedForFraming filters out hidden, minimised and
 * desktop-named windows. adjustedWindowRect trims rectangles that overhang the top or left.
 * discoverWindows appends the accepted windows' rectangles to the global windowRects. windowRectAt
 * picks the rectangle that frames a point. The fake platform lists windows front to back, and
 * discoverWindows keeps that order, giving each window's children before the window itself.
 */
#include "capture/window_discovery.h"

#include <gtest/gtest.h>

#include "state/globals.h"
#include "fake_platform.h"

namespace {

// Builds a fake window whose visible and minimised fields keep their defaults, which the rows
// below treat as an ordinary, accepted window.
PlatformWindow window(const std::string& title, const std::string& cls, Rect rect, std::vector<Rect> children = {}) {
  PlatformWindow w;
  w.title = title;
  w.className = cls;
  w.rect = rect;
  w.children = std::move(children);
  return w;
}

class WindowDiscovery : public ::testing::Test {
 protected:
  // resetProgramState clears globals such as windowRects between tests, and the fake screen size
  // is what windowRectAt falls back to when no rectangle holds a point.
  void SetUp() override {
    resetProgramState();
    fake.width = 1920;
    fake.height = 1080;
  }
  FakePlatform fake;
};

TEST(AcceptedForFraming, DesktopNamesHiddenAndMinimisedWindowsAreOut) {
  struct Row {
    const char* probe;
    PlatformWindow w;
    bool accepted;
  };
  auto hidden = window("Editor", "Notepad", {0, 0, 10, 10});
  hidden.visible = false;
  auto minimised = window("Editor", "Notepad", {0, 0, 10, 10});
  minimised.minimised = true;
  // Desktop names reject a window only on a whole, case-sensitive match against its own field, so
  // each near-miss row is accepted.
  const Row rows[] = {
      {"an ordinary window", window("Editor", "Notepad", {0, 0, 10, 10}), true},
      {"names that cannot be read pass", window("", "", {0, 0, 10, 10}), true},
      {"not visible", hidden, false},
      {"minimised", minimised, false},
      {"desktop title", window("Program Manager", "Anything", {}), false},
      {"desktop class Progman", window("", "Progman", {}), false},
      {"desktop class WorkerW", window("", "WorkerW", {}), false},
      {"class EdgeUiInputTopWndClass", window("", "EdgeUiInputTopWndClass", {}), false},
      {"class Internet Explorer_Hidden", window("", "Internet Explorer_Hidden", {}), false},
      {"class CompatWindowDesktopReplacement", window("", "CompatWindowDesktopReplacement", {}), false},
      {"class IME", window("", "IME", {}), false},
      {"title CompatWindow", window("CompatWindow", "", {}), false},
      {"title Default IME", window("Default IME", "", {}), false},
      {"names compare case-sensitively", window("program manager", "progman", {}), true},
      {"a class name as the title is fine", window("Progman", "WorkerW2", {}), true},
      {"a title as the class is fine", window("IME", "Default IME", {}), true},
      {"no prefix matches", window("Program Manager ", "Progman2", {}), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(acceptedForFraming(r.w), r.accepted);
  }
}

TEST(AdjustedWindowRect, EdgesOverTheTopOrLeftArePulledInOnBothSides) {
  struct Row {
    const char* probe;
    Rect in, out;
  };
  // Rects read left, top, right, bottom. An overhang past the left or top is cut from that side
  // and also from the opposite side: a left of -5 becomes 0 and the right of 100 becomes 95.
  // Overhangs past the right or bottom stay.
  const Row rows[] = {
      {"maximised with an 8-pixel border", {-8, -8, 1928, 1048}, {0, 0, 1920, 1040}},
      {"over the left edge only", {-5, 10, 100, 50}, {0, 10, 95, 50}},
      {"over the top edge only", {10, -7, 100, 50}, {10, 0, 100, 43}},
      {"on screen: unchanged", {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"at the origin: unchanged", {0, 0, 30, 40}, {0, 0, 30, 40}},
      {"over the right and bottom edges: unchanged", {1900, 1000, 2100, 1200}, {1900, 1000, 2100, 1200}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(adjustedWindowRect(r.in), r.out);
  }
}

TEST_F(WindowDiscovery, ChildrenPrecedeTheirWindowFrontToBackOverAcceptedWindowsOnly) {
  auto minimised = window("Mail", "Mailer", {700, 100, 900, 300}, {{710, 110, 720, 120}});
  minimised.minimised = true;
  auto hidden = window("Hidden", "Tool", {800, 100, 900, 300}, {{810, 110, 820, 120}});
  hidden.visible = false;
  fake.windows = {
      window("Front", "App", {10, 10, 500, 400}, {{20, 50, 490, 390}, {30, 60, 40, 70}}),
      minimised,
      window("Program Manager", "Progman", {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}),
      hidden,
      window("", "WorkerW", {0, 0, 1920, 1080}),
      window("Maximised", "App", {-8, -8, 1928, 1048}, {{-8, 100, 50, 200}}),
  };
  windowRects = {{1, 2, 3, 4}};  // appended to, not replaced
  discoverWindows();
  // Rejected windows take their children with them. The maximised window's child, at left -8,
  // becomes 0 to 42, and the window itself becomes 0, 0, 1920, 1040.
  const WindowRectList want = {{1, 2, 3, 4},     {20, 50, 490, 390}, {30, 60, 40, 70}, {10, 10, 500, 400},
                               {0, 100, 42, 200}, {0, 0, 1920, 1040}};
  EXPECT_EQ(windowRects, want);
}

TEST_F(WindowDiscovery, NoAcceptedWindowLeavesTheListEmptyAndFramesTheScreen) {
  auto minimised = window("Mail", "Mailer", {700, 100, 900, 300});
  minimised.minimised = true;
  fake.windows = {window("", "Progman", {0, 0, 1920, 1080}), minimised};
  discoverWindows();
  EXPECT_TRUE(windowRects.empty());
  // An empty list makes any point fall back to the whole screen.
  EXPECT_EQ(windowRectAt({700, 200}), makeRect(0, 0, 1920, 1080));
}

TEST_F(WindowDiscovery, PointFramesTheInnermostFrontmostWindowTopEdgeExcluded) {
  // A window with one child, in front of a larger window (10 pixels further out on each side).
  fake.windows = {window("Front", "App", {10, 10, 500, 400}, {{20, 50, 490, 390}}),
                  window("Back", "App", {0, 0, 510, 410})};
  discoverWindows();
  const Rect child{20, 50, 490, 390}, front{10, 10, 500, 400}, back{0, 0, 510, 410}, screen{0, 0, 1920, 1080};
  struct Row {
    const char* probe;
    Point p;
    Rect want;
  };
  // The first rectangle in the list that holds the point wins, so a child beats its window and the
  // front window beats the back one. A rectangle holds its left column and its right and bottom
  // lines one past, but not its top row: (100, 10) misses the front window and lands in the back
  // one.
  const Row rows[] = {
      {"inside the child", {100, 100}, child},
      {"in the window outside the child", {15, 15}, front},
      {"the window's top row falls through", {100, 10}, back},
      {"the child's top row falls to its window", {100, 50}, front},
      {"the child's left column is in it", {20, 100}, child},
      {"the child's right column (one past) is in it", {490, 100}, child},
      {"the child's bottom row (one past) is in it", {100, 390}, child},
      {"the window's left column", {10, 200}, front},
      {"the window's right column", {500, 200}, front},
      {"the window's bottom row", {200, 400}, front},
      {"right of the window, inside the one behind", {505, 200}, back},
      {"the back window's top row falls to the screen", {300, 0}, screen},
      {"beyond every window", {1000, 700}, screen},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    EXPECT_EQ(windowRectAt(r.p), r.want);
  }
}

TEST_F(WindowDiscovery, WithoutWindowsTheScreenIsFramedOnePastItsLastPixel) {
  fake.width = 64;
  fake.height = 48;
  discoverWindows();
  const Rect whole = windowRectAt({0, 0});
  EXPECT_EQ(whole, makeRect(0, 0, 64, 48));
  // The screen fallback also holds the last pixel, (63, 47), so its bottom-right corner lies one
  // past.
  EXPECT_EQ(windowRectAt({63, 47}), whole);
}

}  // namespace
