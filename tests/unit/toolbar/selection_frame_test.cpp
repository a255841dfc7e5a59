// The selection frame: where its twelve sprites stand, the broken edges and the stale-surface mark.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "state/globals.h"
#include "art.h"
#include "capture/selection_frame.h"
#include "fake_platform.h"

namespace {

// Each test starts the program on a 400 x 300 grey fake screen, so the frame's twelve sprites
// already exist on mainStage before the test draws anything.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 400;
    fake.height = 300;
    fake.screen = solidBmp(400, 300, rgb(90, 90, 90));
    startProgram();
  }
  // Looks up the i-th id of frameSprites on the stage. Indices 0 to 7 are the 7 x 7 handles, as
  // the first test checks; the edge tests use the kEdge constants as indices.
  const Sprite& part(int i) { return *mainStage.sprite(frameSprites[static_cast<size_t>(i)]); }
  // Lit pixels along an edge sprite's picture.
  std::vector<int> lit(int i) {
    const Sprite& s = part(i);
    // A picture that cannot be read yields an empty list, so the comparison in the test fails
    // instead of reading pixels.
    const auto info = readBmpInfo(s.picture);
    std::vector<int> out;
    if (!info) return out;
    // An edge picture is one pixel thick. If it is wider than 1 it is read along row 0, otherwise
    // down column 0, over its longer side.
    for (int k = 0; k < std::max(info->width, info->height); ++k) {
      const int x = info->width > 1 ? k : 0, y = info->width > 1 ? 0 : k;
      const uint32_t c = bmpPixel(s.picture, x, y);
      if (c == frameColor) out.push_back(k);
      else EXPECT_EQ(c, 0u) << "edge pixels are the frame colour or the keyed-out black";
    }
    return out;
  }
  FakePlatform fake;
};

// Both ends are inclusive, so span(4, 6) is {4, 5, 6}. When from is greater than to the list is
// empty, which is how a zero-length run from edgeRuns turns into no pixels.
std::vector<int> span(int from, int to) {
  std::vector<int> v;
  for (int k = from; k <= to; ++k) v.push_back(k);
  return v;
}

// Appends b to a copy of a, keeping the order the runs have along the edge.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(Frame, SpritesStandAroundTheRectangle) {
  drawFrame({100, 100, 300, 200}, 1);
  // Corner handles sit 3 pixels up and left of each corner, so the 7-pixel square is centred on
  // it: left 100 gives 97, right 300 gives 297, bottom 200 gives 197.
  const Point want[12] = {{97, 97},   {97, 146},  {97, 197},  {196, 97},  {196, 197}, {297, 97},
                          {297, 146}, {297, 197}, {100, 100}, {100, 200}, {100, 100}, {300, 100}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ((Point{part(i).x, part(i).y}), want[i]) << "part " << i;
    EXPECT_EQ(part(i).transparency, 10);
    EXPECT_EQ(part(i).layer, 3);
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(part(i).shownWidth, 7);
    EXPECT_EQ(part(i).shownHeight, 7);
    EXPECT_FALSE(part(i).transparent.has_value());
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(bmpPixel(part(i).picture, x, y), rgb(0, 174, 255));
  }
  // Midpoints truncate toward zero, also left of the screen's origin.
  EXPECT_EQ(framePartPosition({0, 0, 2, 2}, kHandleTop), (Point{-2, -3}));
  EXPECT_EQ(framePartPosition({-10, 0, -5, 0}, kHandleTop), (Point{-11, -3}));
}

