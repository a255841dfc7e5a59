/*
 * Tests ScratchCanvas, an in-memory drawing surface with pen, brush, background, text and
 * text-background settings. Each group of tests draws on a fresh canvas from makeCanvas and
 * compares the result pixel by pixel through everyPixel, or measures where ink landed with inkBox.
 * Rectangles and one-pixel and wide lines are tested against geometric rules, including clipping
 * and coordinates at the ends of the int range. Resizing, clearing, single points, the BMP export,
 * multi-line text with antialiased glyphs, and picture drawing with nearest-pixel scaling follow.
 */
#include "ui/scratch_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/glyphs.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;   // COLORREF 0x00BBGGRR
// In this COLORREF form, blue takes the high byte and red the low one, the reverse of the ARGB
// values given to decoded pictures.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

ScratchCanvas makeCanvas(int width, int height, uint32_t background) {
  ScratchCanvas canvas;
  // The background is set before setSize and clearCanvas, so both the newly sized area and the
  // clear take this colour.
  canvas.setBackgroundColor(background);
  canvas.setSize(width, height);
  canvas.clearCanvas();
  return canvas;
}

// Compares every pixel with expected(x, y); names the first few that differ.
testing::AssertionResult everyPixel(const ScratchCanvas& canvas, const std::function<uint32_t(int, int)>& expected) {
  std::ostringstream wrong;
  int count = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const uint32_t want = expected(x, y), got = canvas.pixel(x, y);
      if (got == want) continue;
      if (++count <= 5) wrong << " (" << x << "," << y << ") is " << std::hex << got << " not " << want << std::dec;
    }
  }
  if (count == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << count << " pixels differ:" << wrong.str();
}

struct InkBox {
  // The box starts inverted, so the first ink pixel sets all four sides and a box with no ink has
  // right < left.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
  bool empty() const { return right < left; }
};

// Only rows from fromRow up to the smaller of toRow and the canvas height are scanned; a pixel
// counts as ink when it differs from background.
InkBox inkBox(const ScratchCanvas& canvas, uint32_t background, int fromRow = 0, int toRow = INT_MAX) {
  InkBox box;
  for (int y = fromRow; y < std::min(toRow, canvas.height()); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.pixel(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// ---- drawRect ----

struct RectCase {
  const char* name;
  int penWidth;
  int x1, y1, x2, y2;
  // The expected box is in long long, so the whole-int-range case can compute right - 1 - x
  // without overflow.
  long long left, top, right, bottom;  // the box that must be covered, right and bottom exclusive
};

TEST(ScratchCanvasRect, CoversColumnsAndRowsUpToTheSecondCornerWithThePenInside) {
  const RectCase cases[] = {
      {"pen 1 outlines the box", 1, 2, 2, 9, 7, 2, 2, 9, 7},
      {"pen 0 draws like pen 1", 0, 2, 2, 9, 7, 2, 2, 9, 7},
      {"pen 3 leaves a one-pixel inside", 3, 1, 1, 8, 8, 1, 1, 8, 8},
      {"second corner first", 1, 9, 7, 2, 2, 2, 2, 9, 7},
      {"corners swapped in x only", 1, 9, 2, 2, 7, 2, 2, 9, 7},
      {"pen wider than half the box is all pen", 3, 2, 2, 6, 5, 2, 2, 6, 5},
      {"one column wide", 1, 4, 1, 5, 9, 4, 1, 5, 9},
      {"clipped on every side, pen off the canvas", 2, -3, -2, 15, 14, -3, -2, 15, 14},
      {"pen partly on the canvas", 3, -2, -1, 10, 8, -2, -1, 10, 8},
      {"zero width draws nothing", 1, 4, 2, 4, 8, 0, 0, 0, 0},
      {"zero height draws nothing", 1, 2, 5, 9, 5, 0, 0, 0, 0},
      {"entirely outside", 1, 20, 20, 30, 30, 0, 0, 0, 0},
      {"the whole int range", 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchCanvas canvas = makeCanvas(12, 10, kWhite);
    canvas.setPenWidth(c.penWidth);
    canvas.setPenColor(kRed);
    canvas.setBrushColor(kBlue);
    canvas.drawRect(c.x1, c.y1, c.x2, c.y2);
    // Pen widths of zero or less are expected to draw like width 1.
    const long long pen = std::max(c.penWidth, 1);
    EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) {
      if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return kWhite;
      // A pixel is pen when its distance to the nearest edge of the box is less than the pen
      // width. In the pen 3 case the box spans 1..7, so only (4, 4), with distance 3 on every
      // side, is left in brush colour.
      const long long fromEdge = std::min({x - c.left, c.right - 1 - x, y - c.top, c.bottom - 1 - y});
      return fromEdge < pen ? kRed : kBlue;
    }));
  }
}

TEST(ScratchCanvasRect, SameColourPenAndBrushGiveASolidSquare) {
  ScratchCanvas canvas = makeCanvas(24, 20, kWhite);
  canvas.setPenColor(0xD7B493);
  canvas.setBrushColor(0xD7B493);
  canvas.drawRect(5, 3, 19, 17);
  EXPECT_TRUE(everyPixel(canvas, [](int x, int y) {
    return x >= 5 && x < 5 + 14 && y >= 3 && y < 3 + 14 ? 0xD7B493u : kWhite;
  }));
}

// ---- drawLine ----

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::pair<int, int>> pixels;
};

