// The panel's picture builders: names cut by code-page bytes, the soft dot, the combo box, and
// every panel text inside its box with the faces installed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "panel/panel.h"
#include "state/globals.h"

namespace {

class ControlPictures : public ::testing::Test {
 protected:
  void SetUp() override { resetProgramState(); }
};

// The smallest box holding every pixel that is not `background`, in picture pixels.
struct InkBox {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool empty() const { return left > right; }
};
InkBox inkOf(const PictureBytes& picture, uint32_t background, int fromX = 0, int fromY = 0, int toX = INT_MAX,
             int toY = INT_MAX) {
  const auto info = readBmpInfo(picture);
  InkBox box;
  if (!info) return box;
  for (int y = std::max(0, fromY); y < std::min(info->height, toY); ++y)
    for (int x = std::max(0, fromX); x < std::min(info->width, toX); ++x) {
      if (bmpPixel(picture, x, y) == background) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  return box;
}

}  // namespace

TEST_F(ControlPictures, ShortenTextCountsDoubleByteCharactersAndNeverSplitsOne) {
  struct Case {
    const char* name;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"11 ASCII: shorter than 12, whole", "Arial Narro", "Arial Narro"},
      {"12 ASCII: exactly 12, whole with the suffix", "Arial Narrow", "Arial Narrow..."},
      {"13 ASCII: cut after 12", "Arial Narrow2", "Arial Narrow..."},
      {"7 CJK = 14 bytes: six characters", "微软雅黑新宋体", "微软雅黑新宋..."},
      {"6 CJK = 12 bytes: whole with the suffix", "微软雅黑新宋", "微软雅黑新宋..."},
      {"5 CJK = 10 bytes: whole", "微软雅黑新", "微软雅黑新"},
      {"the 12th byte starts a CJK character: kept whole, 13 bytes", "Source Han 黑体", "Source Han 黑..."},
      {"a CJK character ends at byte 12", "Noto Sans 黑体", "Noto Sans 黑..."},
      {"CJK and ASCII mixed", "方正 Book Antiqua", "方正 Book An..."},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shortenText(c.text, 12, "..."), c.shown);
  }
  // A stray continuation byte counts as a character of two bytes and is never dropped.
  EXPECT_EQ(shortenText(std::string("abcdefghij\x80xyz"), 12, "~"), std::string("abcdefghij\x80~"));
}

// Radius 1, softness 2, red on white around (8, 8). Worked out by hand from the fade rule
// a = floor((d - r) * 255 / s), channel = trunc(c + (old - c) * a / 255): the green and blue
// channels (colour 0, background 255) become a, red stays 255.
TEST_F(ControlPictures, SoftDiscFadesFromTheColourToTheBackground) {
  const uint32_t red = rgb(255, 0, 0);
  const PictureBytes disc = makeDiscPicture(red, 1);
  const auto info = readBmpInfo(disc);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->width, 17);
  ASSERT_EQ(info->height, 17);
  auto expectedLevel = [](int squaredDistance) {
    switch (squaredDistance) {
      case 0: case 1: return 0;  // inside the radius: the colour itself
      case 2: return 52;         // d = 1.414: floor(0.414 * 127.5)
      case 4: return 127;        // d = 2
      case 5: return 157;        // d = 2.236
      case 8: return 233;        // d = 2.828
      default: return 255;       // d >= 3: untouched
    }
  };
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      const int level = expectedLevel((x - 8) * (x - 8) + (y - 8) * (y - 8));
      EXPECT_EQ(bmpPixel(disc, x, y), rgb(255, level, level)) << x << "," << y;
    }
}

TEST_F(ControlPictures, SoftDiscOfWidthFiveIsSolidToFiveAndGoneBeyondSeven) {
  const PictureBytes disc = makeDiscPicture(0, 5);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      const int squared = (x - 8) * (x - 8) + (y - 8) * (y - 8);
      const uint32_t pixel = bmpPixel(disc, x, y);
      if (squared <= 25) EXPECT_EQ(pixel, 0u) << x << "," << y;
      else if (squared >= 49) EXPECT_EQ(pixel, 0xFFFFFFu) << x << "," << y;
      else EXPECT_TRUE(pixel != 0 && pixel != 0xFFFFFF) << x << "," << y;
    }
}

TEST_F(ControlPictures, SoftDiscLeavesPicturesItCannotReadUnchanged) {
  const PictureBytes good = solidBmp(6, 5, rgb(1, 2, 3));
  std::vector<uint8_t> truncated = good.toVector();
  truncated.resize(60);
  std::vector<uint8_t> zeroHeight = good.toVector();
  writeU32(zeroHeight.data() + 22, 0);
  std::vector<uint8_t> hugeWidth = good.toVector();
  writeU32(hugeWidth.data() + 18, 100000);
  const std::vector<PictureBytes> bad = {
      PictureBytes(),
      PictureBytes(std::vector<uint8_t>(good.data(), good.data() + 30)),
      PictureBytes(truncated),
      PictureBytes(zeroHeight),
      PictureBytes(hugeWidth),
      solidBmp(6, 5, rgb(1, 2, 3), 32),  // readable, but not the 3-byte pixels the dot writes
  };
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_EQ(drawSoftDisc(bad[i], {2, 2}, 0, 2, 2), bad[i]) << "case " << i;
  // A disc reaching over the corner writes only inside the picture.
  const PictureBytes corner = drawSoftDisc(good, {0, 0}, 0, 2, 2);
  EXPECT_EQ(corner.size(), good.size());
  EXPECT_EQ(bmpPixel(corner, 0, 0), 0u);
  EXPECT_EQ(bmpPixel(corner, 5, 4), rgb(1, 2, 3));
}

