// The text tool's drop-down lists on the fake platform: opened from the font boxes scrolled to
// the chosen item, scrolled by the wheel and the thumb within their ends, a row chosen with the
// list kept open, and a list shorter than its ten rows.
#include <gtest/gtest.h>

#include <string>

#include "app/capture_window.h"
#include "art.h"
#include "fake_platform.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"

namespace {

constexpr int kParked = -1000;
constexpr uint32_t kSelected = 0x808080, kHovered = 0xC0C0C0, kWhite = 0xFFFFFF;

class FontList : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = solidBmp(640, 480, rgb(200, 150, 100));
    for (int i = 1; i <= 30; ++i) fake.families.push_back("Face " + std::to_string(i));
    startProgram();
    fake.press(PointerButton::Left, 100, 100);
    fake.release(PointerButton::Left, 500, 300);
    fake.advance(10);
    click(toolbarSprites[kButtonText - 1]);
  }
  Point centreOf(int sprite) {
    return {mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2,
            mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2};
  }
  void click(int sprite) {
    const Point c = centreOf(sprite);
    fake.press(PointerButton::Left, c.x, c.y);
    fake.release(PointerButton::Left, c.x, c.y);
    fake.advance(10);
  }
  int panel(int index) { return panelSprites[static_cast<size_t>(index)]; }
  int row(int r) { return panel(kPanelFirstListRow + r - 1); }
  // The rows' items as the list shows them, "|" before each.
  std::string shownItems() {
    std::string items;
    for (int r = 1; r <= kRowsShown; ++r)
      if (mainStage.spriteLeft(row(r)) != kParked) items += "|" + listRowText(r);
    return items;
  }
  std::string sizes(int first, int last) {
    std::string items;
    for (int s = first; s <= last; ++s) items += "|" + std::to_string(s);
    return items;
  }
  // The background of each row shown: 'S' selected, 'H' hovered, '-' plain.
  std::string looks() {
    std::string out;
    for (int r = 1; r <= kRowsShown; ++r) {
      if (mainStage.spriteLeft(row(r)) == kParked) continue;
      const uint32_t c = bmpPixel(mainStage.sprite(row(r))->picture, 2, 10);
      out += c == kSelected ? 'S' : c == kHovered ? 'H' : c == kWhite ? '-' : '?';
    }
    return out;
  }
  TextStyle& text() { return toolStyles[7].textStyle; }
  FakePlatform fake;
};

}  // namespace

