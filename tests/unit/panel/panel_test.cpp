// The settings panel on the fake platform: built parked, opened beside the toolbar on the right
// side, each tool's controls and nothing else, and the pickers' hovered and selected looks.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "app/capture_window.h"
#include "art.h"
#include "capture/snapshot.h"
#include "fake_platform.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "state/state_words.h"

namespace {

constexpr int kParked = -1000;

// The program started on a 640 x 1080 screen, with the panel built and every layer assigned.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 1080;
    fake.screen = solidBmp(640, 1080, rgb(200, 100, 50));
    startProgram();
    if (panelSprites[0] == 0) buildPanel();
    assignLayers();
  }
  static const Sprite& sprite(int element) { return *mainStage.sprite(panelSprites[static_cast<size_t>(element)]); }
  static Point place(int element) { return {sprite(element).x, sprite(element).y}; }
  static bool parked(int element) { return place(element) == Point{kParked, kParked}; }
  static bool lit(int element) {
    const PanelPictures& p = panelPictures[static_cast<size_t>(element)];
    EXPECT_NE(p.normal, p.highlighted) << element;
    return sprite(element).picture == p.highlighted;
  }
  // Opens the tool's panel as a click on its button does, below a bar whose bottom edge is b.
  static Point open(int tool, int anchorX = 100, int b = 300) {
    editorState.currentTool = tool;
    editorState.panelOpen = 1;
    editorState.toolbarSide = kSideBelow;
    showPanel(anchorX, b, tool);
    return place(kPanelBackground);
  }
  FakePlatform fake;
};

}  // namespace

TEST_F(Panel, StartsBuiltParkedAndLayered) {
  for (int e = 0; e < 50; ++e) {
    EXPECT_NE(panelSprites[static_cast<size_t>(e)], 0) << e;
    EXPECT_TRUE(parked(e)) << e;
  }
  // Over the toolbar (layers 7, 8), under the tip (14); the knob over its track, the list's
  // rows and thumb over the list's background.
  const std::map<int, int> layers = {{0, 9}, {48, 9}, {49, 10}, {1, 10}, {19, 10}, {21, 10}, {22, 10}, {23, 10},
                                     {36, 10}, {42, 10}, {43, 10}, {47, 10}, {20, 11}, {35, 12}, {24, 13}, {34, 13}};
  for (const auto& [element, layer] : layers) EXPECT_EQ(sprite(element).layer, layer) << element;
  EXPECT_GT(mainStage.spriteLayer(tipSprite), sprite(24).layer);

  // The loading notice: 87 x 22, white, its corners keyed out in red.
  const Sprite& notice = sprite(kPanelLoading);
  EXPECT_EQ(notice.shownWidth, 87);
  EXPECT_EQ(notice.shownHeight, 22);
  EXPECT_EQ(notice.transparent, std::optional<uint32_t>(0x0000FF));
  for (auto [x, y] : {std::pair{0, 0}, {86, 0}, {0, 21}, {86, 21}}) EXPECT_EQ(bmpPixel(notice.picture, x, y), 0x0000FFu);
  EXPECT_EQ(bmpPixel(notice.picture, 1, 0), 0xFFFFFFu);

  // The working defaults and the swatches' colours: swatch 3 of set 1 and swatch 3 of set 2.
  EXPECT_EQ(toolStyles[0].width, 2);
  EXPECT_EQ(toolStyles[3].colorIndex, 3);
  EXPECT_EQ(toolStyles[6].colorIndex, 0);
  EXPECT_EQ(toolStyles[7].textStyle, makeTextStyle(0, 0, 0, 0, 0, 12, "宋体"));
  const PictureBytes& set1Swatch3 = panelPictures[kPanelFirstSet1 + 2].normal;
  const PictureBytes& set2Swatch3 = panelPictures[kPanelFirstSet2 + 2].normal;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      const bool inBox = x >= 2 && x <= 18 && y >= 2 && y <= 18;
      EXPECT_EQ(bmpPixel(set1Swatch3, x, y), inBox ? rgb(235, 70, 70) : 0xFFFFFFu) << x << "," << y;
      EXPECT_EQ(bmpPixel(set2Swatch3, x, y), inBox ? rgb(255, 98, 98) : 0xFFFFFFu) << x << "," << y;
    }
}

