// The selection's pure rules: handle and move clamps, hover zones, and cutting pictures.
#include <gtest/gtest.h>

#include "state/state_words.h"
#include "art.h"
#include "capture/selection.h"
#include "ui/platform.h"

namespace {

// The screen size handed to resizedSelection; its clamps stop edges at the last column W - 1 and
// the last row H - 1, so the right edge can reach 1919 but never 1920.
constexpr int W = 1920, H = 1080;

}  // namespace

// Takes two corners in either order and puts the smaller x and y in left and top; two equal points
// are not refused and give a rectangle whose right equals left and bottom equals top.
TEST(SelectionRules, RectFromPointsOrdersTheCorners) {
  EXPECT_EQ(rectFromPoints({100, 100}, {50, 80}), (Rect{50, 80, 100, 100}));
  EXPECT_EQ(rectFromPoints({5, 9}, {5, 9}), (Rect{5, 9, 5, 9}));
}

// resizedSelection moves only the edges its zone names, by the pointer minus the press, and keeps
// the result inside the screen. For example, kZoneTopRight by {10, 20} gives top 100 + 20 = 120
// and right 300 + 10 = 310. kZoneTop by {999, -20} ignores x entirely. The right-edge row with W -
// 300 would put right at 300 + 1620 = 1920, so it clamps to 1919.
TEST(SelectionRules, HandlesAndMoveFollowThePointerWithinTheScreen) {
  const Rect s{100, 100, 300, 200};
  const Point p{0, 0};  // the press; the pointer below is the displacement
  struct Case {
    const char* zone;
    Point pointer;
    Rect want;
  };
  // A kZoneLeft drag of 230 puts left at 330, past right 300, so the edges come back swapped as
  // {300, 330}. kZoneInside moves the whole 200 x 100 rectangle: pushed to the far corner, it ends
  // at W - 1, so its left is 1919 - 200 = 1719. kZoneOutside leaves the rectangle as it was.
  const Case cases[] = {
      {kZoneTopLeft, {-10, -20}, {90, 80, 300, 200}},
      {kZoneTop, {999, -20}, {100, 80, 300, 200}},
      {kZoneTopRight, {10, 20}, {100, 120, 310, 200}},
      {kZoneLeft, {5, 999}, {105, 100, 300, 200}},
      {kZoneRight, {-5, 0}, {100, 100, 295, 200}},
      {kZoneBottomLeft, {-1, 1}, {99, 100, 300, 201}},
      {kZoneBottom, {0, 7}, {100, 100, 300, 207}},
      {kZoneBottomRight, {3, 4}, {100, 100, 303, 204}},
      // The left-middle handle dragged 30 past the right edge: the rectangle flips.
      {kZoneLeft, {230, 0}, {300, 100, 330, 200}},
      // Edges clamp at 0 and at the last column W - 1 and row H - 1, never beyond the screen.
      {kZoneBottomRight, {5000, 5000}, {100, 100, W - 1, H - 1}},
      {kZoneTopLeft, {-5000, -5000}, {0, 0, 300, 200}},
      {kZoneTopRight, {5000, -5000}, {100, 0, W - 1, 200}},
      {kZoneRight, {W - 1 - 300, 0}, {100, 100, W - 1, 200}},
      {kZoneRight, {W - 300, 0}, {100, 100, W - 1, 200}},
      {kZoneRight, {W - 2 - 300, 0}, {100, 100, W - 2, 200}},
      {kZoneBottom, {0, H - 200}, {100, 100, 300, H - 1}},
      {kZoneBottom, {0, H - 2 - 200}, {100, 100, 300, H - 2}},
      // Moves keep the size; each axis stops at the screen's edges.
      {kZoneInside, {-5000, -5000}, {0, 0, 200, 100}},
      {kZoneInside, {5000, 5000}, {W - 1 - 200, H - 1 - 100, W - 1, H - 1}},
      {kZoneInside, {-5000, 10}, {0, 110, 200, 210}},
      {kZoneInside, {10, -5000}, {110, 0, 310, 100}},
      {kZoneInside, {5000, -5000}, {W - 1 - 200, 0, W - 1, 100}},
      {kZoneInside, {-5000, 5000}, {0, H - 1 - 100, 200, H - 1}},
      {kZoneInside, {W - 1 - 300, 0}, {W - 1 - 200, 100, W - 1, 200}},
      {kZoneInside, {W - 300, 0}, {W - 1 - 200, 100, W - 1, 200}},
      {kZoneInside, {0, H - 200}, {100, H - 1 - 100, 300, H - 1}},
      {kZoneInside, {7, 9}, {107, 109, 307, 209}},
      {kZoneOutside, {7, 9}, s},
  };
  // Every case starts from the same s and press, so one case's result never feeds the next.
  for (const Case& c : cases) {
    const Rect r = resizedSelection(c.zone, s, p, c.pointer, W, H);
    EXPECT_EQ(r, c.want) << c.zone << " by " << c.pointer.x << "," << c.pointer.y << ": got " << r.left << ","
                         << r.top << "," << r.right << "," << r.bottom;
  }
}

