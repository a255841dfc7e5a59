// The text tool on the fake platform: the box's text placed on the picture at a press, moved by
// the next press, redrawn as the user types or changes the style, confirmed by OK into one undo
// snapshot, dropped by another tool, undo and Esc in the box, kept by save, copy and pin. The
// box itself: shown with the text tool's panel, covered by a drop-down list and back after it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/text_tool.h"
#include "app/capture_window.h"
#include "art.h"
#include "output/copy.h"
#include "fake_platform.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "toolbar/toolbar.h"

namespace {

constexpr uint32_t kBackground = rgb(200, 150, 100);

// Picture pixels of the selection sprite that are not the backdrop colour: the text's ink.
struct Ink {
  int count = 0;
  PixelBox box;
};

class TextTool : public ::testing::Test {
 protected:
  // The text tool's panel stands over the selection's right part (x 280 to 460): the tests
  // click left of it.
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = solidBmp(640, 480, kBackground);
    startProgram();
    fake.press(PointerButton::Left, 100, 100);
    fake.release(PointerButton::Left, 500, 300);
    fake.advance(10);
    click(toolbarSprites[kButtonText - 1]);
  }
  void click(int sprite) {
    const int x = mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2;
    const int y = mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2;
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    fake.advance(10);
  }
  // A click on the picture at a screen point.
  void place(int x, int y) {
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    fake.advance(10);
  }
  Ink ink(PixelBox within = {0, 0, 401, 201}) const {
    const PictureBytes& shown = mainStage.sprite(selectionSprite)->picture;
    Ink result;
    for (int y = within.y; y < within.bottom(); ++y)
      for (int x = within.x; x < within.right(); ++x)
        if (bmpPixel(shown, x, y) != kBackground) {
          ++result.count;
          result.box = unite(result.box, {x, y, 1, 1});
        }
    return result;
  }
  int panel(int index) { return panelSprites[static_cast<size_t>(index)]; }
  FakePlatform fake;
};

}  // namespace

TEST_F(TextTool, TheFirstPressWritesTheInitialTextAtThePointerAndASecondMovesIt) {
  EXPECT_EQ(fake.textBox, kInitialText);
  EXPECT_EQ(ink().count, 0);
  place(150, 160);
  const Ink first = ink();
  ASSERT_GT(first.count, 0);
  EXPECT_GE(first.box.x, 50);
  EXPECT_GE(first.box.y, 60);
  EXPECT_LT(first.box.x, 50 + 4);
  EXPECT_LT(first.box.y, 60 + 12);
  EXPECT_GT(first.box.w, 100) << "the whole line is written";

  place(150, 250);
  const Ink moved = ink();
  EXPECT_EQ(moved.count, first.count) << "the same text, only moved";
  EXPECT_EQ(ink({0, 0, 401, 140}).count, 0) << "nothing is left at the first place";
  EXPECT_EQ(undoHistory.entries.size(), 1u) << "placing adds no snapshot";

  // A drag carries the text along with the pointer.
  fake.press(PointerButton::Left, 150, 250);
  fake.movePointer(160, 200);
  fake.advance(10);
  fake.release(PointerButton::Left, 160, 200);
  EXPECT_EQ(ink().box.y, first.box.y + 40);
  EXPECT_EQ(ink().box.x, first.box.x + 10);
  EXPECT_EQ(ink().count, first.count);
  EXPECT_EQ(undoHistory.entries.size(), 1u);
}

TEST_F(TextTool, TypingRedrawsAnUnconfirmedTextOnlyAndLineBreaksStartNewLines) {
  place(150, 160);
  const Ink initial = ink();
  fake.typeInTextBox("Hi");
  const Ink typed = ink();
  EXPECT_GT(typed.count, 0);
  EXPECT_LT(typed.box.w, initial.box.w);
  EXPECT_EQ(typed.box.x, initial.box.x);

  fake.typeInTextBox("Hi\nHi");
  const Ink twoLines = ink();
  EXPECT_EQ(twoLines.box.w, typed.box.w);
  EXPECT_GT(twoLines.box.h, 2 * typed.box.h);
  EXPECT_EQ(twoLines.count, 2 * typed.count);

  click(panel(kPanelOk));
  const PictureBytes confirmed = mainStage.sprite(selectionSprite)->picture;
  fake.typeInTextBox("changed after OK");
  EXPECT_EQ(mainStage.sprite(selectionSprite)->picture, confirmed) << "a confirmed text no longer follows the box";
}

TEST_F(TextTool, OkConfirmsIntoExactlyOneSnapshot) {
  place(150, 160);
  click(panel(kPanelOk));
  ASSERT_EQ(undoHistory.entries.size(), 2u);
  EXPECT_EQ(textState, kTextSettled);
  click(panel(kPanelOk));
  EXPECT_EQ(undoHistory.entries.size(), 2u) << "nothing unconfirmed is left";
  // The confirmed text is in the committed picture: a new placement draws over it, not instead of it.
  place(150, 250);
  EXPECT_GT(ink({0, 0, 401, 140}).count, 0);
}

