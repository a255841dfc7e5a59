// The file encoders read back by the program's own picture reader, on every platform: rows in
// their order, channels in theirs, odd widths, both BMP depths and row orders; and a file cut
// short anywhere reads as nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "art.h"
#include "output/encoders.h"
#include "ui/image_codecs.h"
#include "under_wine.h"

namespace {

// patternBmp's pixels at another depth, rows stored bottom-up or top-down.
PictureBytes patternAt(int width, int height, int bitCount, bool topDown) {
  PictureBytes bmp = makeBlankBmp(width, height, bitCount);
  if (topDown) writeU32(bmp.mutableData() + 22, static_cast<uint32_t>(-height));
  const auto info = readBmpInfo(bmp);
  uint8_t* data = bmp.mutableData();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = data + info->rowOffset(y) + static_cast<size_t>(x) * (bitCount / 8);
      const uint32_t c = patternColour(x, y);
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
      if (bitCount == 32) p[3] = 0x5A;  // not alpha: a screenshot is opaque
    }
  }
  return bmp;
}

int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// Brightness in 1/1000 steps of a channel, as a JPEG keeps it at full resolution.
int luma(uint32_t c) { return 299 * channel(c, 16) + 587 * channel(c, 8) + 114 * channel(c, 0); }

// The largest difference from the pattern in any channel (alpha included), or in brightness.
int largestDifference(const DecodedPicture& picture, bool brightnessOnly = false) {
  int largest = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t got = picture.at(x, y), want = patternColour(x, y) | 0xFF000000u;
      if (brightnessOnly) {
        largest = std::max(largest, (std::abs(luma(got) - luma(want)) + 500) / 1000);
        continue;
      }
      for (int shift : {0, 8, 16, 24}) largest = std::max(largest, std::abs(channel(got, shift) - channel(want, shift)));
    }
  }
  return largest;
}

struct Layout {
  const char* name;
  int bitCount;
  bool topDown;
};
constexpr Layout kLayouts[] = {{"24 bits, bottom-up", 24, false},
                               {"32 bits, bottom-up", 32, false},
                               {"32 bits, top-down", 32, true}};

TEST(EncodedPictures, PngIs24BitRgbAndReadsBackPixelForPixel) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<uint8_t> png = encodePng(patternAt(37, 23, layout.bitCount, layout.topDown));
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);  // bits per channel, in the header chunk that follows the signature
    EXPECT_EQ(png[25], 2);  // colour type RGB: no alpha, not a palette
    const DecodedPicture back = decodePicture(PictureBytes(png));
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 23);
    EXPECT_EQ(largestDifference(back), 0);
  }
}

TEST(EncodedPictures, JpegReadsBackWithinTheErrorOfQualityOneHundred) {
  // The pattern differs from pixel to pixel in every channel, the hardest case for a JPEG; at
  // quality 100 the brightness is a few steps off at most, and so is every channel where the
  // colour keeps its full resolution (GDI+'s encoder halves it).
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const std::vector<uint8_t> jpeg = encodeJpeg(patternAt(37, 23, layout.bitCount, layout.topDown));
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_TRUE(jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[2] == 0xFF);
    const DecodedPicture back = decodePicture(PictureBytes(jpeg));
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 23);
    if (underWine()) continue;
    EXPECT_LE(largestDifference(back, true), 4);
#ifndef _WIN32
    EXPECT_LE(largestDifference(back), 6);
#endif
  }
  if (underWine()) GTEST_SKIP() << "the JPEG's pixels: Wine's GDI+ ignores the JPEG quality";
}

TEST(EncodedPictures, AFileCutShortAnywhereReadsAsNothing) {
  const PictureBytes bmp = patternAt(13, 7, 24, false);
  for (const auto& [name, file] : {std::pair{"PNG", encodePng(bmp)}, std::pair{"JPEG", encodeJpeg(bmp)}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(decodePicture(PictureBytes(file)).empty());
    for (size_t length = 0; length < file.size(); ++length)
      ASSERT_TRUE(decodePicture(PictureBytes(file.data(), length)).empty()) << "cut at " << length << " of " << file.size();
  }
}

}  // namespace
