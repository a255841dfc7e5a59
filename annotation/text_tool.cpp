#include "annotation/text_tool.h"

#include "annotation/drawing_engine.h"
#include "annotation/gdip/gdip_globals.h"
#include "annotation/undo_history.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/platform.h"

namespace {

constexpr float kLayoutExtent = 10000;  // the layout box reaches far past any picture

// Takes the unconfirmed text off workImage, repainting only where it was.
void eraseText() {
  if (textInk.empty()) return;
  workImage.copyAreaFrom(baseImage, textInk);
  publishWorkArea(textInk);
  textInk = {};
}

int styleBits(const TextStyle& t) {
  return (t.bold ? kFontStyleBold : 0) + (t.italic ? kFontStyleItalic : 0) + (t.strikeout ? kFontStyleStrikeout : 0) +
         (t.underline ? kFontStyleUnderline : 0);
}

}  // namespace

// The box is an edit control with its own window, fonts and style: made when the text tool
// first needs it, so that the overlay's start and memory do not pay for a tool not used.
void createTextInputBox() {
  if (textInputBoxMade) return;
  textInputBoxMade = true;
  Platform& p = platform();
  p.createTextBox(kTextBoxWidth, kTextBoxHeight, kInitialText);
  p.textBoxChanged = onTextBoxChanged;
  p.textBoxEscaped = onTextBoxEscaped;
}

void applyTextStyle() {
  textBrush.createSolid(colorToArgb(toolColour(editorState.currentTool), 255));
  const TextStyle& t = toolStyles[kToolText - 1].textStyle;
  textFont.createFont(t.face, static_cast<float>(t.size), styleBits(t));
}

// The text drawn before is erased by putting back its box only: outside it workImage holds
// baseImage already. What is repainted is the old box and the new one.
void renderText(Point pictureXY) {
  createTextInputBox();
  textAnchor = pictureXY;
  if (editorState.surfaceState != kSurfacePrepared) return;
  const PixelBox before = textInk;
  if (!before.empty()) workImage.copyAreaFrom(baseImage, before);
  workGraphics.takeTouchedArea();
  textRect = {static_cast<float>(pictureXY.x), static_cast<float>(pictureXY.y), kLayoutExtent, kLayoutExtent};
  {
    const GdipStringFormat format;
    workGraphics.measureString(platform().textBoxText(), textFont, textRect, format, textRect);
  }
  {
    const GdipStringFormat format;
    workGraphics.drawString(platform().textBoxText(), textFont, textBrush, textRect, format);
  }
  textInk = workGraphics.takeTouchedArea();
  publishWorkArea(unite(before, textInk));
}

void commitText() {
  if (textState != kTextEditing) return;
  commitWorkImage();
  if (!textInk.empty()) baseImage.copyAreaFrom(workImage, textInk);
  textInk = {};
  textState = kTextSettled;
}

void discardText() {
  if (textState == kTextEditing) eraseText();
  textState = kTextSettled;
}

void onTextBoxEscaped() {
  if (textState == kTextEditing) return discardText();
  platform().closeCaptureWindow();
}

void placeTextBox(bool show, Point screen) {
  if (show) createTextInputBox();
  if (show) platform().placeTextBox(true, screen.x, screen.y);
  else platform().placeTextBox(false, -1000, -1000);
}

void onTextBoxChanged() {
  if (textState != kTextEditing) return;
  applyTextStyle();
  renderText(textAnchor);
}

Point textBoxPlace() {
  const int background = panelSprites[kPanelBackground];
  return {mainStage.spriteLeft(background) + 5, mainStage.spriteTop(background) + 102};
}

void coverTextBox() {
  if (editorState.currentTool != kToolText || !platform().textBoxShown()) return;
  const Point at = textBoxPlace();
  mainStage.setSpritePicture(panelSprites[kPanelTextSubstitute],
                             platform().snapshotScreenArea(at.x, at.y, kTextBoxWidth, kTextBoxHeight));
  placeTextBox(false, {});
}

// Only while the text tool's panel is on screen, the box belongs to it; and never over an open
// drop-down list, whose rows the box, a window above every sprite, would hide and take clicks from.
void uncoverTextBox() {
  if (editorState.currentTool != kToolText || platform().textBoxShown()) return;
  if (mainStage.spriteLeft(panelSprites[kPanelBackground]) == -1000) return;
  if (fontList.listKind != 0) return;  // the drop-down list is open
  placeTextBox(true, textBoxPlace());
}