// Each segment includes its first point and stops one step short of its second, whichever
// direction it runs.
TEST(ScratchCanvasLine, OnePixelLinesStopBeforeTheSecondPoint) {
  const LineCase cases[] = {
      {"horizontal", 1, 2, 6, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
      {"horizontal reversed", 6, 2, 1, 2, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {"vertical", 3, 1, 3, 5, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {"vertical reversed", 3, 5, 3, 1, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
      {"diagonal", 1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {"diagonal reversed", 5, 5, 1, 1, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
      {"rising diagonal", 1, 6, 5, 2, {{1, 6}, {2, 5}, {3, 4}, {4, 3}}},
      {"one step", 4, 4, 5, 4, {{4, 4}}},
      {"same point draws nothing", 4, 4, 4, 4, {}},
      {"end clipped", 7, 3, 40, 3, {{7, 3}, {8, 3}, {9, 3}}},
      {"start clipped", -30, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
      {"whole row from far away", INT_MIN, 7, INT_MAX, 7,
       {{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}}},
      {"diagonal across the int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
      {"outside", -5, -5, -1, -1, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchCanvas canvas = makeCanvas(10, 8, kBlack);
    canvas.setPenColor(kGreen);
    canvas.drawLine(c.x1, c.y1, c.x2, c.y2);
    const std::set<std::pair<int, int>> inked(c.pixels.begin(), c.pixels.end());
    EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) { return inked.count({x, y}) ? kGreen : kBlack; }));
  }
}

// Any slope: one pixel per step along the longer axis, within half a pixel of the ideal line,
// nothing else. Lines with far-away ends probe the jump to the first visible step.
TEST(ScratchCanvasLine, OnePixelLinesFollowTheIdealLine) {
  const int ends[][4] = {{0, 0, 11, 3},   {11, 3, 0, 0},       {2, 9, 5, 0},       {1, 1, 11, 8},
                         {11, 0, 0, 7},   {-1000, -500, 1000, 500}, {40, -90, -20, 60}, {5, 5, -7, 6},
                         {3, -2000000000, 6, 2000000000}};
  for (const auto& e : ends) {
    SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " to " << e[2] << "," << e[3]);
    ScratchCanvas canvas = makeCanvas(12, 10, kBlack);
    canvas.setPenColor(kWhite);
    canvas.drawLine(e[0], e[1], e[2], e[3]);
    // The differences are taken in double because the far-away ends span up to 4e9, past the int
    // range.
    const double dx = e[2] - static_cast<double>(e[0]), dy = e[3] - static_cast<double>(e[1]);
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // For each step along the longer axis that lands on the canvas: exactly one inked pixel,
    // at most half a pixel off the line, and only if the step lies before the second point.
    const int steps = xMajor ? canvas.width() : canvas.height();
    const int across = xMajor ? canvas.height() : canvas.width();
    for (int m = 0; m < steps; ++m) {
      SCOPED_TRACE(testing::Message() << "step " << m);
      std::vector<int> inked;
      for (int k = 0; k < across; ++k) {
        if (canvas.pixel(xMajor ? m : k, xMajor ? k : m) == kWhite) inked.push_back(k);
      }
      // t is how far the step lies along the segment in major-axis terms: 0 at the first point, 1
      // at the second.
      const double t = (xMajor ? m - e[0] : m - e[1]) / (xMajor ? dx : dy);
      if (t < 0 || t >= 1) {  // before the first point or at/after the second
        EXPECT_TRUE(inked.empty());
        continue;
      }
      const double ideal = xMajor ? e[1] + t * dy : e[0] + t * dx;
      ASSERT_LE(inked.size(), 1u);
      // An ideal point within half a pixel of the border may round off the canvas.
      if (ideal > -0.5 && ideal < across - 0.5) {
        ASSERT_EQ(inked.size(), 1u);
      }
      if (!inked.empty()) {
        // The small tolerance absorbs floating-point error when the ideal position lies exactly
        // halfway between two pixels.
        EXPECT_LE(std::abs(inked[0] - ideal), 0.5 + 1e-9);
      }
    }
  }
}

TEST(ScratchCanvasLine, PenWidthZeroAndOneDrawTheSame) {
  auto draw = [](int penWidth) {
    ScratchCanvas canvas = makeCanvas(16, 12, kWhite);
    canvas.setPenWidth(penWidth);
    canvas.setPenColor(kRed);
    canvas.setBrushColor(kBlue);
    canvas.drawLine(0, 0, 15, 7);
    canvas.drawLine(14, 11, 2, 1);
    canvas.drawLine(3, 10, 3, 2);
    canvas.drawRect(4, 3, 12, 9);
    return canvas.getCanvasPicture();
  };
  // The canvas pictures are compared as whole BMPs, so a width of 0 or -4 must draw lines and
  // rectangles byte for byte like width 1.
  EXPECT_EQ(draw(0), draw(1));
  EXPECT_EQ(draw(-4), draw(1));
}

TEST(ScratchCanvasLine, FourEdgeLinesFrameTheCanvas) {
  ScratchCanvas canvas = makeCanvas(24, 20, kBlack);
  canvas.setPenColor(0x123456);
  // Each line leaves out its second point: the top line covers x 0..22 and the last line supplies
  // (23, 0); the left line stops at (0, 18) and the bottom line supplies (0, 19); the last line
  // ends at y 20 to reach row 19.
  canvas.drawLine(0, 0, 23, 0);
  canvas.drawLine(0, 0, 0, 19);
  canvas.drawLine(0, 19, 23, 19);
  canvas.drawLine(23, 0, 23, 20);
  int edge = 0;
  EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) {
    const bool onEdge = x == 0 || y == 0 || x == 23 || y == 19;
    edge += onEdge;
    return onEdge ? 0x123456u : kBlack;
  }));
  // A 24 x 20 ring has 2 * 24 + 2 * 20 - 4 = 84 pixels.
  EXPECT_EQ(edge, 84);
}

// Wide pens: pixels whose centres lie clearly inside the stroke (distance to the segment at
// most width / 2 - 0.5) are pen, those clearly outside (width / 2 + 0.5 or more) untouched.
TEST(ScratchCanvasLine, WideLinesAreSolidAndCentredOnTheLine) {
  struct WideCase {
    const char* name;
    int width, x1, y1, x2, y2;
  };
  const WideCase cases[] = {
      {"horizontal, width 3", 3, 4, 8, 15, 8},
      {"vertical reversed, width 5", 5, 10, 14, 10, 3},
      {"diagonal, width 4", 4, 3, 3, 16, 13},
      {"ends far outside, width 6", 6, -4990, -4991, 5010, 5009},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchCanvas canvas = makeCanvas(20, 18, kWhite);
    canvas.setPenWidth(c.width);
    canvas.setPenColor(kRed);
    canvas.drawLine(c.x1, c.y1, c.x2, c.y2);
    const double ax = c.x1, ay = c.y1, bx = c.x2, by = c.y2;
    int inked = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        // t is clamped to the segment, so d is the distance to the nearest point of the segment
        // itself, not of the infinite line through it.
        const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2, 0.0, 1.0);
        const double d = std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay)));
        const uint32_t got = canvas.pixel(x, y);
        inked += got == kRed;
        // Pixels in the one-pixel band between the two thresholds may be either colour but nothing
        // in between, so the stroke has no blended edge.
        if (d <= c.width / 2.0 - 0.5) EXPECT_EQ(got, kRed) << x << "," << y;
        else if (d >= c.width / 2.0 + 0.5) EXPECT_EQ(got, kWhite) << x << "," << y;
        else EXPECT_TRUE(got == kRed || got == kWhite) << x << "," << y << " is not solid";
      }
    }
    EXPECT_GT(inked, 0);
  }
}

