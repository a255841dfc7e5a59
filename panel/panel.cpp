// The panel itself: its sprites, the loading notice, and where each tool's panel opens beside
// the toolbar with which controls.
#include "panel/panel.h"

#include "annotation/drawing_engine.h"
#include "annotation/text_tool.h"
#include "panel/slider.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/picture_helpers.h"
#include "toolbar/toolbar.h"
#include "ui/platform.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr int kHidden = -1000;
constexpr int kPanelWidth = 181;
constexpr const char* kUiFace = "微软雅黑";
constexpr const char* kLoadingText = "工具正在载入";
constexpr const char* kBlurLabel = "模糊度";
constexpr int kSliderX = 57;  // the slider's track in the mosaic's panel, right of the label
constexpr int kSliderY = 37;
// The loading notice, 22 pixels high, stands 5 below the toolbar, unless those 27 pixels would
// reach the screen's bottom: then 27 above the bar's top, 5 clear of it.
constexpr int kNoticeGap = 5;
constexpr int kNoticeBelow = 27;

// Each tool's panel starts near its own toolbar button; tools with fewer controls are lower.
struct ToolPanel {
  int offset;  // from the toolbar's left edge
  int height;
};
constexpr ToolPanel kToolPanels[8] = {{0, 80}, {0, 80}, {0, 80}, {7, 55}, {37, 80}, {62, 80}, {89, 55}, {119, 180}};

int sprite(int element) { return panelSprites[static_cast<size_t>(element)]; }
void park(int element) { mainStage.moveSprite(sprite(element), kHidden, kHidden); }


// The panel's top edge and side for a toolbar whose bottom edge is b. Above the bar the panel
// needs a top strictly inside the screen; below it, 5 pixels to spare under the panel.
struct PanelRow {
  int y;
  const char* side;
};
PanelRow panelRow(int b, int height) {
  const std::string& bar = editorState.toolbarSide;
  if (bar == kSideAbove)
    return b - height - 35 > 0 ? PanelRow{b - height - 35, kSideOutside} : PanelRow{b + 5, kSideInside};
  if (bar == kSideBelow)
    return b + height + 10 >= platform().screenHeight() ? PanelRow{b - height - 35, kSideInside}
                                                        : PanelRow{b + 5, kSideOutside};
  return {b + 5, kSideInside};
}

PictureBytes backgroundPicture(int tool, int height) {
  if (tool != kToolMosaic)
    return makeBoxPicture(scratchCanvas, kWhite, kWhite, kWhite, kPanelWidth, height, 0, 0, kPanelWidth, height, 1, kCornersCut, kBlack);
  // The label is black, so the cut corners are keyed in red here.
  const PictureBytes box =
      makeBoxPicture(scratchCanvas, kWhite, kWhite, kWhite, kPanelWidth, height, 0, 0, kPanelWidth, height, 1, kCornersCut, kRed);
  const TextStyle font = makeTextStyle(0, 0, 0, 0, 0, 10, kUiFace);
  return makeTextPicture(&box, kWhite, kBlack, &font, kBlurLabel, kPanelWidth, height, 8, 29, 0);
}

void showControls(int tool, Point at) {
  const ToolStyle& style = toolStyles[static_cast<size_t>(tool - 1)];
  if (tool == kToolText) {
    placeTextBox(true, {at.x + 5, at.y + 102});
    hideWidthItems();
    showSwatches(at, 1, 0, style.colorIndex);
    hideSlider();
    buildFontBoxPictures();
    showFontBoxes(at.x, at.y);
    showTextStyleItems();
    return;
  }

  makeWidthPictures(tool == kToolMosaic ? kBlack : toolColour(editorState.currentTool));
  showWidthItems(at, 0, style.width);
  if (tool == kToolMosaic) {
    hideSwatches();
    showSlider(at.x + kSliderX, at.y + kSliderY);
  } else {
    showSwatches(at, tool == kToolHighlighter ? 2 : 1, 0, style.colorIndex);
    hideSlider();
  }
  hideFontBoxes();
  hideTextStyleItems();
  placeTextBox(false, {});
}

}  // namespace

void stepAsideForStroke() {
  if (editorState.toolbarSide == kSideInside) placeToolbar(Rect{}, false);
  if (editorState.panelSide == kSideInside) hidePanel();
}

void returnAfterStroke(int tool) {
  if (editorState.toolbarSide == kSideInside) placeToolbar(editorState.selection, true);
  if (editorState.panelSide == kSideInside) {
    const int bar = toolbarSprites[kToolbarBackground];
    showPanel(mainStage.spriteLeft(bar), mainStage.spriteTop(bar) + mainStage.spriteHeight(bar), tool);
  }
}

void buildPanel() {
  for (int& id : panelSprites) id = mainStage.createSprite(kHidden, kHidden);
  makeWidthPictures(kBlack);
  buildPalette();
  buildSliderKnob();
  setToolDefaults();
}

// The notice is the only text the panel draws before a tool is chosen; drawing it loads the
// interface face, which the first frame does not need.
void buildLoadingNotice() {
  const PictureBytes box = makeBoxPicture(scratchCanvas, kWhite, kWhite, kWhite, 87, 22, 0, 0, 87, 22, 1, kCornersCut, kRed);
  const TextStyle font = makeTextStyle(0, 0, 0, 0, 0, 10, kUiFace);
  mainStage.setSpritePicture(sprite(kPanelLoading),
                             makeTextPicture(&box, kWhite, kBlack, &font, kLoadingText, 87, 22, 4, 1, 0), kRed);
  park(kPanelLoading);
}

void showLoadingNotice() {
  const int bar = toolbarSprites[kToolbarBackground];
  const int left = mainStage.spriteLeft(bar), top = mainStage.spriteTop(bar);
  const int bottom = top + mainStage.spriteHeight(bar);
  const int y = bottom + kNoticeBelow >= platform().screenHeight() ? top - kNoticeBelow : bottom + kNoticeGap;
  mainStage.moveSprite(sprite(kPanelLoading), left, y);
}

void hideLoadingNotice() { park(kPanelLoading); }

void showPanel(int anchorX, int anchorY, int tool) {
  if (tool < 1 || tool > 8 || editorState.panelOpen == 0) {
    hidePanel();
    return;
  }
  const ToolPanel& layout = kToolPanels[tool - 1];
  const PanelRow row = panelRow(anchorY, layout.height);
  editorState.panelSide = row.side;
  const Point at{anchorX + layout.offset, row.y};
  mainStage.moveSprite(sprite(kPanelBackground), at.x, at.y);
  mainStage.setSpritePicture(sprite(kPanelBackground), backgroundPicture(tool, layout.height),
                             tool == kToolMosaic ? kRed : kBlack);
  showControls(tool, at);
}

void hidePanel() {
  park(kPanelBackground);
  placeTextBox(false, {});

  hideWidthItems();
  hideSwatches();
  hideSlider();
  hideFontBoxes();
  hideTextStyleItems();
}
