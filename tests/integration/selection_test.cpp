// Framing a region on the fake platform: ticks, presses and releases through the stage, with
// the composed frame checked: the selection bright, the rest at 40 %, frame and toolbar in place.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "capture/selection_frame.h"
#include "fake_platform.h"

namespace {

constexpr uint32_t kScreen = rgb(200, 150, 100);
constexpr uint32_t kDim = rgb(80, 60, 40);

class Selecting : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = solidBmp(640, 480, kScreen);
    PlatformWindow w;
    w.title = "editor";
    w.rect = {50, 60, 250, 200};
    w.children = {{70, 80, 120, 120}};
    fake.windows = {w};
    startProgram();
  }
  uint32_t at(int x, int y) {
    mainStage.paintDirty();
    return mainStage.frame()[y * mainStage.frameStride() + x];
  }
  // Bright inside r (clear of the frame), dim well outside it.
  void expectBright(const Rect& r) {
    EXPECT_EQ(editorState.selection, r);
    EXPECT_EQ(at(r.left + 5, r.top + 5), frameWord(kScreen));
    EXPECT_EQ(at(r.right - 5, r.bottom - 5), frameWord(kScreen));
    EXPECT_EQ(at(r.left - 5, r.top + 5), frameWord(kDim));
    EXPECT_EQ(at(r.right + 5, r.top + 5), frameWord(kDim));  // above where the magnifier stands
    EXPECT_EQ(mainStage.spriteLeft(frameSprites[kHandleBottomRight]), r.right - 3);
  }
  void tick() { fake.advance(10); }
  FakePlatform fake;
};

}  // namespace

TEST_F(Selecting, HoverFramesTheChildThenTheWindowAndAClickSelects) {
  fake.movePointer(90, 100);
  tick();
  expectBright({70, 80, 119, 119});
  fake.movePointer(200, 150);
  tick();
  expectBright({50, 60, 249, 199});
  EXPECT_LT(mainStage.spriteLeft(toolbarSprites[14]), -600) << "no toolbar while framing";

  fake.press(PointerButton::Left, 200, 150);
  tick();
  fake.release(PointerButton::Left, 200, 150);
  tick();
  EXPECT_EQ(editorState.mode, kModeEdit);
  expectBright({50, 60, 249, 199});
  // The pointer rests where it was released: the hover step still runs.
  EXPECT_EQ(editorState.hitZone, kZoneInside);
  EXPECT_EQ(fake.pointerShape, kPointerMove);
  // The bar below, as wide as it is, from x = 5 because the selection is narrower than it.
  EXPECT_EQ(mainStage.spriteLeft(toolbarSprites[14]), 5);
  EXPECT_EQ(mainStage.spriteTop(toolbarSprites[14]), 204);
  EXPECT_EQ(at(6, 210), frameWord(0xFFFFFF));
  // Ticks with nothing new repaint nothing, and the timer sleeps until the pointer moves.
  tick();
  mainStage.paintDirty();
  fake.advance(100);
  EXPECT_TRUE(mainStage.dirtyBoxes().empty());
  EXPECT_TRUE(fake.dozing(mainTimer));
  EXPECT_EQ(mainTimer.period(), 1);
  fake.movePointer(100, 150);
  EXPECT_FALSE(fake.dozing(mainTimer));
  tick();
  EXPECT_EQ(editorState.hitZone, kZoneInside);
  EXPECT_EQ(fake.pointerShape, kPointerMove);
}

TEST_F(Selecting, AutoFrameSleepsWhileThePointerRests) {
  fake.movePointer(200, 150);
  tick();
  tick();
  EXPECT_TRUE(fake.dozing(mainTimer));
  // Waking, it frames what is under the pointer now.
  fake.movePointer(90, 100);
  tick();
  expectBright({70, 80, 119, 119});
}

TEST_F(Selecting, DragThenResizeAndMove) {
  // Dragged from (400, 300) up and left to (350, 280), released there without a tick between.
  fake.press(PointerButton::Left, 400, 300);
  tick();
  fake.movePointer(380, 290);
  tick();
  fake.release(PointerButton::Left, 350, 280);
  expectBright({350, 280, 400, 300});
  EXPECT_EQ(editorState.mode, kModeEdit);

  // The bottom-right handle 30 right and 20 down.
  fake.movePointer(400, 300);
  tick();
  EXPECT_EQ(editorState.hitZone, kZoneBottomRight);
  EXPECT_EQ(fake.pointerShape, kPointerSizeFDiag);
  fake.press(PointerButton::Left, 400, 300);
  EXPECT_LT(mainStage.spriteLeft(toolbarSprites[14]), -600) << "the bar hides while resizing";
  fake.movePointer(430, 320);
  tick();
  fake.release(PointerButton::Left, 430, 320);
  expectBright({350, 280, 430, 320});
  EXPECT_GT(mainStage.spriteLeft(toolbarSprites[14]), 0) << "and comes back";

  // Inside: moved far past the top-left corner, it stops at the screen's edge with its size.
  fake.movePointer(390, 300);
  tick();
  EXPECT_EQ(fake.pointerShape, kPointerMove);
  fake.press(PointerButton::Left, 390, 300);
  fake.movePointer(0, 0);
  tick();
  fake.release(PointerButton::Left, 0, 0);
  EXPECT_EQ(editorState.selection, (Rect{0, 0, 80, 40}));

  // A press outside in the edit state changes nothing.
  fake.movePointer(600, 400);
  tick();
  fake.press(PointerButton::Left, 600, 400);
  fake.movePointer(620, 420);
  tick();
  fake.release(PointerButton::Left, 620, 420);
  EXPECT_EQ(editorState.selection, (Rect{0, 0, 80, 40}));
}