// ---- size, clear, points ----

TEST(ScratchCanvasSize, ResizingKeepsTheTopLeftAndFillsNewAreaWithTheBackground) {
  ScratchCanvas canvas = makeCanvas(5, 4, kBlue);
  canvas.drawPoint(0, 0, kRed);
  canvas.drawPoint(4, 3, kGreen);
  canvas.drawPoint(2, 1, kWhite);
  // Changing the background does not repaint existing pixels; it only decides the fill of area the
  // next resize adds.
  canvas.setBackgroundColor(kBlack);

  canvas.setSize(8, 6);
  ASSERT_EQ(canvas.width(), 8);
  ASSERT_EQ(canvas.height(), 6);
  auto original = [](int x, int y) {
    if (x == 0 && y == 0) return kRed;
    if (x == 4 && y == 3) return kGreen;
    if (x == 2 && y == 1) return kWhite;
    return kBlue;
  };
  EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) { return x < 5 && y < 4 ? original(x, y) : kBlack; }));

  // Shrinking loses what falls outside: growing again does not bring it back.
  canvas.setWidth(3);
  canvas.setHeight(2);
  canvas.setBackgroundColor(kWhite);
  canvas.setSize(6, 5);
  EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) { return x < 3 && y < 2 ? original(x, y) : kWhite; }));

  canvas.clearCanvas();
  EXPECT_TRUE(everyPixel(canvas, [](int, int) { return kWhite; }));
}

