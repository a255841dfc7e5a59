#include "platform/x11/device_placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The scale factors Qt is commonly run at, fractional ones included.
constexpr qreal kRatios[] = {1.0, 1.25, 1.5, 1.75, 2.0, 3.0};

// Qt turns a logical size into device pixels by rounding the product to the nearest integer,
// halves up: the cover must reach every device pixel, and one logical pixel less must not.
TEST(LogicalCover, IsTheSmallestLogicalSizeThatReachesEveryDevicePixel) {
  for (const qreal r : kRatios)
    for (int device = 1; device <= 4000; ++device) {
      SCOPED_TRACE(testing::Message() << device << " device pixels at " << r);
      const QSize cover = logicalCover(QSize(device, device + 1), r);
      const auto reach = [r](int logical) { return static_cast<int>(std::floor(logical * r + 0.5)); };
      ASSERT_GE(reach(cover.width()), device);
      ASSERT_GE(reach(cover.height()), device + 1);
      ASSERT_LT((cover.width() - 1) * r, device);
    }
}

// Qt hands positions over as device pixels divided by the ratio, with the division's error.
TEST(DevicePoint, TakesEveryDivisionBackToItsDevicePixel) {
  for (const qreal r : kRatios)
    for (int device = 0; device <= 4000; ++device) {
      const QPointF logical(device / r, (3999 - device) / r);
      ASSERT_EQ(devicePoint(logical, r), (Point{device, 3999 - device})) << device << " at " << r;
    }
  EXPECT_EQ(devicePoint(QPointF(733.4, 366.9), 1.5), (Point{1100, 550})) << "fractions of a device pixel drop";
}

}  // namespace
