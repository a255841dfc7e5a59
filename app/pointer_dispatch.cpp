#include "app/pointer_dispatch.h"

#include <optional>

#include "annotation/drawing_engine.h"
#include "annotation/text_tool.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "assets/assets.h"
#include "capture/selection_frame.h"
#include "output/copy.h"
#include "output/save.h"
#include "overlay/magnifier.h"
#include "overlay/tip.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "panel/slider.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "toolbar/toolbar.h"
#include "ui/platform.h"

namespace {

// The mosaic tool's pointer shape for a width, made from the artwork on first use.
int mosaicPointer(int width) {
  const size_t i = static_cast<size_t>(std::clamp(width, 1, 5) - 1);
  if (mosaicPointers[i] == 0) {
    const CursorHotSpot hot = mosaicCursorHotSpot(width);
    mosaicPointers[i] = platform().definePointerShape(assetPicture(mosaicCursorAsset(width)), {hot.x, hot.y});
  }
  return mosaicPointers[i];
}

// The stroke is drawn to its end, then what stepped aside for it comes back.
void finishStroke() {
  const int tool = editorState.currentTool;
  if (releaseStroke()) returnAfterStroke(tool);
}

// The name each toolbar button shows in its tip, by button number - 1.
constexpr const char* kButtonTips[kButtonCount] = {
    "矩形工具", "椭圆工具", "画笔工具",     "荧光笔工具",   "箭头工具", "双箭头工具",
    "马赛克工具", "文本工具", "撤销上次绘图", "保存选中区域", "退出",     "复制选中区域到剪贴板"};

// Button number 1..12 of a toolbar sprite, 0 for any other sprite.
int buttonOf(int sprite) {
  for (int n = 1; n <= kButtonCount; ++n)
    if (sprite != 0 && toolbarSprites[static_cast<size_t>(n - 1)] == sprite) return n;
  return 0;
}

// Index of a panel sprite in panelSprites, -1 for any other sprite.
int panelIndexOf(int sprite) {
  for (size_t i = 0; i < panelSprites.size(); ++i)
    if (sprite != 0 && panelSprites[i] == sprite) return static_cast<int>(i);
  return -1;
}

bool between(int v, int first, int last) { return first <= v && v <= last; }

ToolStyle& currentStyle() {
  static ToolStyle none;
  const int tool = editorState.currentTool;
  if (tool < 1 || tool > 8) return none = ToolStyle{};
  return toolStyles[static_cast<size_t>(tool - 1)];
}
TextStyle& textToolStyle() { return toolStyles[kButtonText - 1].textStyle; }

// The four style toggles and the flag each one shows.
int32_t& toggleFlag(int index) {
  TextStyle& t = textToolStyle();
  switch (index) {
    case kPanelBold: return t.bold;
    case kPanelItalic: return t.italic;
    case kPanelUnderline: return t.underline;
    default: return t.strikeout;
  }
}
bool isToggle(int index) { return between(index, kPanelBold, kPanelStrikeout); }
const char* toggleTip(int index) {
  switch (index) {
    case kPanelBold: return "加粗";
    case kPanelItalic: return "倾斜";
    case kPanelUnderline: return "下划线";
    default: return "删除线";
  }
}

void showPanelLook(int index, bool highlighted) {
  const auto& p = panelPictures[static_cast<size_t>(index)];
  mainStage.setSpritePicture(panelSprites[static_cast<size_t>(index)], highlighted ? p.highlighted : p.normal);
}

void setPointerForTool() {
  const int tool = editorState.currentTool;
  if (tool == 0) return;
  platform().setPointerShape(tool == kToolMosaic ? mosaicPointer(toolStyles[kToolMosaic - 1].width) : kPointerCross);
}

// The panel opens under the toolbar's lower-left corner.
void showPanelOfCurrentTool() {
  const int bar = toolbarSprites[kToolbarBackground];
  showPanel(mainStage.spriteLeft(bar), mainStage.spriteTop(bar) + mainStage.spriteHeight(bar), editorState.currentTool);
}

// Another drawing tool drops an unconfirmed text; the text tool keeps it.
void chooseTool(int tool) {
  editorState.currentTool = tool;
  enterEditing();
  if (tool != kButtonText) discardText();
  showPanelOfCurrentTool();
}

void hideToolbarByGrip() {
  if (editorState.currentTool == 0 || editorState.toolbarSide != kSideInside) return;
  hidePanel();
  placeToolbar(Rect{}, false);
}

void chooseWidth(int width) {
  currentStyle().width = width;
  showWidthItems(std::nullopt, 0, width);
}

// Swatch k of a set: the tool's colour, and the width dots redrawn in it (the text tool has none).
void chooseSwatch(int set, int k) {
  ToolStyle& style = currentStyle();
  style.colorIndex = k;
  showSwatches(std::nullopt, set, 0, k);
  makeWidthPictures(palette[static_cast<size_t>(set == 1 ? k - 1 : 14 + k - 1)]);
  if (editorState.currentTool == kButtonText) hideWidthItems();
  else showWidthItems(std::nullopt, 0, style.width);
}

void flipToggle(int index) {
  int32_t& flag = toggleFlag(index);
  flag = flag ? 0 : 1;
  showPanelLook(index, flag != 0);
}

void onButtonClicked(int button) {
  if (button >= 1 && button <= kButtonText) return chooseTool(button);
  if (button == kButtonUndo) {
    discardText();
    return undoLastDrawing();
  }
  if (button == kButtonExit) return platform().closeCaptureWindow();
  // What the user keeps holds the text they typed, confirmed or not.
  if (button == kButtonSave) {
    commitText();
    return saveSelectionPicture();
  }
  if (button == kButtonCopy) {
    commitText();
    return copySelectionPicture();
  }
}

// An unconfirmed text shows a changed style at once.
void redrawText() {
  if (editorState.currentTool != kButtonText || textState != kTextEditing) return;
  applyTextStyle();
  renderText(textAnchor);
}

void onPanelClicked(int index) {
  if (isToggle(index)) {
    flipToggle(index);
    return redrawText();
  }
  if (between(index, kPanelFirstWidth, kPanelFirstWidth + 4)) return chooseWidth(index - kPanelFirstWidth + 1);
  if (between(index, kPanelFirstSet1, kPanelFirstSet1 + 13)) {
    chooseSwatch(1, index - kPanelFirstSet1 + 1);
    return redrawText();
  }
  if (between(index, kPanelFirstSet2, kPanelFirstSet2 + 6)) return chooseSwatch(2, index - kPanelFirstSet2 + 1);
  if (between(index, kPanelFirstListRow, kPanelFirstListRow + kRowsShown - 1))
    return chooseListRow(index - kPanelFirstListRow + 1);
  if (index == kPanelSizeBox || index == kPanelFaceBox) {
    // A press on a font box that has just closed the list does not open it again.
    if (listPressState == 2) {
      listPressState = 0;
      return;
    }
    openFontList(index == kPanelSizeBox ? kSizeList : kFaceList);
  }
}

// Where a left or right press on a sprite leaves the drop-down list's press state.
void notePressForList(int index, bool left) {
  const bool onList = between(index, kPanelListThumb, kPanelListBackground);
  const bool listOpen = mainStage.spriteLeft(panelSprites[kPanelListBackground]) >= 1;
  if (onList) listPressState = 1;
  else if (left && (index == kPanelSizeBox || index == kPanelFaceBox)) listPressState = listOpen ? 2 : 0;
  else listPressState = 0;
  if (listPressState == 1) return;
  closeFontList();
  uncoverTextBox();
}

}  // namespace