TEST(ScratchCanvasSize, AnEmptyCanvasIgnoresEveryOperation) {
  for (const auto& [w, h] : {std::pair{0, 0}, {0, 7}, {7, 0}, {-3, 5}, {INT_MIN, INT_MIN}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    ScratchCanvas canvas = makeCanvas(4, 4, kWhite);
    canvas.setSize(w, h);
    // Zero or negative sides in either direction must give a canvas with no pixels.
    EXPECT_EQ(canvas.width() * canvas.height(), 0);
    canvas.setPenWidth(5);
    canvas.clearCanvas();
    canvas.drawPoint(0, 0, kRed);
    canvas.drawLine(0, 0, 3, 3);
    canvas.drawRect(0, 0, 3, 3);
    canvas.writeText(0, 0, "x");
    DecodedPicture picture{1, 1, {0xFFFF0000u}};
    canvas.drawPicture(picture, 0, 0);
    canvas.drawPicture(picture, 0, 0, 5, 5);
    // kNoPixel is what pixel reports for positions outside the canvas, here every position.
    EXPECT_EQ(canvas.pixel(0, 0), ScratchCanvas::kNoPixel);
    EXPECT_TRUE(canvas.getCanvasPicture().empty());
  }
}

TEST(ScratchCanvasSize, PointsOutsideTheCanvasAreIgnored) {
  ScratchCanvas canvas = makeCanvas(3, 2, kWhite);
  // Each point lies one step off one edge, or at the int extremes, and none may wrap onto the
  // canvas.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MAX}}) canvas.drawPoint(x, y, kRed);
  canvas.drawPoint(2, 1, kRed);
  EXPECT_TRUE(everyPixel(canvas, [](int x, int y) { return x == 2 && y == 1 ? kRed : kWhite; }));
  EXPECT_EQ(canvas.pixel(3, 0), ScratchCanvas::kNoPixel);
  EXPECT_EQ(canvas.pixel(-1, 1), ScratchCanvas::kNoPixel);
}

// ---- getCanvasPicture ----

TEST(ScratchCanvasPicture, IsABottomUpPaddedBgrBmp) {
  // Width 5: 15 bytes of pixels per row, one zero pad byte to a stride of 16.
  const std::vector<std::string> art = {
      "RBBBB",
      "BRBBG",
      "BBBBR",
  };
  ScratchCanvas canvas = makeCanvas(5, 3, kBlue);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      if (art[y][x] != 'B') canvas.drawPoint(x, y, art[y][x] == 'R' ? kRed : kGreen);
    }
  }
  // The file size 102 is 54 + 3 * 16; the positive height means the rows are stored from the
  // bottom up.
  std::vector<uint8_t> want = {
      'B', 'M', 102, 0, 0, 0,  // file size 54 + 3 * 16
      0, 0, 0, 0,              // reserved
      54, 0, 0, 0,             // pixel offset
      40, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0,  // header size, width, height (positive: bottom-up)
      1, 0, 24, 0, 0, 0, 0, 0,              // planes, bits, no compression
      48, 0, 0, 0,                          // image size = stride * height
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  for (int row = 2; row >= 0; --row) {
    for (char c : art[row]) {
      const uint8_t r = c == 'R' ? 255 : 0, g = c == 'G' ? 255 : 0, b = c == 'B' ? 255 : 0;
      // The rows are appended from the last art row to the first, each pixel as blue, green, red,
      // and each row then takes one zero pad byte.
      want.insert(want.end(), {b, g, r});
    }
    want.push_back(0);
  }
  EXPECT_EQ(canvas.getCanvasPicture().toVector(), want);
}

