// The undo history and the drawing surface: the duplicate rule, entering the editing mode, and
// the surface agreeing with the newest snapshot pixel for pixel between strokes, after undos and
// after a cancel followed by the very same selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "art.h"
#include "capture/selection_frame.h"
#include "fake_platform.h"
#include "toolbar/toolbar.h"
#include "ui/image_codecs.h"

namespace {

PictureBytes bytesOf(std::vector<uint8_t> v) { return PictureBytes(v); }

TEST(PushSnapshot, SkipsOnlyAByteIdenticalNewestEntry) {
  const PictureBytes a = bytesOf({1, 2, 3, 4});
  struct Row {
    const char* probe;
    std::vector<PictureBytes> pushes;
    size_t entries;
  };
  const Row rows[] = {
      {"the first push always lands", {a}, 1},
      {"the same buffer again", {a, a}, 1},
      {"equal bytes in another buffer", {a, bytesOf({1, 2, 3, 4})}, 1},
      {"same length, last byte differs", {a, bytesOf({1, 2, 3, 5})}, 2},
      {"a longer picture with the same start", {a, bytesOf({1, 2, 3, 4, 0})}, 2},
      {"a shorter picture with the same start", {a, bytesOf({1, 2, 3})}, 2},
      {"equal to an older entry, not the newest", {a, bytesOf({9}), bytesOf({1, 2, 3, 4})}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.probe);
    UndoHistory h;
    for (const PictureBytes& p : row.pushes) pushSnapshot(h, p);
    ASSERT_EQ(h.entries.size(), row.entries);
    EXPECT_EQ(newestSnapshot(h), row.pushes.back());
  }
}

TEST(PushSnapshot, AnUnchangedStrokeAddsNothingAndUndoRemovesThePreviousRealChange) {
  UndoHistory h;
  const PictureBytes unannotated = bytesOf({10}), stroke = bytesOf({20});
  pushSnapshot(h, unannotated);
  pushSnapshot(h, stroke);
  pushSnapshot(h, bytesOf({20}));  // the same surface encoded again
  ASSERT_EQ(h.entries.size(), 2u);
  popSnapshot(h);
  EXPECT_EQ(newestSnapshot(h), unannotated);
  popSnapshot(h);
  EXPECT_TRUE(h.entries.empty());
  popSnapshot(h);  // nothing left: nothing happens
  EXPECT_TRUE(h.entries.empty());
  EXPECT_TRUE(newestSnapshot(h).empty());
}

TEST(PushSnapshot, TheEntryKeepsItsBytesWhenTheCallerWritesToItsPicture) {
  UndoHistory h;
  PictureBytes picture = bytesOf({1, 2, 3});
  pushSnapshot(h, picture);
  picture.mutableData()[0] = 99;
  EXPECT_EQ(newestSnapshot(h), bytesOf({1, 2, 3}));
}

// ---- on the running program ----------------------------------------------------------------

constexpr Rect kWindow = {13, 7, 30, 20};     // the window the tests click
constexpr Rect kSelection = {13, 7, 29, 19};  // what a click on it selects: 17 x 13, odd width

DecodedPicture decoded(GdipImage& image) { return decodePicture(image.saveToPicture()); }

// Pixels of `got` that differ from `want`, the first few reported; sizes must agree.
int differingPixels(const DecodedPicture& got, const DecodedPicture& want) {
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  if (got.empty() || got.width != want.width || got.height != want.height) return -1;
  int wrong = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.at(x, y) != want.at(x, y) && ++wrong <= 4)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got.at(x, y) << ", want "
                      << want.at(x, y);
  return wrong;
}