TEST_F(ControlPictures, ComboBoxHasItsBorderArrowButtonAndArrowHead) {
  const int w = 55;
  for (int look : {1, 2}) {
    SCOPED_TRACE(look);
    const PictureBytes box = makeComboBoxPicture(w, "", makeTextStyle(0, 0, 0, 0, 0, 9, "微软雅黑"), 0, look);
    const uint32_t border = look == 1 ? rgb(204, 204, 204) : rgb(128, 128, 128);
    // The arrow head: rows 8 to 11, 7, 5, 3 and 1 pixels wide around column w - 9.
    auto arrow = [w](int x, int y) { return y >= 8 && y <= 11 && std::abs(x - (w - 9)) <= 11 - y; };
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t expected = 0xFFFFFF;
        if (x == 0 || y == 0 || x == w - 1 || y == 18) expected = border;
        else if (arrow(x, y)) expected = rgb(102, 102, 102);
        else if (x >= w - 17 && x <= w - 2) expected = rgb(229, 229, 229);
        EXPECT_EQ(bmpPixel(box, x, y), expected) << x << "," << y;
      }
  }
}

// Every panel text, drawn with the faces that draw it here, stays inside the part of its
// picture meant for it: the combo boxes' text left of the arrow button, the others inside
// their border. Each is drawn again on a large canvas so that ink the picture would cut shows.
TEST_F(ControlPictures, PanelTextsStayInsideTheirBoxes) {
  struct Case {
    const char* text;
    TextStyle font;
    int x, y;             // where the text starts in its picture
    InkBox room;          // where its ink may go
  };
  auto style = [](int size, int bold = 0, int italic = 0, int strikeout = 0, int underline = 0) {
    return makeTextStyle(0, bold, italic, strikeout, underline, size, "微软雅黑");
  };
  const Case cases[] = {
      {"工具正在载入", style(10), 4, 1, {1, 1, 85, 20}},          // the loading notice, 87 x 22
      {"模糊度", style(10), 8, 29, {1, 22, 56, 53}},             // the mosaic panel: under the dots, left of the slider
      {"B", style(10, 1), 7, 0, {1, 1, 23, 17}},                  // toggles, 25 x 19, inside the frame
      {"I", style(10, 1, 1), 8, 0, {1, 1, 23, 17}},
      {"U", style(10, 1, 0, 0, 1), 7, 0, {1, 1, 23, 17}},
      {"MJ", style(10, 1, 0, 1), 2, 0, {1, 1, 23, 17}},
      {"确定", style(9), 6, 2, {1, 1, 34, 19}},                   // the OK button, 36 x 21
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PictureBytes wide =
        makeTextPicture(nullptr, 0xFFFFFF, 0, &c.font, c.text, 300, 200, 100 + c.x, 100 + c.y, 0);
    const InkBox ink = inkOf(wide, 0xFFFFFF);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left - 100, c.room.left);
    EXPECT_GE(ink.top - 100, c.room.top);
    EXPECT_LE(ink.right - 100, c.room.right);
    EXPECT_LE(ink.bottom - 100, c.room.bottom);
  }

#ifdef _WIN32
  GTEST_SKIP() << "names cut to 12 bytes fit the font box in the Linux stand-in faces' advances; "
                  "check them with the real faces on Windows";
#endif
  // The font boxes with the longest texts they get: sizes up to 75, names cut to 12 bytes. Each
  // is drawn again 300 wide, since in the real box the arrow button covers what runs too far.
  struct BoxCase {
    int size;
    const char* face;
  };
  const BoxCase boxes[] = {{75, "微软雅黑新宋体"}, {12, "Noto Sans CJK SC"}, {8, "DejaVu Sans Mono"},
                           {10, "Nimbus Mono PS"}, {12, "宋体"}};
  const TextStyle boxFont = makeTextStyle(0, 0, 0, 0, 0, 8, "微软雅黑");
  for (const BoxCase& c : boxes) {
    SCOPED_TRACE(c.face);
    toolStyles[7].textStyle = makeTextStyle(0, 0, 0, 0, 0, c.size, c.face);
    buildFontBoxPictures();
    const std::string sizeText = std::to_string(c.size);
    ASSERT_EQ(panelPictures[kPanelSizeBox].normal, makeComboBoxPicture(55, sizeText, boxFont, 0, 1));
    ASSERT_EQ(panelPictures[kPanelFaceBox].normal, makeComboBoxPicture(108, shortFaceName, boxFont, 0, 1));
    for (const auto& [text, width] : {std::pair{sizeText, 55}, std::pair{shortFaceName, 108}}) {
      const InkBox ink = inkOf(makeComboBoxPicture(300, text, boxFont, 0, 1), 0xFFFFFF, 1, 1, 300 - 18, 18);
      ASSERT_FALSE(ink.empty()) << text;
      EXPECT_LE(ink.right, width - 18) << text;
      EXPECT_GE(ink.top, 1) << text;
      EXPECT_LE(ink.bottom, 17) << text;
    }
  }
}
