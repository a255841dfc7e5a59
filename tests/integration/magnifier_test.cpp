// The magnifier and the tip balloon on the fake platform: the magnifier follows the pointer with
// the screen's pixels enlarged, sleeps while nothing moves, follows a dragged handle and hides
// after a release; tips name what the pointer enters and end by themselves or when told.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "art.h"
#include "fake_platform.h"
#include "overlay/magnifier.h"
#include "overlay/tip.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"

namespace {

constexpr int kParked = -1000;

class Magnifying : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = patternBmp(640, 480);
    startProgram();
  }
  uint32_t at(int x, int y) {
    mainStage.paintDirty();
    return mainStage.frame()[y * mainStage.frameStride() + x];
  }
  uint32_t screenWord(int x, int y) { return 0xff000000u | patternColour(x, y); }
  bool magnifierShown() {
    return mainStage.sprite(magnifierSprites[0])->transparency == 0 && mainStage.spriteLeft(magnifierSprites[0]) >= 0;
  }
  void region(Point a, Point b) {
    fake.press(PointerButton::Left, a.x, a.y);
    fake.movePointer(b.x, b.y);
    fake.advance(10);
    fake.release(PointerButton::Left, b.x, b.y);
    fake.advance(10);
  }
  FakePlatform fake;
};

}  // namespace

// Every screen pixel of the sample shows as an 8 x 8 block, the last row and column 6 wide,
// and the centre pixel lands in the crosshair's open square at px + 73 .. px + 80.
TEST_F(Magnifying, FollowsThePointerWithTheScreenEnlarged) {
  fake.movePointer(200, 150);
  fake.advance(10);
  EXPECT_EQ(magnifierTimer.period(), 1);
  ASSERT_TRUE(magnifierShown());
  const Point p = magnifierPlace({200, 150}, 640, 480);
  EXPECT_EQ(mainStage.spriteLeft(magnifierSprites[0]), p.x);
  EXPECT_EQ(mainStage.spriteTop(magnifierSprites[2]), p.y + 150);
  for (int d = 73; d <= 80; ++d) EXPECT_EQ(at(p.x + d, p.y + d), screenWord(200, 150)) << d;
  // The diagonal crosses the crosshair only in its open centre: every block shows as it is.
  for (int z = 0; z < 150; ++z) {
    const int sample = z < 144 ? z / 8 : 18;
    ASSERT_EQ(at(p.x + 1 + z, p.y + 1 + z), screenWord(200 - 9 + sample, 150 - 9 + sample)) << z;
  }
  EXPECT_EQ(at(p.x + 1 + 143, p.y + 1), screenWord(200 + 8, 150 - 9));
  EXPECT_EQ(at(p.x + 1 + 144, p.y + 1), screenWord(200 + 9, 150 - 9));
}

// Pure red is the magnifier's transparent colour: there the zoomed sample shows what lies below
// it, and a crosshair bar over such a pixel is blended over what lies below as well.
TEST_F(Magnifying, PureRedShowsWhatLiesBelow) {
  fake.screen = patternBmp(640, 480);
  uint8_t* bytes = fake.screen.mutableData();
  const auto info = readBmpInfo(fake.screen);
  for (const int y : {200, 193}) {  // the centre, and two rows down the sample under the upper bar
    bytes[info->rowOffset(y) + 300 * 3] = 0, bytes[info->rowOffset(y) + 300 * 3 + 1] = 0;
    bytes[info->rowOffset(y) + 300 * 3 + 2] = 255;
  }
  startProgram();
  fake.movePointer(300, 200);
  fake.advance(10);
  const Point p = magnifierPlace({300, 200}, 640, 480);
  const uint32_t centre = at(p.x + 76, p.y + 76), bar = at(p.x + 76, p.y + 20);
  EXPECT_NE(centre, 0xffff0000u);
  for (const int id : magnifierSprites) mainStage.setSpriteTransparency(id, 100);
  EXPECT_EQ(centre, at(p.x + 76, p.y + 76)) << "the centre shows what lies under the zoomed sample";
  const uint32_t below = at(p.x + 76, p.y + 20);
  for (const int shift : {0, 8, 16})
    EXPECT_EQ(bar >> shift & 0xff, (0x60 * 70 + (below >> shift & 0xff) * 30 + 50) / 100)
        << "the bar's fill at 70 % over what lies below, channel at bit " << shift;
}