// The edge bands reach 3 pixels outside on every side, but inside they reach 2 from left and top
// and 3 from right and bottom. So 102 is still the left band but 103 is inside, while 297 is the
// right band and 296 is inside. Where two bands overlap, the corner zone wins. Top-left and
// bottom-right get the forward diagonal shape; top-right and bottom-left get the backward one.
TEST(SelectionRules, HoverZonesHaveAsymmetricBands) {
  const Rect r{100, 100, 300, 200};
  struct Case {
    Point at;
    const char* zone;
    int shape;
  };
  const Case cases[] = {
      {{297, 150}, kZoneRight, kPointerSizeHorizontal}, {{296, 150}, kZoneInside, kPointerMove},
      {{103, 103}, kZoneInside, kPointerMove},          {{102, 103}, kZoneLeft, kPointerSizeHorizontal},
      {{97, 150}, kZoneLeft, kPointerSizeHorizontal},   {{96, 150}, kZoneOutside, kPointerDefault},
      {{303, 150}, kZoneRight, kPointerSizeHorizontal}, {{304, 150}, kZoneOutside, kPointerDefault},
      {{97, 97}, kZoneTopLeft, kPointerSizeFDiag},      {{303, 203}, kZoneBottomRight, kPointerSizeFDiag},
      {{303, 97}, kZoneTopRight, kPointerSizeBDiag},    {{97, 203}, kZoneBottomLeft, kPointerSizeBDiag},
      {{200, 102}, kZoneTop, kPointerSizeVertical},     {{200, 197}, kZoneBottom, kPointerSizeVertical},
      {{200, 196}, kZoneInside, kPointerMove},          {{200, 96}, kZoneOutside, kPointerDefault},
  };
  // The zone is compared by its text with STREQ, and the pointer shape is checked as well for the
  // same point.
  for (const Case& c : cases) {
    const HoverZone z = hoverZoneAt(r, c.at);
    EXPECT_STREQ(z.zone, c.zone) << c.at.x << "," << c.at.y;
    EXPECT_EQ(z.shape, c.shape) << c.at.x << "," << c.at.y;
  }
}

