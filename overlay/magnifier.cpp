#include "overlay/magnifier.h"

#include <cstdio>

#include "panel/panel.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "toolbar/picture_helpers.h"
#include "ui/platform.h"

namespace {

constexpr int kParked = -1000;
constexpr int kFrameWidth = 152, kFrameHeight = 191;
constexpr int kCrossWidth = 152, kCrossHeight = 210;
constexpr int kReadoutWidth = 150, kReadoutHeight = 40;
constexpr int kReadoutTop = 150;      // the readout box below the zoomed square
constexpr int kReadoutMargin = 7;     // first line's top-left in the readout box
constexpr int kReadoutLineStep = 15;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr uint32_t kBarOutline = 0x808080, kDarkGrey = 0x606060;
constexpr int kCrossTransparency = 30;

// What the sprites show now, so that a tick with nothing new does nothing.
struct Shown {
  bool valid = false;
  Point point;
  int width = 0, height = 0;
};
Shown shown;

int sprite(size_t i) { return magnifierSprites[i]; }

}  // namespace

Point magnifierPlace(Point p, int W, int H) {
  return {p.x > W - 170 ? p.x - 160 : p.x + 20, p.y > H - 240 ? p.y - 220 : p.y + 25};
}

Point handlePoint(const std::string& zone, const Rect& s, Point c, Point previous) {
  struct Row {
    const char* zone;
    int Rect::*x;  // nullptr: the pointer's coordinate
    int Rect::*y;
  };
  static const Row rows[] = {
      {kZoneTopLeft, &Rect::left, &Rect::top},     {kZoneLeft, &Rect::left, nullptr},
      {kZoneBottomLeft, &Rect::left, &Rect::bottom}, {kZoneTop, nullptr, &Rect::top},
      {kZoneBottom, nullptr, &Rect::bottom},       {kZoneTopRight, &Rect::right, &Rect::top},
      {kZoneRight, &Rect::right, nullptr},         {kZoneBottomRight, &Rect::right, &Rect::bottom},
  };
  for (const Row& r : rows)
    if (zone == r.zone) return {r.x ? s.*r.x : c.x, r.y ? s.*r.y : c.y};
  return previous;
}

PictureBytes magnifierSample(const PictureBytes& screen, int x, int y) {
  constexpr int side = kMagnifierSampleSide, radius = kMagnifierSampleRadius;
  PictureBytes sample = makeBlankBmp(side, side, 24);  // black wherever the screen does not reach
  const auto info = readBmpInfo(screen);
  if (!info || info->bitCount < 24) return sample;
  const auto out = readBmpInfo(sample);
  const int bytesPerPixel = info->bitCount / 8;
  const uint8_t* in = screen.data();
  uint8_t* dst = sample.mutableData();
  for (int row = 0; row < side; ++row) {
    const int sy = y - radius + row;
    if (sy < 0 || sy >= info->height) continue;
    const int first = std::max(0, radius - x), last = std::min(side, info->width - x + radius);
    const uint8_t* src = in + info->rowOffset(sy);
    uint8_t* to = dst + out->rowOffset(row);
    for (int col = first; col < last; ++col) {
      const uint8_t* p = src + static_cast<size_t>(x - radius + col) * bytesPerPixel;
      to[col * 3] = p[0];
      to[col * 3 + 1] = p[1];
      to[col * 3 + 2] = p[2];
    }
  }
  return sample;
}

std::string pixelColourText(const PictureBytes& picture, int x, int y) {
  int red = 0, green = 0, blue = 0;
  const auto info = readBmpInfo(picture);
  if (info && info->bitCount >= 24 && x >= 0 && y >= 0 && x < info->width && y < info->height) {
    const uint8_t* p = picture.data() + info->rowOffset(y) + static_cast<size_t>(x) * (info->bitCount / 8);
    blue = p[0], green = p[1], red = p[2];
  }
  char text[40];
  std::snprintf(text, sizeof text, "%d,%d,%d #%X", red, green, blue,
                static_cast<unsigned>(red + green * 256 + blue * 65536));
  return text;
}