// Over an even area the sample does not change: the lens keeps its picture and only moves, and
// what it shows at the new place is still the area's colour; off the even area it is remade.
TEST_F(Magnifying, OverAnEvenAreaTheLensOnlyMoves) {
  fake.screen = solidBmp(640, 480, 0x3C78B4);
  startProgram();
  fake.movePointer(200, 150);
  fake.advance(10);
  const PictureBytes first = mainStage.sprite(magnifierSprites[0])->picture;
  fake.movePointer(230, 170);
  fake.advance(10);
  EXPECT_TRUE(mainStage.sprite(magnifierSprites[0])->picture.sharesBufferWith(first));
  const Point p = magnifierPlace({230, 170}, 640, 480);
  EXPECT_EQ(mainStage.spriteLeft(magnifierSprites[0]), p.x);
  EXPECT_EQ(at(p.x + 76, p.y + 76), 0xff000000u | 0xB4783Cu);
  EXPECT_EQ(at(p.x + 20, p.y + 20), 0xff000000u | 0xB4783Cu);

  fake.movePointer(635, 150);  // the sample now reaches past the right edge: black there
  fake.advance(10);
  EXPECT_FALSE(mainStage.sprite(magnifierSprites[0])->picture.sharesBufferWith(first));
}

// A tick with the same point does nothing and the timer sleeps; the next move wakes it and
// repaints only the magnifier's old and new places.
TEST_F(Magnifying, SleepsWhileThePointerRests) {
  fake.movePointer(100, 100);
  fake.advance(30);
  EXPECT_TRUE(fake.dozing(magnifierTimer));
  mainStage.paintDirty();
  fake.movePointer(103, 101);
  EXPECT_FALSE(fake.dozing(magnifierTimer));
  fake.advance(10);
  const Point before = magnifierPlace({100, 100}, 640, 480), after = magnifierPlace({103, 101}, 640, 480);
  for (const PixelBox& b : mainStage.dirtyBoxes()) {
    EXPECT_GE(b.x, std::min(before.x, after.x) - 1) << "only near the magnifier";
    EXPECT_LE(b.x + b.w, std::max(before.x, after.x) + 153);
  }
  EXPECT_EQ(magnifierPoint, (Point{103, 101}));
}

// Shown while a region is dragged, hidden after the release; a handle pressed shows it on the
// dragged edge at the pointer's height; the release hides it; the right-click reset shows it.
TEST_F(Magnifying, HiddenAfterARegionAndShownOnAHandle) {
  region({100, 100}, {300, 200});
  EXPECT_EQ(editorState.mode, kModeEdit);
  EXPECT_EQ(magnifierTimer.period(), 0);
  EXPECT_FALSE(magnifierShown());
  EXPECT_LT(mainStage.spriteLeft(magnifierSprites[1]), 0);

  fake.movePointer(300, 150);
  fake.advance(10);
  ASSERT_EQ(editorState.hitZone, kZoneRight);
  fake.press(PointerButton::Left, 300, 150);
  EXPECT_EQ(magnifierTimer.period(), 2);
  fake.movePointer(350, 170);
  fake.advance(20);
  EXPECT_TRUE(magnifierShown());
  EXPECT_EQ(magnifierPoint, (Point{350, 170}));
  EXPECT_EQ(editorState.selection.right, 350);
  fake.release(PointerButton::Left, 350, 170);
  fake.advance(10);
  EXPECT_EQ(magnifierTimer.period(), 0);
  EXPECT_FALSE(magnifierShown());

  // Inside the selection a press moves it, without the magnifier.
  fake.press(PointerButton::Left, 200, 150);
  EXPECT_EQ(magnifierTimer.period(), 0);
  fake.release(PointerButton::Left, 200, 150);

  cancelEditing();
  EXPECT_EQ(magnifierTimer.period(), 1);
  fake.advance(10);
  EXPECT_TRUE(magnifierShown());
}

