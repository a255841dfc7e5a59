// The magnifier's pure parts: the sample cut from the frozen screen with black past its edges,
// the placement beside the point, the handle's point, and the readout with its colour text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "art.h"
#include "overlay/magnifier.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "state/state_words.h"

namespace {

constexpr int W = 64, H = 48;

uint32_t patternColorref(int x, int y) {
  const uint32_t c = patternColour(x, y);  // 0xRRGGBB
  return rgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

}  // namespace

// Every sample pixel is the screen pixel it stands for, or black past the screen's edges; at
// (0, 0) that leaves the top 9 rows and left 9 columns black. 32-bit screens read the same.
TEST(MagnifierSample, CutFromTheScreenWithBlackPastItsEdges) {
  for (const int bits : {24, 32}) {
    PictureBytes screen = patternBmp(W, H);
    if (bits == 32) {
      std::map<char, uint32_t> none;
      PictureBytes wide = solidBmp(W, H, 0, 32);
      uint8_t* out = wide.mutableData();
      const auto in = readBmpInfo(screen), to = readBmpInfo(wide);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          for (int k = 0; k < 3; ++k) out[to->rowOffset(y) + x * 4 + k] = screen.data()[in->rowOffset(y) + x * 3 + k];
      screen = wide;
    }
    for (const Point c : {Point{0, 0}, Point{W - 1, H - 1}, Point{5, 40}, Point{30, 20}, Point{-3, 50}}) {
      const PictureBytes sample = magnifierSample(screen, c.x, c.y);
      const auto info = readBmpInfo(sample);
      ASSERT_TRUE(info);
      ASSERT_EQ(info->width, 19);
      ASSERT_EQ(info->height, 19);
      for (int sy = 0; sy < 19; ++sy)
        for (int sx = 0; sx < 19; ++sx) {
          const int x = c.x - 9 + sx, y = c.y - 9 + sy;
          const bool on = x >= 0 && y >= 0 && x < W && y < H;
          ASSERT_EQ(bmpPixel(sample, sx, sy), on ? patternColorref(x, y) : 0u)
              << bits << " bits, centre (" << c.x << "," << c.y << ") sample (" << sx << "," << sy << ")";
        }
    }
  }
}

TEST(MagnifierSample, AnythingButAPictureGivesBlack) {
  const PictureBytes sample = magnifierSample(PictureBytes(std::vector<uint8_t>(60, 7)), 3, 3);
  EXPECT_EQ(bmpPixel(sample, 9, 9), 0u);
}

// Beside the point, 20 right and 25 below, until it would leave the screen on the right
// (x > W - 170) or at the bottom (y > H - 240).
TEST(MagnifierPlace, FlipsNearTheRightAndBottomEdges) {
  constexpr int SW = 1920, SH = 1080;
  const struct {
    Point p, at;
  } cases[] = {
      {{SW - 170, 100}, {SW - 150, 125}}, {{SW - 169, 100}, {SW - 329, 125}},
      {{100, SH - 240}, {120, SH - 215}}, {{100, SH - 239}, {120, SH - 459}},
      {{SW - 1, SH - 1}, {SW - 161, SH - 221}}, {{0, 0}, {20, 25}},
  };
  for (const auto& c : cases) EXPECT_EQ(magnifierPlace(c.p, SW, SH), c.at) << c.p.x << "," << c.p.y;
}

// Corners show the corner, edges the edge at the pointer's other coordinate; anything else keeps
// the point it had.
TEST(MagnifierHandlePoint, TheDraggedCornerOrEdge) {
  const Rect s{100, 100, 300, 200};
  const Point c{250, 170}, before{7, 8};
  const struct {
    const char* zone;
    Point p;
  } cases[] = {
      {kZoneTopLeft, {100, 100}},    {kZoneLeft, {100, 170}},   {kZoneBottomLeft, {100, 200}},
      {kZoneTop, {250, 100}},        {kZoneBottom, {250, 200}}, {kZoneTopRight, {300, 100}},
      {kZoneRight, {300, 170}},      {kZoneBottomRight, {300, 200}}, {kZoneInside, before},
      {kZoneOutside, before},        {"", before},
  };
  for (const auto& k : cases) EXPECT_EQ(handlePoint(k.zone, s, c, before), k.p) << k.zone;
}

// The hexadecimal part is the COLORREF, blue in the high byte, without leading zeros.
TEST(PixelColourText, DecimalAndColorrefHex) {
  const PictureBytes picture = bmpFromArt({"rbk", "g.."}, {{'r', rgb(255, 0, 0)}, {'b', rgb(0, 0, 255)},
                                                          {'k', rgb(0, 0, 0)}, {'g', rgb(0, 1, 0)}, {'.', rgb(9, 9, 9)}});
  const struct {
    Point p;
    const char* text;
  } cases[] = {
      {{0, 0}, "255,0,0 #FF"}, {{1, 0}, "0,0,255 #FF0000"}, {{2, 0}, "0,0,0 #0"}, {{0, 1}, "0,1,0 #100"},
      {{3, 0}, "0,0,0 #0"},    {{0, 2}, "0,0,0 #0"},        {{-1, 0}, "0,0,0 #0"},
  };
  for (const auto& c : cases) EXPECT_EQ(pixelColourText(picture, c.p.x, c.p.y), c.text) << c.p.x << "," << c.p.y;
  // A header promising rows the bytes do not hold is refused, not read past.
  PictureBytes cut(picture.data(), picture.size() - 4);
  EXPECT_EQ(pixelColourText(cut, 0, 0), "0,0,0 #0");
  PictureBytes zeroHeight = picture;
  writeU32(zeroHeight.mutableData() + 22, 0);
  EXPECT_EQ(pixelColourText(zeroHeight, 0, 0), "0,0,0 #0");
}

// The size is that of the picture the selection cuts: its edges name its last column and row.
TEST(MagnifierReadout, PointSizeAndColour) {
  const PictureBytes screen = bmpFromArt({"...", ".r."}, {{'.', rgb(0, 0, 0)}, {'r', rgb(255, 0, 0)}});
  const struct {
    const char* name;
    Rect selection;
    const char* text;
  } cases[] = {
      {"a region", {100, 100, 300, 200}, "x:1 y:1 201×101\r\nRGB:255,0,0 #FF"},
      {"a whole 1920 x 1080 screen", {0, 0, 1919, 1079}, "x:1 y:1 1920×1080\r\nRGB:255,0,0 #FF"},
      {"a single pixel", {7, 9, 7, 9}, "x:1 y:1 1×1\r\nRGB:255,0,0 #FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(magnifierReadout(screen, {1, 1}, c.selection), c.text) << c.name;
}

// The widest readouts of a 4K screen keep all their ink inside the dark box under the zoom
// (columns 1 .. 150, rows 2 .. 39 of the readout) with the face really installed; the box's
// outline runs down both sides and along the bottom, and the top two rows (the lens's last
// zoomed row and its outline) stay transparent.
TEST(MagnifierReadout, TheWidestTextFitsItsBox) {
  for (const char* text : {"x:3839 y:2159 3840×2160\r\nRGB:255,255,255 #FFFFFF",
                           "x:3839 y:2159 3840×2160\r\nRGB:188,188,188 #BCBCBC"}) {
    const PictureBytes p = makeReadoutPicture(text);
    const auto info = readBmpInfo(p);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->width, 152);
    ASSERT_EQ(info->height, 41);
    int left = 152, right = -1, top = 41, bottom = -1;
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 152; ++x) {
        const bool outline = y >= 1 && (x == 0 || x == 151 || y == 40);
        const uint32_t c = bmpPixel(p, x, y);
        if (outline) {
          ASSERT_EQ(c, 0u) << "outline at " << x << "," << y;
        } else if (c != kMagnifierKey) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    ASSERT_GE(right, 0) << "no ink";
    EXPECT_GE(left, 1);
    EXPECT_LE(right, 150) << text;
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 39) << text;
  }
}

// The outline is black, each sample pixel an 8 x 8 block (the last row and column 6), and the
// bars show at 70 % over the blocks: outline grey at the bar's edge, dark grey inside it.
TEST(MagnifierLens, BlocksInAnOutlineUnderTheBars) {
  const PictureBytes sample = patternBmp(19, 19);
  const PictureBytes lens = makeLensPicture(sample);
  const auto info = readBmpInfo(lens);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->width, 152);
  ASSERT_EQ(info->height, 152);
  for (int i = 0; i < 152; ++i)
    for (const Point p : {Point{i, 0}, Point{i, 151}, Point{0, i}, Point{151, i}})
      ASSERT_EQ(bmpPixel(lens, p.x, p.y), 0u) << p.x << "," << p.y;
  auto blend = [](uint32_t bar, uint32_t under) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
      out |= static_cast<uint32_t>(((bar >> shift & 0xFF) * 70 + (under >> shift & 0xFF) * 30 + 50) / 100) << shift;
    return out;
  };
  // Off the bars, along the diagonal and the first row.
  for (int z = 0; z < 150; ++z) {
    const int s = z < 144 ? z / 8 : 18;
    ASSERT_EQ(bmpPixel(lens, 1 + z, 1 + z), patternColorref(s, s)) << z;
    ASSERT_EQ(bmpPixel(lens, 1 + z, 1), patternColorref(s, 0)) << z;
  }
  // The left bar: outline at (5, 73), fill at (6, 74), over sample pixels (0, 9).
  EXPECT_EQ(bmpPixel(lens, 5, 73), blend(0x808080, patternColorref(0, 9)));
  EXPECT_EQ(bmpPixel(lens, 6, 74), blend(0x606060, patternColorref(0, 9)));
  EXPECT_EQ(bmpPixel(lens, 76, 76), patternColorref(9, 9)) << "the centre square is open";

  // Rewritten over an earlier lens (one showing pure red, the key), it comes out the same.
  PictureBytes red = makeBlankBmp(19, 19, 24);
  const auto redInfo = readBmpInfo(red);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 19; ++x) red.mutableData()[redInfo->rowOffset(y) + static_cast<size_t>(x) * 3 + 2] = 0xFF;
  EXPECT_TRUE(makeLensPicture(sample, makeLensPicture(red)) == lens);
}

