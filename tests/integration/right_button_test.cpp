// The right button on the fake platform: a click acts where it has an action of its own (leaving
// from auto-framing, cancelling the editing on the dimmed backdrop), judged where it was pressed;
// holding it opens the menu there, and elsewhere the menu opens at the press.
#include <gtest/gtest.h>

#include "app/capture_window.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "fake_platform.h"
#include "toolbar/pointer_dispatch.h"

namespace {

class RightButton : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = solidBmp(640, 480, rgb(200, 150, 100));
    PlatformWindow w;
    w.title = "editor";
    w.rect = {50, 60, 250, 200};
    fake.windows = {w};
    fake.menuAnswers = {-1, -1};
    startProgram();
  }
  // A region dragged from (300, 200) to (400, 300): editing, the toolbar beside it.
  void selectRegion() {
    fake.press(PointerButton::Left, 300, 200);
    fake.release(PointerButton::Left, 400, 300);
    fake.advance(10);
    ASSERT_EQ(editorState.mode, kModeEdit);
    ASSERT_GT(mainStage.spriteLeft(toolbarSprites[14]), 0);
  }
  void rightClick(int x, int y, int heldMs) {
    fake.press(PointerButton::Right, x, y);
    fake.advance(heldMs);
    fake.release(PointerButton::Right, x, y);
    fake.advance(10);
  }
  FakePlatform fake;
};

}  // namespace

TEST_F(RightButton, AClickOnTheFramedWindowEndsTheProgramWithoutAMenu) {
  rightClick(100, 100, kMenuHoldMs - 10);
  EXPECT_TRUE(fake.menus.empty());
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(RightButton, HeldOnTheFramedWindowItOpensTheMenuAndTheReleaseDoesNothing) {
  rightClick(100, 100, kMenuHoldMs);
  EXPECT_EQ(fake.menus.size(), 1u);
  EXPECT_EQ(fake.menus[0].at, (Point{100, 100}));
  EXPECT_FALSE(fake.captureWindowDestroyed);
  EXPECT_EQ(editorState.mode, kModeAutoFrame);
}

TEST_F(RightButton, AClickOnTheBackdropWhileEditingReturnsToAutoFraming) {
  selectRegion();
  undoHistory.entries.push_back(solidBmp(2, 2, 0));
  rightClick(600, 20, 50);
  EXPECT_TRUE(fake.menus.empty());
  EXPECT_EQ(editorState.mode, kModeAutoFrame);
  EXPECT_EQ(editorState.currentTool, 0);
  EXPECT_TRUE(undoHistory.entries.empty());
  EXPECT_EQ(mainStage.spriteLeft(toolbarSprites[14]), -1000);
  // The pointer rests: auto-framing follows what is under it again (the bare screen).
  fake.advance(10);
  EXPECT_EQ(editorState.selection, (Rect{0, 0, 639, 479}));
  EXPECT_FALSE(fake.captureWindowDestroyed);
}

TEST_F(RightButton, WhileEditingTheMenuOpensHeldOnTheBackdropAndAtOnceOnTheSelection) {
  selectRegion();
  rightClick(600, 20, kMenuHoldMs);
  EXPECT_EQ(fake.menus.size(), 1u);
  EXPECT_EQ(editorState.mode, kModeEdit) << "the release after the menu cancels nothing";

  fake.press(PointerButton::Right, 350, 250);
  EXPECT_EQ(fake.menus.size(), 2u) << "on the selection the menu opens at the press";
  fake.release(PointerButton::Right, 350, 250);
  fake.advance(kMenuHoldMs);
  EXPECT_EQ(fake.menus.size(), 2u);
  EXPECT_EQ(editorState.mode, kModeEdit);
  EXPECT_FALSE(fake.captureWindowDestroyed);
}

// The pointer moved from the framed window to bare screen and the button pressed at once,
// before a tick followed the move: the press is judged where it happened, on the screen that is
// framed there. Held, it opens the menu; clicked, with no tick before the release either, it ends
// the program.
TEST_F(RightButton, APressRightAfterAMoveActsOnWhatIsFramedWhereItHappened) {
  for (const int heldMs : {kMenuHoldMs, 0}) {  // the click last: it ends the program
    SCOPED_TRACE(heldMs);
    fake.movePointer(100, 100);
    fake.advance(10);
    ASSERT_EQ(editorState.selection, (Rect{50, 60, 249, 199}));
    fake.menus.clear();
    fake.press(PointerButton::Right, 600, 400);
    if (heldMs > 0) fake.advance(heldMs);
    fake.release(PointerButton::Right, 600, 400);
    fake.advance(10);
    EXPECT_EQ(fake.menus.size(), heldMs > 0 ? 1u : 0u);
    EXPECT_EQ(fake.captureWindowDestroyed, heldMs == 0);
  }
}

// While framing there is no editing for the backdrop's click to cancel: a press that lands on
// it opens the menu at once, like a press anywhere else.
TEST_F(RightButton, WhileFramingTheBackdropHasNoClickOfItsOwn) {
  ASSERT_EQ(editorState.mode, kModeAutoFrame);
  EXPECT_FALSE(rightClickActs(backdropSprite));
  selectRegion();
  EXPECT_TRUE(rightClickActs(backdropSprite));
}