TEST_F(TextTool, AStyleToggleOrColourRedrawsTheTextInPlace) {
  place(150, 160);
  const Ink plain = ink();
  click(panel(kPanelBold));
  const Ink bold = ink();
  EXPECT_EQ(bold.box.x, plain.box.x);
  EXPECT_GT(bold.count, plain.count);
  click(panel(kPanelFirstSet1 + 2));  // swatch 3
  const PixelBox& b = bold.box;
  bool coloured = false;
  for (int y = b.y; y < b.bottom() && !coloured; ++y)
    for (int x = b.x; x < b.right() && !coloured; ++x)
      coloured = bmpPixel(mainStage.sprite(selectionSprite)->picture, x, y) == palette[2];
  EXPECT_TRUE(coloured);
}

TEST_F(TextTool, TheStyleFlagsBecomeTheFontsStyle) {
  struct Row {
    int bold, italic, underline, strikeout;
  };
  for (const Row& r : {Row{1, 0, 1, 0}, Row{0, 1, 0, 1}, Row{0, 0, 0, 0}, Row{1, 1, 1, 1}}) {
    TextStyle& t = toolStyles[7].textStyle;
    t.bold = r.bold, t.italic = r.italic, t.underline = r.underline, t.strikeout = r.strikeout;
    t.size = 20;
    applyTextStyle();
    ASSERT_NE(textFont.handle(), nullptr);
    int style = -1;
    float size = 0;
    ASSERT_EQ(gdipGetFontStyle(textFont.handle(), &style), kGdipOk);
    ASSERT_EQ(gdipGetFontSize(textFont.handle(), &size), kGdipOk);
    EXPECT_EQ((style & kFontStyleBold) != 0, r.bold != 0);
    EXPECT_EQ((style & kFontStyleItalic) != 0, r.italic != 0);
    EXPECT_EQ((style & kFontStyleUnderline) != 0, r.underline != 0);
    EXPECT_EQ((style & kFontStyleStrikeout) != 0, r.strikeout != 0);
    EXPECT_EQ(size, 20) << "the size is pixels of the picture";
  }
}

TEST_F(TextTool, AnotherToolAndUndoDropAnUnconfirmedText) {
  place(150, 160);
  click(toolbarSprites[0]);  // rectangle
  EXPECT_EQ(ink().count, 0);
  click(toolbarSprites[kButtonText - 1]);

  // Choosing the text tool again keeps the text.
  place(150, 160);
  click(toolbarSprites[kButtonText - 1]);
  EXPECT_GT(ink().count, 0);

  // Undo takes the text off and then the newest snapshot: with only the unannotated one, that
  // leaves the editing.
  click(toolbarSprites[kButtonUndo - 1]);
  EXPECT_EQ(textState, kTextSettled);
  EXPECT_TRUE(undoHistory.entries.empty());
}

// Whatever the user keeps (a saved file, the clipboard, the pinned window) holds the text typed,
// confirmed with OK or not.
enum class Keep { Save, Copy, Pin };

class TextKept : public TextTool, public ::testing::WithParamInterface<Keep> {
 protected:
  PictureBytes keep() {
    const std::string path = ::testing::TempDir() + "/kept-text.bmp";
    switch (GetParam()) {
      case Keep::Save: {
        fake.saveAnswers.push_back(path);
        click(toolbarSprites[kButtonSave - 1]);
        std::ifstream in(path, std::ios::binary);
        return PictureBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
      }
      case Keep::Copy:
        click(toolbarSprites[kButtonCopy - 1]);
        for (const ClipboardFormat& f : fake.clipboard)
          if (f.mimeType == kClipboardBmp) return PictureBytes(f.make());
        return {};
      case Keep::Pin:
        fake.menuAnswers.push_back(0);  // the capture menu's first entry pins the picture
        fake.press(PointerButton::Right, 110, 290);  // on the picture: the menu opens at once
        fake.release(PointerButton::Right, 110, 290);
        return fake.referenceWindow ? fake.referenceWindow->picture : PictureBytes();
    }
    return {};
  }
};

TEST_P(TextKept, TheKeptPictureHoldsAnUnconfirmedText) {
  place(150, 160);
  const Ink shown = ink();
  ASSERT_GT(shown.count, 0);
  const PictureBytes kept = keep();
  ASSERT_TRUE(readBmpInfo(kept)) << "nothing kept";
  int inked = 0;
  for (int y = shown.box.y; y < shown.box.bottom(); ++y)
    for (int x = shown.box.x; x < shown.box.right(); ++x) inked += (bmpPixel(kept, x, y) & 0xffffff) != kBackground;
  EXPECT_EQ(inked, shown.count) << "the kept picture lacks the text shown";
}

