// Small pictures and pixel predicates for the drawing-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "annotation/gdip/gdip.h"
#include "ui/image_codecs.h"
#include "ui/picture.h"
#include "under_wine.h"

namespace gdiptest {

// A BMP of width x height (24 or 32 bits) filled by pixel(x, y) -> 0xRRGGBB, rows top-down.
inline PictureBytes makeBmp(int width, int height, int bits, const std::function<uint32_t(int, int)>& pixel) {
  PictureBytes bmp = makeBlankBmp(width, height, bits);
  const auto info = readBmpInfo(bmp);
  uint8_t* data = bmp.mutableData();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = data + info->rowOffset(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      uint8_t* px = row + x * (bits / 8);
      px[0] = static_cast<uint8_t>(c), px[1] = static_cast<uint8_t>(c >> 8), px[2] = static_cast<uint8_t>(c >> 16);
      if (bits == 32) px[3] = 0xFF;
    }
  }
  return bmp;
}

// Wine has none of the program's Chinese faces unless its prefix names a stand-in for them.
inline bool chineseFacesMissing() {
  GdipFont font;
  return !font.createFont("微软雅黑", 12, 0);
}

// A face that every test machine has, for tests about something else than faces: one of the
// program's own, or under a Wine prefix without them a face of the host that Wine finds.
inline const char* installedFace() { return underWine() && chineseFacesMissing() ? "DejaVu Sans" : "微软雅黑"; }

inline PictureBytes solidBmp(int width, int height, uint32_t rgb) {
  return makeBmp(width, height, 32, [rgb](int, int) { return rgb; });
}

// An image loaded from a plain picture with an antialiased graphics on it.
struct Surface {
  GdipImage image;
  GdipGraphics graphics;
  Surface(int width, int height, uint32_t background, int smoothingMode = kSmoothingAntiAlias) {
    EXPECT_TRUE(image.loadFromPicture(solidBmp(width, height, background)));
    EXPECT_TRUE(graphics.fromImage(image));
    EXPECT_TRUE(graphics.setSmoothingMode(smoothingMode));
  }
  // The image as the program sees it: encoded, then decoded by the picture reader.
  DecodedPicture read() { return decodePicture(image.saveToPicture()); }
};

inline int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

inline int maxChannelDifference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s : {0, 8, 16, 24}) d = std::max(d, std::abs(channel(a, s) - channel(b, s)));
  return d;
}

// ---- shapes as signed distances (negative inside), in pixel-centre coordinates ----

struct Vec {
  double x = 0, y = 0;
};

inline double segmentDistance(Vec p, Vec a, Vec b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Convex polygon, vertices in either order.
inline double polygonDistance(Vec p, const std::vector<Vec>& poly) {
  double edge = 1e9;
  int sign = 0;
  bool inside = true;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec a = poly[i], b = poly[(i + 1) % poly.size()];
    edge = std::min(edge, segmentDistance(p, a, b));
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    if (s != 0) {
      if (sign == 0) sign = s;
      else if (s != sign) inside = false;
    }
  }
  return inside ? -edge : edge;
}

// The band of a line of the given width from a to b with flat ends.
inline std::vector<Vec> lineBody(Vec a, Vec b, double width) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const double nx = -(b.y - a.y) / len * width / 2, ny = (b.x - a.x) / len * width / 2;
  return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// Checks every pixel: those whose square lies wholly inside the shape carry `ink`, those wholly
// outside the background; the antialiased rim in between may be anything. Pixel (x, y) has its
// centre at (x, y), so its square reaches 0.71 from the centre. A shape whose edges all run
// between pixels can be checked with a rim below 0.5, which checks every pixel.
inline void expectShape(const DecodedPicture& picture, const std::function<double(Vec)>& distance, uint32_t ink,
                        uint32_t background, int tolerance = 1, double rim = 0.75) {
  ASSERT_FALSE(picture.empty());
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double d = distance({double(x), double(y)});
      const uint32_t got = picture.at(x, y) | 0xFF000000u;
      uint32_t want = 0;
      if (d <= -rim) want = ink | 0xFF000000u;
      else if (d >= rim) want = background | 0xFF000000u;
      else continue;
      if (maxChannelDifference(got, want) > tolerance && ++wrong <= 8) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want
                      << std::dec << " (distance " << d << ")";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace gdiptest
