// The small pictures the toolbar, frame and panel are made of, checked pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "state/globals.h"
#include "art.h"
#include "assets/assets.h"
#include "ui/image_codecs.h"
#include "ui/picture_helpers.h"

namespace {

// Calls resetProgramState() before every test, so each test starts from the program's reset
// globals, including the shared scratchCanvas, rather than from whatever an earlier test left on
// them.
class PictureHelpers : public ::testing::Test {
 protected:
  void SetUp() override { resetProgramState(); }
};

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of picture with the given colour.
Pixels pixelsOf(const PictureBytes& picture, uint32_t colour) {
  // A picture the reader rejects gives an empty set, so a failed decode shows up as missing pixels
  // in the comparison rather than as a crash.
  const auto info = readBmpInfo(picture);
  Pixels out;
  if (!info) return out;
  for (int y = 0; y < info->height; ++y)
    for (int x = 0; x < info->width; ++x)
      if (bmpPixel(picture, x, y) == colour) out.insert({x, y});
  return out;
}

}  // namespace

TEST_F(PictureHelpers, FramedPictureSetsExactlyTheEdgePixels) {
  // Every pixel distinct, so a stray or missing line pixel shows.
  PictureBytes source = solidBmp(24, 20, 0);
  std::vector<std::string> rows(20, std::string(24, '.'));
  std::map<char, uint32_t> colours;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      // Keys start at 33 and wrap every 90, so every key stays a printable character; cells whose
      // keys collide share one entry in colours, which holds the colour of the last of them
      // written.
      const char key = static_cast<char>(33 + (x * 20 + y) % 90);
      rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = key;
      colours[key] = rgb(static_cast<uint32_t>(x * 10), static_cast<uint32_t>(y * 10), static_cast<uint32_t>((x * 20 + y) % 90));
    }
  source = bmpFromArt(rows, colours);
  const uint32_t line = rgb(204, 204, 204);
  // The expectation below is that the outermost ring of pixels takes the line colour and every
  // pixel inside keeps the source's colour.
  const PictureBytes framed = makeFramedPicture(scratchCanvas, source, 24, 20, line);

  int edge = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool onEdge = x == 0 || y == 0 || x == 23 || y == 19;
      edge += onEdge;
      EXPECT_EQ(bmpPixel(framed, x, y), onEdge ? line : bmpPixel(source, x, y)) << x << "," << y;
    }
  // The frame ring of a 24 x 20 picture is 2 * 24 + 2 * 20 - 4 = 84 pixels, the four corners
  // counted once.
  EXPECT_EQ(edge, 84);
}

TEST_F(PictureHelpers, BoxCornerModes) {
  const uint32_t white = 0xFFFFFF, blue = rgb(54, 151, 255), key = 0;
  struct Case {
    int mode;
    Pixels keyed;
  };
  // A 10 x 8 box at (2, 1) on a 14 x 10 canvas; corners at (2,1), (11,1), (2,8), (11,8).
  const Case cases[] = {
      {kCornersNone, {}},
      {kCornersCut, {{2, 1}, {11, 1}, {2, 8}, {11, 8}}},
      {kCornersRound,
       {{2, 1}, {3, 1}, {2, 2}, {11, 1}, {10, 1}, {11, 2}, {2, 8}, {3, 8}, {2, 7}, {11, 8}, {10, 8}, {11, 7}}},
      {7, {}},
  };
  for (const Case& c : cases) {
    const PictureBytes p = makeBoxPicture(scratchCanvas, white, white, blue, 14, 10, 2, 1, 10, 8, 1, c.mode, key);
    EXPECT_EQ(pixelsOf(p, key), c.keyed) << "mode " << c.mode;
    // The outline runs along the box's own edges and nowhere else.
    for (const auto& [x, y] : pixelsOf(p, blue)) {
      // Each outline pixel must lie on one of the box's four edge lines, and the next check keeps
      // it inside the box's own span.
      EXPECT_TRUE(x == 2 || x == 11 || y == 1 || y == 8) << x << "," << y;
      EXPECT_TRUE(x >= 2 && x <= 11 && y >= 1 && y <= 8) << x << "," << y;
    }
    // The outline of a 10 x 8 box is 10 pixels on the top and bottom rows plus 8 - 2 = 6 on each
    // side, 32 in all. Keyed corners lie on those edges and replace outline pixels, so outline
    // plus keyed stays 32 in every mode; for kCornersRound that is 20 + 12.
    EXPECT_EQ(pixelsOf(p, blue).size() + c.keyed.size(), 2u * 10 + 2 * 6) << "mode " << c.mode;
  }
}