// In every state that shows it, the readout gives the size of the picture the selection cuts:
// a framed window's own size, the whole screen where no window is, a dragged region and a
// region resized by a handle with both the pixels under the press and under the pointer.
TEST_F(Magnifying, TheReadoutGivesTheSizeOfThePictureTheUserGets) {
  PlatformWindow w;
  w.rect = {50, 60, 250, 200};  // 200 x 140, its right and bottom edges one past it
  fake.windows = {w};
  startProgram();
  auto expectReadout = [&](const char* state, Point p, int width, int height) {
    SCOPED_TRACE(state);
    ASSERT_EQ(magnifierPoint, p);
    const std::string text = "x:" + std::to_string(p.x) + " y:" + std::to_string(p.y) + " " + std::to_string(width) +
                             "×" + std::to_string(height) + "\r\nRGB:" + pixelColourText(fake.screen, p.x, p.y);
    EXPECT_TRUE(mainStage.sprite(magnifierSprites[2])->picture == makeReadoutPicture(text)) << text;
    const auto cut = readBmpInfo(selectionPicture);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, width);
    EXPECT_EQ(cut->height, height);
  };
  // Two ticks for each state: the selection and the magnifier follow the pointer on timers of the
  // same period, and the readout is up to date after the second tick whichever of them ran first.
  fake.movePointer(100, 100);
  fake.advance(20);
  expectReadout("framing a window", {100, 100}, 200, 140);
  fake.movePointer(600, 400);
  fake.advance(20);
  expectReadout("framing the whole screen", {600, 400}, 640, 480);
  fake.press(PointerButton::Left, 300, 300);
  fake.movePointer(400, 350);
  fake.advance(20);
  expectReadout("dragging a region", {400, 350}, 101, 51);
  fake.release(PointerButton::Left, 400, 350);
  fake.advance(10);
  fake.movePointer(400, 320);
  fake.advance(10);
  ASSERT_EQ(editorState.hitZone, kZoneRight);
  fake.press(PointerButton::Left, 400, 320);
  fake.movePointer(450, 330);
  fake.advance(20);
  expectReadout("dragging the right handle", {450, 330}, 151, 51);
}

TEST_F(Magnifying, TipsNameTheButtonsAndToggles) {
  region({100, 100}, {300, 200});
  const int exit = toolbarSprites[kButtonExit - 1];
  onEnterSprite(exit, 0);
  EXPECT_EQ(editorState.tipText, "退出");
  EXPECT_EQ(editorState.tipDuration, kTipDefaultLife);
  EXPECT_EQ(tipTimer.period(), 10);
  fake.advance(10);
  EXPECT_EQ(tipTimer.period(), 11);
  EXPECT_EQ(mainStage.spriteLeft(tipSprite), fake.pointerPosition().x + 15);
  EXPECT_EQ(mainStage.spriteHeight(tipSprite), kTipHeight);
  onLeaveSprite(exit, 0);
  EXPECT_GT(editorState.tipDuration, 50) << "leaving the button lets the tip run out by itself";

  onEnterSprite(panelSprites[kPanelItalic], 0);
  EXPECT_EQ(editorState.tipText, "倾斜");
  onLeaveSprite(toolbarSprites[kToolbarBackground], 0);
  fake.advance(11);
  EXPECT_EQ(tipTimer.period(), 0);
  EXPECT_EQ(mainStage.spriteLeft(tipSprite), kParked);
}

// 600 of life, 10 a tick: 55 ticks show it, the 56th ends it.
TEST_F(Magnifying, ATipLivesFiftySixTicks) {
  showTip("撤销上次绘图");
  for (int tick = 1; tick <= 55; ++tick) {
    onTipTick();
    ASSERT_NE(tipTimer.period(), 0) << tick;
  }
  EXPECT_GT(mainStage.spriteLeft(tipSprite), kParked);
  onTipTick();
  EXPECT_EQ(tipTimer.period(), 0);
  EXPECT_EQ(mainStage.spriteLeft(tipSprite), kParked);
}

TEST_F(Magnifying, AShortenedFaceNameShowsWholeUntilThePointerLeaves) {
  shortFaceName = "Some Very Lo...";
  toolStyles[7].textStyle.face = "Some Very Long Face Name";
  onEnterSprite(panelSprites[kPanelFaceBox], 0);
  EXPECT_EQ(editorState.tipText, "Some Very Long Face Name");
  EXPECT_EQ(editorState.tipDuration, 100000);
  // Shown and still, it waits for the next input without ticking; a move wakes it to follow.
  fake.advance(30);
  EXPECT_TRUE(fake.dozing(tipTimer));
  EXPECT_GT(mainStage.spriteLeft(tipSprite), kParked);
  fake.movePointer(fake.pointerPosition().x + 4, fake.pointerPosition().y);
  fake.advance(11);
  EXPECT_EQ(mainStage.spriteLeft(tipSprite), fake.pointerPosition().x + 15);
  onLeaveSprite(panelSprites[kPanelFaceBox], 0);
  fake.advance(22);
  EXPECT_EQ(tipTimer.period(), 0);
}