// ---- writeText ----

TEST(ScratchCanvasText, EachLineBreakStartsALineOneFontHeightLower) {
  TextStyle style;
  style.face = "微软雅黑";
  style.size = 12;
  // The line step is read from lineMetrics for the same style, so the test holds whatever height
  // the installed face has.
  const int lineHeight = lineMetrics(style).height;
  auto write = [&](const std::string& text) {
    ScratchCanvas canvas = makeCanvas(160, 120, kWhite);
    canvas.setFont(style);
    canvas.setTextBackgroundColor(kWhite);
    canvas.writeText(10, 5, text);
    return canvas;
  };
  const ScratchCanvas one = write("HH");
  const InkBox first = inkBox(one, kWhite);
  ASSERT_FALSE(first.empty());
  EXPECT_GE(first.left, 10);
  EXPECT_GE(first.top, 5);
  // All ink of a single line stays within one line height below the text's y.
  EXPECT_LT(first.bottom, 5 + lineHeight);

  const ScratchCanvas two = write("HH\nHH");
  EXPECT_TRUE(everyPixel(two, [&](int x, int y) {
    // Above the second line's start the canvas matches the single line; below it, every pixel
    // matches the single line shifted down by lineHeight.
    if (y < 5 + lineHeight) return one.pixel(x, y);
    return one.pixel(x, y - lineHeight);
  })) << "the second line is the first one moved down by the line height";

  // A \r\n pair and a lone \r must each start exactly one new line, like \n.
  for (const char* text : {"HH\r\nHH", "HH\rHH"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const ScratchCanvas other = write(text);
    EXPECT_TRUE(everyPixel(other, [&](int x, int y) { return two.pixel(x, y); }));
  }
  const ScratchCanvas blankLine = write("HH\n\nHH");
  const InkBox third = inkBox(blankLine, kWhite, 5 + lineHeight);
  // The empty line between the two breaks pushes the third line down by two line heights.
  EXPECT_EQ(third.top, first.top + 2 * lineHeight);
}

// Glyph pixels look as they would on an opaque cell of the text background; every other pixel
// keeps what was under the text.
TEST(ScratchCanvasText, GlyphsBlendFromTheTextBackgroundAndTouchNothingElse) {
  for (const char* text : {"Hb", "gjpqy", "截图"}) {
    SCOPED_TRACE(text);
    auto write = [&](uint32_t canvasColour) {
      ScratchCanvas canvas = makeCanvas(120, 60, canvasColour);
      canvas.setTextColor(kBlack);
      canvas.setTextBackgroundColor(kRed);
      canvas.writeText(10, 5, text);
      return canvas;
    };
    const ScratchCanvas onWhite = write(kWhite), onCell = write(kRed);
    const InkBox glyphs = inkBox(onWhite, kWhite);
    ASSERT_FALSE(glyphs.empty());
    // The left bound allows ink one column to the left of the text's x.
    EXPECT_GE(glyphs.left, 9);
    EXPECT_GE(glyphs.top, 5);
    // Every inked pixel on the white canvas must equal the same pixel written over a red canvas,
    // so glyph edges blend with the text background and not with what lies under them; every pixel
    // without ink stays white.
    EXPECT_TRUE(everyPixel(onWhite, [&](int x, int y) {
      const bool inked = onWhite.pixel(x, y) != kWhite;
      return inked ? onCell.pixel(x, y) : kWhite;
    }));
    int pure = 0, blended = 0, background = 0;
    for (int y = glyphs.top; y <= glyphs.bottom; ++y) {
      for (int x = glyphs.left; x <= glyphs.right; ++x) {
        const uint32_t p = onWhite.pixel(x, y);
        pure += p == kBlack;
        background += p == kRed;
        blended += p != kBlack && p != kWhite && p != kRed;
      }
    }
    EXPECT_GT(pure, 0);
    EXPECT_GT(blended, 0) << "antialiased edges blend from the text background";
    // A pure red pixel inside the ink box would mean a text-background cell was painted between or
    // around the glyphs.
    EXPECT_EQ(background, 0) << "no cell between and around the glyphs";
  }
}

// The program stacks text lines 15 pixels apart (the magnifier's readout, multi-line pictures)
// while the installed faces are 17 (9 pt) and 19 (10 pt) pixels high: a lower line written
// later must leave the ink of the line above alone. Drawn as the readout is, white on red with
// red as the text background, where an erased descender turns transparent.
TEST(ScratchCanvasText, ALineFifteenPixelsLowerKeepsTheDescendersAbove) {
  struct StackCase {
    const char* face;
    int size;
    const char* lower;
  };
  const StackCase cases[] = {
      {"新宋体", 9, "gjpqy"}, {"新宋体", 10, "gjpqy"}, {"微软雅黑", 9, "gjpqy"},
      {"微软雅黑", 10, "gjpqy"}, {"新宋体", 9, "截图工具"}, {"微软雅黑", 10, "截图工具"},
  };
#ifdef _WIN32
  // The skip comes after the cases are built but before anything is drawn, so on Windows no case
  // runs.
  GTEST_SKIP() << "the Windows faces at 9 and 10 pt are shorter than the 15-pixel step, so no line reaches the next";
#endif
  constexpr int kX = 7, kY = 7, kStep = 15;
  for (const StackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << c.size << " pt over " << c.lower);
    TextStyle style;
    style.face = c.face;
    style.size = c.size;
    auto write = [&](std::initializer_list<std::pair<int, const char*>> lines) {
      ScratchCanvas canvas = makeCanvas(150, 40, kRed);
      canvas.setFont(style);
      canvas.setTextColor(kWhite);
      canvas.setTextBackgroundColor(kRed);
      for (const auto& [y, text] : lines) canvas.writeText(kX, y, text);
      return canvas;
    };
    const ScratchCanvas upper = write({{kY, "gjpqy"}});
    const ScratchCanvas lower = write({{kY + kStep, c.lower}});
    const ScratchCanvas both = write({{kY, "gjpqy"}, {kY + kStep, c.lower}});
    // Without upper ink in the lower line's rows the test would pass trivially, so this is
    // required first.
    ASSERT_FALSE(inkBox(upper, kRed, kY + kStep).empty()) << "the descenders reach the next line's rows";
    EXPECT_TRUE(everyPixel(both, [&](int x, int y) {
      // The lower line's ink wins where it has any; everywhere else the upper line alone must show
      // through, descenders included.
      return lower.pixel(x, y) != kRed ? lower.pixel(x, y) : upper.pixel(x, y);
    })) << "both lines are each line alone, one over the other";
  }
}