std::string keepName(const ::testing::TestParamInfo<Keep>& info) {
  switch (info.param) {
    case Keep::Save: return "Save";
    case Keep::Copy: return "Copy";
    case Keep::Pin: return "Pin";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(SaveCopyPin, TextKept, ::testing::Values(Keep::Save, Keep::Copy, Keep::Pin), keepName);

// Esc in the box takes back the unconfirmed text and nothing else; a second Esc ends the program.
TEST_F(TextTool, EscInTheBoxDropsTheUnconfirmedTextAndOnlyASecondEndsTheProgram) {
  click(toolbarSprites[0]);  // a rectangle drawn first must survive the first Esc
  fake.press(PointerButton::Left, 120, 120);
  fake.advance(20);
  fake.movePointer(200, 200);
  fake.advance(20);
  fake.release(PointerButton::Left, 200, 200);
  fake.advance(20);
  ASSERT_EQ(undoHistory.entries.size(), 2u);
  const int rectangleInk = ink().count;
  click(toolbarSprites[kButtonText - 1]);
  place(120, 230);
  ASSERT_GT(ink().count, rectangleInk);

  fake.escapeInTextBox();
  EXPECT_EQ(fake.exitCode, -1) << "the first Esc ended the program";
  EXPECT_EQ(textState, kTextSettled);
  EXPECT_EQ(ink().count, rectangleInk) << "the text goes, the rectangle stays";
  EXPECT_EQ(undoHistory.entries.size(), 2u);

  fake.escapeInTextBox();
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(TextTool, TheBoxShowsWithTheTextPanelAndACoveringListStandsInForIt) {
  EXPECT_EQ(fake.textBoxWidth, kTextBoxWidth);
  EXPECT_EQ(fake.textBoxHeight, kTextBoxHeight);
  ASSERT_TRUE(fake.textBoxVisible);
  const int panelX = mainStage.spriteLeft(panel(kPanelBackground)), panelY = mainStage.spriteTop(panel(kPanelBackground));
  EXPECT_EQ(fake.textBoxX, panelX + 5);
  EXPECT_EQ(fake.textBoxY, panelY + 102);

  click(panel(kPanelFaceBox));
  EXPECT_TRUE(fontListOpen());
  EXPECT_FALSE(fake.textBoxVisible) << "the list lies over the box";
  const Sprite* substitute = mainStage.sprite(panel(kPanelTextSubstitute));
  EXPECT_EQ(substitute->x, panelX + 5);
  EXPECT_EQ(readBmpInfo(substitute->picture)->width, kTextBoxWidth);

  click(panel(kPanelBold));  // a press beside the list closes it
  EXPECT_FALSE(fontListOpen());
  EXPECT_TRUE(fake.textBoxVisible);

  click(toolbarSprites[0]);
  EXPECT_FALSE(fake.textBoxVisible);
}

TEST_F(TextTool, ATipStandsInFrontOfTheBoxAndGivesItBackWhenItEnds) {
  const int bold = panel(kPanelBold);
  fake.movePointer(mainStage.spriteLeft(bold) + 3, mainStage.spriteTop(bold) + 3);
  fake.advance(10);
  EXPECT_FALSE(fake.textBoxVisible) << "the tip must show over the box";
  EXPECT_EQ(mainStage.sprite(panel(kPanelTextSubstitute))->x, mainStage.spriteLeft(panel(kPanelBackground)) + 5);
  EXPECT_GT(mainStage.spriteLeft(tipSprite), 0);

  fake.advance(1000);  // the default life runs out
  EXPECT_LT(mainStage.spriteLeft(tipSprite), 0);
  EXPECT_TRUE(fake.textBoxVisible);
  EXPECT_EQ(fake.textBoxX, mainStage.spriteLeft(panel(kPanelBackground)) + 5);
}

TEST_F(TextTool, OkIsHighlightedOnlyWhileThePointerIsOnIt) {
  const int ok = panel(kPanelOk);
  auto shows = [&](bool highlighted) {
    const PanelPictures& look = panelPictures[kPanelOk];
    return mainStage.sprite(ok)->picture == (highlighted ? look.highlighted : look.normal);
  };
  const int x = mainStage.spriteLeft(ok) + 10, y = mainStage.spriteTop(ok) + 10;
  fake.movePointer(x, y);
  EXPECT_TRUE(shows(true)) << "hovered";
  fake.movePointer(150, 150);
  EXPECT_TRUE(shows(false)) << "left";
  place(150, 160);
  fake.press(PointerButton::Left, x, y);
  EXPECT_TRUE(shows(false)) << "pressed";
  fake.release(PointerButton::Left, x, y);
  EXPECT_TRUE(shows(true)) << "clicked, the pointer still on it";
  fake.movePointer(150, 150);
  EXPECT_TRUE(shows(false)) << "left after the click";
}
