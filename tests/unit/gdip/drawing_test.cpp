// Pixels drawn through the wrapper objects: pens, caps, brushes, images.
#include <gtest/gtest.h>

#include "gdip_fixtures.h"

namespace {

using namespace gdiptest;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

class GdipDrawing : public testing::Test {
 protected:
  void SetUp() override { resetGdipInstances(); }
  void TearDown() override { resetGdipInstances(); }
};

TEST_F(GdipDrawing, OddPenWidthsAtWholePixelsStrokeCrispRectangles) {
  // Pixel centres sit on whole coordinates: the outline of (3, 2, 6, 4) with an odd width covers
  // whole pixels only, with square (mitred) corners.
  for (int width : {1, 3}) {
    SCOPED_TRACE(width);
    Surface s(14, 11, kWhite);
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, static_cast<float>(width)));
    ASSERT_TRUE(s.graphics.strokeRectangle(pen, 3, 2, 6, 4));
    const double h = width / 2.0;
    expectShape(s.read(), [h](Vec p) {
      const double outer = std::max({3 - h - p.x, p.x - 9 - h, 2 - h - p.y, p.y - 6 - h});
      const double inner = std::min({p.x - (3 + h), 9 - h - p.x, p.y - (2 + h), 6 - h - p.y});
      return std::max(outer, inner);
    }, kRed, kWhite, 0, 0.25);
  }
}

// Pixel centres on whole coordinates: a 1-pixel line between whole points covers exactly the
// pixels from one end to the other, in their row or column, antialiased or not.
TEST_F(GdipDrawing, OnePixelLinesCoverExactlyTheirPixels) {
  struct Row {
    const char* name;
    float x1, y1, x2, y2;
    PixelBox covered;
  };
  const Row rows[] = {{"along row 2", 0, 2, 5, 2, {0, 2, 6, 1}},
                      {"down column 6, bottom to top", 6, 7, 6, 1, {6, 1, 1, 7}},
                      {"along the last row", 1, 8, 3, 8, {1, 8, 3, 1}}};
  for (int mode : {kSmoothingAntiAlias, 3}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (mode == 3 ? ", not antialiased" : ", antialiased"));
      Surface s(9, 9, kWhite, mode);
      GdipPen pen;
      ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kBlue, 1));
      ASSERT_TRUE(s.graphics.strokeLine(pen, row.x1, row.y1, row.x2, row.y2));
      const DecodedPicture picture = s.read();
      // Flat ends stop at the end points, which cuts their pixels in half: they may go either way.
      for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
          const bool end = (x == row.x1 && y == row.y1) || (x == row.x2 && y == row.y2);
          if (end) continue;
          const uint32_t got = picture.at(x, y) & 0xFFFFFF;
          EXPECT_EQ(got, row.covered.contains(x, y) ? kBlue : kWhite) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(GdipDrawing, SmoothingModeFourAntialiasesAndModeThreeDoesNot) {
  if (underWine()) GTEST_SKIP() << "Wine's GDI+ draws without antialiasing";
  for (int mode : {kSmoothingAntiAlias, 3}) {
    SCOPED_TRACE(mode);
    Surface s(20, 12, kWhite, mode);
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, 2));
    ASSERT_TRUE(s.graphics.strokeLine(pen, 2, 2, 17, 9));
    const DecodedPicture picture = s.read();
    int blended = 0, inked = 0;
    for (uint32_t p : picture.pixels) {
      const uint32_t rgb = p & 0xFFFFFF;
      if (rgb == kRed) ++inked;
      else if (rgb != kWhite) ++blended;
    }
    EXPECT_GT(inked, 5);
    if (mode == kSmoothingAntiAlias) EXPECT_GT(blended, 10);
    else EXPECT_EQ(blended, 0);
  }
}