// The readout writes its lines in one pass each and keeps a line whose text is unchanged; it
// shows exactly what the text writer shows for the same lines, inside the outline, whichever
// line changed since the last readout.
TEST(MagnifierReadout, ShowsWhatTheTextWriterShows) {
  const TextStyle font = magnifierReadoutFont();
  for (const char* text : {"x:3839 y:2159 3839×2159\r\nRGB:255,255,255 #FFFFFF", "x:0 y:0 0×0\r\nRGB:255,255,255 #FFFFFF",
                           "x:0 y:0 0×0\r\nRGB:9,88,201 #C95809", "x:1234 y:567 890×12\r\nRGB:188,17,4 #411BC",
                           "x:1234 y:567 890×12\r\nRGB:188,17,4 #411BC", "x:7 y:1079 1919×1079"}) {
    static PictureBytes previous;  // each readout drawn over the one before
    const PictureBytes fast = makeReadoutPicture(text, std::move(previous));
    previous = fast;
    const PictureBytes whole = makeTextPicture(nullptr, kMagnifierKey, 0xFFFFFF, &font, text, 152, 41, 7, 7, 15);
    int differ = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 1; x < 151; ++x) differ += bmpPixel(fast, x, y) != bmpPixel(whole, x, y);
    EXPECT_EQ(differ, 0) << text;
  }
}