class Editing : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 64;
    fake.height = 48;
    fake.screen = patternBmp(64, 48);
    PlatformWindow w;
    w.title = "target";
    w.rect = kWindow;
    fake.windows = {w};
    startProgram();
    clickTheWindow();
  }
  void TearDown() override { resetGdipInstances(); }

  void tick() { fake.advance(10); }
  // Hover frames the window; a click selects it and enters the edit state.
  void clickTheWindow() {
    fake.movePointer(20, 12);
    tick();
    fake.press(PointerButton::Left, 20, 12);
    tick();
    fake.release(PointerButton::Left, 20, 12);
    tick();
    ASSERT_EQ(editorState.mode, kModeEdit);
    ASSERT_EQ(editorState.selection, kSelection);
  }
  void chooseTool(int tool) {
    editorState.currentTool = tool;
    enterEditing();
  }
  // What a finished rectangle stroke does: the committed picture restored, the shape drawn, the
  // surface pushed and made the new base.
  void commitRectangle(uint32_t argb, float x, float y, float width, float height) {
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(argb, 3));
    ASSERT_TRUE(workGraphics.drawImage(baseImage, 0, 0));
    ASSERT_TRUE(workGraphics.strokeRectangle(pen, x, y, width, height));
    pushSnapshot(undoHistory, workImage.saveToPicture());
    ASSERT_TRUE(baseImage.loadFromPicture(workImage.saveToPicture()));
  }
  // What undo does with two or more entries.
  void undo() {
    popSnapshot(undoHistory);
    mainStage.setSpritePicture(selectionSprite, newestSnapshot(undoHistory));
    reloadSurface();
  }
  // Leaves a mark on the surface that only a new preparation removes.
  void markSurface() {
    GdipPen pen;
    ASSERT_TRUE(pen.createSolidPen(0xFF00FF00u, 1));
    ASSERT_TRUE(workGraphics.strokeLine(pen, 0, 0, 5, 0));
  }
  bool surfaceMarked() { return (decoded(workImage).at(2, 0) & 0xFFFFFF) == 0x00FF00; }

  void expectSurfaceShowsNewest() {
    const DecodedPicture newest = decodePicture(newestSnapshot(undoHistory));
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(differingPixels(decoded(workImage), newest), 0) << "workImage";
    EXPECT_EQ(differingPixels(decoded(baseImage), newest), 0) << "baseImage";
  }
  // The unannotated selection, from the screen pattern itself.
  void expectSurfaceUnannotated() {
    for (GdipImage* image : {&workImage, &baseImage}) {
      const DecodedPicture got = decoded(*image);
      ASSERT_EQ(got.width, 17);
      ASSERT_EQ(got.height, 13);
      int wrong = 0;
      for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
          if ((got.at(x, y) & 0xFFFFFF) != patternColour(kSelection.left + x, kSelection.top + y)) ++wrong;
      EXPECT_EQ(wrong, 0) << (image == &workImage ? "workImage" : "baseImage");
    }
  }

  FakePlatform fake;
};

TEST_F(Editing, TheFirstToolPushesTheUnannotatedPictureAndPreparesTheSurface) {
  chooseTool(2);
  EXPECT_EQ(editorState.mode, kModeAnnotate);
  ASSERT_EQ(undoHistory.entries.size(), 1u);
  EXPECT_EQ(undoHistory.entries[0], selectionPicture);
  EXPECT_EQ(editorState.surfaceState, kSurfacePrepared);
  EXPECT_EQ(editStage.width(), 17);
  EXPECT_EQ(editStage.height(), 13);
  expectSurfaceUnannotated();
  expectSurfaceShowsNewest();
  // The frame is gone; the chosen tool's button alone is highlighted.
  for (int id : frameSprites) {
    EXPECT_EQ(mainStage.spriteLeft(id), -1000);
    EXPECT_EQ(mainStage.spriteTop(id), -1000);
    EXPECT_EQ(mainStage.sprite(id)->transparency, 100);
  }
  for (size_t b = 0; b < 12; ++b) {
    SCOPED_TRACE(b + 1);
    const ButtonPictures& looks = buttonPictures[b];
    EXPECT_EQ(mainStage.sprite(toolbarSprites[b])->picture, b == 1 ? looks.highlighted : looks.normal);
  }
  // Draw with it: the surface is an antialiased graphics on workImage.
  ASSERT_NE(workGraphics.handle(), nullptr);
  int smoothing = -1;
  EXPECT_EQ(gdipGetSmoothingMode(workGraphics.handle(), &smoothing), kGdipOk);
  EXPECT_EQ(smoothing, kSmoothingAntiAlias);
  markSurface();
  EXPECT_TRUE(surfaceMarked());
}