TEST_F(Panel, OpensOnTheSideWithRoomAndRecordsIt) {
  struct Case {
    const char* name;
    const char* toolbarSide;
    int b;     // the toolbar's bottom edge
    int tool;
    int x, y;  // the panel's top-left for anchor x 100
    int height;
    const char* panelSide;
  };
  const Case cases[] = {
      {"bar above, 5 left above", kSideAbove, 120, 1, 100, 5, 80, kSideOutside},
      {"bar above, a top of 0 is no room", kSideAbove, 115, 1, 100, 120, 80, kSideInside},
      {"bar above, short highlighter panel fits at top 1", kSideAbove, 91, 4, 107, 1, 55, kSideOutside},
      {"bar above, short panel at top 0", kSideAbove, 90, 4, 107, 95, 55, kSideInside},
      {"bar inside: always below it", kSideInside, 500, 2, 100, 505, 80, kSideInside},
      {"bar inside near the bottom: still below", kSideInside, 1060, 5, 137, 1065, 80, kSideInside},
      {"bar below, text panel ends at 1079", kSideBelow, 889, 8, 219, 894, 180, kSideOutside},
      {"bar below, text panel would end at 1080", kSideBelow, 890, 8, 219, 675, 180, kSideInside},
      {"bar below, mosaic just fits", kSideBelow, 1014, 7, 189, 1019, 55, kSideOutside},
      {"bar below, mosaic does not", kSideBelow, 1015, 7, 189, 925, 55, kSideInside},
      {"bar below, double arrow", kSideBelow, 300, 6, 162, 305, 80, kSideOutside},
      {"bar below, pen", kSideBelow, 300, 3, 100, 305, 80, kSideOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editorState.currentTool = c.tool;
    editorState.panelOpen = 1;
    editorState.toolbarSide = c.toolbarSide;
    showPanel(100, c.b, c.tool);
    EXPECT_EQ(place(kPanelBackground), (Point{c.x, c.y}));
    EXPECT_EQ(sprite(kPanelBackground).shownWidth, 181);
    EXPECT_EQ(sprite(kPanelBackground).shownHeight, c.height);
    EXPECT_EQ(editorState.panelSide, c.panelSide);
  }
}

// Each tool's panel shows exactly its own controls at their places, whatever was open before,
// and parks everything else; the list and the loading notice are never touched.
TEST_F(Panel, EachToolShowsExactlyItsOwnControls) {
  auto expected = [](int tool) {
    std::map<int, Point> at;  // element -> place relative to the panel's top-left
    at[kPanelBackground] = {0, 0};
    if (tool != 8)
      for (int w = 1; w <= 5; ++w) at[w] = {8 + 36 * (w - 1), 5};
    if (tool == 4)
      for (int k = 1; k <= 7; ++k) at[kPanelFirstSet2 + k - 1] = {5 + 25 * (k - 1), 29};
    else if (tool != 7)
      for (int k = 1; k <= 14; ++k) at[kPanelFirstSet1 + k - 1] = {5 + 25 * ((k - 1) % 7), k <= 7 ? 29 : 54};
    if (tool == 7) {
      at[kPanelTrack] = {57, 37};
      at[kPanelKnob] = {57 + 14 - 4, 37 - 5};  // value 5 is 3 units of 110 / 23 pixels along
    }
    if (tool == 8) {
      at[kPanelSizeBox] = {8, 5};
      at[kPanelFaceBox] = {66, 5};
      for (int t = 0; t < 4; ++t) at[kPanelBold + t] = {8 + 30 * t, 78};
      at[kPanelOk] = {134, 77};
      at[kPanelTextSubstitute] = {5, 102};
    }
    return at;
  };
  toolStyles[7].textStyle.bold = 1;
  toolStyles[7].textStyle.strikeout = 1;
  for (int tool : {8, 7, 4, 1, 8, 2, 3, 5, 6, 4, 7}) {
    SCOPED_TRACE(tool);
    const Point panel = open(tool);
    const std::map<int, Point> at = expected(tool);
    for (int e = 0; e < 50; ++e) {
      const auto it = at.find(e);
      if (it == at.end()) EXPECT_TRUE(parked(e)) << "element " << e;
      else EXPECT_EQ(place(e), (Point{panel.x + it->second.x, panel.y + it->second.y})) << "element " << e;
    }
    if (tool == 8) {
      EXPECT_EQ(shortFaceName, "宋体");
      EXPECT_EQ(panelPictures[kPanelSizeBox].normal,
                makeComboBoxPicture(55, "12", makeTextStyle(0, 0, 0, 0, 0, 8, "微软雅黑"), 0, 1));
      EXPECT_EQ(sprite(kPanelSizeBox).picture, panelPictures[kPanelSizeBox].normal);
      // A toggle that is on shows its highlighted look; the OK button its normal one.
      EXPECT_TRUE(lit(kPanelBold));
      EXPECT_FALSE(lit(kPanelItalic));
      EXPECT_FALSE(lit(kPanelUnderline));
      EXPECT_TRUE(lit(kPanelStrikeout));
      EXPECT_FALSE(lit(kPanelOk));
    }
  }
  // Tool 0 and a closed panel hide everything.
  for (auto [tool, openFlag] : {std::pair{0, 1}, {3, 0}}) {
    editorState.currentTool = tool;
    editorState.panelOpen = openFlag;
    showPanel(100, 300, tool);
    for (int e = 0; e < 50; ++e) EXPECT_TRUE(parked(e)) << tool << " element " << e;
  }
}

TEST_F(Panel, WidthDotsTakeTheToolsColourAndItsWidthIsSelected) {
  struct Case {
    int tool, colorIndex, width;
    uint32_t dot;
  };
  const Case cases[] = {
      {1, 3, 4, rgb(235, 70, 70)},
      {4, 5, 1, rgb(54, 153, 255)},  // the highlighter counts within the second set
      {7, 0, 5, 0},                  // the mosaic's dots are black
      {6, 14, 2, rgb(233, 122, 55)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    toolStyles[static_cast<size_t>(c.tool - 1)].colorIndex = c.colorIndex;
    toolStyles[static_cast<size_t>(c.tool - 1)].width = c.width;
    open(c.tool);
    for (int w = 1; w <= 5; ++w) {
      EXPECT_EQ(bmpPixel(sprite(w).picture, 8, 8), c.dot) << w;
      EXPECT_EQ(lit(w), w == c.width) << w;
    }
  }
}

TEST_F(Panel, PickersShowTheHoveredAndTheSelectedItem) {
  struct Case {
    int hovered, selected;
    std::set<int> lit;  // item numbers
  };
  const Case cases[] = {
      {0, 0, {}}, {3, 0, {3}}, {0, 2, {2}}, {3, 2, {2, 3}}, {4, 4, {4}}, {5, 1, {1, 5}}, {0, 7, {7}},
  };
  auto litItems = [](int first, int count) {
    std::set<int> out;
    for (int k = 1; k <= count; ++k)
      if (lit(first + k - 1)) out.insert(k);
    return out;
  };
  const Point at{50, 60};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << ", selected " << c.selected);
    std::set<int> widths;
    for (int k : c.lit)
      if (k <= 5) widths.insert(k);
    showWidthItems(at, c.hovered, c.selected);
    EXPECT_EQ(litItems(1, 5), widths);
    showSwatches(at, 1, c.hovered, c.selected);
    EXPECT_EQ(litItems(kPanelFirstSet1, 14), c.lit);
    showSwatches(at, 2, c.hovered, c.selected);
    EXPECT_EQ(litItems(kPanelFirstSet2, 7), c.lit);
  }

  // Without a place only the looks change; a place for one set parks the other.
  showSwatches(at, 1, 0, 0);
  for (int e = kPanelFirstSet2; e < kPanelFirstSet2 + 7; ++e) EXPECT_TRUE(parked(e)) << e;
  showSwatches(std::nullopt, 2, 6, 0);
  for (int e = kPanelFirstSet2; e < kPanelFirstSet2 + 7; ++e) EXPECT_TRUE(parked(e)) << e;
  EXPECT_EQ(place(kPanelFirstSet1 + 13), (Point{55 + 150, 114}));
  showWidthItems(std::nullopt, 2, 0);
  EXPECT_EQ(place(5), (Point{50 + 8 + 144, 65}));
  EXPECT_TRUE(lit(2));

  hideWidthItems();
  hideSwatches();
  for (int e = 1; e <= 19; ++e) EXPECT_TRUE(parked(e)) << e;
  for (int e = kPanelFirstSet2; e < kPanelFirstSet2 + 7; ++e) EXPECT_TRUE(parked(e)) << e;
}

