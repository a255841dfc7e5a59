// Drawing on the picture on the fake platform, with the pointer as a user moves it: each tool's
// shape, a click that leaves a dot, the arrows' heads and tails, the highlighter's even tint, no
// tool drawing nothing, the pointer held inside the selection for the stroke only, the toolbar
// standing inside the selection put away for a stroke, undo, and the incremental repaint
// checked against redrawing the whole picture at every step.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "annotation/drawing_engine.h"
#include "annotation/mosaic.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "art.h"
#include "fake_platform.h"
#include "state/globals.h"
#include "under_wine.h"
#include "state/state_words.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"

namespace {

constexpr uint32_t kGround = rgb(200, 150, 100);
constexpr int kLeft = 100, kTop = 100, kRight = 500, kBottom = 300;  // the selection

// A program on the fake platform with the region (100, 100)-(500, 300) framed: the bar stands
// below it, outside.
struct Session {
  explicit Session(PictureBytes screen, Rect region = {kLeft, kTop, kRight, kBottom}, int width = 640,
                   int height = 480) {
    fake.width = width;
    fake.height = height;
    fake.screen = std::move(screen);
    startProgram();
    fake.press(PointerButton::Left, region.left, region.top);
    fake.release(PointerButton::Left, region.right, region.bottom);
    fake.advance(10);
  }
  void click(int sprite) {
    const Point c{mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2,
                  mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2};
    fake.press(PointerButton::Left, c.x, c.y);
    fake.release(PointerButton::Left, c.x, c.y);
    fake.advance(10);
  }
  void chooseTool(int tool, int width, int colour) {
    click(toolbarSprites[static_cast<size_t>(tool - 1)]);
    toolStyles[static_cast<size_t>(tool - 1)].width = width;
    toolStyles[static_cast<size_t>(tool - 1)].colorIndex = colour;
  }
  // A drag in picture coordinates through the given points, one timer step each.
  void drag(const std::vector<Point>& points) {
    fake.press(PointerButton::Left, kLeft + points.front().x, kTop + points.front().y);
    for (size_t i = 1; i < points.size(); ++i) {
      fake.movePointer(kLeft + points[i].x, kTop + points[i].y);
      fake.advance(10);
    }
    fake.release(PointerButton::Left, kLeft + points.back().x, kTop + points.back().y);
    fake.advance(10);
  }
  // What the stage shows over the selection, freshly composed.
  PictureBytes shown() const { return mainStage.captureStage(kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1); }
  FakePlatform fake;
};

uint32_t at(const PictureBytes& p, int x, int y) { return bmpPixel(p, x, y); }
uint32_t paletteEntry(int index) { return palette[static_cast<size_t>(index - 1)]; }

// The pixels of a picture, whatever its headers: for comparing what two routes show.
std::vector<uint32_t> pixelsOf(const PictureBytes& p) {
  const auto info = readBmpInfo(p);
  std::vector<uint32_t> out;
  if (!info) return out;
  for (int y = 0; y < info->height; ++y)
    for (int x = 0; x < info->width; ++x) out.push_back(bmpPixel(p, x, y));
  return out;
}

}  // namespace

