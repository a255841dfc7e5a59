// The translucent polyline that grows a point at a time, against the slow and obvious route:
// the whole line stroked at once on a fresh copy of the picture after every point.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "gdip_fixtures.h"

namespace {

using namespace gdiptest;

constexpr int kWidth = 96, kHeight = 72;

class GrowingPolyline : public testing::Test {
 protected:
  void SetUp() override { resetGdipInstances(); }
  void TearDown() override { resetGdipInstances(); }
};

// Every pixel different, in every channel: a wrong blend or a pixel left out shows.
PictureBytes noise(uint32_t seed) {
  return makeBmp(kWidth, kHeight, 32, [seed](int x, int y) {
    uint32_t h = seed ^ static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13, h *= 0x5BD1E995u, h ^= h >> 15;
    return h & 0xFFFFFF;
  });
}

bool makeRoundPen(GdipPen& pen, uint32_t argb, float width) {
  return pen.createSolidPen(argb, width) && pen.setStartCap(kLineCapRound) && pen.setEndCap(kLineCapRound);
}

// The whole line through points[0 .. count) stroked at once over the picture.
DecodedPicture wholeLine(const PictureBytes& picture, uint32_t argb, float width, const std::vector<Point>& points,
                         size_t count) {
  GdipImage image;
  GdipGraphics graphics;
  GdipPen pen;
  EXPECT_TRUE(image.loadFromPicture(picture) && graphics.fromImage(image) &&
              graphics.setSmoothingMode(kSmoothingAntiAlias) && makeRoundPen(pen, argb, width));
  EXPECT_TRUE(graphics.strokePolyline(pen, std::vector<Point>(points.begin(), points.begin() + count)));
  return decodePicture(image.saveToPicture());
}

// A hand's path: steps of up to `stride` pixels, many of them back over the way it came (so
// the line crosses itself, doubles back and turns sharp corners), some not moving, and now and
// then a long jump across the picture.
std::vector<Point> pointerPath(std::mt19937& random, int count, int stride) {
  std::vector<Point> path{{static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight)}};
  while (static_cast<int>(path.size()) < count) {
    Point p = path.back();
    if (random() % 12 == 0) {
      p = {static_cast<int>(random() % kWidth), static_cast<int>(random() % kHeight)};
    } else {
      p.x += static_cast<int>(random() % (2 * stride + 1)) - stride;
      p.y += static_cast<int>(random() % (2 * stride + 1)) - stride;
    }
    p.x = std::clamp(p.x, -3, kWidth + 2);  // a little past the edges, as a pen's band reaches
    p.y = std::clamp(p.y, -3, kHeight + 2);
    path.push_back(p);
  }
  return path;
}

struct Tally {
  int rimPixels = 0;     // near an edge of the whole line
  int rimDifferent = 0;  // of those, not the same as the whole line's
  int largest = 0;       // largest channel difference there
  int elsewhere = 0;     // pixels well inside or well outside the line that differ: must be none
};

// Well inside the line, where the same line 3 pixels narrower still reaches (so the whole pixel
// is covered), and well outside, where the line 3 pixels wider does not reach, the growing line
// must show exactly what the whole line shows. In between both are antialiased and may differ:
// where distant parts of the line meet within a pixel, the whole line adds their coverages, the
// growing line takes the larger.
void compareStep(const DecodedPicture& grown, const DecodedPicture& whole, const DecodedPicture* narrower,
                 const DecodedPicture& wider, Tally& tally, const std::string& where) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = narrower && (narrower->at(x, y) & 0xFF) != 0;
      const bool outside = (wider.at(x, y) & 0xFF) == 0;
      const int d = maxChannelDifference(grown.at(x, y), whole.at(x, y));
      if (inside || outside) {
        if (d != 0 && ++tally.elsewhere <= 5) {
          ADD_FAILURE() << where << ": pixel (" << x << ", " << y << ") " << (inside ? "inside" : "outside")
                        << " the line is " << std::hex << grown.at(x, y) << ", not " << whole.at(x, y);
        }
        continue;
      }
      ++tally.rimPixels;
      if (d != 0) ++tally.rimDifferent;
      tally.largest = std::max(tally.largest, d);
    }
  }
}

struct Stroke {
  std::string name;
  float width;
  uint32_t argb;
  std::vector<Point> points;
};

