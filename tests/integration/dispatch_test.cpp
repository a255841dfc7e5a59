// The toolbar's buttons and the panel's pickers on the fake platform, clicked as a user clicks
// them: the tool chosen, its panel beside the bar with its own controls and nothing of another
// tool's, hover looks, undo step by step, and save or copy pressed and dragged off.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "art.h"
#include "capture/selection_frame.h"
#include "fake_platform.h"
#include "scratch_folder.h"
#include "panel/panel.h"
#include "panel/slider.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"

namespace {

constexpr int kParked = -1000;

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = solidBmp(640, 480, rgb(200, 150, 100));
    startProgram();
    // A region from (100, 100) to (500, 300): the bar stands below it, its bottom at 335.
    fake.press(PointerButton::Left, 100, 100);
    fake.release(PointerButton::Left, 500, 300);
    fake.advance(10);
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
  int button(int n) { return toolbarSprites[static_cast<size_t>(n - 1)]; }
  int panel(int index) { return panelSprites[static_cast<size_t>(index)]; }
  bool shown(int sprite) { return mainStage.spriteLeft(sprite) != kParked; }
  // Panel indexes on screen.
  std::set<int> shownPanelItems() {
    std::set<int> on;
    for (int i = 0; i < 50; ++i)
      if (shown(panel(i))) on.insert(i);
    return on;
  }
  FakePlatform fake;
};

std::set<int> range(int first, int last) {
  std::set<int> r;
  for (int i = first; i <= last; ++i) r.insert(i);
  return r;
}

std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(Dispatch, EachToolButtonShowsItsOwnPanelBesideTheBar) {
  const int barX = mainStage.spriteLeft(toolbarSprites[kToolbarBackground]);
  const int barBottom = mainStage.spriteTop(toolbarSprites[kToolbarBackground]) + 30;
  ASSERT_EQ(barBottom, 335);
  const std::set<int> widths = range(1, 5), set1 = range(6, 19), set2 = range(36, 42);
  const std::set<int> textItems = std::set<int>{22, 23} + range(43, 47) + std::set<int>{49};
  struct Row {
    int tool, offset, height;
    std::set<int> items;
  };
  const Row rows[] = {
      {1, 0, 80, widths + set1},  {2, 0, 80, widths + set1}, {3, 0, 80, widths + set1},
      {4, 7, 55, widths + set2},  {5, 37, 80, widths + set1}, {6, 62, 80, widths + set1},
      {7, 89, 55, widths + std::set<int>{kPanelKnob, kPanelTrack}},        {8, 119, 180, set1 + textItems},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tool);
    click(button(row.tool));
    EXPECT_EQ(editorState.currentTool, row.tool);
    EXPECT_EQ(editorState.mode, kModeAnnotate);
    // Chosen and hovered: the button shows its highlighted look.
    EXPECT_EQ(mainStage.sprite(button(row.tool))->picture, buttonPictures[static_cast<size_t>(row.tool - 1)].highlighted);
    EXPECT_EQ(mainStage.spriteLeft(panel(kPanelBackground)), barX + row.offset);
    EXPECT_EQ(mainStage.spriteHeight(panel(kPanelBackground)), row.height);
    // Below the bar when there is room (80 + 10 past 335 fits in 480; 180 does not).
    const bool below = barBottom + row.height + 10 < 480;
    EXPECT_EQ(mainStage.spriteTop(panel(kPanelBackground)), below ? barBottom + 5 : barBottom - row.height - 35);
    EXPECT_EQ(shownPanelItems(), row.items + std::set<int>{kPanelBackground});
  }
}

TEST_F(Dispatch, TheSameToolTwiceClosesItsPanelAndKeepsTheTool) {
  click(button(3));
  EXPECT_TRUE(shown(panel(kPanelBackground)));
  click(button(3));
  EXPECT_EQ(editorState.currentTool, 3);
  EXPECT_TRUE(shownPanelItems().empty());
  click(button(3));
  EXPECT_TRUE(shown(panel(kPanelBackground)));
}

