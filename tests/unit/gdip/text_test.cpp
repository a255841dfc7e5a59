// Fonts, and text drawn and measured in a layout rectangle.
#include <gtest/gtest.h>

#include <climits>

#include "gdip_fixtures.h"

namespace {

using namespace gdiptest;

constexpr uint32_t kWhite = 0xFFFFFF;
const RectF kUnbounded{5, 4, 10000, 10000};  // the text tool's layout: top-left at the point

// Resetting before and after each test keeps fonts and brushes from one test out of another.
class GdipText : public testing::Test {
 protected:
  void SetUp() override { resetGdipInstances(); }
  void TearDown() override { resetGdipInstances(); }

  // Measures on a throwaway 4 x 4 surface that only supplies a graphics; bounds starts at -1 so a
  // call that writes nothing cannot pass as a result.
  RectF measure(const std::string& text, const GdipFont& font, RectF layout = kUnbounded) {
    Surface s(4, 4, kWhite);
    GdipStringFormat noFormat;
    RectF bounds{-1, -1, -1, -1};
    EXPECT_TRUE(s.graphics.measureString(text, font, layout, noFormat, bounds));
    return bounds;
  }
};

// The bounds of every non-white pixel plus the inked count per row; the INT_MAX and INT_MIN
// starting values make the first inked pixel set all four bounds, and a count of 0 means no ink.
struct Ink {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
  std::vector<int> perRow;
  bool empty() const { return count == 0; }
};

Ink inkOf(const DecodedPicture& picture) {
  Ink ink;
  ink.perRow.assign(static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Only the colour bits are compared, so anti-aliased grey counts as ink and alpha is
      // ignored.
      if ((picture.at(x, y) & 0xFFFFFF) == kWhite) continue;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
      ++ink.perRow[static_cast<size_t>(y)];
    }
  }
  return ink;
}

// Draws black text with the default format in the unbounded layout on a white surface and returns
// the ink; 160 x 60 unless asked otherwise.
Ink drawn(const std::string& text, const GdipFont& font, int width = 160, int height = 60) {
  Surface s(width, height, kWhite);
  GdipSolidBrush black;
  EXPECT_TRUE(black.createSolid(0xFF000000u));
  GdipStringFormat noFormat;
  EXPECT_TRUE(s.graphics.drawString(text, font, black, kUnbounded, noFormat));
  return inkOf(s.read());
}

TEST_F(GdipText, WideTextCountsUtf16Units) {
  struct Row {
    const char* text;
    size_t units;
  };
  // A character beyond U+FFFF takes a surrogate pair, so the emoji counts 2 units, while each
  // Chinese character counts 1.
  const Row rows[] = {{"", 0}, {"abc", 3}, {"中文", 2}, {"截图A", 3}, {"\xF0\x9F\x98\x80", 2}};
  for (const Row& row : rows) EXPECT_EQ(toWideText(row.text).size(), row.units) << row.text;
}

