#include "overlay/magnifier.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "state/globals.h"
#include "state/state_words.h"
#include "ui/glyphs.h"
#include "ui/platform.h"

namespace {

constexpr int kParked = -1000;
constexpr int kLensSide = 152;        // the zoomed square inside a one-pixel black outline
constexpr int kZoomedSide = 150;      // 19 sample pixels at 8 each, the last at 6
constexpr int kZoomBlock = 8;
constexpr int kReadoutTop = 150;      // the readout below the zoomed square, over its last row
constexpr int kReadoutWidth = 152, kReadoutHeight = 41;
constexpr int kReadoutMargin = 7;     // first line's top-left in the readout
constexpr int kReadoutLineStep = 15;
constexpr int kBoxX = 1, kBoxY = 152, kBoxWidth = 150, kBoxHeight = 38;  // the dark box under the text
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBarOutline = 0x808080, kDarkGrey = 0x606060;
constexpr int kBarKeep = 70;          // the bars and the box show at 70 %, what lies below at 30 %

// What the sprites show now, so that a tick with nothing new does nothing.
struct Shown {
  bool valid = false;
  Point point;
  int width = 0, height = 0;
  PictureBytes sample;  // what the lens shows enlarged
};
Shown shown;

int sprite(size_t i) { return magnifierSprites[i]; }

uint8_t blendChannel(uint32_t over, int shift, uint8_t under) {
  return static_cast<uint8_t>((static_cast<int>(over >> shift & 0xFF) * kBarKeep + under * (100 - kBarKeep) + 50) / 100);
}

// `over` at alpha/255 on `under`, both COLORREFs, rounded as antialiased text is.
uint32_t mixColour(uint32_t over, uint32_t under, uint32_t alpha) {
  uint32_t out = 0;
  for (const int shift : {0, 8, 16}) {
    const uint32_t o = over >> shift & 0xFF, u = under >> shift & 0xFF;
    out |= (o * alpha + u * (255 - alpha) + 127) / 255 << shift;
  }
  return out;
}

void setPixel(PictureBytes& picture, const BmpInfo& info, int x, int y, uint32_t colour) {
  uint8_t* p = picture.mutableData() + info.rowOffset(y) + static_cast<size_t>(x) * (info.bitCount / 8);
  p[0] = static_cast<uint8_t>(colour >> 16), p[1] = static_cast<uint8_t>(colour >> 8), p[2] = static_cast<uint8_t>(colour);
}

// The four bars around the open centre square, where the zoomed centre pixel shows: a grey
// one-pixel outline around a dark grey fill. Columns x1 .. x2 - 1, rows y1 .. y2 - 1.
constexpr struct {
  int x1, y1, x2, y2;
} kBars[] = {{5, 73, 73, 81}, {73, 5, 81, 73}, {81, 73, 147, 81}, {73, 81, 81, 147}};

template <typename Bar>
uint32_t barColour(const Bar& bar, int x, int y) {
  const bool edge = x == bar.x1 || x == bar.x2 - 1 || y == bar.y1 || y == bar.y2 - 1;
  return edge ? kBarOutline : kDarkGrey;
}

bool holdsPureRed(const PictureBytes& sample) {
  const auto info = readBmpInfo(sample);
  if (!info) return false;
  for (int y = 0; y < info->height; ++y)
    for (int x = 0; x < info->width; ++x)
      if (bmpPixel(sample, x, y) == kMagnifierKey) return true;
  return false;
}

}  // namespace

namespace {

// `previous` when it is a picture of the given shape (its bytes are then rewritten in place, a
// buffer no one else holds costing no allocation), else a new black one.
PictureBytes reusedOrBlank(PictureBytes previous, int width, int height, int bitCount) {
  const auto info = readBmpInfo(previous);
  if (info && info->width == width && info->height == height && info->bitCount == bitCount) return previous;
  return makeBlankBmp(width, height, bitCount);
}

}  // namespace

