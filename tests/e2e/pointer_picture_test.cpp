// Pointer shapes made from pictures on the X11 platform: shown at their own size in device
// pixels, with the hot spot where it was given, also at a scale factor of 2.
#include <gtest/gtest.h>

#include <QApplication>

#include "assets/assets.h"
#include "harness.h"
#include "platform/x11/x11_platform.h"
#include "ui/sprite_stage.h"

namespace e2e = orvex::e2e;

TEST(PointerPicture, AMosaicRingShowsAtItsDevicePixelSizeWithItsHotSpotAtScaleTwo) {
  e2e::XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  setenv("QT_SCALE_FACTOR", "2", 1);
  int argc = 1;
  char arg0[] = "pointer_picture_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  X11Platform platform;
  SpriteStage stage;
  stage.resize(x.width(), x.height());
  platform.attachCaptureStage(stage);
  platform.moveCaptureWindow(0, 0, x.width(), x.height());
  platform.showCaptureWindow();

  EXPECT_EQ(platform.definePointerShape(PictureBytes(), {0, 0}), kPointerDefault);
  const int ring = platform.definePointerShape(assetPicture(Asset::CursorMosaic2), {5, 3});
  EXPECT_EQ(platform.definePointerShape(assetPicture(Asset::CursorMosaic2), {11, 0}), kPointerDefault)
      << "a hot spot outside the picture";
  ASSERT_GE(ring, kFirstPicturePointer);
  platform.setPointerShape(ring);
  x.movePointer({300, 200});

  std::optional<e2e::XSession::PointerLook> look;
  const bool shown = e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    look = x.pointerLook();
    return look && look->width == 11;
  });
  ASSERT_TRUE(look.has_value());
  EXPECT_TRUE(shown) << "the pointer is " << look->width << " x " << look->height;
  EXPECT_EQ(look->height, 11);
  EXPECT_EQ(look->hotSpot, (e2e::Point{5, 3}));

  // Back to a stock shape and to the ring again: each is shown, none skipped.
  platform.setPointerShape(kPointerCross);
  EXPECT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    look = x.pointerLook();
    return look && look->width != 11;
  }));
  platform.setPointerShape(ring);
  EXPECT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    look = x.pointerLook();
    return look && look->width == 11 && look->hotSpot == e2e::Point{5, 3};
  }));
}