void onEnterSprite(int sprite, int) {
  if (sprite == 0) return;
  if (listRowOf(sprite)) return hoverListRow(sprite);
  if (sprite == selectionSprite) {
    endTip();
    return setPointerForTool();
  }
  if (const int button = buttonOf(sprite)) {
    showButtonStates(button, editorState.currentTool);
    return showTip(kButtonTips[button - 1]);
  }
  const int index = panelIndexOf(sprite);
  if (index < 0) return;
  const ToolStyle& style = currentStyle();
  if (isToggle(index)) {
    showPanelLook(index, true);
    return showTip(toggleTip(index));
  }
  if (index == kPanelOk || index == kPanelSizeBox) {
    showPanelLook(index, true);
    return endTip();
  }
  if (between(index, kPanelFirstWidth, kPanelFirstWidth + 4))
    return showWidthItems(std::nullopt, index - kPanelFirstWidth + 1, style.width);
  if (between(index, kPanelFirstSet1, kPanelFirstSet1 + 13)) {
    showSwatches(std::nullopt, 1, index - kPanelFirstSet1 + 1, style.colorIndex);
    return endTip();
  }
  if (between(index, kPanelFirstSet2, kPanelFirstSet2 + 6))
    return showSwatches(std::nullopt, 2, index - kPanelFirstSet2 + 1, style.colorIndex);
  if (index == kPanelFaceBox) {
    showPanelLook(index, true);
    if (textToolStyle().face == shortFaceName) endTip();
    else showTip(textToolStyle().face, kTipUntilEnded);
  }
}