// What the user sees: the open pen panel composed on the stage, its cut corners showing the
// screen below, a hovered swatch framed in grey.
TEST_F(Panel, ComposedPanelShowsCutCornersAndAHoveredSwatch) {
  const Point panel = open(3);
  hidePanel();
  mainStage.paintDirty();
  const PictureBytes under = mainStage.captureStage(panel.x, panel.y, 181, 80);
  open(3);
  showSwatches(std::nullopt, 1, 9, toolStyles[2].colorIndex);
  mainStage.paintDirty();
  const PictureBytes shot = mainStage.captureStage(panel.x, panel.y, 181, 80);
  for (auto [x, y] : {std::pair{0, 0}, {180, 0}, {0, 79}, {180, 79}})
    EXPECT_EQ(bmpPixel(shot, x, y), bmpPixel(under, x, y)) << x << "," << y;
  EXPECT_EQ(bmpPixel(shot, 1, 0), 0xFFFFFFu);
  // Swatch 9 stands second in the second row: its frame grey, its box in its colour.
  const int sx = 5 + 25, sy = 54;
  EXPECT_EQ(bmpPixel(shot, sx, sy), rgb(204, 204, 204));
  EXPECT_EQ(bmpPixel(shot, sx + 20, sy + 20), rgb(204, 204, 204));
  EXPECT_EQ(bmpPixel(shot, sx + 10, sy + 10), rgb(163, 162, 162));
  EXPECT_EQ(bmpPixel(shot, sx + 1, sy + 1), 0xFFFFFFu);
  // Swatch 10 beside it is not hovered: white around its box.
  EXPECT_EQ(bmpPixel(shot, sx + 25, sy), 0xFFFFFFu);
}

TEST_F(Panel, HidePanelParksTheControlsButNotTheListOrTheNotice) {
  open(8);
  mainStage.moveSprite(panelSprites[kPanelListBackground], 10, 10);
  mainStage.moveSprite(panelSprites[kPanelFirstListRow], 12, 12);
  mainStage.moveSprite(panelSprites[kPanelLoading], 20, 20);
  hidePanel();
  for (int e = 0; e < 50; ++e) {
    if (e == kPanelListBackground || e == kPanelFirstListRow || e == kPanelLoading) EXPECT_FALSE(parked(e)) << e;
    else EXPECT_TRUE(parked(e)) << e;
  }
}
