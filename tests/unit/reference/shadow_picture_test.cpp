#include "reference/shadow_picture.h"

#include <gtest/gtest.h>

namespace {

uint32_t alphaAt(const ShadowPicture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x] >> 24; }

TEST(ShadowPicture, AHundredByFiftyOwnerWithTwoBlackRings) {
  // The owner at (10, 20) sized 100 x 50: the shadow covers (8, 18), 104 x 54.
  const int w = 104, h = 54;
  const ShadowPicture picture = shadowPicture(w, h, 2, 0);
  ASSERT_EQ(picture.width, w);
  ASSERT_EQ(picture.height, h);
  ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      const uint32_t p = picture.pixels[static_cast<size_t>(y) * w + x];
      const uint32_t a = p >> 24;
      EXPECT_EQ(p & 0xffffff, 0u) << "black";
      // The owner's rectangle is clear, nothing is darker than the inner ring, and the rings
      // are the same on every side.
      const bool hole = x >= 2 && x < w - 2 && y >= 2 && y < h - 2;
      if (hole) {
        EXPECT_EQ(a, 0u);
      }
      EXPECT_LE(a, 100u);
      EXPECT_EQ(a, alphaAt(picture, w - 1 - x, y));
      EXPECT_EQ(a, alphaAt(picture, x, h - 1 - y));
      // Along the straight edges, away from the corners of radius 4, each ring fills its row or
      // column: the outer one at alpha 50, the inner one at 100.
      const int ring = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      const bool straight = (x >= 5 && x < w - 5) || (y >= 5 && y < h - 5);
      if (!hole && straight) {
        EXPECT_EQ(a, ring == 0 ? 50u : ring == 1 ? 100u : 0u);
      }
    }
  }
  // The rounded corners leave the corner pixels clear and are drawn softly where they bend.
  EXPECT_EQ(alphaAt(picture, 0, 0), 0u);
  EXPECT_EQ(alphaAt(picture, 1, 0), 0u);
  EXPECT_GT(alphaAt(picture, 1, 1), 0u);
  EXPECT_LT(alphaAt(picture, 1, 1), 50u);
}

TEST(ShadowPicture, AlphaRisesByAStepPerRingSofterAboveEightRings) {
  struct Row {
    int size;
    uint32_t step;
  };
  const Row rows[] = {{1, 100}, {2, 50}, {3, 33}, {8, 12}, {9, 16}, {10, 15}, {30, 5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "size " << r.size);
    EXPECT_EQ(shadowAlphaStep(r.size), static_cast<int>(r.step));
    const int side = 2 * r.size + 30;
    const ShadowPicture picture = shadowPicture(side, side, r.size, 0x00336699);
    ASSERT_FALSE(picture.pixels.empty());
    for (int ring = 1; ring <= r.size; ++ring) EXPECT_EQ(alphaAt(picture, side / 2, ring - 1), r.step * ring);
    EXPECT_EQ(alphaAt(picture, side / 2, r.size), 0u) << "the owner's first row";
    // R 0x99, G 0x66, B 0x33 premultiplied by the innermost ring's alpha.
    const uint32_t a = r.step * r.size;
    const uint32_t want = a << 24 | (0x99 * a + 127) / 255 << 16 | (0x66 * a + 127) / 255 << 8 | (0x33 * a + 127) / 255;
    EXPECT_EQ(picture.pixels[static_cast<size_t>(r.size - 1) * side + side / 2], want);
  }
  EXPECT_TRUE(shadowPicture(4, 40, 2, 0).pixels.empty()) << "no room for the owner";
  EXPECT_TRUE(shadowPicture(40, 40, 0, 0).pixels.empty()) << "no rings";
  EXPECT_EQ(shadowPicture(5, 5, 2, 0).pixels.size(), 25u) << "a 1 x 1 owner still has its rings";
}

}  // namespace
