#include "overlay/tip.h"

#include "annotation/text_tool.h"
#include "state/globals.h"
#include "ui/code_page.h"
#include "ui/picture_helpers.h"
#include "ui/platform.h"

namespace {

constexpr int kParked = -1000;
constexpr int kTransparency = 10;
constexpr int kDraw = 10, kFollow = 11;  // tipTimer periods
constexpr int kLifePerTick = 10;
constexpr int kLastLife = 50;            // below this the tip ends
constexpr int kBytePitch = 9;            // canvas pixels per code-page byte before the cut
constexpr int kTextX = 5, kTextY = 3;
constexpr int kInkMargin = 6;            // the width is the last inked column + this
constexpr uint32_t kWhite = 0xFFFFFF, kTextGrey = 0x606060, kFrameGrey = 0x808080;

}  // namespace

PictureBytes makeTipPicture(const std::string& text) {
  resetScratchCanvas(scratchCanvas);
  ScratchCanvas& c = scratchCanvas;
  c.setBackgroundColor(kWhite);
  c.setSize(codePageLength(text) * kBytePitch, kTipHeight);
  c.clearCanvas();
  TextStyle font;
  font.size = 9;
  font.face = "微软雅黑";
  c.setFont(font);
  c.setTextColor(kTextGrey);
  c.setTextBackgroundColor(kWhite);
  c.writeText(kTextX, kTextY, text);
  int inked = 0;
  for (int x = c.width() - 1; x >= 0 && inked == 0; --x)
    for (int y = 0; y < c.height(); ++y)
      if (c.pixel(x, y) != kWhite) {
        inked = x;
        break;
      }
  c.setSize(inked + kInkMargin, kTipHeight);  // a 0-wide canvas has no height to keep
  const int w = c.width(), h = c.height();
  c.setPenWidth(1);
  c.setPenColor(kFrameGrey);
  c.drawLine(0, 0, w - 1, 0);
  c.drawLine(0, 0, 0, h - 1);
  c.drawLine(0, h - 1, w - 1, h - 1);
  c.drawLine(w - 1, 0, w - 1, h);
  return c.getCanvasPicture();
}

Point tipPlace(Point p, int w, int h, int SW, int SH) {
  if (p.y >= SH - h - 20) {
    p.y = SH - h - 20;
    // In the bottom-right corner the balloon moves left past the pointer rather than cover it.
    if (p.x >= SW - w - 15) p.x = SW - 2 * w - 15;
  } else if (p.x >= SW - w - 15) {
    p.x = SW - w - 15;
  }
  return {p.x + 15, p.y + 20};
}

void showTip(const std::string& text, int duration) {
  mainStage.setSpriteTransparency(tipSprite, kTransparency);
  editorState.tipDuration = duration;
  editorState.tipText = text;
  tipTimer.setPeriod(kDraw);
  // The text box is a window above every sprite: while the tip shows, a picture stands in for it.
  const bool boxShown = platform().textBoxShown();
  coverTextBox();  // only with the text tool current
  if (boxShown && !platform().textBoxShown()) textBoxHiddenByTip = 1;
}

void hideTip() {
  mainStage.setSpriteTransparency(tipSprite, kTransparency);
  tipTimer.setPeriod(0);
  mainStage.moveSprite(tipSprite, kParked, kParked);
  if (textBoxHiddenByTip == 1) {
    uncoverTextBox();
    if (platform().textBoxShown()) textBoxHiddenByTip = 2;
  }
}

void endTip() { editorState.tipDuration = kLastLife; }

void onTipTick() {
  const bool drawing = tipTimer.period() == kDraw;
  if (drawing) {
    mainStage.setSpritePicture(tipSprite, makeTipPicture(editorState.tipText));
    tipTimer.setPeriod(kFollow);
  }
  const Platform& p = platform();
  const Point at = tipPlace(p.pointerPosition(), mainStage.spriteWidth(tipSprite),
                            mainStage.spriteHeight(tipSprite), p.screenWidth(), p.screenHeight());
  const bool moved = at.x != mainStage.spriteLeft(tipSprite) || at.y != mainStage.spriteTop(tipSprite);
  mainStage.moveSprite(tipSprite, at.x, at.y);
  editorState.tipDuration -= kLifePerTick;
  if (editorState.tipDuration < kLastLife) return hideTip();
  // A tip longer than the default lasts until the dispatch ends it on some input; with the
  // pointer still its ticks would only count down, so the timer sleeps till the next input.
  if (!drawing && !moved && editorState.tipDuration > kTipDefaultLife) tipTimer.doze();
}
