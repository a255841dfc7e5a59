#include "reference/shadow_picture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 4;
constexpr int kSoftUpTo = 8;  // rings; wider shadows take the larger ramp

// How far a pixel centre lies from the outline of a rounded rectangle whose edges run through
// the centres of the pixels at left..right and top..bottom.
double distanceToOutline(double x, double y, double left, double top, double right, double bottom) {
  const double halfW = (right - left) / 2, halfH = (bottom - top) / 2;
  const double r = std::min({kCornerRadius, halfW, halfH});
  const double qx = std::abs(x - (left + halfW)) - (halfW - r);
  const double qy = std::abs(y - (top + halfH)) - (halfH - r);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  const double inside = std::min(std::max(qx, qy), 0.0);
  return std::abs(outside + inside - r);
}

}  // namespace

int shadowAlphaStep(int size) {
  if (size <= 0) return 0;
  return size <= kSoftUpTo ? 100 / size : 150 / size;
}

// A 1-pixel pen covers a pixel by how near the outline passes its centre: wholly on the line,
// not at all a pixel away, in between on the curves. Each ring is laid over the rings outside
// it; only the band around the owner is drawn, the owner's rectangle is left clear.
ShadowPicture shadowPicture(int width, int height, int size, uint32_t colour) {
  if (size <= 0 || width <= 2 * size || height <= 2 * size) return {};
  ShadowPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0)};
  const int step = shadowAlphaStep(size);
  const uint32_t r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
  const auto paint = [&](int x, int y) {
    uint32_t a = 0;
    for (int ring = 1; ring <= size; ++ring) {
      const double d = distanceToOutline(x, y, ring - 1, ring - 1, width - ring, height - ring);
      if (d >= 1) continue;
      const auto source = static_cast<uint32_t>(std::lround(std::min(255, step * ring) * (1 - d)));
      a = source + (a * (255 - source) + 127) / 255;
    }
    picture.pixels[static_cast<size_t>(y) * width + x] =
        a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
  };
  for (int y = 0; y < height; ++y) {
    const bool fullRow = y < size || y >= height - size;
    for (int x = 0; x < width; ++x) {
      if (!fullRow && x == size) x = width - size;  // across the owner
      paint(x, y);
    }
  }
  return picture;
}