// cropPicture(picture, x, y, width, height) clips the requested size to what remains of the
// picture. On the 4 x 3 art, a 10 x 10 cut from (1, 1) yields 3 x 2. The result keeps the source's
// bit depth and writes an image size of 0.
TEST(SelectionRules, CropCutsEveryDepthAndRefusesWhatItCannotCut) {
  const PictureBytes screen = bmpFromArt({"abcd", "efgh", "ijkl"},
                                         {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}, {'e', 5}, {'f', 6}, {'g', 7},
                                          {'h', 8}, {'i', 9}, {'j', 10}, {'k', 11}, {'l', 12}});
  // 24 and 32 bits: the pixels of the rectangle, the size clipped to the picture.
  for (int bits : {24, 32}) {
    // The same letters at 32 bits, so both depths are checked against the same expected pixels.
    const PictureBytes src = bits == 24 ? screen
                                        : bmpFromArt({"abcd", "efgh", "ijkl"},
                                                     {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}, {'e', 5}, {'f', 6},
                                                      {'g', 7}, {'h', 8}, {'i', 9}, {'j', 10}, {'k', 11}, {'l', 12}},
                                                     32);
    const PictureBytes cut = cropPicture(src, 1, 1, 10, 10);
    const auto info = readBmpInfo(cut);
    ASSERT_TRUE(info.has_value()) << bits;
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);
    EXPECT_EQ(info->bitCount, bits);
    EXPECT_EQ(info->imageSize, 0u);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(bmpPixel(cut, x, y), bmpPixel(src, 1 + x, 1 + y)) << bits;
    // Negative starts count as 0.
    EXPECT_EQ(bmpPixel(cropPicture(src, -5, -5, 1, 1), 0, 0), 1u);
  }
  // Refused: a start beyond the picture, sizes below 1, nothing left at the far edge, garbage.
  EXPECT_TRUE(cropPicture(screen, 5, 0, 1, 1).empty());
  EXPECT_TRUE(cropPicture(screen, 0, 4, 1, 1).empty());
  EXPECT_TRUE(cropPicture(screen, 0, 0, 0, 1).empty());
  EXPECT_TRUE(cropPicture(screen, 0, 0, 1, -1).empty());
  EXPECT_TRUE(cropPicture(screen, 4, 0, 1, 1).empty());
  // Three bytes cannot hold the 54-byte header, so the cut is refused.
  EXPECT_TRUE(cropPicture(PictureBytes(std::vector<uint8_t>{'B', 'M', 0}), 0, 0, 1, 1).empty());
  PictureBytes compressed = screen;
  // Offset 30 is the BMP compression field; any non-zero value there makes the cut refuse the
  // picture.
  compressed.mutableData()[30] = 1;
  EXPECT_TRUE(cropPicture(compressed, 0, 0, 1, 1).empty());

  // 16 bits: two bytes a pixel, rows padded to four bytes.
  std::vector<uint8_t> sixteen(54 + 8 * 2, 0);
  sixteen[0] = 'B';
  sixteen[1] = 'M';
  writeU32(sixteen.data() + 10, 54);
  writeU32(sixteen.data() + 14, 40);
  writeU32(sixteen.data() + 18, 3);
  writeU32(sixteen.data() + 22, 2);
  writeU16(sixteen.data() + 26, 1);
  writeU16(sixteen.data() + 28, 16);
  // Pixel bytes are numbered 1..16 in storage order so each copied byte shows exactly where it
  // came from.
  for (int i = 0; i < 16; ++i) sixteen[54 + static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
  const PictureBytes cut16 = cropPicture(PictureBytes(sixteen), 1, 0, 2, 1);  // the top row's last two pixels
  const auto info16 = readBmpInfo(cut16);
  ASSERT_TRUE(info16.has_value());
  EXPECT_EQ(info16->bitCount, 16);
  EXPECT_EQ(info16->width, 2);
  // The top row is stored second (bottom-up): bytes 8..13, pixels 1 and 2 are bytes 10..13.
  EXPECT_TRUE(std::equal(cut16.data() + 54, cut16.data() + 58, std::vector<uint8_t>{11, 12, 13, 14}.begin()));

  // 8 bits: the colour table comes along, the indices are cut.
  std::vector<uint8_t> eight(1078 + 4 * 2, 0);
  eight[0] = 'B';
  eight[1] = 'M';
  writeU32(eight.data() + 10, 1078);
  writeU32(eight.data() + 14, 40);
  writeU32(eight.data() + 18, 3);
  writeU32(eight.data() + 22, 2);
  writeU16(eight.data() + 26, 1);
  writeU16(eight.data() + 28, 8);
  for (int i = 0; i < 256; ++i) eight[54 + 4 * i] = static_cast<uint8_t>(255 - i);
  const uint8_t rows[2][3] = {{7, 8, 9}, {4, 5, 6}};  // bottom row first
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) eight[1078 + 4 * r + c] = rows[r][c];
  const PictureBytes cut8 = cropPicture(PictureBytes(eight), 1, 0, 2, 2);
  const auto info8 = readBmpInfo(cut8);
  ASSERT_TRUE(info8.has_value());
  EXPECT_EQ(info8->bitCount, 8);
  // The cut is 2 indices wide, padded to 4 bytes a row, over 2 rows, so its file-size field grows
  // by only 8 bytes beyond the full table.
  EXPECT_EQ(readU32(cut8.data() + 2), 1078u + 4 * 2);
  EXPECT_TRUE(std::equal(cut8.data() + 54, cut8.data() + 1078, eight.data() + 54));
  EXPECT_EQ(cut8.data()[1078 + info8->rowOffset(0) - 1078], 5);  // top row (4,5,6) from column 1
  // The bottom row 7, 8, 9 from column 1 is 8, 9, so byte 1 of that stored row is 9.
  EXPECT_EQ(cut8.data()[info8->rowOffset(1) + 1], 9);
}