// Grows the stroke a point at a time over a noisy picture and compares every step with the whole
// line stroked at once. Returns the steps compared.
int growAndCompare(const Stroke& stroke, uint32_t seed, Tally& tally) {
  const PictureBytes picture = noise(seed);
  const PictureBytes black = solidBmp(kWidth, kHeight, 0);
  Surface grown(kWidth, kHeight, 0);
  GdipImage base;
  GdipStrokeMask mask;
  GdipPen pen;
  EXPECT_TRUE(grown.image.loadFromPicture(picture) && grown.graphics.fromImage(grown.image) &&
              grown.graphics.setSmoothingMode(kSmoothingAntiAlias) && base.loadFromPicture(picture) &&
              mask.createMask(grown.image) && makeRoundPen(pen, stroke.argb, stroke.width));
  const std::vector<Point>& points = stroke.points;
  for (size_t n = 2; n <= points.size(); ++n) {
    EXPECT_TRUE(grown.graphics.extendPolyline(pen, std::vector<Point>(points.begin(), points.begin() + n), base, mask));
    std::string where = stroke.name + ", width " + std::to_string(static_cast<int>(stroke.width)) + ", points";
    for (size_t k = 0; k < n; ++k) where += " " + std::to_string(points[k].x) + "," + std::to_string(points[k].y);
    // Opaque white on black: a pixel's channels are the line's coverage of it.
    std::optional<DecodedPicture> narrower;
    if (stroke.width > 3) narrower = wholeLine(black, 0xFFFFFFFFu, stroke.width - 3, points, n);
    compareStep(grown.read(), wholeLine(picture, stroke.argb, stroke.width, points, n),
                narrower ? &*narrower : nullptr, wholeLine(black, 0xFFFFFFFFu, stroke.width + 3, points, n), tally,
                where);
    if (tally.elsewhere > 0) return static_cast<int>(n - 1);
  }
  return static_cast<int>(points.size() - 1);
}

TEST_F(GrowingPolyline, ShowsWhatStrokingTheWholeLineShowsAfterEveryPoint) {
  constexpr uint32_t kTint = 0x96F0C020u;  // the highlighter's alpha, 150
  std::vector<Stroke> strokes = {
      {"a click that does not move", 9, kTint, {{40, 30}, {40, 30}}},
      {"a click, then a line", 9, kTint, {{40, 30}, {40, 30}, {52, 34}, {60, 30}}},
      // Exact reversals, and pieces that end on the point they start from.
      {"back and forth along a row", 9, kTint, {{30, 36}, {50, 36}, {30, 36}, {50, 36}, {40, 36}, {50, 36}, {30, 36}}},
      {"back and forth, thin", 3, kTint, {{30, 36}, {34, 36}, {30, 36}, {34, 36}, {30, 36}, {34, 36}, {30, 37}}},
      {"round a box and back to the first point", 7, kTint, {{30, 20}, {60, 20}, {60, 50}, {30, 50}, {30, 20}}},
      // The loop is as long as the last piece, which starts and ends at (40, 30): stroked as a
      // closed figure, it would have a sharp corner there, far longer than the round end.
      {"round a loop back onto its corner", 9, kTint, {{40, 60}, {40, 30}, {60, 30}, {62, 20}, {78, 22}, {40, 30}}},
      {"across itself", 5, kTint, {{10, 10}, {80, 60}, {80, 10}, {10, 60}, {45, 5}}},
      {"off the picture's edges and back", 9, kTint, {{-3, 40}, {5, 74}, {99, 70}, {90, -3}, {40, 40}}},
  };
  std::mt19937 random(20240607);
  // Wine's GDI+ leaves holes where a wide line doubles back on a slant, so the whole line that
  // a random path is compared with would be wrong there.
  const int randomPaths = underWine() ? 0 : 40;
  for (int i = 0; i < randomPaths; ++i) {
    const float width = static_cast<float>(1 + 2 * (i % 5));  // 1, 3, .. 9
    const uint32_t argb = 0x96000000u | static_cast<uint32_t>(random() & 0xFFFFFF);
    strokes.push_back({"random path " + std::to_string(i), width, argb,
                       pointerPath(random, 40, 1 + static_cast<int>(random() % 9))});
  }
  Tally tally;
  int steps = 0;
  for (size_t i = 0; i < strokes.size() && tally.elsewhere == 0; ++i) steps += growAndCompare(strokes[i], i, tally);
  // Where two distant parts of the line meet within a pixel, it shows the larger of their two
  // coverages where the whole line shows their sum: that rim pixel is a little lighter.
  std::printf("growing polyline: %d steps, %d rim pixels, %d differ (%.2f %%), largest difference %d\n", steps,
              tally.rimPixels, tally.rimDifferent, 100.0 * tally.rimDifferent / tally.rimPixels, tally.largest);
  RecordProperty("largest_rim_difference", tally.largest);
  EXPECT_EQ(tally.elsewhere, 0);
  EXPECT_LT(tally.rimDifferent * 50, tally.rimPixels);  // under 2 % of the rim
  if (randomPaths == 0) GTEST_SKIP() << "the random paths: Wine's GDI+ leaves holes where a line doubles back on a slant";
}