PictureBytes makeLensPicture(const PictureBytes& sample, PictureBytes previous) {
  // 32 bits a pixel: the stage copies such rows as they are. The outline is the black a new
  // picture starts with, and a previous lens has it too: only the inside is written.
  PictureBytes lens = reusedOrBlank(std::move(previous), kLensSide, kLensSide, 32);
  const auto in = readBmpInfo(sample);
  const auto out = readBmpInfo(lens);
  if (!in || in->bitCount < 24 || in->width < kMagnifierSampleSide || in->height < kMagnifierSampleSide) return lens;
  const int inBytes = in->bitCount / 8;
  uint8_t* d = lens.mutableData();
  // Each sample row is widened once, then copied to the 8 (last: 6) lens rows it covers.
  uint8_t zoomedRow[kZoomedSide * 4];
  for (int sy = 0; sy < kMagnifierSampleSide; ++sy) {
    const uint8_t* from = sample.data() + in->rowOffset(sy);
    for (int zx = 0; zx < kZoomedSide; ++zx) {
      const uint8_t* p = from + static_cast<size_t>(std::min(zx / kZoomBlock, kMagnifierSampleSide - 1)) * inBytes;
      std::memcpy(zoomedRow + zx * 4, p, 3);
      zoomedRow[zx * 4 + 3] = 0;
    }
    for (int zy = sy * kZoomBlock; zy < std::min((sy + 1) * kZoomBlock, kZoomedSide); ++zy)
      std::memcpy(d + out->rowOffset(zy + 1) + 4, zoomedRow, sizeof zoomedRow);
  }
  for (const auto& bar : kBars)
    for (int y = bar.y1; y < bar.y2; ++y) {
      uint8_t* p = d + out->rowOffset(y) + static_cast<size_t>(bar.x1) * 4;
      for (int x = bar.x1; x < bar.x2; ++x, p += 4) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 0xFF) continue;  // see-through: the bar goes over what shows
        const uint32_t colour = barColour(bar, x, y);
        p[0] = blendChannel(colour, 16, p[0]);
        p[1] = blendChannel(colour, 8, p[1]);
        p[2] = blendChannel(colour, 0, p[2]);
      }
    }
  return lens;
}

PictureBytes makeSeeThroughBarsPicture(const PictureBytes& lens) {
  PictureBytes bars = makeBlankBmp(kLensSide, kLensSide, 24);
  const auto in = readBmpInfo(lens);
  const auto out = readBmpInfo(bars);
  if (!out) return bars;
  for (int y = 0; y < kLensSide; ++y)
    for (int x = 0; x < kLensSide; ++x) setPixel(bars, *out, x, y, kMagnifierKey);
  if (!in || in->bitCount != 32 || in->width != kLensSide || in->height != kLensSide) return bars;
  for (const auto& bar : kBars)
    for (int y = bar.y1; y < bar.y2; ++y)
      for (int x = bar.x1; x < bar.x2; ++x)
        if (bmpPixel(lens, x, y) == kMagnifierKey) setPixel(bars, *out, x, y, barColour(bar, x, y));
  return bars;
}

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

// The selection names its last column and row, so the picture the user gets is one wider and
// one taller than the difference of its edges: a whole 1920 x 1080 screen reads 1920×1080.
std::string magnifierReadout(const PictureBytes& screen, Point p, const Rect& s) {
  return "x:" + std::to_string(p.x) + " y:" + std::to_string(p.y) + " " + std::to_string(s.right - s.left + 1) + "×" +
         std::to_string(s.bottom - s.top + 1) + "\r\nRGB:" + pixelColourText(screen, p.x, p.y);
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
  PictureBytes box = makeBlankBmp(kBoxWidth, kBoxHeight, 24);
  const auto info = readBmpInfo(box);
  for (int y = 0; y < kBoxHeight; ++y)
    for (int x = 0; x < kBoxWidth; ++x) setPixel(box, *info, x, y, kDarkGrey);
  mainStage.setSpritePicture(sprite(1), box);
}

void showMagnifier() {
  static constexpr int transparency[3] = {0, 100 - kBarKeep, 0};
  for (size_t i = 0; i < 3; ++i) mainStage.setSpriteTransparency(sprite(i), transparency[i]);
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
  mainStage.moveSprite(sprite(3), at.x, at.y);
  mainStage.moveSprite(sprite(1), at.x + kBoxX, at.y + kBoxY);
  mainStage.moveSprite(sprite(2), at.x, at.y + kReadoutTop);
}

namespace {

// The readout's lines as coverage, each drawn in one pass at its place in the readout and kept
// until its text changes: the colour line stays while the pointer crosses a plain area.
struct ReadoutLine {
  bool made = false;
  size_t row = 0;
  std::string text;
  GlyphCoverage coverage;  // kReadoutWidth x kReadoutHeight, the line's ink
  int firstRow = 0, endRow = 0;  // the rows it inks
};

const ReadoutLine& readoutLine(size_t k, std::string_view text) {
  static std::array<ReadoutLine, 2> lines;
  ReadoutLine& line = lines[std::min(k, lines.size() - 1)];
  if (line.made && line.row == k && line.text == text) return line;
  line.made = true;
  line.row = k;
  line.text = text;
  line.firstRow = line.endRow = 0;
  const TextStyle font = magnifierReadoutFont();
  const int top = kReadoutMargin + static_cast<int>(k) * kReadoutLineStep;
  lineCoverage(font, text, kReadoutMargin, top + lineMetrics(font).ascent, kReadoutWidth, kReadoutHeight, line.coverage);
  if (line.coverage.width != kReadoutWidth || line.coverage.height != kReadoutHeight) return line;
  for (int y = 0; y < kReadoutHeight; ++y) {
    const uint8_t* row = line.coverage.alpha.data() + static_cast<size_t>(y) * kReadoutWidth;
    if (std::none_of(row, row + kReadoutWidth, [](uint8_t a) { return a != 0; })) continue;
    if (line.endRow == 0) line.firstRow = y;
    line.endRow = y + 1;
  }
  return line;
}

}  // namespace