TEST_F(Editing, ChoosingTheSameToolAgainTogglesThePanelAndNothingElse) {
  struct Step {
    int tool;
    int panelOpen;
  };
  const Step steps[] = {{1, 1}, {1, 0}, {1, 1}, {4, 1}, {4, 0}, {1, 1}, {1, 0}};
  chooseTool(steps[0].tool);
  markSurface();
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "tool " << s.tool);
    if (&s != &steps[0]) chooseTool(s.tool);
    EXPECT_EQ(editorState.panelOpen, s.panelOpen);
    EXPECT_EQ(editorState.lastTool, s.tool);
    EXPECT_EQ(editorState.mode, kModeAnnotate);
    EXPECT_EQ(undoHistory.entries.size(), 1u);
    EXPECT_TRUE(surfaceMarked()) << "a prepared surface is not prepared again";
  }
}

TEST_F(Editing, TheSurfaceIsPreparedAgainOnlyWhenStale) {
  struct Row {
    const char* probe;
    int surfaceState;
    bool prepared;
  };
  const Row rows[] = {
      {"prepared", kSurfacePrepared, false},
      {"the rectangle changed", kSurfaceRectChanged, true},
      {"never prepared", kSurfaceUntouched, true},
      {"marked for preparation", kSurfaceMustPrepare, true},
  };
  chooseTool(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.probe);
    markSurface();
    editorState.surfaceState = row.surfaceState;
    chooseTool(3);
    EXPECT_EQ(surfaceMarked(), !row.prepared);
    EXPECT_EQ(editorState.surfaceState, kSurfacePrepared);
    EXPECT_EQ(undoHistory.entries.size(), 1u);
  }
}