// The engine adds a point a call; a call may bring several, and each is merged as if it came alone.
TEST_F(GrowingPolyline, SeveralNewPointsInOneCallDrawWhatOnePointACallDraws) {
  const std::vector<Point> points = {{10, 10}, {30, 12}, {31, 40}, {12, 30}, {50, 20}, {52, 21}, {80, 60}};
  auto grow = [&](const std::vector<size_t>& counts) {
    Surface s(kWidth, kHeight, 0xFFFFFF);
    GdipImage base;
    GdipStrokeMask mask;
    GdipPen pen;
    EXPECT_TRUE(base.loadFromPicture(solidBmp(kWidth, kHeight, 0xFFFFFF)) && mask.createMask(s.image) &&
                makeRoundPen(pen, 0x9620A0F0u, 7));
    for (size_t n : counts)
      EXPECT_TRUE(s.graphics.extendPolyline(pen, std::vector<Point>(points.begin(), points.begin() + n), base, mask));
    return s.image.saveToPicture();
  };
  EXPECT_EQ(grow({2, 5, 7}), grow({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(grow({7}), grow({2, 3, 4, 5, 6, 7}));
}

TEST_F(GrowingPolyline, RefusesWhatItCannotGrowAndLeavesThePictureAlone) {
  Surface s(8, 6, 0xFFFFFF);
  GdipImage base, otherSize;
  GdipStrokeMask mask, noMask;
  GdipPen round, flat, texture;
  GdipTextureBrush brush;
  ASSERT_TRUE(base.loadFromPicture(solidBmp(8, 6, 0xFFFFFF)) && otherSize.loadFromPicture(solidBmp(6, 8, 0xFFFFFF)) &&
              mask.createMask(s.image) && makeRoundPen(round, 0x96FF0000u, 3) && flat.createSolidPen(0x96FF0000u, 3) &&
              brush.createTexture(base) && texture.createBrushPen(brush, 3) &&
              texture.setStartCap(kLineCapRound) && texture.setEndCap(kLineCapRound));
  const PictureBytes before = s.image.saveToPicture();
  const std::vector<Point> line = {{1, 1}, {6, 4}};
  struct Row {
    const char* name;
    std::function<bool()> call;
  };
  const Row rows[] = {
      {"flat ends", [&] { return s.graphics.extendPolyline(flat, line, base, mask); }},
      {"a texture, not one colour", [&] { return s.graphics.extendPolyline(texture, line, base, mask); }},
      {"a base of another size", [&] { return s.graphics.extendPolyline(round, line, otherSize, mask); }},
      {"no mask", [&] { return s.graphics.extendPolyline(round, line, base, noMask); }},
      {"one point", [&] { return s.graphics.extendPolyline(round, {{1, 1}}, base, mask); }},
      {"a mask of another size",
       [&] { return mask.createMask(otherSize) && s.graphics.extendPolyline(round, line, base, mask); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gdiplusStatus = 0;
    EXPECT_FALSE(row.call());
    EXPECT_EQ(gdiplusStatus, kGdipInvalidParameter);
  }
  EXPECT_EQ(s.image.saveToPicture(), before);
  // Fewer points than the mask has drawn: not the same line.
  ASSERT_TRUE(mask.createMask(s.image));
  ASSERT_TRUE(s.graphics.extendPolyline(round, {{1, 1}, {6, 4}, {2, 5}}, base, mask));
  EXPECT_FALSE(s.graphics.extendPolyline(round, line, base, mask));
  EXPECT_EQ(gdiplusStatus, kGdipInvalidParameter);
}

}  // namespace