TEST_F(GdipDrawing, LineCapsShapeTheEnds) {
  // A 5-pixel line from (5, 6) to (14, 6): round ends reach 2.5 pixels beyond the end points,
  // flat ends stop at them, mixed ends do each their own.
  struct Row {
    const char* name;
    int startCap, endCap;
  };
  const Row rows[] = {{"round both", kLineCapRound, kLineCapRound},
                      {"flat both", kLineCapFlat, kLineCapFlat},
                      {"flat start, round end", kLineCapFlat, kLineCapRound},
                      {"square start, flat end", kLineCapSquare, kLineCapFlat}};
  const Vec a{5, 6}, b{14, 6};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Surface s(20, 13, kWhite);
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kBlue, 5));
    ASSERT_TRUE(pen.setStartCap(row.startCap));
    ASSERT_TRUE(pen.setEndCap(row.endCap));
    ASSERT_TRUE(s.graphics.strokeLine(pen, 5, 6, 14, 6));
    auto end = [](int cap, Vec at, double outward) {
      return [=](Vec p) {
        if (cap == kLineCapRound) return std::hypot(p.x - at.x, p.y - at.y) - 2.5;
        if (cap == kLineCapSquare) return polygonDistance(p, lineBody(at, {at.x + outward * 2.5, at.y}, 5));
        return 1e9;
      };
    };
    const auto startShape = end(row.startCap, a, -1), endShape = end(row.endCap, b, +1);
    expectShape(s.read(), [&](Vec p) {
      return std::min({polygonDistance(p, lineBody(a, b, 5)), startShape(p), endShape(p)});
    }, kBlue, kWhite);
  }
}

// A custom cap from a triangle with its tip at the line's end, 3 units to each side at 6 units back.
void makeHeadCap(GdipCustomCap& cap) {
  GdipPath fill, noStroke;
  ASSERT_TRUE(fill.createPath());
  ASSERT_TRUE(fill.addPolygon({{0, 0}, {-3, -6}, {3, -6}}));
  ASSERT_TRUE(cap.createCustomCap(fill, noStroke, kLineCapFlat, 0));
}

TEST_F(GdipDrawing, CustomCapIsInPenWidthsAndFollowsTheLine) {
  struct Row {
    const char* name;
    float width;
    Vec from, to;
  };
  const Row rows[] = {{"width 1, rightwards", 1, {3, 12}, {25, 12}},
                      {"width 2, rightwards", 2, {3, 12}, {25, 12}},
                      {"width 2, upwards", 2, {12, 25}, {12, 3}},
                      {"width 1, diagonal", 1, {2, 2}, {20, 20}}};
  bool skipped = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (underWine() && row.width < 2) {
      skipped = true;
      continue;
    }
    Surface s(28, 28, kWhite);
    GdipCustomCap head;
    makeHeadCap(head);
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, row.width));
    ASSERT_TRUE(pen.setCustomEndCap(head));
    ASSERT_TRUE(head.deleteCap());  // the pen keeps its own copy
    ASSERT_TRUE(s.graphics.strokeLine(pen, float(row.from.x), float(row.from.y), float(row.to.x), float(row.to.y)));
    const double len = std::hypot(row.to.x - row.from.x, row.to.y - row.from.y);
    const Vec d{(row.to.x - row.from.x) / len, (row.to.y - row.from.y) / len};  // outward at the end
    const Vec n{d.y, -d.x};
    const double w = row.width;
    auto capPoint = [&](double cx, double cy) { return Vec{row.to.x + w * (cx * n.x + cy * d.x), row.to.y + w * (cx * n.y + cy * d.y)}; };
    const std::vector<Vec> head3 = {capPoint(0, 0), capPoint(-3, -6), capPoint(3, -6)};
    expectShape(s.read(), [&](Vec p) {
      return std::min(polygonDistance(p, lineBody(row.from, row.to, w)), polygonDistance(p, head3));
    }, kRed, kWhite);
  }
  if (skipped) GTEST_SKIP() << "Wine's GDI+ draws no custom caps on 1-pixel pens";
}