TEST(ScratchCanvasText, TextFarOutsideTheCanvasDrawsNothing) {
  ScratchCanvas canvas = makeCanvas(30, 20, kWhite);
  canvas.setTextBackgroundColor(kRed);
  for (const auto& [x, y] : {std::pair{INT_MIN, 0}, {INT_MAX, 0}, {0, INT_MIN}, {0, INT_MAX}, {-400, 3}, {3, 200}}) {
    // The positions include the int extremes, so line-height steps and text extents from them must
    // not wrap around onto the canvas.
    canvas.writeText(x, y, "Hello\nworld\n截图");
  }
  EXPECT_TRUE(everyPixel(canvas, [](int, int) { return kWhite; }));
}

// ---- drawPicture ----

TEST(ScratchCanvasPictures, DrawnClippedAtTheirPlaceAndScaledByNearestPixel) {
  // 2 x 2 opaque picture: R G / B W (ARGB).
  const DecodedPicture picture{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}};
  // The ARGB pixels above, converted to COLORREF, in the same row and column order.
  const uint32_t source[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  struct PictureCase {
    const char* name;
    int x, y, w, h;  // w, h 0: natural size
  };
  const PictureCase cases[] = {
      {"natural size", 3, 1, 0, 0},
      {"clipped top-left", -1, -1, 0, 0},
      {"clipped bottom-right", 6, 4, 0, 0},
      {"doubled", 1, 0, 4, 4},
      {"stretched 3 x 1", 0, 2, 6, 2},
      {"shrunk to one pixel", 4, 3, 1, 1},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchCanvas canvas = makeCanvas(7, 5, kBlack);
    const int w = c.w ? c.w : 2, h = c.h ? c.h : 2;
    if (c.w) canvas.drawPicture(picture, c.x, c.y, c.w, c.h);
    else canvas.drawPicture(picture, c.x, c.y);
    EXPECT_TRUE(everyPixel(canvas, [&](int x, int y) {
      if (x < c.x || y < c.y || x >= c.x + w || y >= c.y + h) return kBlack;
      // The source pixel under the target pixel's centre.
      const int sx = static_cast<int>(std::floor((x - c.x + 0.5) * 2 / w));
      const int sy = static_cast<int>(std::floor((y - c.y + 0.5) * 2 / h));
      return source[sy][sx];
    }));
  }
}