TEST_F(PictureHelpers, StripesAndTwoBoxes) {
  const uint32_t grey = rgb(221, 221, 221);
  // The toolbar's grip: 12 lines from x = 1 to 4 at y = 3, 5, ..., 25.
  const PictureBytes grip = makeStripesPicture(scratchCanvas, 0xFFFFFF, 0xFFFFFF, grey, 6, 30, 1, 3, 5, 3, 0, 2, 1, 12);
  Pixels expected;
  for (int k = 0; k < 12; ++k)
    for (int x = 1; x <= 4; ++x) expected.insert({x, 3 + 2 * k});
  // Comparing whole sets also catches grey on the gap rows between stripes and any stripe pixel
  // outside x = 1..4.
  EXPECT_EQ(pixelsOf(grip, grey), expected);

  // Two boxes; the second takes its own colours only where asked to.
  const uint32_t red = rgb(255, 0, 0), green = rgb(0, 255, 0);
  const PictureBytes two =
      makeTwoBoxPicture(scratchCanvas, 0, red, red, green, true, 0, false, 8, 1, {0, 0, 3, 1}, {5, 0, 2, 1}, 1);
  // The first box covers x = 0..2 and the second x = 5..6; both being red shows the second box
  // kept the shared outline colour instead of switching to green.
  EXPECT_EQ(pixelsOf(two, red), (Pixels{{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}}))
      << "a one-pixel-high box is all outline, and the outline was kept";
  // A box of no size draws nothing at all (the canvas would otherwise mirror it).
  const PictureBytes empty =
      makeTwoBoxPicture(scratchCanvas, 0, red, red, 0, false, 0, false, 8, 1, {4, 0, -3, 1}, {2, 0, 0, 1}, 1);
  // One box has width -3 and the other width 0; neither may leave a single red pixel.
  EXPECT_TRUE(pixelsOf(empty, red).empty());
}

TEST_F(PictureHelpers, MosaicIconIsADarkSquareWithTwoLightOnesOnADiagonal) {
  const PictureBytes icon = makeMosaicIcon(scratchCanvas);
  const uint32_t dark = rgb(147, 180, 215), light = rgb(233, 240, 247);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      uint32_t want = 0xFFFFFF;
      // The dark square spans 14 x 14 pixels from (5, 3); the next condition runs after it, so the
      // two light 6 x 6 squares at (6, 4) and (12, 10) overwrite it.
      if (x >= 5 && x < 19 && y >= 3 && y < 17) want = dark;
      if ((x >= 6 && x < 12 && y >= 4 && y < 10) || (x >= 12 && x < 18 && y >= 10 && y < 16)) want = light;
      EXPECT_EQ(bmpPixel(icon, x, y), want) << x << "," << y;
    }
}

TEST_F(PictureHelpers, IconPictureHonoursTheIconsAlpha) {
  const PictureBytes png = assetPicture(Asset::IconExit);
  const DecodedPicture icon = decodePicture(png);
  ASSERT_EQ(icon.width, 12);
  // The icon is placed at (6, 4) on a 24 x 20 white picture, which is why the loop shifts each
  // canvas position by those amounts to find the icon pixel.
  const PictureBytes p = makeIconPicture(scratchCanvas, png, 0xFFFFFF, 24, 20, 6, 4);
  int opaque = 0, clear = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const int ix = x - 6, iy = y - 4;
      const bool inIcon = ix >= 0 && iy >= 0 && ix < icon.width && iy < icon.height;
      const uint32_t argb = inIcon ? icon.pixels[static_cast<size_t>(iy * icon.width + ix)] : 0;
      // Positions outside the icon count as alpha 0 and must stay white; pixels with partial alpha
      // are counted in neither branch and left unchecked.
      if (argb >> 24 == 0) {
        ++clear;
        EXPECT_EQ(bmpPixel(p, x, y), 0xFFFFFFu) << x << "," << y;
      } else if (argb >> 24 == 255) {
        ++opaque;
        EXPECT_EQ(bmpPixel(p, x, y), rgb(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF)) << x << "," << y;
      }
    }
  EXPECT_GT(opaque, 10);
  // With a 12 x 12 icon, 24 * 20 - 144 = 336 positions lie outside it, so this bound also requires
  // some transparent pixels inside the icon.
  EXPECT_GT(clear, 24 * 20 - 144);
}

TEST_F(PictureHelpers, ResetRestoresTheDefaults) {
  scratchCanvas.setPenWidth(9);
  scratchCanvas.setBackgroundColor(0x123456);
  TextStyle odd;
  odd.size = 30;
  odd.bold = 1;
  scratchCanvas.setFont(odd);
  // The pen width, background colour and font set just above all differ from the defaults, so each
  // check below shows that one setting being restored.
  resetScratchCanvas(scratchCanvas);
  EXPECT_EQ(scratchCanvas.penWidth(), 1);
  EXPECT_EQ(scratchCanvas.backgroundColor(), 0u);
  EXPECT_EQ(scratchCanvas.font(), defaultTextStyle());
  EXPECT_EQ(defaultTextStyle().face, "宋体");
  EXPECT_EQ(defaultTextStyle().size, 9);
}