TEST(Drawing, EachToolInksItsShapeAndLeavesTheRestAlone) {
  struct Case {
    int tool, width;
    Point from, to;
    std::vector<Point> inked;      // exactly the tool's colour
    std::vector<Point> untouched;  // the ground
  };
  const std::vector<Case> cases = {
      // A 1-pixel outline on the pixels of both corners, nothing inside.
      {1, 1, {10, 10}, {50, 30}, {{10, 10}, {50, 30}, {30, 10}, {10, 20}, {50, 20}, {30, 30}}, {{30, 20}, {9, 10}, {51, 30}}},
      // The ellipse touches its box in the middle of each side.
      {2, 2, {10, 10}, {50, 30}, {{30, 10}, {30, 30}, {10, 20}, {50, 20}}, {{30, 20}, {11, 11}, {49, 29}}},
      // Pen of width 5: round ends two pixels past each end.
      {3, 3, {10, 20}, {60, 20}, {{10, 20}, {35, 18}, {35, 22}, {60, 20}, {9, 20}, {61, 20}}, {{35, 25}, {5, 20}, {65, 20}}},
      // The arrow: the head just behind its tip at the end, a one-pixel shaft behind the head.
      {5, 1, {10, 20}, {40, 20}, {{38, 20}, {30, 20}, {20, 20}}, {{25, 22}, {45, 20}}},
      {6, 1, {10, 20}, {40, 20}, {{38, 20}, {12, 20}, {25, 20}}, {{25, 22}, {45, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    Session s(solidBmp(640, 480, kGround));
    s.chooseTool(c.tool, c.width, 3);
    s.drag({c.from, c.to});
    const PictureBytes shown = s.shown();
    for (Point p : c.inked) EXPECT_EQ(at(shown, p.x, p.y), paletteEntry(3)) << p.x << "," << p.y;
    for (Point p : c.untouched) EXPECT_EQ(at(shown, p.x, p.y), kGround) << p.x << "," << p.y;
    // One stroke, one step of the history, holding what the screen shows.
    ASSERT_EQ(undoHistory.entries.size(), 2u);
    EXPECT_EQ(pixelsOf(newestSnapshot(undoHistory)), pixelsOf(shown));
  }
}

// The mosaic pen paints the pixelated picture at the same place, tiled from the picture's origin.
TEST(Drawing, TheMosaicPenPaintsThePixelatedPictureInPlace) {
  Session s(patternBmp(640, 480));
  s.chooseTool(7, 3, 0);
  ASSERT_FALSE(mosaicPicture.empty());
  const auto before = pixelsOf(s.shown());
  s.drag({{20, 40}, {200, 40}});
  const PictureBytes shown = s.shown();
  for (int x = 24; x <= 196; x += 7)
    for (int y = 36; y <= 44; y += 4) EXPECT_EQ(at(shown, x, y), at(mosaicPicture, x, y)) << x << "," << y;
  EXPECT_EQ(at(shown, 100, 60), before[static_cast<size_t>(60 * 401 + 100)]);
  EXPECT_EQ(undoHistory.entries.size(), 2u);
}

// A PNG save lets go of the mosaic's decoded image while it encodes; when the save fails the
// editor stays, and the next mosaic stroke still paints the pixelated picture.
TEST(Drawing, TheMosaicPenStillPaintsAfterAFailedSave) {
  Session s(patternBmp(640, 480));
  s.chooseTool(7, 3, 0);
  s.fake.saveAnswers = {"/dev/null/a.png"};  // under a file: no one can write there
  s.click(toolbarSprites[kButtonSave - 1]);
  ASSERT_EQ(s.fake.messages.size(), 1u);
  ASSERT_FALSE(s.fake.captureWindowDestroyed);
  s.drag({{20, 40}, {200, 40}});
  const PictureBytes shown = s.shown();
  for (int x = 24; x <= 196; x += 7)
    for (int y = 36; y <= 44; y += 4) EXPECT_EQ(at(shown, x, y), at(mosaicPicture, x, y)) << x << "," << y;
  EXPECT_EQ(undoHistory.entries.size(), 2u);
}

TEST(Drawing, ADragBackwardsDrawsTheSameShapeAsForwards) {
  for (int tool : {1, 2}) {
    SCOPED_TRACE(tool);
    std::vector<uint32_t> forward;
    {
      Session s(solidBmp(640, 480, kGround));
      s.chooseTool(tool, 3, 5);
      s.drag({{20, 15}, {90, 70}});
      forward = pixelsOf(s.shown());
    }
    Session s(solidBmp(640, 480, kGround));
    s.chooseTool(tool, 3, 5);
    s.drag({{90, 70}, {20, 15}});
    EXPECT_EQ(pixelsOf(s.shown()), forward);
  }
}

// A click leaves a dot the size of the pen where it was made, with every tool that has a pen.
TEST(Drawing, AClickWithoutMovingLeavesADotOfThePensWidth) {
  for (int tool : {1, 2, 3, 4, 5, 6}) {
    for (int width : {1, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " width " << width);
      Session s(solidBmp(640, 480, kGround));
      s.chooseTool(tool, width, 2);
      s.drag({{40, 40}});
      const PictureBytes shown = s.shown();
      EXPECT_NE(at(shown, 40, 40), kGround);
      const int reach = tool == 5 ? 1 : 2 * width - 1;  // the arrow's pen is one pixel
      EXPECT_EQ(at(shown, 40 + reach + 1, 40), kGround);
      EXPECT_EQ(at(shown, 40, 40 - reach - 1), kGround);
      EXPECT_EQ(undoHistory.entries.size(), 2u);
    }
  }
}

TEST(Drawing, TheArrowGetsItsTailFromTwiceTheHeadLengthOn) {
  // Width level 5: head 25 long, shaft 15 wide; the tail shows from 50 pixels on.
  const ArrowSize size = arrowSizes(5);
  ASSERT_EQ(size.headLength, 25);
  ASSERT_EQ(size.shaftWidth, 15);
  struct Case { double length; PointF baseCentre; };
  for (const Case& c : {Case{49.9, {0, -49.9f / 2 - 1}}, Case{50.0, {0, -25}}, Case{80.0, {0, -25}}}) {
    SCOPED_TRACE(c.length);
    const auto head = arrowHeadPolygon(25, 15, c.length);
    EXPECT_EQ(head[0], (PointF{0, 0}));
    EXPECT_EQ(head[1], (PointF{-12.5f, -28.125f}));
    EXPECT_EQ(head[2], (PointF{-7.5f, -25}));
    EXPECT_FLOAT_EQ(head[3].y, c.baseCentre.y);
    EXPECT_EQ(head[4], (PointF{7.5f, -25}));
    EXPECT_EQ(head[5], (PointF{12.5f, -28.125f}));
  }
  // Drawn: a 49-pixel arrow has a round one-pixel start; a 100-pixel one a tail widening from a
  // point at the start to 15 pixels at floor(100 / 2 - 25 + 1) = 26 pixels from it.
  if (underWine()) GTEST_SKIP() << "the arrow drawn: Wine's GDI+ draws no custom caps on the arrow's 1-pixel pen";
  for (int length : {49, 100}) {
    SCOPED_TRACE(length);
    Session s(solidBmp(640, 480, kGround));
    s.chooseTool(5, 5, 4);
    s.drag({{10, 100}, {10 + length, 100}});
    const PictureBytes shown = s.shown();
    EXPECT_EQ(at(shown, 10 + length - 3, 100), paletteEntry(4));  // just behind the tip
    // Four pixels beside the line 20 pixels along: inside the tail only.
    const uint32_t beside = at(shown, 10 + 20, 104);
    if (length >= 50) EXPECT_EQ(beside, paletteEntry(4));
    else EXPECT_EQ(beside, kGround);
    // The head's barbs, 12 pixels beside the line 27 behind the tip.
    EXPECT_NE(at(shown, 10 + length - 27, 100 + 11), kGround);
  }
}

TEST(Drawing, TheDoubleArrowsHeadsGrowWithTheWidth) {
  // Heads five pen widths across, 3 pen widths back from either end; the shaft is one pen wide.
  for (int level : {1, 3}) {
    SCOPED_TRACE(level);
    const int pen = 2 * level - 1;
    if (pen == 1 && underWine()) continue;
    Session s(solidBmp(640, 480, kGround));
    s.chooseTool(6, level, 6);
    s.drag({{20, 100}, {200, 100}});
    const PictureBytes shown = s.shown();
    for (int end : {20, 200}) {
      const int back = end == 200 ? 200 - 3 * pen : 20 + 3 * pen;
      EXPECT_NE(at(shown, back, 100 + 2 * pen - 1), kGround) << end;
      EXPECT_EQ(at(shown, back, 100 + 3 * pen + 1), kGround) << end;
    }
    EXPECT_EQ(at(shown, 110, 100 + pen), kGround);  // beside the shaft
  }
  if (underWine()) GTEST_SKIP() << "level 1: Wine's GDI+ draws no custom caps on 1-pixel pens";
}

TEST(Drawing, AHighlighterStrokeCrossingItselfHasOneEvenTint) {
  Session s(solidBmp(640, 480, kGround));
  s.chooseTool(4, 3, 1);
  // Across, down, back and up through the first segment: it crosses itself at (50, 50).
  s.drag({{20, 50}, {80, 50}, {80, 80}, {50, 80}, {50, 20}});
  const PictureBytes shown = s.shown();
  const uint32_t once = at(shown, 30, 50), crossing = at(shown, 50, 50);
  EXPECT_NE(once, kGround);
  EXPECT_EQ(crossing, once);
  // A translucent tint: neither the ground nor the palette colour itself.
  EXPECT_NE(once, paletteEntry(1 + 14));
}

// A step's cost must not grow with the stroke: the same last stretch repaints no more at the end
// of a stroke that first wound over the whole picture than alone (less where the stroke had
// covered some of it already).
TEST(Drawing, AHighlighterStepLateInALongStrokeRepaintsNoMoreThanInAShortOne) {
  std::vector<Point> stretch;
  for (int i = 0; i < 12; ++i) stretch.push_back({200 + 6 * i, 100 + 3 * (i % 2)});
  std::vector<Point> wound;
  for (int i = 0; i < 300; ++i)  // rows 18 pixels apart, back and forth over the selection
    wound.push_back({(i / 30) % 2 ? 380 - (i % 30) * 13 : 10 + (i % 30) * 13, 10 + (i / 30) * 18});
  wound.insert(wound.end(), stretch.begin(), stretch.end());
  // The box around what the last step repaints.
  auto lastStep = [](const std::vector<Point>& points) {
    Session s(patternBmp(640, 480));
    s.chooseTool(4, 5, 2);  // the widest pen, 9 pixels
    s.fake.press(PointerButton::Left, kLeft + points[0].x, kTop + points[0].y);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      s.fake.movePointer(kLeft + points[i].x, kTop + points[i].y);
      s.fake.advance(10);
    }
    mainStage.paintDirty();
    s.fake.movePointer(kLeft + points.back().x, kTop + points.back().y);
    s.fake.advance(10);
    Rect box{10000, 10000, -1, -1};
    for (const PixelBox& b : mainStage.paintDirty()) {
      box = {std::min(box.left, b.x), std::min(box.top, b.y), std::max(box.right, b.right() - 1),
             std::max(box.bottom, b.bottom() - 1)};
    }
    s.fake.release(PointerButton::Left, kLeft + points.back().x, kTop + points.back().y);
    return box;
  };
  const Rect alone = lastStep(stretch), late = lastStep(wound);
  ASSERT_LE(alone.left, alone.right);
  EXPECT_GE(late.left, alone.left);
  EXPECT_GE(late.top, alone.top);
  EXPECT_LE(late.right, alone.right);
  EXPECT_LE(late.bottom, alone.bottom);
  EXPECT_LT((late.right - late.left + 1) * (late.bottom - late.top + 1), 40 * 40);  // about the newest segment
}

TEST(Drawing, WithNoToolADragDrawsAndKeepsNothingButStillHoldsThePointer) {
  Session s(solidBmp(640, 480, kGround));
  // A save dialog cancelled leaves the editing mode with no tool.
  s.click(toolbarSprites[kButtonSave - 1]);
  ASSERT_EQ(editorState.mode, kModeAnnotate);
  ASSERT_EQ(editorState.currentTool, 0);
  const auto before = pixelsOf(s.shown());
  const size_t entries = undoHistory.entries.size();
  s.fake.press(PointerButton::Left, 200, 200);
  EXPECT_EQ(s.fake.confinement, (Rect{kLeft, kTop, kRight, kBottom}));
  s.fake.movePointer(250, 250);
  s.fake.advance(10);
  s.fake.release(PointerButton::Left, 250, 250);
  EXPECT_FALSE(s.fake.confinement);
  EXPECT_EQ(pixelsOf(s.shown()), before);
  EXPECT_EQ(undoHistory.entries.size(), entries);
  EXPECT_EQ(penTimer.period(), 0);
}

TEST(Drawing, ThePointerStaysInsideTheSelectionForTheStrokeOnly) {
  Session s(solidBmp(640, 480, kGround));
  s.chooseTool(3, 1, 2);
  EXPECT_FALSE(s.fake.confinement);
  s.fake.press(PointerButton::Left, 300, 200);
  // Past every edge: the pointer stops on the selection's last pixels.
  for (Point past : {Point{600, 200}, Point{300, 450}, Point{10, 20}}) {
    s.fake.movePointer(past.x, past.y);
    s.fake.advance(10);
  }
  EXPECT_EQ(s.fake.pointerPosition(), (Point{kLeft, kTop}));
  s.fake.movePointer(700, 470);
  s.fake.advance(10);
  EXPECT_EQ(s.fake.pointerPosition(), (Point{kRight, kBottom}));
  // The stroke reached the corner pixels.
  EXPECT_NE(at(s.shown(), kRight - kLeft, kBottom - kTop), kGround);
  EXPECT_NE(at(s.shown(), 0, 0), kGround);
  s.fake.release(PointerButton::Left, kRight, kBottom);
  EXPECT_FALSE(s.fake.confinement);
  s.fake.movePointer(600, 450);
  EXPECT_EQ(s.fake.pointerPosition(), (Point{600, 450}));
}

TEST(Drawing, AStrokeEndsWhateverTheButtonIsReleasedOverAtARightPressAndWhenTheWindowCloses) {
  Session s(solidBmp(640, 480, kGround));
  s.chooseTool(1, 1, 2);
  s.fake.press(PointerButton::Left, 200, 200);
  s.fake.movePointer(260, 240);
  s.fake.advance(10);
  // Released over the tip balloon lying on the picture: still the end of the stroke.
  mainStage.setSpritePicture(tipSprite, solidBmp(20, 20, rgb(1, 1, 1)));
  mainStage.moveSprite(tipSprite, 250, 230);
  s.fake.release(PointerButton::Left, 260, 240);
  EXPECT_EQ(penTimer.period(), 0);
  EXPECT_FALSE(s.fake.confinement);
  EXPECT_EQ(undoHistory.entries.size(), 2u);
  // A right press in the middle of a stroke (its menu would take the left release) ends it.
  s.fake.press(PointerButton::Left, 200, 200);
  s.fake.movePointer(230, 230);
  s.fake.press(PointerButton::Right, 230, 230);
  EXPECT_EQ(penTimer.period(), 0);
  EXPECT_FALSE(s.fake.confinement);
  EXPECT_EQ(undoHistory.entries.size(), 3u);
  s.fake.release(PointerButton::Right, 230, 230);
  s.fake.release(PointerButton::Left, 230, 230);
  // Esc in the middle of a stroke lets the pointer go.
  s.fake.press(PointerButton::Left, 200, 200);
  ASSERT_TRUE(s.fake.confinement);
  s.fake.closeCaptureWindow();
  EXPECT_FALSE(s.fake.confinement);
}

TEST(Drawing, APointerAtRestCostsNoStep) {
  Session s(solidBmp(640, 480, kGround));
  s.chooseTool(2, 2, 2);
  s.fake.press(PointerButton::Left, 200, 200);
  s.fake.movePointer(260, 240);
  s.fake.advance(10);
  s.fake.advance(10);
  EXPECT_TRUE(s.fake.dozing(penTimer));
  s.fake.movePointer(270, 250);
  EXPECT_FALSE(s.fake.dozing(penTimer));
  s.fake.advance(10);
  s.fake.release(PointerButton::Left, 270, 250);
  EXPECT_EQ(penTimer.period(), 0);
}

TEST(Drawing, ABarInsideTheSelectionStepsAsideForTheStrokeOnly) {
  // A region reaching from the top to the bottom of the screen: the bar stands inside it.
  Session s(solidBmp(640, 480, kGround), {100, 0, 500, 479});
  s.chooseTool(1, 1, 2);
  ASSERT_EQ(editorState.toolbarSide, kSideInside);
  const int bar = toolbarSprites[kToolbarBackground];
  const Point home{mainStage.spriteLeft(bar), mainStage.spriteTop(bar)};
  s.fake.press(PointerButton::Left, 150, 200);
  s.fake.movePointer(200, 250);
  s.fake.advance(10);
  EXPECT_EQ(mainStage.spriteLeft(bar), -1000);
  s.fake.release(PointerButton::Left, 200, 250);
  EXPECT_EQ((Point{mainStage.spriteLeft(bar), mainStage.spriteTop(bar)}), home);
}

TEST(Drawing, UndoTakesTheStrokesBackOneByOne) {
  Session s(patternBmp(640, 480));
  s.chooseTool(1, 2, 4);
  const auto unannotated = pixelsOf(s.shown());
  std::vector<std::vector<uint32_t>> seen;
  for (int i = 0; i < 3; ++i) {
    s.drag({{10 + 30 * i, 10}, {60 + 30 * i, 80}});
    seen.push_back(pixelsOf(s.shown()));
    EXPECT_EQ(pixelsOf(newestSnapshot(undoHistory)), seen.back());
  }
  ASSERT_EQ(undoHistory.entries.size(), 4u);
  for (int i = 2; i >= 0; --i) {
    s.click(toolbarSprites[kButtonUndo - 1]);
    EXPECT_EQ(pixelsOf(s.shown()), i > 0 ? seen[static_cast<size_t>(i - 1)] : unannotated);
  }
  // The next stroke starts from the unannotated picture.
  s.drag({{200, 100}, {200, 100}});
  const auto after = pixelsOf(s.shown());
  EXPECT_EQ(after[static_cast<size_t>(10 * 401 + 10)], unannotated[static_cast<size_t>(10 * 401 + 10)]);
}

// The same random strokes drawn twice: once repainting only what each step changed, once
// redrawing and re-encoding the whole picture at every step. The screen must be the same after
// every step, and the incremental route's frame must hold what a fresh composition shows.
TEST(Drawing, RepaintingOnlyWhatChangedShowsWhatRedrawingEverythingShows) {
  struct Step { Point at; bool press, release; };
  struct Stroke { int tool, width, colour; std::vector<Point> points; };
  std::mt19937 random(20261213);
  std::vector<Stroke> strokes;
  for (int i = 0; i < 18; ++i) {
    Stroke st{1 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 5), 1 + static_cast<int>(random() % 7), {}};
    const int n = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < n; ++k)  // some points past the selection's edges
      st.points.push_back({static_cast<int>(random() % 460) - 30, static_cast<int>(random() % 260) - 30});
    strokes.push_back(st);
  }
  auto run = [&](bool whole) {
    strokeRedrawsWholePicture = whole;
    Session s(patternBmp(640, 480));
    std::vector<std::vector<uint32_t>> frames;
    auto record = [&] {
      mainStage.paintDirty();
      std::vector<uint32_t> frame;
      for (int y = kTop; y <= kBottom; ++y)
        for (int x = kLeft; x <= kRight; ++x)
          frame.push_back(mainStage.frame()[static_cast<size_t>(y) * static_cast<size_t>(mainStage.frameStride()) +
                                            static_cast<size_t>(x)] & 0xFFFFFFu);
      std::vector<uint32_t> fresh = pixelsOf(s.shown());
      for (uint32_t& c : fresh) c = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
      EXPECT_EQ(frame, fresh);
      frames.push_back(std::move(frame));
    };
    for (const Stroke& st : strokes) {
      s.chooseTool(st.tool, st.width, st.colour);
      s.fake.press(PointerButton::Left, kLeft + 20 + st.points[0].x / 2, kTop + 20 + st.points[0].y / 2);
      record();
      for (const Point& p : st.points) {
        s.fake.movePointer(kLeft + p.x, kTop + p.y);
        s.fake.advance(10);
        record();
      }
      const Point end = s.fake.pointerPosition();
      s.fake.release(PointerButton::Left, end.x, end.y);
      record();
    }
    strokeRedrawsWholePicture = false;
    return frames;
  };
  const auto incremental = run(false);
  const auto whole = run(true);
  ASSERT_EQ(incremental.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(incremental[i], whole[i]) << "step " << i;
}