PictureBytes makeReadoutPicture(const std::string& text, PictureBytes previous) {
  PictureBytes readout = reusedOrBlank(std::move(previous), kReadoutWidth, kReadoutHeight, 24);
  const auto info = readBmpInfo(readout);
  if (!info) return readout;
  uint8_t* d = readout.mutableData();
  auto put = [&](int x, int y, uint32_t colour) {
    uint8_t* p = d + info->rowOffset(y) + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(colour >> 16), p[1] = static_cast<uint8_t>(colour >> 8), p[2] = static_cast<uint8_t>(colour);
  };
  for (int x = 0; x < kReadoutWidth; ++x) put(x, 0, kMagnifierKey);
  for (int y = 1; y < kReadoutHeight; ++y)
    std::memcpy(d + info->rowOffset(y), d + info->rowOffset(0), static_cast<size_t>(kReadoutWidth) * 3);
  // Each line sets only the pixels it inks, the text's colour over the key by its coverage: the
  // face is taller than the step between the lines, and the second must not wipe out the first's
  // descenders.
  static const std::array<uint32_t, 256> shades = [] {
    std::array<uint32_t, 256> made{};
    for (uint32_t a = 0; a < 256; ++a) made[a] = mixColour(kWhite, kMagnifierKey, a);
    return made;
  }();
  std::string_view rest = text;
  for (size_t k = 0;; ++k) {
    const size_t end = rest.find("\r\n");
    const ReadoutLine& line = readoutLine(k, rest.substr(0, end));
    for (int y = line.firstRow; y < line.endRow; ++y) {
      for (int x = 0; x < kReadoutWidth; ++x)
        if (const uint32_t a = line.coverage.at(x, y); a != 0) put(x, y, shades[a]);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  // The box's black outline left, right and below; its top is the lens's bottom row.
  for (int y = 1; y < kReadoutHeight; ++y) {
    put(0, y, 0);
    put(kReadoutWidth - 1, y, 0);
  }
  for (int x = 0; x < kReadoutWidth; ++x) put(x, kReadoutHeight - 1, 0);
  return readout;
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

  // Two sets of pictures taken in turn: the stage holds the one shown, and the other, let go
  // when it was replaced, is rewritten in place instead of allocated and cleared again.
  static std::array<PictureBytes, 2> lenses, readouts;
  static size_t lensTurn = 0, readoutTurn = 0;
  PictureBytes sample = magnifierSample(screenPicture, point.x, point.y);
  // Over an even area the sample is often the one shown already: the lens then only moves.
  if (!shown.valid || !(sample == shown.sample)) {
    // One opaque picture for the outline, the zoomed pixels and the bars: the stage then copies
    // it as it is. Pure red is the sprites' transparent colour; only a sample holding it needs
    // the stage's slower keyed copy.
    std::optional<uint32_t> key;
    if (holdsPureRed(sample)) key = kMagnifierKey;
    lensTurn ^= 1;
    PictureBytes& lens = lenses[lensTurn];
    lens = makeLensPicture(sample, std::move(lens));
    // Where the lens lets what lies below show through, the bars there are a sprite of their
    // own, blended over what shows; with no such pixel it stays hidden and costs nothing.
    if (key) mainStage.setSpritePicture(sprite(3), makeSeeThroughBarsPicture(lens), key);
    mainStage.setSpriteTransparency(sprite(3), key ? 100 - kBarKeep : 100);
    mainStage.setSpritePicture(sprite(0), lens, key);
  }
  shown = {true, point, width, height, std::move(sample)};
  placeMagnifier(point.x, point.y);
  readoutTurn ^= 1;
  PictureBytes& readout = readouts[readoutTurn];
  readout = makeReadoutPicture(magnifierReadout(screenPicture, point, s), std::move(readout));
  mainStage.setSpritePicture(sprite(2), readout, kMagnifierKey);
}
