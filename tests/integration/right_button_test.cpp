// The right button on the fake platform: a click acts where it has an action of its own (leaving
// from auto-framing, cancelling the editing on the dimmed backdrop), judged where it was pressed;
// holding it opens the menu there, and elsewhere the menu opens at the press. A menu that comes
// during a left-button drag ends the drag.
#include <gtest/gtest.h>

#include <string>

#include "app/capture_window.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "panel/slider.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "fake_platform.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"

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

namespace {

// A menu takes the left button's release: what the button was dragging must end at the right
// press, as the release would have ended it, and not go on following the pointer afterwards.
class MenuDuringADrag : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = patternBmp(640, 480);
    for (int i = 1; i <= 30; ++i) fake.families.push_back("Face " + std::to_string(i));
    startProgram();
  }
  void selectRegion() {
    fake.press(PointerButton::Left, 100, 100);
    fake.release(PointerButton::Left, 500, 300);
    fake.advance(10);
  }
  void click(int sprite) {
    const Point c = pointOn(sprite);
    fake.press(PointerButton::Left, c.x, c.y);
    fake.release(PointerButton::Left, c.x, c.y);
    fake.advance(10);
  }
  // A point where the pointer hits the sprite itself (a ring's hole or corners would miss it).
  Point pointOn(int sprite) {
    const int left = mainStage.spriteLeft(sprite), top = mainStage.spriteTop(sprite);
    for (int y = top; y < top + mainStage.spriteHeight(sprite); ++y)
      for (int x = left; x < left + mainStage.spriteWidth(sprite); ++x)
        if (mainStage.hitTest(x, y) == sprite && y >= top + mainStage.spriteHeight(sprite) / 2) return {x, y};
    ADD_FAILURE() << "no point hits sprite " << sprite;
    return {};
  }
  // Left press at `from`, a move by (dx, dy), then the right button pressed and let go there:
  // the menu (dismissed) takes the left release, which never reaches the stage.
  void dragThenMenu(Point from, int dx, int dy) {
    fake.press(PointerButton::Left, from.x, from.y);
    fake.movePointer(from.x + dx, from.y + dy);
    fake.advance(10);
    fake.press(PointerButton::Right, from.x + dx, from.y + dy);
    fake.release(PointerButton::Right, from.x + dx, from.y + dy);
    fake.advance(10);
    ASSERT_EQ(fake.menus.size(), 1u);
  }
  // The pointer wanders on with no button held.
  void wander(int x, int y) {
    fake.movePointer(x, y);
    fake.advance(50);
  }
  int panel(int index) { return panelSprites[static_cast<size_t>(index)]; }
  FakePlatform fake;
};

}  // namespace

TEST_F(MenuDuringADrag, TheKnobStaysAndTheMosaicPaintsItsNewBlocks) {
  selectRegion();
  click(toolbarSprites[kToolMosaic - 1]);
  const int knob = panel(kPanelKnob);
  dragThenMenu(pointOn(knob), 30, 0);
  const int value = blurSlider.value, knobX = mainStage.spriteLeft(knob);
  ASSERT_NE(value, 5) << "the drag moved the knob";
  wander(mainStage.spriteLeft(panel(kPanelTrack)) + 100, 400);
  EXPECT_EQ(blurSlider.value, value);
  EXPECT_EQ(mainStage.spriteLeft(knob), knobX);

  // A mosaic stroke paints blocks of the new size: the picture changes, one step for undo.
  ASSERT_EQ(undoHistory.entries.size(), 1u);
  fake.press(PointerButton::Left, 150, 150);
  fake.movePointer(300, 160);
  fake.advance(10);
  fake.release(PointerButton::Left, 300, 160);
  fake.advance(10);
  EXPECT_EQ(undoHistory.entries.size(), 2u) << "the stroke changed no pixel";
  EXPECT_EQ(blurSlider.value, value);
}

TEST_F(MenuDuringADrag, TheListThumbStaysWhereTheDragLeftIt) {
  selectRegion();
  click(toolbarSprites[kToolText - 1]);
  click(panel(kPanelFaceBox));
  ASSERT_TRUE(fontListOpen());
  const int thumb = panel(kPanelListThumb);
  dragThenMenu(pointOn(thumb), 0, 40);
  const int first = fontList.firstItem;
  ASSERT_GT(first, 1) << "the drag scrolled the list";
  wander(mainStage.spriteLeft(thumb) + 3, mainStage.spriteTop(thumb) + 150);
  EXPECT_EQ(fontList.firstItem, first);
}

// A region being dragged becomes the selection as a release would leave it, with its toolbar;
// then a handle of it dragged the same way.
TEST_F(MenuDuringADrag, ARegionOrAHandleStopsFollowingThePointer) {
  const int bar = toolbarSprites[kToolbarBackground];
  dragThenMenu({200, 150}, 40, 30);
  wander(600, 450);
  EXPECT_EQ(editorState.selection, (Rect{200, 150, 240, 180}));
  EXPECT_EQ(editorState.mode, kModeEdit);
  EXPECT_NE(mainStage.spriteLeft(bar), -1000) << "the region has its toolbar";

  fake.menus.clear();
  fake.movePointer(240, 180);
  fake.advance(10);
  ASSERT_EQ(editorState.hitZone, kZoneBottomRight);
  dragThenMenu({240, 180}, 40, 30);
  wander(600, 450);
  EXPECT_EQ(editorState.selection, (Rect{200, 150, 280, 210}));
  EXPECT_NE(mainStage.spriteLeft(bar), -1000) << "the resized region has its toolbar back";
}
