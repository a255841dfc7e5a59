/*
 * Checks SpriteStage and EditStage: sprite ids, layer order, hit testing, pointer and wheel
 * events, zoom, tint, brightness, transparency, dirty-box repainting, deferred crops and captures.
 * Many tests compare the painted frame with referencePixel, a slow per-pixel compositor that
 * applies the rules over the paint order. Seeded random scenes drive the fast paths and
 * incremental repaints, and each resulting frame must match that reference exactly. EventLog turns
 * each event callback into a line of text, so a whole sequence of events can be compared as one
 * vector. Each test builds its own stage and calls reset before creating sprites.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "art.h"
#include "ui/edit_stage.h"
#include "ui/sprite_stage.h"

namespace {

// Colours passed to rgb and bmpPixel keep red in the low byte, as the channel extraction in
// referencePixel shows. kBlack is the literal 0 and serves as the transparent key in several
// tests.
const uint32_t kRed = rgb(255, 0, 0), kBlue = rgb(0, 0, 255), kGreen = rgb(0, 255, 0), kBlack = 0;

// A frame composed from scratch, pixel by pixel, straight from the rules: the reference the
// compositor's fast paths are compared with.
uint32_t referencePixel(const SpriteStage& stage, int x, int y) {
  // The accumulators start at zero, so a pixel that no sprite covers composes to opaque black.
  int r = 0, g = 0, b = 0;
  // paintOrder runs from bottom to top, so each later sprite blends over what the earlier ones
  // left.
  for (int id : stage.paintOrder()) {
    const Sprite& s = *stage.sprite(id);
    // Skips sprites without a shown width (no picture), pixels outside the sprite's box, and
    // sprites at transparency 100 or more.
    if (s.shownWidth <= 0 || !s.box().contains(x, y) || s.transparency >= 100) continue;
    // Maps a shown column back to a source column with an 8-bit fixed-point scale that is
    // truncated before use. Example: 19 columns shown as 150 give 256*19/150 = 32, so shown column
    // 143 reads 143*32/256 = 17 and column 144 reads 18.
    const int sx = static_cast<int>((x - s.x) * (256LL * s.info->width / s.shownWidth) / 256);
    const int sy = static_cast<int>((y - s.y) * (256LL * s.info->height / s.shownHeight) / 256);
    const uint32_t c = bmpPixel(s.picture, sx, sy);
    // A pixel equal to the key colour is not blended at all, so whatever lies below shows through
    // unchanged.
    if (s.transparent && c == *s.transparent) continue;
    int pr = c & 0xff, pg = c >> 8 & 0xff, pb = c >> 16 & 0xff;
    // Brightness truncates each channel, so 255 at 40 % becomes 102.
    pr = pr * s.brightness / 100;
    pg = pg * s.brightness / 100;
    pb = pb * s.brightness / 100;
    if (s.tintPercent > 0) {
      // Moves a channel by tintPercent of its distance to the tint channel, rounding half away
      // from zero. At 50 %, 0 toward 255 gives 127.5, which rounds to 128; 255 toward 0 gives 255
      // - 127.5, which becomes 127.
      auto toward = [&](int v, int t) {
        const double d = (t - v) * s.tintPercent / 100.0;
        return v + static_cast<int>(d >= 0 ? d + 0.5 : d - 0.5);
      };
      pr = toward(pr, s.tintColor & 0xff);
      pg = toward(pg, s.tintColor >> 8 & 0xff);
      pb = toward(pb, s.tintColor >> 16 & 0xff);
    }
    // keep is the opacity share, and the +50 rounds to nearest. Example: a new channel of 200 over
    // 100 with keep 70 gives (14000 + 3000 + 50) / 100 = 170.
    const int keep = 100 - s.transparency;
    r = (pr * keep + r * (100 - keep) + 50) / 100;
    g = (pg * keep + g * (100 - keep) + 50) / 100;
    b = (pb * keep + b * (100 - keep) + 50) / 100;
  }
  // A frame word has its alpha byte set and red in bits 16 to 23, the reverse of the rgb layout;
  // tests use frameWord to convert expected colours.
  return 0xff000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Walks every stage pixel, indexing rows by frameStride rather than width, and stops at the first
// mismatch so that a broken frame reports one failure instead of thousands.
void expectFrameMatchesReference(const SpriteStage& stage, const std::string& what) {
  for (int y = 0; y < stage.height(); ++y)
    for (int x = 0; x < stage.width(); ++x) {
      const uint32_t want = referencePixel(stage, x, y);
      const uint32_t got = stage.frame()[y * stage.frameStride() + x];
      if (want != got) {
        ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << std::hex << got << ", want " << want;
        return;
      }
    }
}

// Gathers every SpriteStage event as a text line in arrival order. The callbacks capture this, so
// the log must outlive any events the stage raises.
struct EventLog {
  std::vector<std::string> lines;
  void attach(SpriteStage& s) {
    auto add = [this](std::string l) { lines.push_back(std::move(l)); };
    // The trailing int parameter of the press and release callbacks is not logged.
    s.events.leftPressed = [add](int x, int y, int) { add("left pressed " + std::to_string(x) + "," + std::to_string(y)); };
    s.events.leftReleased = [add](int x, int y, int) { add("left released " + std::to_string(x) + "," + std::to_string(y)); };
    // Right presses are logged without their position; only left presses and releases carry
    // coordinates.
    s.events.rightPressed = [add](int, int, int) { add("right pressed"); };
    s.events.objectLeftPressed = [add](int id) { add("object left pressed " + std::to_string(id)); };
    s.events.objectLeftReleased = [add](int id, int p) { add("object left released " + std::to_string(id) + " " + std::to_string(p)); };
    s.events.objectRightPressed = [add](int id) { add("object right pressed " + std::to_string(id)); };
    s.events.objectRightReleased = [add](int id) { add("object right released " + std::to_string(id)); };
    s.events.enterObject = [add](int id, int p) { add("enter " + std::to_string(id) + " " + std::to_string(p)); };
    s.events.leaveObject = [add](int id, int p) { add("leave " + std::to_string(id) + " " + std::to_string(p)); };
    s.events.wheel = [add](int n, int k) { add("wheel " + std::to_string(n) + " " + std::to_string(k)); };
  }
};

}  // namespace

TEST(SpriteStage, IdsCountFromOneAndUnknownIdsDoNothing) {
  SpriteStage stage;
  stage.reset(10, 10);
  // Ids start at 1 and rise by one with each creation, so the hundredth sprite gets 100.
  EXPECT_EQ(stage.createSprite(0, 0), 1);
  for (int i = 2; i < 100; ++i) stage.createSprite(0, 0);
  EXPECT_EQ(stage.createSprite(0, 0), 100);

  // 0, a negative id and one past the last id must all leave the stage untouched, and every getter
  // must answer 0 for them.
  for (int bad : {0, -1, 101}) {
    SCOPED_TRACE(bad);
    stage.moveSprite(bad, 5, 5);
    stage.setSpritePicture(bad, solidBmp(2, 2, kRed));
    stage.setSpriteLayer(bad, 3);
    stage.setSpriteZoom(bad, 2000);
    stage.setSpriteTint(bad, kRed, 50);
    stage.setSpriteTransparency(bad, 50);
    EXPECT_EQ(stage.spriteLeft(bad), 0);
    EXPECT_EQ(stage.spriteTop(bad), 0);
    EXPECT_EQ(stage.spriteWidth(bad), 0);
    EXPECT_EQ(stage.spriteHeight(bad), 0);
  }
  // The calls with bad ids neither added nor removed a sprite.
  EXPECT_EQ(stage.paintOrder().size(), 100u);
}

TEST(SpriteStage, LayerInsertionRules) {
  // Each case creates three sprites on layer 0 and then applies its layer writes in the listed
  // order; order is the expected paintOrder, bottom first.
  struct Case { const char* name; std::vector<std::pair<int, int>> layerWrites; std::vector<int> order; };
  // Sprites 1..3 created on layer 0 in that order, then the writes (id, layer).
  const Case cases[] = {
      {"same layer paints in creation order", {}, {1, 2, 3}},
      {"writing the current layer keeps the place", {{1, 0}}, {1, 2, 3}},
      {"a higher layer goes on top", {{1, 5}}, {2, 3, 1}},
      {"joining another's layer puts it above that sprite", {{3, 2}, {1, 2}}, {2, 3, 1}},
      {"a lower layer goes under everything", {{1, 1}, {2, 1}, {3, 0}}, {3, 1, 2}},
      {"topmost of its layer, under higher layers", {{1, 4}, {2, 2}, {3, 2}}, {2, 3, 1}},
  };
  // Every case gets a fresh stage, so no ordering carries over from an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteStage stage;
    stage.reset(4, 4);
    for (int i = 0; i < 3; ++i) stage.createSprite(0, 0);
    for (auto [id, layer] : c.layerWrites) stage.setSpriteLayer(id, layer);
    EXPECT_EQ(stage.paintOrder(), c.order);
  }
}

TEST(SpriteStage, NewSpriteLandsAfterEverySpriteOfItsLayerOrLower) {
  SpriteStage stage;
  stage.reset(4, 4);
  const int a = stage.createSprite(0, 0);
  // Sprite a now sits on layer 2, above layer 0.
  stage.setSpriteLayer(a, 2);
  // The new sprite starts on layer 0 and goes after every sprite of layer 0 or lower, which places
  // it below a.
  const int b = stage.createSprite(0, 0);  // layer 0: below a
  EXPECT_EQ(stage.paintOrder(), (std::vector<int>{b, a}));
}

TEST(SpriteStage, HitTestingHonoursTransparentColourNotTransparency) {
  SpriteStage stage;
  stage.reset(8, 8);
  const int below = stage.createSprite(0, 0);
  stage.setSpritePicture(below, solidBmp(8, 8, kBlue));
  const int above = stage.createSprite(2, 2);
  // The ring covers stage pixels 2 to 4 on each axis, and its black centre at (3,3) is the key
  // colour.
  stage.setSpritePicture(above, bmpFromArt({"rrr", "rkr", "rrr"}, {{'r', kRed}, {'k', kBlack}}), kBlack);

  EXPECT_EQ(stage.hitTest(2, 2), above);
  EXPECT_EQ(stage.hitTest(3, 3), below) << "a transparent-colour pixel lets the press through";
  // The box spans [2,5), so column and row 5 already belong to the sprite below.
  EXPECT_EQ(stage.hitTest(5, 5), below) << "right and bottom edges are outside";
  EXPECT_EQ(stage.hitTest(4, 4), above);
  stage.setSpriteTransparency(above, 100);
  // Transparency only changes painting; hit testing still sees the sprite.
  EXPECT_EQ(stage.hitTest(2, 2), above) << "transparency 100 still catches presses";
  EXPECT_EQ(stage.hitTest(-1, 0), 0);

  // The newly created sprite is the topmost one and covers (0,0), but it has no picture and so no
  // size.
  const int empty = stage.createSprite(0, 0);
  EXPECT_EQ(stage.spriteWidth(empty), 0);
  EXPECT_EQ(stage.hitTest(0, 0), below) << "a sprite without a picture catches nothing";

  // A ring that catches its whole box still shows what lies below through its hole.
  stage.setSpriteTransparency(above, 0);
  // Catching the whole box changes only hit testing: the key pixel catches the press, but painting
  // still skips it.
  stage.setSpriteCatchesWholeBox(above, true);
  EXPECT_EQ(stage.hitTest(3, 3), above) << "the hole catches the press";
  EXPECT_EQ(stage.hitTest(5, 5), below) << "the box ends where it did";
  stage.paintDirty();
  // (3,3) is the ring's key pixel, so the paint shows the blue sprite below through the hole.
  EXPECT_EQ(stage.frame()[3 * stage.frameStride() + 3], frameWord(kBlue)) << "the hole is still not painted";
}

TEST(SpriteStage, PointerEventsComeInOrder) {
  SpriteStage stage;
  stage.reset(20, 10);
  const int a = stage.createSprite(0, 0);
  stage.setSpritePicture(a, solidBmp(5, 5, kRed));
  const int b = stage.createSprite(5, 0);
  stage.setSpritePicture(b, solidBmp(5, 5, kBlue));
  EventLog log;
  log.attach(stage);

  // Moving onto sprite a raises enter before any press.
  stage.pointerMoved(1, 1);
  stage.pointerPressed(PointerButton::Left, 1, 1, 0);
  stage.pointerMoved(6, 1);  // dragged from a onto b
  stage.pointerReleased(PointerButton::Left, 6, 1, 0);
  stage.pointerMoved(15, 8);  // off every sprite
  stage.pointerPressed(PointerButton::Left, 15, 8, 0);
  stage.pointerReleased(PointerButton::Left, 15, 8, 0);
  stage.pointerPressed(PointerButton::Right, 6, 2, 0);
  stage.pointerReleased(PointerButton::Right, 6, 2, 0);

  // Each generic left press or release comes before its object event. Leave comes before enter
  // while dragging. Pressing at a new spot raises enter first. A right release raises only the
  // object event. The trailing numbers are the values the stage passes to the callbacks.
  const std::vector<std::string> want = {
      "enter 1 0",
      "left pressed 1,1", "object left pressed 1",
      "leave 1 1", "enter 2 1",
      "left released 6,1", "object left released 2 1",
      "leave 2 0",
      "left pressed 15,8", "object left pressed 0",
      "left released 15,8", "object left released 0 -1",
      "enter 2 0",
      "right pressed", "object right pressed 2",
      "object right released 2",
  };
  EXPECT_EQ(log.lines, want);
  // After the last release, no sprite counts as pressed.
  EXPECT_EQ(stage.pressedId(), 0);
}

TEST(SpriteStage, WheelCountsWholeNotches) {
  SpriteStage stage;
  stage.reset(4, 4);
  EventLog log;
  log.attach(stage);
  // 240 makes two notches of 120.
  stage.wheelTurned(240, kKeyCtrl);
  stage.wheelTurned(-120, 0);
  // A lone 60 logs nothing. It adds up with the next 60 into one notch, which is reported with the
  // key state of the turn that completed it.
  stage.wheelTurned(60, 0);
  stage.wheelTurned(60, kKeyShift);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"wheel 2 1", "wheel -1 0", "wheel 1 2"}));
}

TEST(SpriteStage, ZoomUsesEightBitFixedPointNearestNeighbour) {
  // 19 columns, each its own grey level, so every shown column says which it came from.
  std::vector<std::string> rows(19, std::string(19, ' '));
  std::map<char, uint32_t> colours;
  for (int c = 0; c < 19; ++c) {
    const char ch = static_cast<char>('a' + c);
    // Column c gets red c*10, so the red channel of a shown pixel tells which source column it
    // came from.
    colours[ch] = rgb(static_cast<uint32_t>(c * 10), 0, 0);
    for (auto& row : rows) row[static_cast<size_t>(c)] = ch;
  }
  SpriteStage stage;
  stage.reset(160, 160);
  const int id = stage.createSprite(0, 0);
  stage.setSpritePicture(id, bmpFromArt(rows, colours));
  // A zoom given once applies to both axes, in thousandths and truncated: 19 * 7895 / 1000 =
  // 150.005, which gives 150.
  stage.setSpriteZoom(id, 7895);
  ASSERT_EQ(stage.spriteWidth(id), 150);
  ASSERT_EQ(stage.spriteHeight(id), 150);
  stage.paintDirty();
  for (int x = 0; x < 150; ++x) {
    // The scale is 256*19/150 = 32, which is one eighth, so each source column fills 8 shown
    // columns. Columns 0 to 17 use up 144 pixels, leaving 6 for column 18.
    const int column = x < 144 ? x / 8 : 18;  // qx = 32: 8 shown columns each, the last only 6
    EXPECT_EQ(stage.frame()[75 * stage.frameStride() + x], frameWord(rgb(static_cast<uint32_t>(column * 10), 0, 0))) << x;
  }
  // The last shown pixel still hits the sprite, and column 150 is past its box.
  EXPECT_EQ(stage.hitTest(149, 149), id);
  EXPECT_EQ(stage.hitTest(150, 10), 0);

  stage.setSpriteZoom(id, 0, -5);  // ignored
  EXPECT_EQ(stage.spriteWidth(id), 150);
  // With two values the axes scale separately: 19 * 2000 / 1000 = 38 wide and 19 * 1000 / 1000 =
  // 19 high.
  stage.setSpriteZoom(id, 2000, 1000);
  EXPECT_EQ(stage.spriteWidth(id), 38);
  EXPECT_EQ(stage.spriteHeight(id), 19);
}

TEST(SpriteStage, TintMovesChannelsTowardTheColourWithRounding) {
  struct Case { const char* name; uint32_t pixel; uint32_t tint; int percent; uint32_t want; };
  // In the third case the red channel goes 10 + 100 * 0.3 = 40, green goes 200 - 100 * 0.3 = 170,
  // and blue stays at 30 because it already equals the tint.
  const Case cases[] = {
      {"half way up rounds half away from zero", rgb(0, 0, 0), rgb(255, 255, 255), 50, rgb(128, 128, 128)},
      {"half way down", rgb(255, 255, 255), rgb(0, 0, 0), 50, rgb(127, 127, 127)},
      {"channels move independently", rgb(10, 200, 30), rgb(110, 100, 30), 30, rgb(40, 170, 30)},
      {"above 100 counts as 100", rgb(1, 2, 3), rgb(200, 100, 50), 150, rgb(200, 100, 50)},
      {"zero is no tint", rgb(1, 2, 3), rgb(200, 100, 50), 0, rgb(1, 2, 3)},
      {"negative is no tint", rgb(1, 2, 3), rgb(200, 100, 50), -20, rgb(1, 2, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteStage stage;
    // On a 2 x 1 stage, frame()[0] is pixel (0,0).
    stage.reset(2, 1);
    const int id = stage.createSprite(0, 0);
    stage.setSpritePicture(id, solidBmp(2, 1, c.pixel));
    stage.setSpriteTint(id, c.tint, c.percent);
    stage.paintDirty();
    EXPECT_EQ(stage.frame()[0], frameWord(c.want));
  }
}

// Every byte value in every channel, 24 and 32 bits, at every brightness: exactly the floor of
// v * percent / 100, on the plain row path and on the per-pixel path (with a transparent colour
// that no pixel has). 259 pixels: rows are copied four pixels a step, and the last three take
// the path for the rest.
TEST(SpriteStage, BrightnessIsTheFloorOfEveryByteAtEveryPercent) {
  // 259 = 64 * 4 + 3, so the width covers every byte value (x & 0xff) and leaves a three-pixel
  // tail after the four-pixel steps.
  constexpr int kWidth = 259;
  for (const int bits : {24, 32}) {
    PictureBytes picture = makeBlankBmp(kWidth, 1, bits);
    const auto info = readBmpInfo(picture);
    // rowOffset(0) locates row 0 inside the BMP bytes, since rows may not start right after the
    // header.
    uint8_t* row = picture.mutableData() + info->rowOffset(0);
    for (int x = 0; x < kWidth; ++x) {
      const int v = x & 0xff;
      // A pixel takes 3 or 4 bytes, so x*bits/8 is its first byte. The three channel bytes carry
      // v, 255 - v and v*7 truncated to 8 bits.
      row[x * bits / 8] = static_cast<uint8_t>(v);
      row[x * bits / 8 + 1] = static_cast<uint8_t>(255 - v);
      row[x * bits / 8 + 2] = static_cast<uint8_t>(v * 7);
    }
    for (const bool keyed : {false, true}) {
      SpriteStage stage;
      stage.reset(kWidth, 1);
      const int id = stage.createSprite(0, 0);
      if (keyed) stage.setSpritePicture(id, picture, rgb(1, 1, 1)); else stage.setSpritePicture(id, picture);
      for (int percent = 0; percent <= 100; ++percent) {
        stage.setSpriteBrightness(id, percent);
        // Marks the whole stage for repaint so every pixel is redrawn at the new percent.
        stage.markAllDirty();
        stage.paintDirty();
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t c = bmpPixel(picture, x, 0);
          // The expected value is built from bmpPixel, which follows the picture's channel order
          // rather than the raw byte order written above.
          const uint32_t want = rgb((c & 0xff) * percent / 100, (c >> 8 & 0xff) * percent / 100,
                                    (c >> 16 & 0xff) * percent / 100);
          ASSERT_EQ(stage.frame()[x], frameWord(want)) << bits << " bits, pixel " << x << " at " << percent << " %";
        }
      }
    }
  }
}

// Every byte value over a varied backdrop at every transparency, 24 and 32 bits: each channel
// is (s * keep + d * (100 - keep) + 50) / 100, also in the last pixels of a row that is not a
// whole number of four-pixel steps.
TEST(SpriteStage, TransparencyRoundsEveryByteAtEveryPercent) {
  constexpr int kWidth = 259;
  // The seed varies the first and third channels, so the backdrop and the sprite over it differ at
  // most pixels.
  auto picture = [](int bits, int seed) {
    PictureBytes p = makeBlankBmp(kWidth, 1, bits);
    uint8_t* row = p.mutableData() + readBmpInfo(p)->rowOffset(0);
    for (int x = 0; x < kWidth; ++x) {
      row[x * bits / 8] = static_cast<uint8_t>(x * seed);
      row[x * bits / 8 + 1] = static_cast<uint8_t>(255 - x);
      row[x * bits / 8 + 2] = static_cast<uint8_t>(x * 7 + seed);
    }
    return p;
  };
  for (const int bits : {24, 32}) {
    // The backdrop is always 24 bits; only the sprite on top takes the bit depth under test.
    const PictureBytes under = picture(24, 3), over = picture(bits, 1);
    SpriteStage stage;
    stage.reset(kWidth, 1);
    // The backdrop is created first, so it paints below the sprite whose transparency varies.
    stage.setSpritePicture(stage.createSprite(0, 0), under);
    const int id = stage.createSprite(0, 0);
    stage.setSpritePicture(id, over);
    for (int transparency = 0; transparency <= 100; ++transparency) {
      stage.setSpriteTransparency(id, transparency);
      stage.markAllDirty();
      stage.paintDirty();
      const int keep = 100 - transparency;
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t s = bmpPixel(over, x, 0), d = bmpPixel(under, x, 0);
        // Since transparency is 100 - keep, this is the same rounding blend as in referencePixel.
        auto mixed = [&](int shift) { return ((s >> shift & 0xff) * keep + (d >> shift & 0xff) * transparency + 50) / 100; };
        ASSERT_EQ(stage.frame()[x], frameWord(rgb(mixed(0), mixed(8), mixed(16))))
            << bits << " bits, pixel " << x << " at transparency " << transparency;
      }
    }
  }
}

TEST(SpriteStage, RewritingTheSameTintTransparencyOrBrightnessDirtiesNothing) {
  SpriteStage stage;
  stage.reset(4, 4);
  const int id = stage.createSprite(0, 0);
  stage.setSpritePicture(id, solidBmp(2, 2, kRed));
  stage.setSpriteTint(id, kBlue, 40);
  stage.setSpriteTransparency(id, 30);
  stage.setSpriteBrightness(id, 40);
  stage.moveSprite(id, 1, 1);
  // Painting empties the dirty list, so anything listed afterwards must come from the repeated
  // writes.
  stage.paintDirty();
  stage.setSpriteTint(id, kBlue, 40);
  stage.setSpriteTransparency(id, 30);
  stage.setSpriteBrightness(id, 40);
  stage.moveSprite(id, 1, 1);
  // Writing the layer the sprite already has keeps its place and dirties nothing.
  stage.setSpriteLayer(id, 0);
  EXPECT_TRUE(stage.dirtyBoxes().empty());
  // A change and its undoing before the next paint cost nothing either.
  stage.setSpriteBrightness(id, 100);
  stage.setSpriteBrightness(id, 40);
  EXPECT_TRUE(stage.dirtyBoxes().empty());
}

TEST(SpriteStage, MovingASmallSpriteRepaintsOnlyWhereItWasAndIs) {
  SpriteStage stage;
  stage.reset(100, 100);
  const int back = stage.createSprite(0, 0);
  stage.setSpritePicture(back, solidBmp(100, 100, kBlue));
  const int dot = stage.createSprite(10, 10);
  stage.setSpritePicture(dot, solidBmp(3, 3, kRed));
  stage.paintDirty();
  stage.moveSprite(dot, 50, 60);
  // paintDirty returns the boxes it painted.
  const auto painted = stage.paintDirty();
  long long area = 0;
  for (const PixelBox& b : painted) area += b.area();
  // The old 3 x 3 place and the new one, 9 + 9 pixels. The 100 x 100 backdrop below is not
  // repainted whole.
  EXPECT_EQ(area, 18);
  expectFrameMatchesReference(stage, "after the move");
}

// A frame edge redrawn one step longer: a line whose gap moved by 5 pixels and that grew by 10.
TEST(SpriteStage, ALineRedrawnInPlaceRepaintsOnlyWhatChanged) {
  // Builds a blue row with 10 black pixels from gapStart on; black is the key, so the gap shows
  // the red backdrop.
  auto line = [](int length, int gapStart) {
    std::string row(static_cast<size_t>(length), 'b');
    row.replace(static_cast<size_t>(gapStart), 10, 10, 'a');
    return bmpFromArt({row}, {{'a', kBlack}, {'b', kBlue}});
  };
  SpriteStage stage;
  stage.reset(300, 3);
  stage.setSpritePicture(stage.createSprite(0, 0), solidBmp(300, 3, kRed));
  const int id = stage.createSprite(20, 1);
  stage.setSpritePicture(id, line(200, 90), kBlack);
  stage.setSpriteTransparency(id, 10);
  stage.paintDirty();

  // Same place, new picture: it differs from the old one only around the gap and in the 10 added
  // pixels at the end.
  stage.setSpritePicture(id, line(210, 95), kBlack);
  long long area = 0;
  for (const PixelBox& b : stage.paintDirty()) area += b.area();
  EXPECT_EQ(area, 15 + 10) << "the old and new gap, 90 to 104, and the 10 new pixels at the end";
  expectFrameMatchesReference(stage, "after the redraw");
}

TEST(SpriteStage, CompositorMatchesReferenceOnSeededScenes) {
  // A fixed seed makes the same scenes come back on every run.
  std::mt19937 rng(20261213);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    SpriteStage stage;
    stage.reset(pick(20, 40), pick(20, 40));
    const int sprites = pick(1, 6);
    struct Art {
      std::vector<std::string> rows;
      std::map<char, uint32_t> colours;
      int bits;
    };
    std::vector<Art> arts;
    for (int i = 0; i < sprites; ++i) {
      // Positions from -10 to 30 let sprites hang off every edge of a stage 20 to 40 pixels wide.
      const int id = stage.createSprite(pick(-10, 30), pick(-10, 30));
      const int w = pick(1, 17), h = pick(1, 17);
      std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), 'a'));
      for (auto& row : rows)
        for (auto& ch : row) ch = static_cast<char>('a' + pick(0, 3));
      // 'a' is black, which becomes the key on the sprites that get one.
      const std::map<char, uint32_t> colours = {
          {'a', kBlack}, {'b', kRed}, {'c', rgb(static_cast<uint32_t>(pick(0, 255)), 77, 200)}, {'d', kGreen}};
      const int bits = pick(0, 1) ? 24 : 32;
      // The art is kept so that step case 4 can edit and rebuild the same picture; it is found at
      // id - 1 because ids count from 1 in creation order.
      arts.push_back({rows, colours, bits});
      const PictureBytes pic = bmpFromArt(rows, colours, bits);
      if (pick(0, 1)) stage.setSpritePicture(id, pic, kBlack); else stage.setSpritePicture(id, pic);
      if (pick(0, 2) == 0) stage.setSpriteZoom(id, pick(300, 3000), pick(300, 3000));
      if (pick(0, 2) == 0) stage.setSpriteTint(id, rgb(static_cast<uint32_t>(pick(0, 255)), 30, 220), pick(0, 100));
      if (pick(0, 2) == 0) stage.setSpriteTransparency(id, pick(0, 100));
      // Brightness is sometimes drawn outside 0 to 100, and 40 comes up more often than any other
      // value.
      if (pick(0, 2) == 0) stage.setSpriteBrightness(id, pick(0, 3) == 0 ? 40 : pick(-5, 105));
      stage.setSpriteLayer(id, pick(0, 3));
    }
    stage.paintDirty();
    expectFrameMatchesReference(stage, "full paint");
    // Incremental repaints must leave the same frame as a full one.
    for (int step = 0; step < 8; ++step) {
      const int id = pick(1, sprites);
      switch (pick(0, 5)) {
        case 0: stage.moveSprite(id, pick(-10, 30), pick(-10, 30)); break;
        case 1: stage.setSpriteTransparency(id, pick(0, 100)); break;
        case 2: stage.setSpriteLayer(id, pick(0, 3)); break;
        case 3: stage.setSpriteBrightness(id, pick(0, 100)); break;
        case 4: {  // redrawn in place: a few pixels changed, a row or column more or less
          Art& art = arts[static_cast<size_t>(id - 1)];
          for (int n = pick(0, 3); n > 0; --n) {
            // Changes one randomly picked pixel of a randomly picked row.
            std::string& row = art.rows[static_cast<size_t>(pick(0, static_cast<int>(art.rows.size()) - 1))];
            row[static_cast<size_t>(pick(0, static_cast<int>(row.size()) - 1))] = static_cast<char>('a' + pick(0, 3));
          }
          // Adds a copy of the last row, or drops the last row while at least two remain.
          if (pick(0, 2) == 0) art.rows.push_back(art.rows.back());
          else if (pick(0, 1) == 0 && art.rows.size() > 1) art.rows.pop_back();
          // Sometimes widens every row by a red column.
          if (pick(0, 2) == 0) for (auto& row : art.rows) row.push_back('b');
          const PictureBytes pic = bmpFromArt(art.rows, art.colours, art.bits);
          const Sprite& s = *stage.sprite(id);
          // Keeps the sprite's choice between keyed and unkeyed.
          if (s.transparent) stage.setSpritePicture(id, pic, kBlack); else stage.setSpritePicture(id, pic);
          break;
        }
        // Covers pick 5: a single zoom for both axes.
        default: stage.setSpriteZoom(id, pick(500, 2000)); break;
      }
      stage.paintDirty();
      expectFrameMatchesReference(stage, "after step " + std::to_string(step));
    }
  }
}

// A rectangle of source as a deferred crop, the way the selection is cut from the screen.
PictureBytes cropOf(const PictureBytes& source, int x, int y, int w, int h) {
  // The crop holds the source bytes and their info, the rectangle's top-left corner, and the
  // header of a blank picture with the crop's size and the source's bit depth, cut at pixelOffset.
  // deferredCrop wraps all of this as PictureBytes.
  PictureCrop crop;
  crop.source = source;
  crop.sourceInfo = *readBmpInfo(source);
  crop.x = x;
  crop.y = y;
  const PictureBytes blank = makeBlankBmp(w, h, crop.sourceInfo.bitCount);
  crop.info = *readBmpInfo(blank);
  crop.header.assign(blank.data(), blank.data() + crop.info.pixelOffset);
  return PictureBytes::deferredCrop(std::move(crop));
}

TEST(SpriteStage, CropsReadTheirSourceAndSlideByBands) {
  const PictureBytes screen = bmpFromArt({"abcdefgh", "bcdefgha", "cdefghab", "defghabc", "efghabcd"},
                                         {{'a', rgb(1, 2, 3)}, {'b', rgb(40, 50, 60)}, {'c', kRed}, {'d', kGreen},
                                          {'e', kBlue}, {'f', rgb(9, 99, 199)}, {'g', rgb(250, 251, 252)}, {'h', kBlack}});
  SpriteStage stage;
  stage.reset(8, 5);
  const int id = stage.createSprite(0, 0);
  // A 3 x 2 crop cut at (2,1).
  const PictureBytes first = cropOf(screen, 2, 1, 3, 2);
  stage.setSpritePicture(id, first);
  // Shown at the very place it was cut.
  stage.moveSprite(id, 2, 1);
  stage.paintDirty();
  expectFrameMatchesReference(stage, "a crop where it was cut");
  // A deferred crop reports its origin through cropOrigin.
  EXPECT_FALSE(first.cropOrigin() == nullptr);

  auto paintedArea = [&] {
    long long area = 0;
    for (const PixelBox& b : stage.paintDirty()) area += b.area();
    return area;
  };
  // The same rectangle cut again: nothing to paint.
  stage.setSpritePicture(id, cropOf(screen, 2, 1, 3, 2));
  stage.moveSprite(id, 2, 1);
  // Cutting the same rectangle again and showing it in the same place paints nothing.
  EXPECT_EQ(paintedArea(), 0);
  // One column wider: one column of two pixels.
  stage.setSpritePicture(id, cropOf(screen, 2, 1, 4, 2));
  stage.moveSprite(id, 2, 1);
  // Four columns wide instead of three adds one column of two rows.
  EXPECT_EQ(paintedArea(), 2);
  expectFrameMatchesReference(stage, "grown by a column");
  // A crop shown away from where it was cut is an ordinary picture there.
  stage.moveSprite(id, 0, 0);
  // 8 pixels for the 4 x 2 box it left and 8 for the 4 x 2 box it now covers.
  EXPECT_EQ(paintedArea(), 8 + 8);
  expectFrameMatchesReference(stage, "moved off its origin");

  // Its bytes, once read, are the rows of the rectangle.
  const auto info = readBmpInfo(first);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->width, 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmpPixel(first, x, y), bmpPixel(screen, 2 + x, 1 + y));
}

TEST(SpriteStage, SlidingCropsMatchReferenceOnSeededScenes) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int scene = 0; scene < 30; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const int w = pick(10, 30), h = pick(10, 30);
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), 'a'));
    for (auto& row : rows)
      for (auto& ch : row) ch = static_cast<char>('a' + pick(0, 3));
    const PictureBytes screen = bmpFromArt(rows, {{'a', kBlack}, {'b', kRed}, {'c', kBlue}, {'d', rgb(7, 8, 9)}},
                                           pick(0, 1) ? 24 : 32);
    SpriteStage stage;
    stage.reset(w, h);
    // The backdrop is dimmed to 40 %, so a crop painted with the wrong source pixels or the wrong
    // brightness shows up as a difference.
    const int backdrop = stage.createSprite(0, 0);  // the screen itself, dimmed as it is shown
    stage.setSpritePicture(backdrop, screen);
    stage.setSpriteBrightness(backdrop, 40);
    const int crop = stage.createSprite(0, 0);
    // On layer 1, this sprite paints over both the backdrop and the crop.
    const int over = stage.createSprite(pick(0, w), pick(0, h));
    stage.setSpritePicture(over, solidBmp(pick(1, 5), pick(1, 5), kGreen));
    stage.setSpriteLayer(over, 1);
    stage.paintDirty();
    for (int step = 0; step < 12; ++step) {
      const int x = pick(0, w - 1), y = pick(0, h - 1);
      // cw and ch keep the rectangle inside the screen, because x + cw never exceeds w and y + ch
      // never exceeds h.
      const int cw = pick(1, w - x), ch = pick(1, h - y);
      switch (pick(0, 4)) {
        // Moves the crop away from where it was cut, at times partly off the stage.
        case 0: stage.moveSprite(crop, pick(-3, w), pick(-3, h)); break;
        case 1: stage.moveSprite(over, pick(-3, w), pick(-3, h)); break;
        // Transparency 0 half the time, otherwise any value from 0 to 100.
        case 2: stage.setSpriteTransparency(crop, pick(0, 1) ? 0 : pick(0, 100)); break;
        default:  // the selection's way: cut, then move to where it was cut
          stage.setSpritePicture(crop, cropOf(screen, x, y, cw, ch));
          stage.moveSprite(crop, x, y);
          break;
      }
      stage.paintDirty();
      expectFrameMatchesReference(stage, "after step " + std::to_string(step));
    }
  }
}

TEST(SpriteStage, CaptureIsA32BitBmpOfWhatThePaintShows) {
  SpriteStage stage;
  stage.reset(6, 5);
  // The background is 3 x 2, smaller than the 6 x 5 stage, so the rest of the stage shows the
  // capture colour.
  stage.setStageBackground(bmpFromArt({"rrr", "rrr"}, {{'r', kRed}}));
  const int id = stage.createSprite(2, 1);
  stage.setSpritePicture(id, bmpFromArt({"bk", "kb"}, {{'b', kBlue}, {'k', kBlack}}), kBlack);

  // Starting at x = 1 leaves 5 of the stage's 6 columns, and the height is clipped to the stage's
  // 5 rows.
  const PictureBytes shot = stage.captureStage(1, 0, 10, 10, kGreen);  // clipped to 5 x 5
  const auto info = readBmpInfo(shot);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->bitCount, 32);
  EXPECT_EQ(info->width, 5);
  EXPECT_EQ(info->height, 5);
  // A 54-byte header plus 5 * 5 pixels of 4 bytes each.
  EXPECT_EQ(shot.size(), 54u + 5 * 5 * 4);
  // The BMP header stores the file size at byte 2 and the pixel data size at byte 34: 154 and 100.
  EXPECT_EQ(readU32(shot.data() + 2), 54u + 100);
  EXPECT_EQ(readU32(shot.data() + 34), 100u);
  // The sprite at (2,1) lands at capture (1,1). Its black pixels are the key, and the red
  // background covers stage columns 0 to 2 of rows 0 and 1.
  const std::vector<std::string> want = {
      "rrggg",
      "rbggg",
      "ggbgg",  // stage (2,2) is the sprite's transparent pixel: the capture colour shows
      "ggggg",
      "ggggg",
  };
  const std::map<char, uint32_t> colours = {{'r', kRed}, {'g', kGreen}, {'b', kBlue}};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(bmpPixel(shot, x, y), colours.at(want[static_cast<size_t>(y)][static_cast<size_t>(x)])) << x << "," << y;

  // x = 6 is already past the last column of a 6-wide stage.
  EXPECT_TRUE(stage.captureStage(6, 0, 3, 3).empty()) << "wholly outside the stage";
  // Stage (4,4) is covered by neither the background nor the sprite.
  EXPECT_EQ(bmpPixel(stage.captureStage(4, 4, 1, 1), 0, 0), kBlack) << "no background colour means black";
}

TEST(EditStage, ConvertsAnyBackgroundToA32BitBmpOfItsExactSize) {
  EditStage stage;
  stage.moveControl(40, 30, 5, 3);
  // Passing nullopt for the first two values keeps left and top, and only the size changes to 3 x
  // 2.
  stage.moveControl(std::nullopt, std::nullopt, 3, 2);  // size only: the place stays
  EXPECT_EQ(stage.left(), 40);
  EXPECT_EQ(stage.top(), 30);
  const PictureBytes snapshot = bmpFromArt({"rgbr", "bbgg", "rrrr"}, {{'r', kRed}, {'g', kGreen}, {'b', kBlue}});
  // The 4 x 3 snapshot is larger than the 3 x 2 stage; the capture keeps only its top-left 3 x 2
  // pixels, at 32 bits.
  stage.setStageBackground(snapshot);
  const PictureBytes out = stage.captureStage(0, 0, stage.width(), stage.height());
  const auto info = readBmpInfo(out);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->bitCount, 32);
  EXPECT_EQ(info->width, 3);
  EXPECT_EQ(info->height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmpPixel(out, x, y), bmpPixel(snapshot, x, y)) << x << "," << y;
}