TEST_F(Dispatch, AWidthAndAColourAreKeptWithTheirToolAndShownChosen) {
  click(button(1));
  click(panel(kPanelFirstWidth + 3));   // width 4
  click(panel(kPanelFirstSet1 + 2));    // swatch 3
  EXPECT_EQ(toolStyles[0].width, 4);
  EXPECT_EQ(toolStyles[0].colorIndex, 3);
  fake.movePointer(5, 470);  // away from the panel: only the chosen items stay highlighted
  for (int w = 1; w <= 5; ++w)
    EXPECT_EQ(mainStage.sprite(panel(w))->picture == panelPictures[static_cast<size_t>(w)].highlighted, w == 4) << w;
  for (int k = 1; k <= 14; ++k) {
    const size_t i = static_cast<size_t>(kPanelFirstSet1 + k - 1);
    EXPECT_EQ(mainStage.sprite(panelSprites[i])->picture == panelPictures[i].highlighted, k == 3) << k;
  }
  // Another tool has its own settings; back to the rectangle, its choices are there again.
  click(button(2));
  EXPECT_EQ(toolStyles[1].width, 2);
  click(button(1));
  EXPECT_EQ(mainStage.sprite(panel(4))->picture, panelPictures[4].highlighted);
}

TEST_F(Dispatch, UndoTakesBackOneStepAtATime) {
  // Several pictures: the newest goes, the tool stays.
  click(button(1));
  pushSnapshot(undoHistory, solidBmp(401, 201, rgb(1, 2, 3)));
  pushSnapshot(undoHistory, solidBmp(401, 201, rgb(4, 5, 6)));
  click(button(kButtonUndo));
  ASSERT_EQ(undoHistory.entries.size(), 2u);
  EXPECT_EQ(mainStage.sprite(selectionSprite)->picture, undoHistory.entries[1]);
  EXPECT_EQ(editorState.currentTool, 1);
  // Down to the unannotated picture: back to the edit mode, no tool, the frame shown.
  click(button(kButtonUndo));
  click(button(kButtonUndo));
  EXPECT_TRUE(undoHistory.entries.empty());
  EXPECT_EQ(editorState.mode, kModeEdit);
  EXPECT_EQ(editorState.currentTool, 0);
  EXPECT_TRUE(shown(frameSprites[kHandleBottomRight]));
  EXPECT_TRUE(shownPanelItems().empty());
  // Nothing left to take back: the editing is cancelled.
  click(button(kButtonUndo));
  EXPECT_EQ(editorState.mode, kModeAutoFrame);
}

TEST_F(Dispatch, SaveOrCopyPressedAndDraggedOffGivesTheFrameBackAndOpensNoPanel) {
  for (int b : {kButtonSave, kButtonCopy}) {
    SCOPED_TRACE(b);
    const Point c = centreOf(button(b));
    fake.press(PointerButton::Left, c.x, c.y);
    EXPECT_FALSE(shown(frameSprites[kHandleBottomRight])) << "the frame hides at the press";
    fake.release(PointerButton::Left, c.x, c.y + 60);
    EXPECT_TRUE(shown(frameSprites[kHandleBottomRight]));
    EXPECT_EQ(editorState.panelOpen, 0);
    EXPECT_TRUE(shownPanelItems().empty());
    EXPECT_FALSE(fake.captureWindowDestroyed);
  }
}

