/*
 * Checks putPictureRows, which writes a picture into a window-sized target as opaque 32-bit pixels
 * over a given area, filling what the picture does not cover with the background. The put helper
 * marks each target pixel first, so one never written still shows the marker.
 */
#include <gtest/gtest.h>

#include <vector>

#include "art.h"
#include "capture/selection.h"
#include "platform/x11/reference_window.h"

namespace {

constexpr uint32_t kBackground = 0xff123456;

// The target of a `width` x `height` window, every pixel first marked as untouched.
std::vector<uint32_t> put(const PictureBytes& picture, int width, int height, const PixelBox& area) {
  std::vector<uint32_t> target(static_cast<size_t>(width) * height, 0xdeadbeef);
  putPictureRows(picture, target.data(), width, area, kBackground);
  return target;
}

TEST(PutPictureRows, EveryPixelFromThePictureOrTheBackground) {
  // Odd widths pad their rows; 32-bit rows do not.
  for (const int bits : {24, 32}) {
    SCOPED_TRACE(testing::Message() << bits << "-bit");
    // The 24-bit case takes the generated pattern; the 32-bit case takes art whose colour cycles
    // red, green, blue with (x + y) % 3.
    const PictureBytes picture = patternBmp(5, 3);
    const PictureBytes deep = bits == 24 ? picture : bmpFromArt({"rgbrg", "gbrgb", "brgbr"},
                                                                {{'r', rgb(255, 0, 0)}, {'g', rgb(0, 255, 0)},
                                                                 {'b', rgb(0, 0, 255)}}, 32);
    // A window larger than the picture: beyond it, the background.
    const std::vector<uint32_t> out = put(deep, 7, 4, PixelBox{0, 0, 7, 4});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        uint32_t want = kBackground;
        // Inside the 5 x 3 picture the expected value gains a full alpha byte; outside it, the
        // background.
        if (x < 5 && y < 3)
          want = 0xff000000u | (bits == 24 ? patternColour(x, y) : (x + y) % 3 == 0 ? 0xff0000u
                                                                    : (x + y) % 3 == 1 ? 0x00ff00u
                                                                                       : 0x0000ffu);
        EXPECT_EQ(out[static_cast<size_t>(y) * 7 + x], want);
      }
  }
}

TEST(PutPictureRows, ADeferredCropIsReadFromItsSourceAndOnlyTheAreaIsWritten) {
  const PictureBytes screen = patternBmp(40, 30);
  const PictureBytes cut = cropPicture(screen, 7, 5, 9, 6);
  ASSERT_NE(cut.cropOrigin(), nullptr);
  const std::vector<uint32_t> out = put(cut, 9, 6, PixelBox{2, 1, 5, 4});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      // Within the area, target pixel (x, y) must hold the crop's pixel at the same place, which
      // is the screen's at (7 + x, 5 + y); outside it, the marker.
      const bool inArea = x >= 2 && x < 7 && y >= 1 && y < 5;
      EXPECT_EQ(out[static_cast<size_t>(y) * 9 + x], inArea ? 0xff000000u | patternColour(7 + x, 5 + y) : 0xdeadbeef)
          << x << "," << y;
    }
  EXPECT_EQ(put(PictureBytes(), 2, 2, PixelBox{0, 0, 2, 2}), std::vector<uint32_t>(4, 0xdeadbeef)) << "no picture";
}

}  // namespace