TEST(ScratchCanvasPictures, EmptyPicturesAndSizesDrawNothing) {
  ScratchCanvas canvas = makeCanvas(4, 4, kWhite);
  const DecodedPicture red{1, 1, {0xFFFF0000u}};
  canvas.drawPicture(DecodedPicture{}, 0, 0);
  // A picture whose pixel list is shorter than width times height must be skipped entirely, not
  // drawn in part.
  canvas.drawPicture(DecodedPicture{2, 2, {0xFFFF0000u}}, 0, 0);  // too few pixels for its size
  canvas.drawPicture(red, 1, 1, 0, 3);
  canvas.drawPicture(red, 1, 1, -2, -2);
  // These placements either have no size or end before column and row 0, so none of them may mark
  // the canvas.
  canvas.drawPicture(red, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  canvas.drawPicture(red, INT_MIN, INT_MIN);
  canvas.drawPicture(red, INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // ends at column and row -2
  EXPECT_TRUE(everyPixel(canvas, [](int, int) { return kWhite; }));
  canvas.drawPicture(red, -2000000000, -3, INT_MAX, 5);  // ends at column 147483646, row 1
  // The 1 x 1 red picture, stretched over rows -3..1 and past the right edge, covers every column
  // of rows 0 and 1 and nothing below them.
  EXPECT_TRUE(everyPixel(canvas, [](int, int y) { return y < 2 ? kRed : kWhite; }));
}

}  // namespace
