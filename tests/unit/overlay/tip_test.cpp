// The tip balloon's picture and its place beside the pointer.
#include <gtest/gtest.h>

#include "overlay/tip.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kFrame = 0x808080;

// The rightmost column inside the frame holding a pixel that is not white; 0 for none.
int lastInkedColumn(const PictureBytes& p, int w, int h) {
  for (int x = w - 2; x > 0; --x)
    for (int y = 1; y < h - 1; ++y)
      if (bmpPixel(p, x, y) != kWhite) return x;
  return 0;
}

}  // namespace

// Cut to the last inked column + 6, 23 high, framed in grey on all four edges; the text's ink
// stays inside the frame. An empty text leaves the 6 pixels of the margin.
TEST(TipPicture, CutToItsInkAndFramed) {
  for (const char* text : {"退出", "Bold gyp", "复制选中区域到剪贴板", ""}) {
    const PictureBytes p = makeTipPicture(text);
    const auto info = readBmpInfo(p);
    ASSERT_TRUE(info) << text;
    const int w = info->width, h = info->height;
    EXPECT_EQ(h, kTipHeight);
    EXPECT_LE(w, codePageLength(text) * 9 + 6);
    const int inked = lastInkedColumn(p, w, h);
    if (*text) EXPECT_EQ(inked, w - 6) << text;
    else EXPECT_EQ(w, 6);
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(bmpPixel(p, x, 0), kFrame) << text;
      ASSERT_EQ(bmpPixel(p, x, h - 1), kFrame) << text;
    }
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(bmpPixel(p, 0, y), kFrame) << text;
      ASSERT_EQ(bmpPixel(p, w - 1, y), kFrame) << text;
    }
  }
}

// The balloon's text does not reach past the box: written on a taller canvas its ink lies in
// rows 1 .. 21, inside the frame of the 23-pixel balloon.
TEST(TipPicture, TheInstalledFaceFitsTheHeight) {
  resetScratchCanvas(scratchCanvas);
  ScratchCanvas& c = scratchCanvas;
  c.setBackgroundColor(kWhite);
  c.setSize(300, 60);
  c.clearCanvas();
  TextStyle font;
  font.face = "微软雅黑";
  c.setFont(font);
  c.setTextColor(0x606060);
  c.setTextBackgroundColor(kWhite);
  c.writeText(5, 3, "复制选中区域 gjpqy ÁÉ");
  int top = 60, bottom = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x)
      if (c.pixel(x, y) != kWhite) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(top, 1);
  EXPECT_LE(bottom, kTipHeight - 2);
}

TEST(TipPlace, BesideThePointerAndOffTheEdges) {
  const struct {
    Point pointer, at;
  } cases[] = {
      {{100, 100}, {115, 120}},
      {{1919, 1079}, {1800, 1057}},  // bottom-right: left of the pointer
      {{100, 1070}, {115, 1057}},    // bottom: moved up
      {{1850, 500}, {1860, 520}},    // right: kept on the screen
      {{1844, 500}, {1859, 520}},    // one left of the right edge rule
  };
  for (const auto& c : cases) EXPECT_EQ(tipPlace(c.pointer, 60, 23, 1920, 1080), c.at) << c.pointer.x << "," << c.pointer.y;
}
