// A selection against the screen's right or bottom edge, brought there by a move, a handle or a
// click on a window that hangs over the edge: the selection names only pixels of the screen, and
// its picture, the drawing surface and every snapshot have one size, through a stroke that runs
// off the picture's edges and an undo.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "fake_platform.h"
#include "ui/image_codecs.h"

static void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr int W = 640, H = 480;  // room for the toolbar beside the selection
constexpr Rect kRegion = {10, 10, 30, 25};  // dragged first by the move and handle cases

enum class Way { Move, Handle, Click };

struct EdgeCase {
  const char* name;
  Way way;
  Point from, to;  // press and release (Click: the click's point)
  Rect want;
};

// The pointer never leaves the screen, so W - 1 and H - 1 are as far as it goes.
const EdgeCase kCases[] = {
    {"moved to the right edge", Way::Move, {20, 17}, {W - 1, 17}, {W - 21, 10, W - 1, 25}},
    {"moved to the bottom edge", Way::Move, {20, 17}, {20, H - 1}, {10, H - 16, 30, H - 1}},
    {"moved into the bottom-right corner", Way::Move, {20, 17}, {W - 1, H - 1}, {W - 21, H - 16, W - 1, H - 1}},
    {"right handle to the edge", Way::Handle, {29, 17}, {W - 1, 17}, {10, 10, W - 1, 25}},
    {"bottom handle to the edge", Way::Handle, {20, 24}, {20, H - 1}, {10, 10, 30, H - 1}},
    {"bottom-right handle into the corner", Way::Handle, {29, 24}, {W - 1, H - 1}, {10, 10, W - 1, H - 1}},
    {"a window over the right edge", Way::Click, {W - 5, 10}, {W - 5, 10}, {W - 14, 5, W - 1, 19}},
    {"a window over the bottom edge", Way::Click, {10, H - 3}, {10, H - 3}, {5, H - 10, 24, H - 1}},
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

DecodedPicture decoded(GdipImage& image) { return decodePicture(image.saveToPicture()); }

class ScreenEdge : public ::testing::TestWithParam<EdgeCase> {
 protected:
  void SetUp() override {
    fake.width = W;
    fake.height = H;
    fake.screen = patternBmp(W, H);
    PlatformWindow right, bottom;
    right.title = "over the right edge";
    right.rect = {W - 14, 5, W + 150, 20};
    bottom.title = "over the bottom edge";
    bottom.rect = {5, H - 10, 25, H + 90};
    fake.windows = {right, bottom};
    startProgram();
  }
  void TearDown() override { resetGdipInstances(); }

  void tick() { fake.advance(10); }
  // Press at `from`, move to `to` with a tick between, release there.
  void pressMoveRelease(Point from, Point to) {
    fake.movePointer(from.x, from.y);
    tick();
    fake.press(PointerButton::Left, from.x, from.y);
    tick();
    fake.movePointer(to.x, to.y);
    tick();
    fake.release(PointerButton::Left, to.x, to.y);
    tick();
  }
  void arrange(const EdgeCase& c) {
    if (c.way != Way::Click) {
      pressMoveRelease({kRegion.left, kRegion.top}, {kRegion.right, kRegion.bottom});
      ASSERT_EQ(editorState.selection, kRegion);
    }
    pressMoveRelease(c.from, c.to);
    ASSERT_EQ(editorState.mode, kModeEdit);
  }

  // Pixels of `got` that differ from the screen under the selection s, those `skip` names (the
  // inked ones) left out; the first few are reported.
  template <typename Skip>
  int pixelsUnlikeTheScreen(const DecodedPicture& got, const Rect& s, Skip skip) {
    int wrong = 0;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x)
        if (!skip(x, y) && (got.at(x, y) & 0xFFFFFF) != patternColour(s.left + x, s.top + y) && ++wrong <= 4)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got.at(x, y) << ", the screen "
                        << patternColour(s.left + x, s.top + y);
    return wrong;
  }

  FakePlatform fake;
};

TEST_P(ScreenEdge, SelectionPictureSurfaceAndSnapshotsAgreeThroughAStrokeAndAnUndo) {
  const EdgeCase& c = GetParam();
  arrange(c);
  const Rect s = editorState.selection;
  EXPECT_EQ(s, c.want);
  const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
  const DecodedPicture cut = decodePicture(selectionPicture);
  EXPECT_EQ(cut.width, width) << "the picture is as wide as the selection";
  EXPECT_EQ(cut.height, height);
  EXPECT_EQ(mainStage.spriteWidth(selectionSprite), width) << "the bright selection the user sees";
  EXPECT_EQ(mainStage.spriteHeight(selectionSprite), height);

  editorState.currentTool = 1;
  enterEditing();
  ASSERT_EQ(editorState.surfaceState, kSurfacePrepared);
  EXPECT_EQ(editStage.width(), width);
  EXPECT_EQ(editStage.height(), height);

  // A stroke as the drawing engine makes it: the committed picture restored, the shape drawn,
  // the surface pushed and made the new base. Two lines run off the right and bottom edges.
  GdipPen pen;
  ASSERT_TRUE(pen.createSolidPen(0xFFFF00FFu, 3));
  ASSERT_TRUE(workGraphics.drawImage(baseImage, 0, 0));
  const float midX = width / 2.0f, midY = height / 2.0f;
  ASSERT_TRUE(workGraphics.strokeLine(pen, 1, midY, width + 20.0f, midY));
  ASSERT_TRUE(workGraphics.strokeLine(pen, midX, 1, midX, height + 20.0f));
  pushSnapshot(undoHistory, workImage.saveToPicture());
  ASSERT_TRUE(baseImage.loadFromPicture(workImage.saveToPicture()));
  ASSERT_EQ(undoHistory.entries.size(), 2u);

  const DecodedPicture stroked = decodePicture(newestSnapshot(undoHistory));
  ASSERT_EQ(stroked.width, width) << "the snapshot is as wide as the selection and its picture";
  ASSERT_EQ(stroked.height, height);
  auto onTheLines = [&](int x, int y) { return std::abs(x + 0.5f - midX) < 3 || std::abs(y + 0.5f - midY) < 3; };
  EXPECT_EQ(pixelsUnlikeTheScreen(stroked, s, onTheLines), 0) << "no black column or row";
  const int row = static_cast<int>(midY);
  EXPECT_NE(stroked.at(width - 1, row) & 0xFFFFFF, patternColour(s.right, s.top + row)) << "the stroke reaches the edge";

  // Undo, as the undo button does with two entries: the unannotated picture comes back whole.
  popSnapshot(undoHistory);
  mainStage.setSpritePicture(selectionSprite, newestSnapshot(undoHistory));
  reloadSurface();
  for (GdipImage* image : {&workImage, &baseImage}) {
    SCOPED_TRACE(image == &workImage ? "workImage" : "baseImage");
    const DecodedPicture got = decoded(*image);
    ASSERT_EQ(got.width, width);
    ASSERT_EQ(got.height, height);
    EXPECT_EQ(pixelsUnlikeTheScreen(got, s, [](int, int) { return false; }), 0) << "no ink survives the undo";
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, ScreenEdge, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