void onLeaveSprite(int sprite, int) {
  hoveredListRow = -1;
  if (sprite == 0) return;
  if (listRowOf(sprite)) {
    drawListRows(0, selectedListRow());
    return endTip();
  }
  if (sprite == selectionSprite) return platform().setPointerShape(kPointerDefault);
  if (sprite == toolbarSprites[kToolbarBackground] || sprite == panelSprites[kPanelBackground]) return endTip();
  if (buttonOf(sprite)) return showButtonStates(editorState.currentTool, 0);
  const int index = panelIndexOf(sprite);
  if (index < 0) return;
  const ToolStyle& style = currentStyle();
  if (isToggle(index)) return showPanelLook(index, toggleFlag(index) != 0);
  if (between(index, kPanelFirstWidth, kPanelFirstWidth + 4)) return showWidthItems(std::nullopt, 0, style.width);
  if (between(index, kPanelFirstSet1, kPanelFirstSet1 + 13)) return showSwatches(std::nullopt, 1, 0, style.colorIndex);
  if (between(index, kPanelFirstSet2, kPanelFirstSet2 + 6)) return showSwatches(std::nullopt, 2, 0, style.colorIndex);
  if (index == kPanelOk || index == kPanelSizeBox) return showPanelLook(index, false);
  if (index == kPanelFaceBox) {
    showPanelLook(index, false);
    endTip();
  }
}

void onSpriteLeftPressed(int sprite) {
  if (sprite == selectionSprite && editorState.mode == kModeAnnotate) {
    // A press with the text tool places the box's text: its stroke draws it at the pointer.
    if (editorState.currentTool == kButtonText) textState = kTextEditing;
    stepAsideForStroke();
    pressOnPicture(platform().pointerPosition());
  }
  const int button = buttonOf(sprite);
  if (button == kButtonExit) hidePanel();
  if (button == kButtonUndo && undoHistory.entries.size() <= 1) hidePanel();
  if (button == kButtonSave || button == kButtonCopy) {
    enterEditing(false);
    if (undoHistory.entries.empty()) pushSnapshot(undoHistory, selectionPicture);
    drawFrame(editorState.selection, 0);
  }
  const int index = panelIndexOf(sprite);
  if (index == kPanelKnob) sliderTimer.setPeriod(kSliderKnobDrag);
  if (index == kPanelListThumb) {
    beginThumbDrag();
    sliderTimer.setPeriod(kSliderListThumb);
  }
  notePressForList(index, true);
  if (index == kPanelOk) showPanelLook(index, false);
}