TEST_F(Dispatch, TheExitButtonEndsTheProgram) {
  click(button(kButtonExit));
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(Dispatch, OverTheSelectionTheDrawingToolsShowTheCrossAndTheMosaicItsRing) {
  click(button(1));
  fake.movePointer(300, 200);
  EXPECT_EQ(fake.pointerShape, kPointerCross);
  fake.movePointer(5, 470);
  EXPECT_EQ(fake.pointerShape, kPointerDefault);
  click(button(7));
  fake.movePointer(300, 200);
  ASSERT_GE(fake.pointerShape, kFirstPicturePointer);
  const auto& ring = fake.picturePointers[static_cast<size_t>(fake.pointerShape - kFirstPicturePointer)];
  EXPECT_EQ(ring.hotSpot, (Point{5, 5})) << "width 2: a 9-pixel ring centred on its hot spot";
}

// With the bar inside the selection, the grip puts bar and panel away (a stroke brings them back);
// elsewhere it does nothing.
TEST_F(Dispatch, TheGripHidesABarThatStandsInsideTheSelection) {
  click(button(1));
  click(toolbarSprites[kToolbarGrip]);
  EXPECT_TRUE(shown(toolbarSprites[kToolbarBackground])) << "below the selection the grip does nothing";

  cancelEditing();
  fake.press(PointerButton::Left, 0, 0);
  fake.release(PointerButton::Left, 639, 479);
  fake.advance(10);
  ASSERT_EQ(editorState.toolbarSide, kSideInside);
  click(toolbarSprites[kToolbarGrip]);
  EXPECT_TRUE(shown(toolbarSprites[kToolbarBackground])) << "no tool chosen yet";
  click(button(2));
  ASSERT_TRUE(shown(panel(kPanelBackground)));
  click(toolbarSprites[kToolbarGrip]);
  EXPECT_FALSE(shown(toolbarSprites[kToolbarBackground]));
  EXPECT_TRUE(shownPanelItems().empty());
  EXPECT_EQ(editorState.currentTool, 2);
}

// The save and copy buttons hand the picture over and end the program; a cancelled dialog
// leaves the editor as it was.
TEST_F(Dispatch, SaveAndCopyButtonsHandThePictureOver) {
  fake.saveAnswers = {std::nullopt};
  click(button(kButtonSave));
  ASSERT_EQ(fake.saveDialogs.size(), 1u);
  EXPECT_FALSE(fake.captureWindowDestroyed) << "cancelled";

  const std::string dir = makeScratchFolder("orvex-dispatch");
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/shot.png";
  fake.saveAnswers = {path};
  click(button(kButtonSave));
  EXPECT_TRUE(pathExists(path));
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(fake.exitCode, 0);
  removeScratchFolder(dir);
}

TEST_F(Dispatch, TheCopyButtonPutsThePictureOnTheClipboard) {
  click(button(kButtonCopy));
  EXPECT_EQ(fake.clipboardSets, 1);
  EXPECT_FALSE(fake.clipboard.empty());
  EXPECT_TRUE(fake.captureWindowDestroyed);
}

// The knob is a ring whose hole shows the track; a press anywhere on it, its middle included,
// grabs it, and the drag sets the value.
TEST_F(Dispatch, TheBlurKnobIsGrabbedByItsMiddle) {
  click(button(kToolMosaic));
  const int knob = panel(kPanelKnob);
  const Point middle = centreOf(knob);
  fake.press(PointerButton::Left, middle.x, middle.y);
  EXPECT_EQ(sliderTimer.period(), kSliderKnobDrag);
  fake.movePointer(middle.x + 48, middle.y);
  fake.advance(10);
  fake.release(PointerButton::Left, middle.x + 48, middle.y);
  EXPECT_EQ(sliderTimer.period(), 0);
  // The middle stood 17 pixels along the track: now 65, where 2 + floor(65 * 23 / 110) = 15,
  // and the knob follows with its middle under the pointer again.
  EXPECT_EQ(blurSlider.value, 15);
  EXPECT_EQ(centreOf(knob).x, middle.x + 48);
}

// Preparing the drawing surface for a large selection takes long enough to see: the loading
// notice is put on the screen beside the toolbar before the work starts and goes after it. A
// small selection is prepared without it.
TEST(LoadingNotice, ShowsWhileALargeSelectionIsPrepared) {
  struct Case {
    const char* what;
    Rect region;
    bool shown;
    int belowBar;  // the notice's top relative to the bar's bottom, when shown
  };
  const Case cases[] = {
      {"a 1920 x 1080 region, the notice 5 below the bar", {0, 0, 1919, 1079}, true, 5},
      {"the same size, the bar too low for the notice below it", {0, 1200 - 1080 - 40, 1919, 1200 - 41}, true, -30 - 27},
      {"a region a row short of that size", {0, 0, 1919, 1078}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    fake.width = 2000;
    fake.height = 1200;
    fake.screen = solidBmp(2000, 1200, rgb(200, 150, 100));
    startProgram();
    fake.press(PointerButton::Left, c.region.left, c.region.top);
    fake.release(PointerButton::Left, c.region.right, c.region.bottom);
    fake.advance(10);
    const int bar = toolbarSprites[kToolbarBackground], notice = panelSprites[kPanelLoading];
    ASSERT_EQ(mainStage.spriteTop(bar), c.region.bottom + 5) << "the bar below the region";
    std::optional<Point> shownAt;
    fake.whileStageShownNow = [&] { shownAt = Point{mainStage.spriteLeft(notice), mainStage.spriteTop(notice)}; };
    const int rectangle = toolbarSprites[0];
    const int x = mainStage.spriteLeft(rectangle) + 5, y = mainStage.spriteTop(rectangle) + 5;
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    EXPECT_EQ(editorState.surfaceState, kSurfacePrepared);
    EXPECT_EQ(mainStage.spriteLeft(notice), kParked) << "gone once the surface is ready";
    ASSERT_EQ(shownAt.has_value(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(shownAt->x, mainStage.spriteLeft(bar));
    EXPECT_EQ(shownAt->y, mainStage.spriteTop(bar) + 30 + c.belowBar);
    EXPECT_EQ(mainStage.spriteWidth(notice), 87) << "its picture is built";
  }
}