std::string magnifierReadout(const PictureBytes& screen, Point p, const Rect& s) {
  return "x:" + std::to_string(p.x) + " y:" + std::to_string(p.y) + " " + std::to_string(s.right - s.left) + "×" +
         std::to_string(s.bottom - s.top) + "\r\nRGB:" + pixelColourText(screen, p.x, p.y);
}

TextStyle magnifierReadoutFont() {
  TextStyle font;
  // At 9 points the installed serif face writes a 4K readout 10 pixels past the box; 8 fits it.
  font.size = 8;
  font.face = "新宋体";
  return font;
}

void buildMagnifier() {
  for (int& id : magnifierSprites) {
    id = mainStage.createSprite(kParked, kParked);
    mainStage.setSpriteTransparency(id, 100);
  }
  shown = {};
  mainStage.setSpritePicture(sprite(0),
                             makeTwoBoxPicture(kBlack, kMagnifierKey, kBlack, 0, false, 0, false, kFrameWidth,
                                               kFrameHeight, {0, 0, 152, 152}, {0, 151, 152, 40}, 1),
                             kMagnifierKey);
  resetScratchCanvas();
  ScratchCanvas& c = scratchCanvas;
  c.setBackgroundColor(kMagnifierKey);
  c.setSize(kCrossWidth, kCrossHeight);
  c.clearCanvas();
  c.setPenWidth(1);
  c.setPenColor(kBarOutline);
  c.setBrushColor(kDarkGrey);
  // Four bars around an open centre square, where the zoomed centre pixel shows.
  c.drawRect(5, 73, 73, 81);
  c.drawRect(73, 5, 81, 73);
  c.drawRect(81, 73, 147, 81);
  c.drawRect(73, 81, 81, 147);
  c.setPenColor(kDarkGrey);
  c.drawRect(1, 152, 151, 190);
  mainStage.setSpritePicture(sprite(2), c.getCanvasPicture(), kMagnifierKey);
}

void showMagnifier() {
  static constexpr int transparency[4] = {0, 0, kCrossTransparency, 0};
  for (size_t i = 0; i < 4; ++i) mainStage.setSpriteTransparency(sprite(i), transparency[i]);
  shown.valid = false;
  magnifierTimer.wake();
}

void hideMagnifier() {
  for (int id : magnifierSprites) mainStage.setSpriteTransparency(id, 100);
  placeMagnifier(kParked, kParked);
  shown.valid = false;
}

void placeMagnifier(int x, int y) {
  const Platform& p = platform();
  const Point at = magnifierPlace({x, y}, p.screenWidth(), p.screenHeight());
  mainStage.moveSprite(sprite(0), at.x, at.y);
  mainStage.moveSprite(sprite(1), at.x + 1, at.y + 1);
  mainStage.moveSprite(sprite(2), at.x, at.y);
  mainStage.moveSprite(sprite(3), at.x, at.y + kReadoutTop);
}

void onMagnifierTick() {
  const int period = magnifierTimer.period();
  const Point c = platform().pointerPosition();
  const Rect& s = editorState.selection;
  Point point = magnifierPoint;
  if (period == 1) point = c;
  if (period == 2) point = handlePoint(editorState.hitZone, s, c, magnifierPoint);
  magnifierPoint = point;
  const int width = s.right - s.left, height = s.bottom - s.top;
  // The picture follows only the point and the selection's size, and both change only on input:
  // with neither changed the timer may sleep until the user does something.
  if (shown.valid && shown.point == point && shown.width == width && shown.height == height)
    return magnifierTimer.doze();
  shown = {true, point, width, height};

  mainStage.setSpritePicture(sprite(1), magnifierSample(screenPicture, point.x, point.y), kMagnifierKey);
  mainStage.setSpriteZoom(sprite(1), kMagnifierZoom, kMagnifierZoom);
  placeMagnifier(point.x, point.y);
  const TextStyle font = magnifierReadoutFont();
  mainStage.setSpritePicture(sprite(3),
                             makeTextPicture(nullptr, kMagnifierKey, kWhite, &font,
                                             magnifierReadout(screenPicture, point, s), kReadoutWidth,
                                             kReadoutHeight, kReadoutMargin, kReadoutMargin, kReadoutLineStep),
                             kMagnifierKey);
}
