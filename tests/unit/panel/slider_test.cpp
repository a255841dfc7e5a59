// The mosaic's blur slider: the value under the pointer, the knob and the filled track at the
// ends, and a knob drag that re-pixelates the mosaic only when the value changes.
#include <gtest/gtest.h>

#include <vector>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/gdip/gdip_native.h"
#include "annotation/mosaic.h"
#include "app/capture_window.h"
#include "art.h"
#include "fake_platform.h"
#include "panel/panel.h"
#include "panel/slider.h"
#include "state/globals.h"
#include "toolbar/toolbar.h"

namespace {

std::vector<uint32_t> pixelsOf(const PictureBytes& bmp) {
  std::vector<uint32_t> pixels;
  const auto info = readBmpInfo(bmp);
  for (int y = 0; info && y < info->height; ++y)
    for (int x = 0; x < info->width; ++x) pixels.push_back(bmpPixel(bmp, x, y));
  return pixels;
}

constexpr int kParked = -1000;
constexpr uint32_t kFill = rgb(54, 151, 255);
constexpr uint32_t kTrack = rgb(226, 226, 226);

class Slider : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 640;
    fake.height = 480;
    fake.screen = patternBmp(640, 480);
    startProgram();
    fake.press(PointerButton::Left, 100, 100);
    fake.release(PointerButton::Left, 500, 300);
    fake.advance(10);
  }
  static int panel(int index) { return panelSprites[static_cast<size_t>(index)]; }
  static Point place(int index) { return {mainStage.spriteLeft(panel(index)), mainStage.spriteTop(panel(index))}; }
  void click(int sprite) {
    const int x = mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2;
    const int y = mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2;
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    fake.advance(10);
  }
  // A pixel of the knob's ring: its hole and corners are keyed out and catch nothing.
  static Point onTheRing() {
    const Point at = place(kPanelKnob);
    for (int dy = 0; dy < 14; ++dy)
      for (int dx = 0; dx < 14; ++dx)
        if (mainStage.hitTest(at.x + dx, at.y + dy) == panel(kPanelKnob)) return {at.x + dx, at.y + dy};
    ADD_FAILURE() << "the knob catches no pixel";
    return at;
  }
  FakePlatform fake;
};

}  // namespace

TEST_F(Slider, ValueUnderThePointer) {
  // The defaults: 2 to 25 over 110 pixels, one step every 110 / 23 pixels.
  struct Row {
    int px, value;
  };
  const Row rows[] = {{90, 2}, {99, 2}, {100, 2}, {104, 2}, {105, 3}, {110, 4}, {209, 24}, {210, 25}, {211, 25}, {400, 25}};
  for (const Row& r : rows) EXPECT_EQ(sliderValueAt(r.px, 100, 110), r.value) << "pointer at " << r.px;
}

// At value 2 the knob stands 4 pixels before the track and 9 pixels are filled; at 25 it stands
// at 106 and the whole track is filled. The track's ends are rounded by four lighter pixels.
TEST_F(Slider, KnobAndFillAtBothEnds) {
  struct Row {
    int value, knobX, filled;
  };
  for (const Row& r : {Row{2, -4, 9}, Row{25, 106, 110}}) {
    SCOPED_TRACE(r.value);
    blurSlider.value = r.value;
    showSlider(200, 50);
    EXPECT_EQ(place(kPanelKnob), (Point{200 + r.knobX, 45}));
    EXPECT_EQ(place(kPanelTrack), (Point{200, 50}));
    const Sprite& track = *mainStage.sprite(panel(kPanelTrack));
    ASSERT_EQ(track.shownWidth, 110);
    ASSERT_EQ(track.shownHeight, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 110; ++x) {
        const bool corner = (x == 0 || x == 109) && (y == 0 || y == 3);
        const uint32_t want = !corner ? (x < r.filled ? kFill : kTrack) : x == 0 ? rgb(197, 225, 255) : rgb(247, 247, 247);
        ASSERT_EQ(bmpPixel(track.picture, x, y), want) << x << ", " << y;
      }
  }
  hideSlider();
  EXPECT_EQ(place(kPanelKnob), (Point{kParked, kParked}));
  EXPECT_EQ(place(kPanelTrack), (Point{kParked, kParked}));
}

TEST_F(Slider, DraggingTheKnobRepixelatesOnlyWhenTheValueChanges) {
  click(toolbarSprites[6]);  // the mosaic tool
  ASSERT_EQ(editorState.currentTool, 7);
  ASSERT_EQ(mosaicPicture, pixelate(mosaicBase, 5));
  const Point track = place(kPanelTrack);
  ASSERT_NE(track.x, kParked);

  const Point ring = onTheRing();
  fake.press(PointerButton::Left, ring.x, ring.y);
  EXPECT_EQ(sliderTimer.period(), kSliderKnobDrag);

  // Past the right end, and off the track vertically: only the column counts.
  fake.movePointer(track.x + 300, track.y + 90);
  fake.advance(10);
  EXPECT_EQ(blurSlider.value, 25);
  EXPECT_EQ(place(kPanelKnob), (Point{track.x + 106, track.y - 5}));
  EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, 25));

  // A pointer that moves within one step does no work: the pictures stay the very same.
  const long long calls = gdipCallCount();
  const PictureBytes mosaic = mosaicPicture;
  const PictureBytes trackPicture = mainStage.sprite(panel(kPanelTrack))->picture;
  fake.movePointer(track.x + 200, track.y);
  fake.advance(30);
  EXPECT_EQ(gdipCallCount(), calls);
  EXPECT_TRUE(mosaicPicture.sharesBufferWith(mosaic));
  EXPECT_TRUE(mainStage.sprite(panel(kPanelTrack))->picture.sharesBufferWith(trackPicture));

  fake.movePointer(track.x + 20, track.y);  // 20 * 23 / 110 = 4 steps up from 2
  fake.advance(10);
  EXPECT_EQ(blurSlider.value, 6);
  EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, 6));
  EXPECT_FALSE(mosaicPicture.sharesBufferWith(mosaic));

  // Released anywhere: the drag ends, the value stays where the last tick left it, and the
  // mosaic image holds its picture for the next stroke.
  fake.release(PointerButton::Left, 5, 470);
  EXPECT_EQ(sliderTimer.period(), 0);
  ASSERT_NE(mosaicImage.handle(), nullptr);
  EXPECT_EQ(pixelsOf(mosaicImage.saveToPicture()), pixelsOf(mosaicPicture));
  fake.movePointer(track.x, track.y);
  fake.advance(30);
  EXPECT_EQ(blurSlider.value, 6);

  // Another tool and back: the knob shows the last value, the mosaic is made at it.
  click(toolbarSprites[0]);
  EXPECT_EQ(place(kPanelKnob).x, kParked);
  click(toolbarSprites[6]);
  EXPECT_EQ(place(kPanelKnob), (Point{track.x + 19 - 4, track.y - 5}));  // 4 * 110 / 23 = 19.1
  EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, 6));
}