TEST_F(GdipDrawing, ArrowCapHasItsTipAtTheLinesStart) {
  // Height 4 and width 3 pen widths at pen width 2: a filled triangle from the tip at (4, 10) to
  // a base 8 pixels along the line and 6 pixels wide.
  Surface s(28, 20, kWhite);
  GdipArrowCap tail;
  ASSERT_TRUE(tail.createArrowCap(4, 3, true));
  EXPECT_EQ(tail.arrowNative, tail.handle());
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kBlue, 2));
  ASSERT_TRUE(pen.setCustomStartCap(tail));
  ASSERT_TRUE(s.graphics.strokeLine(pen, 4, 10, 24, 10));
  const std::vector<Vec> triangle = {{4, 10}, {12, 7}, {12, 13}};
  expectShape(s.read(), [&](Vec p) {
    return std::min(polygonDistance(p, lineBody({4, 10}, {24, 10}, 2)), polygonDistance(p, triangle));
  }, kBlue, kWhite);
}

TEST_F(GdipDrawing, TexturePenTilesItsImageFromTheTargetsOrigin) {
  // A 4 x 3 texture of twelve colours: every painted pixel (x, y) must show texel (x % 4, y % 3),
  // wherever the line runs.
  auto texel = [](int x, int y) { return static_cast<uint32_t>(0x102030 + 0x150000 * (x % 4) + 0x002A00 * (y % 3)); };
  GdipImage texture;
  ASSERT_TRUE(texture.loadFromPicture(makeBmp(4, 3, 24, texel)));
  GdipTextureBrush brush;
  ASSERT_TRUE(brush.createTexture(texture));
  EXPECT_EQ(brush.brushNative, brush.handle());
  GdipPen pen;
  ASSERT_TRUE(pen.createBrushPen(brush, 7));
  Surface s(26, 17, kWhite);
  ASSERT_TRUE(s.graphics.strokeLine(pen, 2, 8, 23, 8));
  const DecodedPicture picture = s.read();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double d = polygonDistance({double(x), double(y)}, lineBody({2, 8}, {23, 8}, 7));
      if (d > -0.75) continue;
      ASSERT_EQ(picture.at(x, y) & 0xFFFFFF, texel(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_F(GdipDrawing, TranslucentPolylineKeepsOneTintWhereItCrossesItself) {
  // Half-transparent red over white: (255, 127, 127) everywhere, the crossing at (10, 10)
  // included; a doubled crossing would be (255, 63, 63).
  Surface s(21, 21, kWhite);
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0x80FF0000u, 3));
  ASSERT_TRUE(pen.setStartCap(kLineCapRound));
  ASSERT_TRUE(pen.setEndCap(kLineCapRound));
  ASSERT_TRUE(s.graphics.strokePolyline(pen, {{2, 2}, {18, 18}, {18, 2}, {2, 18}}));
  const DecodedPicture picture = s.read();
  const uint32_t tint = 0xFFFF7F7F;
  for (Point p : {Point{10, 10}, Point{18, 10}, Point{6, 6}, Point{14, 6}}) {
    EXPECT_LE(maxChannelDifference(picture.at(p.x, p.y), tint), 2)
        << "pixel (" << p.x << ", " << p.y << ") is " << std::hex << picture.at(p.x, p.y);
  }
}

TEST_F(GdipDrawing, APolylineThatEndsWhereItBeganKeepsItsRoundEnds) {
  // Round the box (5, 6)-(14, 12) and back to (5, 6), 5 pixels wide: the three corners on the way
  // are mitred square, but (5, 6) is where the line starts and ends, with a round end each, not
  // a fourth corner. (3, 4) lies in the square a corner would fill, 2.8 from (5, 6): outside the
  // round ends' radius of 2.5, its square only partly covered.
  Surface s(20, 18, kWhite);
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kBlue, 5));
  ASSERT_TRUE(pen.setStartCap(kLineCapRound));
  ASSERT_TRUE(pen.setEndCap(kLineCapRound));
  ASSERT_TRUE(s.graphics.strokePolyline(pen, {{5, 6}, {14, 6}, {14, 12}, {5, 12}, {5, 6}}));
  const DecodedPicture picture = s.read();
  for (Point corner : {Point{16, 4}, Point{16, 14}, Point{3, 14}}) {
    EXPECT_EQ(picture.at(corner.x, corner.y) & 0xFFFFFF, kBlue) << corner.x << ", " << corner.y;
  }
  if (underWine()) GTEST_SKIP() << "Wine's GDI+ draws without antialiasing: no pixel is partly covered";
  const uint32_t start = picture.at(3, 4) & 0xFFFFFF;
  EXPECT_NE(start, kBlue);
  EXPECT_NE(start, kWhite);
}

