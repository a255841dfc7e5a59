// The toolbar's sprites, button states and placement.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "fake_platform.h"
#include "toolbar/toolbar.h"

namespace {

// The program started on a 400 x 120 screen of one colour.
class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 400;
    fake.height = 120;
    fake.screen = solidBmp(400, 120, rgb(200, 100, 50));
    startProgram();
  }
  const Sprite& sprite(int index) { return *mainStage.sprite(toolbarSprites[static_cast<size_t>(index)]); }
  std::vector<int> highlighted() {
    std::vector<int> out;
    for (int b = 1; b <= 12; ++b) {
      const PictureBytes& shown = sprite(b - 1).picture;
      const ButtonPictures& p = buttonPictures[static_cast<size_t>(b - 1)];
      if (shown == p.highlighted) out.push_back(b);
      else EXPECT_EQ(shown, p.normal) << "button " << b;
    }
    return out;
  }
  FakePlatform fake;
};

}  // namespace

TEST_F(Toolbar, StartsBuiltAndOffScreen) {
  EXPECT_EQ(editorState.toolbarWidth, 339);
  EXPECT_EQ(editorState.toolbarSide, kSideInside);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(sprite(i).x, -1000 + kToolbarOffsets[static_cast<size_t>(i)].x) << i;
    EXPECT_EQ(sprite(i).y, -1000 + kToolbarOffsets[static_cast<size_t>(i)].y) << i;
  }
  EXPECT_TRUE(highlighted().empty());
  // Sizes and layers of the parts.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(sprite(i).shownWidth, 24);
    EXPECT_EQ(sprite(i).shownHeight, 20);
    EXPECT_EQ(sprite(i).layer, 8);
  }
  EXPECT_EQ(sprite(14).shownWidth, 339);
  EXPECT_EQ(sprite(14).shownHeight, 30);
  EXPECT_EQ(sprite(14).layer, 7);
  EXPECT_EQ(sprite(15).shownWidth, 6);
  EXPECT_EQ(sprite(12).shownHeight, 20);
  // A highlighted button differs from its normal look exactly by the grey line on its edge.
  for (const ButtonPictures& p : buttonPictures) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool edge = x == 0 || y == 0 || x == 23 || y == 19;
        EXPECT_EQ(bmpPixel(p.highlighted, x, y), edge ? rgb(204, 204, 204) : bmpPixel(p.normal, x, y));
      }
  }
}

TEST_F(Toolbar, ButtonStatesHighlightTheHoveredAndTheCurrentButton) {
  struct Case {
    int hovered, current;
    std::vector<int> lit;
  };
  const Case cases[] = {
      {5, 5, {5}}, {0, 0, {}}, {12, 3, {3, 12}}, {1, 0, {1}}, {0, 8, {8}}, {13, -1, {}}, {9, 12, {9, 12}},
  };
  for (const Case& c : cases) {
    showButtonStates(c.hovered, c.current);
    EXPECT_EQ(highlighted(), c.lit) << c.hovered << "," << c.current;
  }
}

TEST_F(Toolbar, PlacementFollowsTheSelection) {
  struct Case {
    Rect selection;
    int x, y;
    const char* side;
  };
  const int sw = 1920, sh = 1080, w = 339;
  const Case cases[] = {
      {{100, 100, 600, 400}, 261, 405, kSideBelow},
      {{100, 100, 600, 1050}, 261, 65, kSideAbove},
      {{100, 10, 600, 1060}, 256, 15, kSideInside},
      {{1500, 100, 1919, 400}, 1575, 405, kSideBelow},
      {{10, 100, 200, 400}, 5, 405, kSideBelow},
      {{100, 100, 100, 100}, 5, 105, kSideInside},
      {{0, 0, 0, 0}, 5, 5, kSideInside},
      // B exactly SH - 40: no room below, but not "inside" for the horizontal choice.
      {{100, 10, 600, 1040}, 261, 15, kSideInside},
      // T exactly 40 with B at the bottom: above is refused (T > 40 fails), inside the top.
      {{100, 40, 600, 1060}, 261, 45, kSideInside},
      // Narrow and near the right edge, then narrow but far enough right to right-align.
      {{1800, 100, 1918, 400}, 1918 - 339, 405, kSideBelow},
      {{1600, 100, 1700, 400}, 1700 - 339, 405, kSideBelow},
      // Narrow, inside, and R >= W + 10: pulled 5 pixels in.
      {{200, 10, 400, 1070}, 400 - 339 - 5, 15, kSideInside},
      // Narrow, inside, R between W + 5 and W + 9: right-aligned without the margin.
      {{200, 10, 346, 1070}, 346 - 339, 15, kSideInside},
  };
  for (const Case& c : cases) {
    const ToolbarPlace place = toolbarPlaceFor(c.selection, sw, sh, w);
    const Rect& r = c.selection;
    EXPECT_EQ(place.origin.x, c.x) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(place.origin.y, c.y) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_STREQ(place.side, c.side) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_F(Toolbar, ShownBarStandsBesideTheSelectionWithItsCornersCut) {
  const Point origin = placeToolbar({20, 10, 380, 60}, true);
  EXPECT_EQ(origin, (Point{380 - 339, 65}));
  EXPECT_EQ(editorState.toolbarSide, kSideBelow);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(sprite(i).x, origin.x + kToolbarOffsets[static_cast<size_t>(i)].x);
    EXPECT_EQ(sprite(i).y, origin.y + kToolbarOffsets[static_cast<size_t>(i)].y);
  }

  mainStage.paintDirty();
  auto at = [](int x, int y) { return mainStage.frame()[y * mainStage.frameStride() + x]; };
  // Nothing framed but the whole screen: the bright screen lies under the bar.
  const uint32_t below = frameWord(rgb(200, 100, 50));
  const int x0 = origin.x, y0 = origin.y, x1 = origin.x + 338, y1 = origin.y + 29;
  for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
 EXPECT_EQ(at(x, y), below) << "corner " << x << "," << y << " shows the screen below";
    EXPECT_EQ(mainStage.hitTest(x, y), selectionSprite) << "corner " << x << "," << y << " catches no press";
  }
  EXPECT_EQ(at(x0 + 1, y0), frameWord(0xFFFFFF));
  EXPECT_EQ(mainStage.hitTest(x0 + 1, y0), toolbarSprites[14]);
  EXPECT_EQ(mainStage.hitTest(x0 + 12, y0 + 5), toolbarSprites[0]);
  // The grip's stripes and the first separator's line.
  EXPECT_EQ(at(x0 + 4, y0 + 3), frameWord(rgb(221, 221, 221)));
  EXPECT_EQ(at(x0 + 226, y0 + 5 + 3), frameWord(rgb(192, 192, 192)));
  EXPECT_EQ(at(x0 + 226, y0 + 5 + 2), frameWord(0xFFFFFF));

  placeToolbar({}, false);
  for (int i = 0; i < 16; ++i) EXPECT_LT(sprite(i).x, -600);
  EXPECT_EQ(editorState.toolbarSide, kSideInside);
}