TEST_F(Editing, SurfaceAndNewestSnapshotAgreeBetweenStrokesAndAfterUndos) {
  chooseTool(1);
  const PictureBytes a = newestSnapshot(undoHistory);
  commitRectangle(0xFFFF0000u, 2, 2, 6, 4);
  expectSurfaceShowsNewest();
  const PictureBytes b = newestSnapshot(undoHistory);
  commitRectangle(0xFF0000FFu, 8, 5, 6, 5);
  expectSurfaceShowsNewest();
  ASSERT_EQ(undoHistory.entries.size(), 3u);

  undo();
  ASSERT_EQ(newestSnapshot(undoHistory), b) << "undo with three entries shows the second";
  expectSurfaceShowsNewest();

  // The next stroke starts from the second picture: outside the new rectangle's reach it is
  // exactly that picture, with no trace of the undone blue one.
  commitRectangle(0xFF00FF00u, 1, 8, 4, 3);
  ASSERT_EQ(undoHistory.entries.size(), 3u);
  expectSurfaceShowsNewest();
  const DecodedPicture next = decodePicture(newestSnapshot(undoHistory)), second = decodePicture(b);
  int changed = 0, strayed = 0;
  for (int y = 0; y < next.height; ++y) {
    for (int x = 0; x < next.width; ++x) {
      const bool reach = x >= -1 && x <= 7 && y >= 6 && y <= 13;
      if (next.at(x, y) == second.at(x, y)) continue;
      if (reach) ++changed;
      else ++strayed;
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(strayed, 0);

  // Back down to the 24-bit unannotated entry: the surface follows it too.
  undo();
  expectSurfaceShowsNewest();
  undo();
  ASSERT_EQ(newestSnapshot(undoHistory), a);
  expectSurfaceShowsNewest();
  expectSurfaceUnannotated();
}

// The surface always has the selection's size: a newest snapshot of another size shows at its
// top-left, cut to the selection or padded with black, on both images.
TEST_F(Editing, ASnapshotOfAnotherSizeIsCutOrPaddedToTheSelection) {
  chooseTool(1);
  const auto colour = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(10 * x) << 16 | static_cast<uint32_t>(9 * y) << 8 | 77u; };
  const auto pictureOf = [&](int width, int height, int bits) {
    PictureBytes bmp = makeBlankBmp(width, height, bits);
    const BmpInfo info = *readBmpInfo(bmp);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* px = bmp.mutableData() + info.rowOffset(y) + static_cast<size_t>(x) * (bits / 8);
        const uint32_t c = colour(x, y);
        px[0] = static_cast<uint8_t>(c), px[1] = static_cast<uint8_t>(c >> 8), px[2] = static_cast<uint8_t>(c >> 16);
      }
    return bmp;
  };
  const struct {
    const char* probe;
    PictureBytes snapshot;
    int width, height;  // of its pixels inside the selection
  } rows[] = {
      {"smaller, 32 bits", pictureOf(10, 5, 32), 10, 5},
      {"larger, 24 bits", pictureOf(20, 15, 24), 17, 13},
      {"wider and shorter", pictureOf(25, 4, 32), 17, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.probe);
    pushSnapshot(undoHistory, row.snapshot);
    editorState.surfaceState = kSurfaceRectChanged;
    chooseTool(1);
    ASSERT_EQ(editorState.surfaceState, kSurfacePrepared);
    for (GdipImage* image : {&workImage, &baseImage}) {
      const DecodedPicture got = decoded(*image);
      ASSERT_EQ(got.width, 17);
      ASSERT_EQ(got.height, 13);
      int wrong = 0;
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
          if (got.at(x, y) != (x < row.width && y < row.height ? colour(x, y) : 0xFF000000u)) ++wrong;
      EXPECT_EQ(wrong, 0) << (image == &workImage ? "workImage" : "baseImage");
    }
  }
}

TEST_F(Editing, ANewSelectionOfTheSameRectangleAfterACancelStartsUnannotated) {
  chooseTool(1);
  commitRectangle(0xFFFF0000u, 2, 2, 6, 4);
  ASSERT_EQ(undoHistory.entries.size(), 2u);

  // The cancel: back to auto-frame with no tool, the frame shown again, the history emptied.
  editorState.mode = kModeAutoFrame;
  editorState.currentTool = 0;
  showButtonStates(0, 0);
  drawFrame(editorState.selection, 1);
  undoHistory.entries.clear();

  // The pointer never left the window, so every frame since had the old rectangle.
  clickTheWindow();
  ASSERT_EQ(editorState.surfaceState, kSurfacePrepared) << "the rectangle alone says nothing changed";
  chooseTool(1);
  ASSERT_EQ(undoHistory.entries.size(), 1u);
  EXPECT_EQ(undoHistory.entries[0], selectionPicture);
  expectSurfaceUnannotated();
  expectSurfaceShowsNewest();
}

TEST_F(Editing, UndoOfTheLastPictureThenAToolPushesItAnew) {
  chooseTool(5);
  commitRectangle(0xFFFF0000u, 2, 2, 6, 4);
  undo();
  // Undo with one entry: the unannotated picture goes too and the edit state returns.
  popSnapshot(undoHistory);
  editorState.mode = kModeEdit;
  editorState.currentTool = 0;
  drawFrame(editorState.selection, 1);

  chooseTool(5);
  ASSERT_EQ(undoHistory.entries.size(), 1u);
  EXPECT_EQ(undoHistory.entries[0], selectionPicture);
  EXPECT_EQ(editorState.mode, kModeAnnotate);
  expectSurfaceUnannotated();
}

}  // namespace