void onSpriteLeftReleased(int sprite, int pressedSprite) {
  // Whatever lies under the pointer at the release, a stroke ends with the button: one that
  // waited for a release over the picture would hold the pointer captive.
  if (strokeInProgress()) finishStroke();
  const int pressedIndex = panelIndexOf(pressedSprite);
  if (sprite != 0 && sprite == pressedSprite) {
    if (const int button = buttonOf(sprite)) onButtonClicked(button);
    else if (sprite == toolbarSprites[kToolbarGrip]) hideToolbarByGrip();
    else if (pressedIndex >= 0) onPanelClicked(pressedIndex);
  } else if (const int button = buttonOf(pressedSprite); button >= kButtonUndo) {
    // Save and copy hid the frame at the press: a press dragged off before any drawing gives it back.
    if (editorState.currentTool == 0 && undoHistory.entries.size() == 1) drawFrame(editorState.selection, 1);
  }
  if (pressedIndex == kPanelKnob) endKnobDrag();
  if (pressedIndex == kPanelListThumb) sliderTimer.setPeriod(0);
  if (pressedIndex == kPanelOk) {
    showPanelLook(kPanelOk, sprite == pressedSprite);
    commitText();
  }
}

void onSpriteRightPressed(int sprite) { notePressForList(panelIndexOf(sprite), false); }

// While framing, the backdrop's click would cancel an editing that is not there: the menu is
// all a right press there can do.
bool rightClickActs(int sprite) {
  if (sprite == 0) return false;
  if (sprite == selectionSprite) return editorState.mode == kModeAutoFrame;
  return sprite == backdropSprite && editorState.mode != kModeAutoFrame;
}

void endSpriteDrags() {
  if (strokeInProgress()) finishStroke();
  if (sliderTimer.period() == kSliderKnobDrag) endKnobDrag();
  if (sliderTimer.period() == kSliderListThumb) sliderTimer.setPeriod(0);
}

void onMenuHoldTick() {
  menuHoldTimer.setPeriod(0);
  openCaptureMenu();
}

// A release acts only for a press that waited and was let go before the menu opened.
void onSpriteRightReleased(int sprite) {
  if (menuHoldTimer.period() == 0) return;
  menuHoldTimer.setPeriod(0);
  if (sprite == selectionSprite && editorState.mode == kModeAutoFrame) {
    platform().closeCaptureWindow();
    return;
  }
  if (sprite == backdropSprite) cancelEditing();
}

void cancelEditing() {
  editorState.mode = kModeAutoFrame;
  editorState.currentTool = 0;
  showButtonStates(0, 0);
  placeToolbar(Rect{}, false);
  drawFrame(editorState.selection, 1);
  hidePanel();
  hideFontBoxes();
  closeFontList();
  hideTextStyleItems();
  magnifierTimer.setPeriod(1);
  showMagnifier();
  endTip();
  undoHistory.entries.clear();
  // The surface the text stood on is gone with the history.
  textState = kTextSettled;
  mainTimer.wake();
}

void undoLastDrawing() {
  if (undoHistory.entries.empty()) return cancelEditing();
  if (undoHistory.entries.size() == 1) {
    popSnapshot(undoHistory);
    drawFrame(editorState.selection, 1);
    hidePanel();
    showButtonStates(0, 0);
    hideFontBoxes();
    hideTextStyleItems();
    editorState.mode = kModeEdit;
    editorState.currentTool = 0;
    mainTimer.wake();
    return;
  }
  popSnapshot(undoHistory);
  mainStage.setSpritePicture(selectionSprite, newestSnapshot(undoHistory));
  if (editorState.currentTool >= 1 && editorState.currentTool <= 8) reloadSurface();
}

void onWheel(int notches, int) {
  if (fontListOpen()) scrollFontList(notches);
}
