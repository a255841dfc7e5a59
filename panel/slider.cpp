#include "panel/slider.h"

#include <algorithm>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/mosaic.h"
#include "assets/assets.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"
#include "ui/platform.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr int kHidden = -1000;
constexpr int kKnobSide = 14;
constexpr int kTrackHeight = 4;
// The knob stands 4 pixels left of the value's column and 5 above the track, which centres the
// 14-pixel knob vertically on the 4-pixel track.
constexpr int kKnobBefore = 4;
constexpr int kKnobAbove = 5;
// The track's rounded ends: lighter pixels at its four corners.
constexpr uint32_t kLeftCorner = 0xFFE1C5;   // R 197, G 225, B 255
constexpr uint32_t kRightCorner = 0xF7F7F7;  // R 247, G 247, B 247

int sprite(int element) { return panelSprites[static_cast<size_t>(element)]; }

// floor(n * by / over) for over > 0, in exact integers rather than through the floating scale,
// so no rounding error can put a step a pixel off whatever the track's length and range.
int floorScaled(int n, int by, int over) {
  const long long p = static_cast<long long>(n) * by;
  return static_cast<int>(p >= 0 ? p / over : -((-p + over - 1) / over));
}

void dragKnob() {
  const int track = sprite(kPanelTrack);
  const int left = mainStage.spriteLeft(track);
  const int value = sliderValueAt(platform().pointerPosition().x, left, mainStage.spriteWidth(track));
  // The value depends on the pointer alone: until it moves again there is nothing to do.
  if (value == blurSlider.value) return sliderTimer.doze();
  blurSlider.value = value;
  // The image lets go of the old pixelated bytes, so they are written over in place. It is
  // loaded again when the drag ends: only a stroke reads it, and none can begin while the
  // button holds the knob, so decoding a full-screen picture on every step would buy nothing.
  releaseMosaicImage();
  pixelateInto(mosaicBase, value, mosaicPicture);
  showSlider(left, mainStage.spriteTop(track));
}

}  // namespace

void buildSliderKnob() {
  const PictureBytes knob = makeIconPicture(scratchCanvas, assetPicture(Asset::SliderKnob), kRed, kKnobSide, kKnobSide, 0, 0);
  mainStage.setSpritePicture(sprite(kPanelKnob), knob, kRed);
  // The hole shows the track through it, but users grab a knob by its middle.
  mainStage.setSpriteCatchesWholeBox(sprite(kPanelKnob), true);
}

void showSlider(int x, int y) {
  SliderState& s = blurSlider;
  const int span = s.max - s.min;
  if (span <= 0 || s.width <= 0) return hideSlider();  // no defaults yet: nothing to show
  s.scale = static_cast<double>(s.width) / span;
  mainStage.moveSprite(sprite(kPanelKnob), x + floorScaled(s.value - s.min, s.width, span) - kKnobBefore,
                       y - kKnobAbove);
  mainStage.moveSprite(sprite(kPanelTrack), x, y);
  // Filled for the whole value, not from min: the fill ends under the knob, min * scale pixels
  // right of its position, and runs to the end of the track at the top values.
  mainStage.setSpritePicture(sprite(kPanelTrack), makeSliderTrackPicture(floorScaled(s.value, s.width, span)));
}

void hideSlider() {
  mainStage.moveSprite(sprite(kPanelKnob), kHidden, kHidden);
  mainStage.moveSprite(sprite(kPanelTrack), kHidden, kHidden);
}

PictureBytes makeSliderTrackPicture(int filled) {
  const SliderState& s = blurSlider;
  ScratchCanvas& c = scratchCanvas;
  resetScratchCanvas(scratchCanvas);
  c.setBackgroundColor(s.trackColor);
  c.setSize(s.width, kTrackHeight);
  c.clearCanvas();
  c.setPenWidth(1);
  c.setPenColor(s.fillColor);
  c.setBrushColor(s.fillColor);
  c.drawRect(0, 0, filled, kTrackHeight);
  for (int y : {0, kTrackHeight - 1}) {
    c.drawPoint(0, y, kLeftCorner);
    c.drawPoint(s.width - 1, y, kRightCorner);
  }
  return c.getCanvasPicture();
}

int sliderValueAt(int px, int left, int width) {
  const SliderState& s = blurSlider;
  const int span = s.max - s.min;
  if (px < left) return s.min;
  if (px > left + width) return s.max;
  if (span <= 0 || s.width <= 0) return s.min;
  return std::clamp(s.min + floorScaled(px - left, span, s.width), s.min, s.max);
}

void endKnobDrag() {
  sliderTimer.setPeriod(0);
  loadMosaicImage();
}

void onSliderTimer() {
  if (sliderTimer.period() == kSliderKnobDrag) dragKnob();
  if (sliderTimer.period() == kSliderListThumb) onThumbDragTick();
}