TEST_F(FontList, TheSizeListOpensScrolledToTheChosenSize) {
  struct Row {
    int size;
    int first, last;
    const char* looks;
  };
  const Row rows[] = {
      {12, 8, 17, "----S-----"},   // item 5: within the first ten
      {40, 38, 47, "--S-------"},  // item 33: shown in row 3
      {75, 66, 75, "---------S"},  // the last ten
      {66, 66, 75, "S---------"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    text().size = r.size;
    click(panel(kPanelSizeBox));
    ASSERT_TRUE(fontListOpen());
    EXPECT_EQ(shownItems(), sizes(r.first, r.last));
    EXPECT_EQ(looks(), r.looks);
    // Right-aligned with the size box, below it.
    const int box = panel(kPanelSizeBox), list = panel(kPanelListBackground);
    EXPECT_EQ(mainStage.spriteLeft(list) + mainStage.spriteWidth(list),
              mainStage.spriteLeft(box) + mainStage.spriteWidth(box));
    EXPECT_EQ(mainStage.spriteTop(list), mainStage.spriteTop(box) + mainStage.spriteHeight(box) + 5);
    EXPECT_EQ(mainStage.spriteWidth(list), 43 + 20);
    EXPECT_EQ(mainStage.spriteHeight(list), 210);
    click(panel(kPanelSizeBox));  // closes it; the release does not open it again
    EXPECT_FALSE(fontListOpen());
    EXPECT_EQ(mainStage.spriteLeft(list), kParked);
  }
  EXPECT_EQ(fontList.trackHeight, 200);
  EXPECT_EQ(fontList.thumbHeight, 29);
  EXPECT_DOUBLE_EQ(fontList.pixelsPerItem, (200.0 - 29) / 58);
}

TEST_F(FontList, AFaceNearTheEndShowsInTheLastTenAndTheOwnFacesLeadTheList) {
  // Three program faces, then the thirty installed: "Face 29" is item 32 of 33.
  text().face = "Face 29";
  click(panel(kPanelFaceBox));
  std::string expected;
  for (int i = 21; i <= 30; ++i) expected += "|Face " + std::to_string(i);
  EXPECT_EQ(shownItems(), expected);
  EXPECT_EQ(looks(), "--------S-");
  const int box = panel(kPanelFaceBox), list = panel(kPanelListBackground);
  EXPECT_EQ(mainStage.spriteLeft(list) + mainStage.spriteWidth(list), mainStage.spriteLeft(box) + mainStage.spriteWidth(box));

  // The text tool's own default face is found among the program's names.
  click(panel(kPanelFaceBox));
  text().face = "宋体";
  click(panel(kPanelFaceBox));
  EXPECT_EQ(listRowText(1), "宋体");
  EXPECT_EQ(looks(), "S---------");
}

TEST_F(FontList, TheWheelAndTheThumbStopAtTheEnds) {
  text().size = 12;
  click(panel(kPanelSizeBox));
  const Point c = centreOf(row(5));
  fake.movePointer(c.x, c.y);
  EXPECT_EQ(looks(), "----S-----");
  mainStage.wheelTurned(120, 0);  // away from the user, already at the top
  EXPECT_EQ(shownItems(), sizes(8, 17));
  mainStage.wheelTurned(-120, 0);  // one notch towards the user
  EXPECT_EQ(shownItems(), sizes(9, 18));
  EXPECT_EQ(looks(), "---SH-----") << "the selection moves with its item, the hover stays with the pointer";
  mainStage.wheelTurned(-120 * 100, 0);
  EXPECT_EQ(shownItems(), sizes(66, 75));
  mainStage.wheelTurned(-120, 0);
  EXPECT_EQ(shownItems(), sizes(66, 75));

  // The thumb at the bottom; dragged above the track's top, the list is back at its first item.
  const int thumb = panel(kPanelListThumb), list = panel(kPanelListBackground);
  EXPECT_EQ(mainStage.spriteTop(thumb) + mainStage.spriteHeight(thumb), mainStage.spriteTop(list) + 5 + 200)
      << "58 items down at 171 / 58 pixels each, the thumb ends with the track";
  const Point t = centreOf(thumb);
  fake.press(PointerButton::Left, t.x, t.y);
  EXPECT_EQ(sliderTimer.period(), kSliderListThumb);
  fake.movePointer(t.x, mainStage.spriteTop(list) - 50);
  fake.advance(10);
  EXPECT_EQ(shownItems(), sizes(8, 17));
  EXPECT_EQ(mainStage.spriteTop(thumb), mainStage.spriteTop(list) + 5);
  fake.movePointer(t.x, mainStage.spriteTop(list) + 5 + fontList.dragOffset.y + 100);
  fake.advance(10);
  EXPECT_EQ(fontList.firstItem, 1 + static_cast<int>(100 / fontList.pixelsPerItem));
  fake.movePointer(t.x, 479);
  fake.advance(10);
  EXPECT_EQ(shownItems(), sizes(66, 75));
  fake.release(PointerButton::Left, t.x, 479);
  EXPECT_EQ(sliderTimer.period(), 0);
  EXPECT_TRUE(fontListOpen());
}

TEST_F(FontList, AChosenRowKeepsTheListOpenAndTheBoxShowsItAtOnce) {
  text().size = 12;
  click(panel(kPanelSizeBox));
  const PictureBytes before = mainStage.sprite(panel(kPanelSizeBox))->picture;
  click(row(3));
  EXPECT_EQ(text().size, 10);
  EXPECT_TRUE(fontListOpen());
  EXPECT_EQ(looks(), "--S-------");
  EXPECT_NE(mainStage.sprite(panel(kPanelSizeBox))->picture, before);
  EXPECT_EQ(mainStage.sprite(panel(kPanelSizeBox))->picture, panelPictures[kPanelSizeBox].normal);

  click(panel(kPanelSizeBox));
  click(panel(kPanelFaceBox));
  click(row(3));
  EXPECT_EQ(text().face, "微软雅黑");
  EXPECT_EQ(shortFaceName, "微软雅黑");
}

TEST_F(FontList, AListOfThreeShowsItsRowsWithoutAThumb) {
  fake.families.clear();
  fontNames = {"宋体", "新宋体", "微软雅黑"};
  text().face = "新宋体";
  click(panel(kPanelFaceBox));
  EXPECT_EQ(shownItems(), "|宋体|新宋体|微软雅黑");
  EXPECT_EQ(looks(), "-S-");
  EXPECT_EQ(mainStage.spriteHeight(panel(kPanelListBackground)), 3 * 20 + 10);
  EXPECT_EQ(mainStage.spriteWidth(panel(kPanelListBackground)), 110 + 10);
  EXPECT_EQ(mainStage.spriteLeft(panel(kPanelListThumb)), kParked);
  mainStage.wheelTurned(-120, 0);
  EXPECT_EQ(shownItems(), "|宋体|新宋体|微软雅黑");
  click(row(3));
  EXPECT_EQ(text().face, "微软雅黑");
}

TEST_F(FontList, AListWithoutRoomBelowOpensAboveTheBoxes) {
  const int box = panel(kPanelSizeBox);
  mainStage.moveSprite(box, 200, 480 - 19 - 220);  // the list would reach to 10 pixels above the bottom
  openFontList(kSizeList);
  EXPECT_EQ(mainStage.spriteTop(panel(kPanelListBackground)), 480 - 19 - 220 - 210 - 5);
  closeFontList();
  mainStage.moveSprite(box, 200, 480 - 19 - 221);
  openFontList(kSizeList);
  EXPECT_EQ(mainStage.spriteTop(panel(kPanelListBackground)), 480 - 19 - 221 + 19 + 5);
}

namespace {

// A face whose name is too long for a row or the face box, as item 4 of the face list (after
// the program's three faces), so it shows in row 4 when the list opens at the top.
constexpr const char* kLongFace = "Noto Sans Mono CJK Bold";

class LongFaceName : public FontList {
 protected:
  void SetUp() override {
    fake.families.push_back(kLongFace);
    FontList::SetUp();
  }
  void pointAt(int sprite) {
    const Point c = centreOf(sprite);
    fake.movePointer(c.x, c.y);
    fake.advance(10);
  }
  bool tipShown() { return mainStage.spriteLeft(tipSprite) != kParked; }
};

}  // namespace

TEST_F(LongFaceName, AShortenedRowShowsItsWholeNameInATipWhileThePointerIsOnIt) {
  click(panel(kPanelFaceBox));
  ASSERT_EQ(listRowText(4), kLongFace);
  pointAt(row(4));
  EXPECT_TRUE(tipShown());
  EXPECT_EQ(editorState.tipText, kLongFace);
  fake.advance(2000);
  EXPECT_TRUE(tipShown()) << "it lasts while the pointer stays";

  pointAt(row(5));  // "Face 1" shows whole
  fake.advance(10);
  EXPECT_FALSE(tipShown());

  // The list scrolls under the resting pointer: the tip follows the row's new item.
  pointAt(row(4));
  ASSERT_TRUE(tipShown());
  fake.turnWheel(-120);
  ASSERT_EQ(listRowText(4), "Face 1");
  fake.advance(20);
  EXPECT_FALSE(tipShown());
  fake.turnWheel(120);
  fake.advance(20);
  EXPECT_TRUE(tipShown());
}

// The tip over the face box covers the text box; the click on the box opens the list over it.
// When the tip ends, the box must not come back over the list's rows, which it would hide and
// take clicks from, but only once the list is closed.
TEST_F(LongFaceName, TheTextBoxComesBackOnlyAfterTheListIsClosed) {
  click(panel(kPanelFaceBox));
  click(row(4));
  click(panel(kPanelFaceBox));  // closes the list
  ASSERT_EQ(text().face, kLongFace);
  fake.movePointer(150, 150);  // on the picture, left of the panel
  fake.advance(20);
  ASSERT_TRUE(fake.textBoxVisible);

  pointAt(panel(kPanelFaceBox));
  ASSERT_TRUE(tipShown());
  ASSERT_FALSE(fake.textBoxVisible) << "the tip stands in front of the box";
  click(panel(kPanelFaceBox));
  ASSERT_TRUE(fontListOpen());
  pointAt(row(6));  // the tip ends as the pointer leaves the box
  fake.advance(20);
  ASSERT_FALSE(tipShown());
  EXPECT_FALSE(fake.textBoxVisible) << "the box stands over the open list";

  click(row(6));
  EXPECT_FALSE(fake.textBoxVisible);
  click(panel(kPanelFaceBox));  // closes the list
  EXPECT_FALSE(fontListOpen());
  EXPECT_TRUE(fake.textBoxVisible);
}