TEST_F(GdipDrawing, ImagesAreDrawnAtTheirNaturalSize) {
  // A 3 x 2 picture whose header claims 72 dpi lands pixel for pixel at (4, 5).
  auto source = [](int x, int y) { return static_cast<uint32_t>(0x112233 * (1 + x + 3 * y)); };
  PictureBytes bmp = makeBmp(3, 2, 24, source);
  writeU32(bmp.mutableData() + 38, 2835);  // pixels per metre, x and y
  writeU32(bmp.mutableData() + 42, 2835);
  GdipImage small;
  ASSERT_TRUE(small.loadFromPicture(bmp));
  Surface s(10, 9, kWhite);
  ASSERT_TRUE(s.graphics.drawImage(small, 4, 5));
  const DecodedPicture picture = s.read();
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
      EXPECT_EQ(picture.at(x, y) & 0xFFFFFF, inside ? source(x - 4, y - 5) : kWhite) << x << ", " << y;
    }
  }
}

TEST_F(GdipDrawing, EllipseTouchesItsBoundingBoxOnlyAtTheAxes) {
  Surface s(17, 13, kWhite);
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, 1));
  ASSERT_TRUE(s.graphics.strokeEllipse(pen, 2, 2, 12, 8));
  const DecodedPicture picture = s.read();
  for (Point p : {Point{2, 6}, Point{14, 6}, Point{8, 2}, Point{8, 10}}) {
    EXPECT_GT(maxChannelDifference(picture.at(p.x, p.y), 0xFFFFFFFF), 100) << p.x << ", " << p.y;
  }
  for (Point p : {Point{2, 2}, Point{14, 10}, Point{8, 6}, Point{0, 0}}) {
    EXPECT_EQ(picture.at(p.x, p.y) & 0xFFFFFF, kWhite) << p.x << ", " << p.y;
  }
}

TEST_F(GdipDrawing, GraphicsDrawsIntoItsImageUntilTheImageIsReloaded) {
  Surface s(6, 5, kWhite);
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, 1));
  ASSERT_TRUE(s.graphics.strokeLine(pen, 0, 1, 5, 1));
  EXPECT_EQ(s.read().at(3, 1) & 0xFFFFFF, kRed);

  // Reloading the image leaves the old graphics drawing into pixels nobody sees: harmless, and
  // the fresh image stays as loaded.
  const PictureBytes blue = solidBmp(6, 5, kBlue);
  ASSERT_TRUE(s.image.loadFromPicture(blue));
  EXPECT_TRUE(s.graphics.strokeLine(pen, 0, 3, 5, 3));
  EXPECT_EQ(s.image.saveToPicture(), blue);
}

TEST_F(GdipDrawing, CallsWithoutTheirObjectsFailWithInvalidParameter) {
  Surface s(6, 5, kWhite);
  const PictureBytes before = s.image.saveToPicture();
  GdipPen noPen;
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFF000000u | kRed, 1));
  GdipGraphics noGraphics;
  GdipImage noImage;
  GdipPath path;
  struct Row {
    const char* name;
    std::function<bool()> call;
  };
  const Row rows[] = {
      {"line without pen", [&] { return s.graphics.strokeLine(noPen, 0, 0, 5, 5); }},
      {"rectangle without graphics", [&] { return noGraphics.strokeRectangle(pen, 0, 0, 3, 3); }},
      {"image without image", [&] { return s.graphics.drawImage(noImage, 0, 0); }},
      {"polyline of one point", [&] { return s.graphics.strokePolyline(pen, {{1, 1}}); }},
      {"smoothing mode out of range", [&] { return s.graphics.setSmoothingMode(9); }},
      {"polygon of two points", [&] { return path.createPath() && path.addPolygon({{0, 0}, {1, 1}}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gdiplusStatus = 0;
    EXPECT_FALSE(row.call());
    EXPECT_EQ(gdiplusStatus, kGdipInvalidParameter);
  }
  EXPECT_EQ(s.image.saveToPicture(), before);
}

}  // namespace
