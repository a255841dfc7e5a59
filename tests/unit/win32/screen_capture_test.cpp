/*
 * Checks bmpFromDibRows, which copies GDI-style 24-bit DIB rows into a BMP. dibOf lays out a
 * pattern picture with junk in the row padding, stored top-down or bottom-up. The result is read
 * back through readBmpInfo and bmpPixel. Every pixel must be in place, the layout must be 24-bit
 * bottom-up with zero padding, and the picture must be empty when there is nothing to copy.
 */
#include "platform/win32/screen_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "art.h"

namespace {

constexpr uint8_t kJunk = 0xab;  // what a DIB may hold past a row's pixels

// The DIB as GDI lays it out: rows at the 4-byte stride, B, G, R per pixel, stored in the given
// order, padding filled with junk.
std::vector<uint8_t> dibOf(int width, int height, bool bottomUp) {
  // Rounds 3 bytes per pixel up to a multiple of 4: width 5 gives 15, then 16, so one pad byte.
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> dib(static_cast<size_t>(stride) * height, kJunk);
  for (int y = 0; y < height; ++y) {
    // Bottom-up storage puts picture row y at height - 1 - y: with height 4, row 0 is the last in
    // memory.
    uint8_t* row = dib.data() + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = patternColour(x, y);  // 0xRRGGBB
      row[3 * x] = c & 0xff;
      row[3 * x + 1] = c >> 8 & 0xff;
      row[3 * x + 2] = c >> 16 & 0xff;
    }
  }
  return dib;
}

TEST(BmpFromDibRows, EveryPixelLandsInPlaceAndThePaddingIsZero) {
  struct Row {
    const char* probe;
    int width, height;
    bool bottomUp;
  };
  const Row rows[] = {
      {"width 5 needs one pad byte, bottom-up as captured", 5, 4, true},
      {"width 6 needs two pad bytes, top-down", 6, 5, false},
      {"width 7 needs three pad bytes", 7, 3, true},
      {"width 4 needs none", 4, 2, false},
      {"a single pixel", 1, 1, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    const std::vector<uint8_t> dib = dibOf(r.width, r.height, r.bottomUp);
    const PictureBytes bmp = bmpFromDibRows(r.width, r.height, dib.data(), r.bottomUp);
    const std::optional<BmpInfo> info = readBmpInfo(bmp);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, r.width);
    EXPECT_EQ(info->height, r.height);
    EXPECT_EQ(info->bitCount, 24);
    // The BMP is bottom-up whichever order the DIB rows came in.
    EXPECT_TRUE(info->bottomUp);
    EXPECT_EQ(info->imageSize, static_cast<uint32_t>(info->stride * r.height));
    EXPECT_EQ(bmp.size(), kBmpHeaderSize + info->imageSize);
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        const uint32_t c = patternColour(x, y);
        ASSERT_EQ(bmpPixel(bmp, x, y), rgb(c >> 16, c >> 8 & 0xff, c & 0xff)) << "at " << x << ", " << y;
      }
      const uint8_t* pad = bmp.data() + info->rowOffset(y) + 3 * r.width;
      // The 0xab junk from the DIB padding must not reach the BMP's padding.
      for (int i = 0; i < info->stride - 3 * r.width; ++i) EXPECT_EQ(pad[i], 0) << "row " << y << " pad " << i;
    }
  }
}

TEST(BmpFromDibRows, NothingToCopyGivesNoPicture) {
  const std::vector<uint8_t> dib = dibOf(2, 2, true);
  EXPECT_TRUE(bmpFromDibRows(0, 2, dib.data(), true).empty());
  EXPECT_TRUE(bmpFromDibRows(2, 0, dib.data(), true).empty());
  EXPECT_TRUE(bmpFromDibRows(-2, 2, dib.data(), true).empty());
  EXPECT_TRUE(bmpFromDibRows(2, 2, nullptr, true).empty());
}

}  // namespace