TEST_F(Frame, EdgesBreakWhereTheHandlesSit) {
  drawFrame({10, 20, 110, 120}, 1);  // w = h = 100
  // With 100 pixels along each edge, the lit runs are 4 to 46 and 53 to 97. Pixels 0 to 3, 47 to
  // 52 and 98 to 99 stay unlit where handles cover the line.
  const std::vector<int> runs = join(span(4, 46), span(53, 97));
  for (int edge : {kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight}) {
    EXPECT_EQ(lit(edge), runs) << "edge " << edge;
    // Edge pictures key out black (0), so the unlit gaps show what lies underneath.
    EXPECT_EQ(part(edge).transparent, std::optional<uint32_t>(0));
  }
  EXPECT_EQ(part(kEdgeTop).shownWidth, 100);
  EXPECT_EQ(part(kEdgeLeft).shownHeight, 100);

  // Short edges: every lit pixel lies on the edge; none wraps or mirrors into a stray segment.
  for (int w = 0; w < 40; ++w) {
    drawFrame({50, 50, 50 + w, 60}, 1);
    // For widths 0 to 39, the expected pixels come from the two runs that edgeRuns reports for
    // that width.
    const EdgeRuns r = edgeRuns(w);
    const std::vector<int> want = join(span(r.firstStart, r.firstStart + r.firstLength - 1),
                                       span(r.secondStart, r.secondStart + r.secondLength - 1));
    EXPECT_EQ(lit(kEdgeTop), want) << "w " << w;
    for (int k : want) EXPECT_TRUE(k >= 0 && k < w) << "w " << w;
  }
}

TEST_F(Frame, ComposedFrameShowsTheLineBetweenTheHandles) {
  drawFrame({100, 100, 300, 200}, 1);
  mainStage.paintDirty();
  auto at = [](int x, int y) { return mainStage.frame()[y * mainStage.frameStride() + x]; };
  const uint32_t dim = 90;  // the whole screen is selected, bright, under the frame
  // 90 % of the frame colour over the dimmed screen.
  auto mix = [&](uint32_t c) { return (c * 90 + dim * 10 + 50) / 100; };
  const uint32_t framed = 0xff000000u | mix(0) << 16 | mix(174) << 8 | mix(255);
  const uint32_t plain = 0xff000000u | dim << 16 | dim << 8 | dim;
  EXPECT_EQ(at(150, 100), framed) << "top edge";
  EXPECT_EQ(at(100, 120), framed) << "left edge";
  EXPECT_EQ(at(97, 97), framed) << "top-left handle";
  // One row below the top edge and one pixel left of the handle, the plain screen shows, so the
  // line and the handle are each exactly one and seven pixels wide.
  EXPECT_EQ(at(150, 101), plain);
  EXPECT_EQ(at(96, 97), plain);
}

TEST_F(Frame, NewRectanglesMarkTheSurfaceStale) {
  // 9 is only a marker. drawFrame writes 1 when the rectangle differs from framedRect, even when
  // the frame is being hidden, and leaves the value alone when the rectangle is the same.
  editorState.surfaceState = 9;
  drawFrame({1, 2, 30, 40}, 1);
  EXPECT_EQ(editorState.surfaceState, 1);
  EXPECT_EQ(editorState.framedRect, (Rect{1, 2, 30, 40}));
  editorState.surfaceState = 9;
  drawFrame({1, 2, 30, 40}, 1);
  EXPECT_EQ(editorState.surfaceState, 9) << "the same rectangle again";
  drawFrame({1, 2, 30, 41}, 0);
  EXPECT_EQ(editorState.surfaceState, 1) << "a hide with a new rectangle";
  EXPECT_EQ(editorState.framedRect, (Rect{1, 2, 30, 41}));
}

TEST_F(Frame, HiddenFrameCannotBeHit) {
  drawFrame({0, 0, 399, 299}, 1);
  drawFrame({0, 0, 399, 299}, 0);
  // Hiding moves every part to (-1000, -1000) at transparency 100. The loop then hit-tests every
  // screen pixel to show that no part can still be hit.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(part(i).transparency, 100);
    EXPECT_EQ((Point{part(i).x, part(i).y}), (Point{-1000, -1000}));
  }
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const int hit = mainStage.hitTest(x, y);
      for (int id : frameSprites) ASSERT_NE(hit, id) << x << "," << y;
    }
}