// Bytes that begin no well-formed sequence become one U+FFFD each: nothing is dropped, and the
// valid text around them comes through as it is.
TEST_F(GdipText, IllFormedUtf8BecomesOneReplacementCharacterAByte) {
  constexpr char16_t R = 0xFFFD;
  struct Row {
    const char* probe;
    std::string text;
    std::u16string wide;
  };
  // Overlong, surrogate and out-of-range leads give one replacement per byte, not one per
  // sequence; the last row shows that the largest valid code point still converts, as a surrogate
  // pair.
  const Row rows[] = {
      {"a stray continuation byte", "a\x80" "b", {u'a', R, u'b'}},
      {"an overlong slash", "\xC0\xAF", {R, R}},
      {"an overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
      {"a surrogate", "\xED\xA0\x80", {R, R, R}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"cut short before the end", "\xE4\xB8", {R, R}},
      {"cut short before a letter", "\xE4\xB8x\xE4\xB8\xAD", {R, R, u'x', u'\u4E2D'}},
      {"the largest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
  };
  for (const Row& row : rows) EXPECT_EQ(toWideText(row.text), row.wide) << row.probe;
}

TEST_F(GdipText, ChineseTextIsMeasuredAndDrawnWhole) {
  if (underWine() && chineseFacesMissing()) GTEST_SKIP() << "this Wine prefix has no stand-in for 微软雅黑";
  GdipFont font;
  ASSERT_TRUE(font.createFont("微软雅黑", 20, 0));
  // One, two and three glyphs are measured so that the width each added glyph brings can be
  // compared.
  const RectF one = measure("中", font), two = measure("中文", font), three = measure("中文字", font);
  EXPECT_EQ(three.x, kUnbounded.x);
  EXPECT_EQ(three.y, kUnbounded.y);
#ifndef _WIN32  // GDI+'s default layout pads each line by a sixth of an em at either end
  EXPECT_NEAR(three.width, 3 * one.width, one.width * 0.2);
#endif
  // Each added glyph widens the text by the same amount, so going from one glyph to three adds
  // twice what going from one to two adds, within a pixel.
  EXPECT_NEAR(three.width - one.width, 2 * (two.width - one.width), 1);  // a glyph's width each
  EXPECT_GE(two.width - one.width, 15);
  EXPECT_NEAR(three.height, one.height, 1);
  EXPECT_GE(one.width, 15);

  // The ink lies inside the measured bounds and spans more than two of the three glyphs.
  const Ink ink = drawn("中文字", font);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, three.x - 1);
  EXPECT_LE(ink.right, three.x + three.width + 1);
  EXPECT_GE(ink.top, three.y - 1);
  EXPECT_LE(ink.bottom, three.y + three.height + 1);
  // More than 40 pixels of ink at a 20-unit font is wider than two glyphs, so the third was drawn
  // too.
  EXPECT_GT(ink.right - ink.left + 1, 2 * 20);
}

TEST_F(GdipText, LineBreaksStartNewLinesAndNarrowLayoutsWrap) {
  GdipFont font;
  ASSERT_TRUE(font.createFont("DejaVu Sans", 16, 0));
  const RectF line = measure("ab", font);
  // LF and CRLF must both give two lines of the same width as one.
  for (const char* twoLines : {"ab\ncd", "ab\r\ncd"}) {
    SCOPED_TRACE(twoLines);
    const RectF both = measure(twoLines, font);
    EXPECT_NEAR(both.height, 2 * line.height, 1);
    EXPECT_NEAR(both.width, line.width, 2);
  }
  // A 60-wide layout forces wrapping: no line is wider than 60 and the four words take at least
  // three lines.
  const RectF narrow = measure("one two three four", font, {0, 0, 60, 10000});
  EXPECT_LE(narrow.width, 60);
  EXPECT_GE(narrow.height, 3 * line.height - 1);

  // Empty text measures 0 by 0 and draws no ink.
  const RectF nothing = measure("", font);
  EXPECT_EQ(nothing.width, 0);
  EXPECT_EQ(nothing.height, 0);
  EXPECT_TRUE(drawn("", font).empty());
}

TEST_F(GdipText, EachFontStyleBitChangesTheInk) {
  // "iii" has no long horizontal stroke of its own: underline and strikeout add one, the
  // underline below the strikeout.
  auto longestRun = [](const Ink& ink) { return *std::max_element(ink.perRow.begin(), ink.perRow.end()); };
  // Scans from the bottom, so it finds the lowest row with a run at least atLeast wide, or -1 if
  // there is none.
  auto runRow = [](const Ink& ink, int atLeast) {
    for (int y = static_cast<int>(ink.perRow.size()) - 1; y >= 0; --y) {
      if (ink.perRow[static_cast<size_t>(y)] >= atLeast) return y;
    }
    return -1;
  };
  GdipFont regularFont;
  ASSERT_TRUE(regularFont.createFont("DejaVu Sans", 24, 0));
  const Ink regular = drawn("iii", regularFont);
  ASSERT_FALSE(regular.empty());
  const int textWidth = regular.right - regular.left + 1;

  GdipFont font;
  ASSERT_TRUE(font.createFont("DejaVu Sans", 24, kFontStyleBold));
  // Bold must ink more than a quarter more pixels than regular.
  EXPECT_GT(drawn("iii", font).count, regular.count * 5 / 4);

  ASSERT_TRUE(font.createFont("DejaVu Sans", 24, kFontStyleItalic));
  const Ink italic = drawn("iii", font);
  EXPECT_NE(italic.perRow, regular.perRow);
  EXPECT_GT(italic.right, regular.right);  // the tops lean right

  // Without decoration no row is inked across three quarters of the text, so the later checks can
  // only pass through an underline or strikeout line.
  EXPECT_LT(longestRun(regular), textWidth * 3 / 4);
  if (underWine()) GTEST_SKIP() << "Wine's GDI+ draws no underline or strikeout";
  ASSERT_TRUE(font.createFont("DejaVu Sans", 24, kFontStyleUnderline));
  const Ink underline = drawn("iii", font);
  ASSERT_TRUE(font.createFont("DejaVu Sans", 24, kFontStyleStrikeout));
  const Ink strikeout = drawn("iii", font);
  EXPECT_GE(longestRun(underline), textWidth * 3 / 4);
  EXPECT_GE(longestRun(strikeout), textWidth * 3 / 4);
  // Row indices grow downward, so a larger row for the underline places it below the strikeout.
  EXPECT_GT(runRow(underline, textWidth * 3 / 4), runRow(strikeout, textWidth * 3 / 4));
}

TEST_F(GdipText, OnlyInstalledFacesGiveFonts) {
  const bool chineseMissing = underWine() && chineseFacesMissing();
  for (const char* face : {"宋体", "新宋体", "微软雅黑", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    // Only the Latin face is checked when the Chinese faces are absent.
    if (chineseMissing && std::string(face) != "DejaVu Sans") continue;
    GdipFont font;
    EXPECT_TRUE(font.createFont(face, 12, 0));
    EXPECT_NE(font.handle(), nullptr);
  }
  const int natives = gdipLiveNatives();
  GdipFont missing;
  EXPECT_FALSE(missing.createFont("No Such Face Anywhere", 12, 0));
  EXPECT_EQ(missing.handle(), nullptr);
  EXPECT_EQ(gdipLiveNatives(), natives);  // the temporary family is gone too

  // Drawing and measuring with it fail and leave the picture alone.
  Surface s(30, 20, kWhite);
  const PictureBytes before = s.image.saveToPicture();
  GdipSolidBrush black;
  ASSERT_TRUE(black.createSolid(0xFF000000u));
  GdipStringFormat noFormat;
  // Preset so that a failed measure can be seen to leave the rectangle untouched.
  RectF bounds{1, 2, 3, 4};
  EXPECT_FALSE(s.graphics.drawString("abc", missing, black, kUnbounded, noFormat));
  EXPECT_EQ(gdiplusStatus, kGdipInvalidParameter);
  EXPECT_FALSE(s.graphics.measureString("abc", missing, kUnbounded, noFormat, bounds));
  EXPECT_EQ(bounds, (RectF{1, 2, 3, 4}));
  EXPECT_EQ(s.image.saveToPicture(), before);
  // The skip comes last, so the missing-face and failure checks still run first.
  if (chineseMissing) GTEST_SKIP() << "the Chinese faces: this Wine prefix has no stand-in for them";
}

}  // namespace
