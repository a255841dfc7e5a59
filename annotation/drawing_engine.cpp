#include "annotation/drawing_engine.h"

#include <cmath>
#include <optional>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/mosaic.h"
#include "annotation/text_tool.h"
#include "annotation/undo_history.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/platform.h"

namespace {

constexpr int kHighlighterAlpha = 150;
constexpr uint32_t kBlack = 0x000000;

Point pictureOrigin() { return {editorState.selection.left, editorState.selection.top}; }

Point pointerInPicture() {
  const Point p = platform().pointerPosition();
  const Point o = pictureOrigin();
  return {p.x - o.x, p.y - o.y};
}

// Makes the current tool's pen; answers whether the tool draws with one.
bool makePen(int tool, const ToolStyle& style) {
  const float width = static_cast<float>(2 * style.width - 1);
  switch (tool) {
    case kToolRectangle:
    case kToolEllipse:
    case kToolPen:
    case kToolDoubleArrow:
      return strokePen.createSolidPen(colorToArgb(toolColour(tool), 255), width);
    case kToolHighlighter:
      return strokePen.createSolidPen(colorToArgb(toolColour(tool), kHighlighterAlpha), width);
    case kToolArrow:
      return strokePen.createSolidPen(colorToArgb(toolColour(tool), 255), 1);
    case kToolMosaic:
      // Without a pixelated picture the texture has nothing to paint.
      if (!loadMosaicImage() || !mosaicBrush.createTexture(mosaicImage)) return false;
      return strokePen.createBrushPen(mosaicBrush, static_cast<float>(4 * style.width));
    default:
      return false;
  }
}

// Puts back the committed picture under the previous preview shape.
void restoreBase() {
  if (strokeRedrawsWholePicture) {
    workGraphics.drawImage(baseImage, 0, 0);
  } else {
    workImage.copyAreaFrom(baseImage, currentStroke.shapeBox);
  }
}

// Whether the sprite shows shownPicture and every drawing on workImage has been written into it,
// which holds from a stroke's begin (or a text's first drawing) until the picture is committed.
bool shownPictureIsWorkImage() {
  if (strokeRedrawsWholePicture || shownPicture.empty()) return false;
  const Sprite* s = mainStage.sprite(selectionSprite);
  const auto info = readBmpInfo(shownPicture);
  const Rect& r = editorState.selection;
  return s && s->picture.sharesBufferWith(shownPicture) && info && info->bitCount == 32 &&
         info->width == r.right - r.left + 1 && info->height == r.bottom - r.top + 1;
}

// Makes the sprite show workImage: only the area that changed is written into the shown
// picture and repainted.
void publishWorkImage(const PixelBox& area) {
  if (strokeRedrawsWholePicture) {
    mainStage.setSpritePicture(selectionSprite, workImage.saveToPicture());
    return;
  }
  const auto info = readBmpInfo(shownPicture);
  if (!info || area.empty()) return;
  workImage.writeAreaToBmp(shownPicture.sharedWritableData(), *info, area);
  const Point o{mainStage.spriteLeft(selectionSprite), mainStage.spriteTop(selectionSprite)};
  mainStage.markDirty({o.x + area.x, o.y + area.y, area.w, area.h});
}

// The sprite must show the picture that steps update in place; after an undo or a new selection
// it shows a snapshot, so the shown picture is made again from workImage.
void showWorkImage() {
  if (strokeRedrawsWholePicture || shownPictureIsWorkImage()) return;
  shownPicture = workImage.saveToPicture();
  mainStage.setSpritePicture(selectionSprite, shownPicture);
}

// After a shape step: what to repaint is where the old preview was and where the new one is.
void finishShapeStep() {
  const PixelBox drawn = workGraphics.takeTouchedArea();
  const PixelBox repaint = strokeRedrawsWholePicture ? PixelBox{} : unite(currentStroke.shapeBox, drawn);
  currentStroke.shapeBox = drawn;
  currentStroke.changed = unite(currentStroke.changed, drawn);
  publishWorkImage(repaint);
}

// After a paint step (pen, mosaic): only the new segment changed.
void finishPaintStep() {
  const PixelBox drawn = workGraphics.takeTouchedArea();
  currentStroke.changed = unite(currentStroke.changed, drawn);
  publishWorkImage(drawn);
}

// The head cap from capPolygon: a filled outline, no stroke path.
void makeHeadCap() {
  capPath.createPath();
  capPath.addPolygon(std::vector<PointF>(capPolygon.begin(), capPolygon.end()));
  const GdipPath noStrokePath;
  arrowHeadCap.createCustomCap(capPath, noStrokePath, kLineCapFlat, 0);
}

// An arrow at least twice its head's length gets the tapering tail; the comparison is on the
// truncated length.
bool arrowHasTail(double length, int headLength) { return static_cast<int>(length) + 1e-7 >= 2.0 * headLength; }

// An arrow of no length has no direction for its heads: a click leaves a dot of the pen's width.
void strokeLineOrDot(Point p) {
  if (p == strokeAnchor) {
    workGraphics.strokeEllipse(strokePen, static_cast<float>(p.x), static_cast<float>(p.y), 0, 0);
  } else {
    workGraphics.strokeLine(strokePen, static_cast<float>(strokeAnchor.x), static_cast<float>(strokeAnchor.y),
                            static_cast<float>(p.x), static_cast<float>(p.y));
  }
}

void drawArrow(Point p, const ToolStyle& style) {
  const double dx = p.x - strokeAnchor.x, dy = p.y - strokeAnchor.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  restoreBase();
  const ArrowSize size = arrowSizes(style.width);
  capPolygon = arrowHeadPolygon(size.headLength, size.shaftWidth, length);
  makeHeadCap();
  arrowTailCap.createArrowCap(static_cast<float>(std::floor(length / 2 - size.headLength + 1)),
                              static_cast<float>(size.shaftWidth), true);
  strokePen.setCustomEndCap(arrowHeadCap);
  if (arrowHasTail(length, size.headLength)) strokePen.setCustomStartCap(arrowTailCap);
  else strokePen.setStartCap(kLineCapRound);
  strokeLineOrDot(p);
}

void drawDoubleArrow(Point p) {
  restoreBase();
  capPolygon = {PointF{0, 1}, PointF{-2.5f, -4}, PointF{-0.5f, -3}, PointF{0, -2.75f}, PointF{0.5f, -3},
                PointF{2.5f, -4}};
  makeHeadCap();
  strokePen.setCustomStartCap(arrowHeadCap);
  strokePen.setCustomEndCap(arrowHeadCap);
  strokeLineOrDot(p);
}


void drawSegment(Point p) {
  strokePen.setStartCap(kLineCapRound);
  strokePen.setEndCap(kLineCapRound);
  workGraphics.strokeLine(strokePen, static_cast<float>(strokeAnchor.x), static_cast<float>(strokeAnchor.y),
                          static_cast<float>(p.x), static_cast<float>(p.y));
  finishPaintStep();
  strokeAnchor = p;
}

void drawBox(Point p, bool ellipse) {
  restoreBase();
  const float left = static_cast<float>(std::min(strokeAnchor.x, p.x)), top = static_cast<float>(std::min(strokeAnchor.y, p.y));
  const float width = static_cast<float>(std::abs(p.x - strokeAnchor.x)), height = static_cast<float>(std::abs(p.y - strokeAnchor.y));
  if (ellipse) workGraphics.strokeEllipse(strokePen, left, top, width, height);
  else workGraphics.strokeRectangle(strokePen, left, top, width, height);
  finishShapeStep();
}

// One polyline through the whole stroke, so one even tint where it crosses itself, grown a point
// at a time: a step draws what its newest segment changes, whatever the stroke's length.
void drawHighlight(Point p) {
  strokePen.setStartCap(kLineCapRound);
  strokePen.setEndCap(kLineCapRound);
  strokePoints.push_back(p);
  workGraphics.extendPolyline(strokePen, strokePoints, baseImage, highlightMask);
  finishPaintStep();
}

}  // namespace

ArrowSize arrowSizes(int widthLevel) {
  switch (widthLevel) {
    case 1: return {5, 2};
    case 2: return {8, 4};
    case 3: return {12, 6};
    case 4: return {16, 9};
    case 5: return {25, 15};
    default: return {0, 0};
  }
}

// The palette colour a tool draws with: the highlighter counts within the second set. Black
// where the tool has no colour.
uint32_t toolColour(int tool) {
  if (tool < 1 || tool > 8) return kBlack;
  const int index = toolStyles[static_cast<size_t>(tool - 1)].colorIndex;
  const int entry = tool == kToolHighlighter ? 14 + index : index;
  return entry >= 1 && entry <= static_cast<int>(palette.size()) ? palette[static_cast<size_t>(entry - 1)] : kBlack;
}

uint32_t colorToArgb(uint32_t colorref, int alpha) {
  const uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return static_cast<uint32_t>(alpha & 0xFF) << 24 | r << 16 | g << 8 | b;
}

std::array<PointF, 6> arrowHeadPolygon(int headLength, int shaftWidth, double length) {
  const double k = headLength, m = shaftWidth;
  const bool tail = arrowHasTail(length, headLength);
  const auto at = [](double x, double y) { return PointF{static_cast<float>(x), static_cast<float>(y)}; };
  return {at(0, 0),
          at(-k / 2, -k - k / 8),
          at(-m / 2, -k),
          tail ? at(0, -k) : at(0, -length / 2 - 1),
          at(m / 2, -k),
          at(k / 2, -k - k / 8)};
}

void penTimerTick() {
  bool worked = false;
  if (penTimer.period() == 5) {
    beginStroke();
    worked = true;
  }
  if (penTimer.period() == 1) worked = drawStrokeStep() || worked;
  if (penTimer.period() == 6) {
    endStroke();
    worked = true;
  }
  // The step follows only the pointer: until it moves, the timer may sleep.
  if (!worked && penTimer.period() == 1) penTimer.doze();
}

void beginStroke() {
  const Rect& s = editorState.selection;
  platform().confinePointer(s);
  const int tool = editorState.currentTool;
  const bool surfaceReady = editorState.surfaceState == kSurfacePrepared;
  currentStroke = {};
  if (tool >= 1 && tool <= 7 && surfaceReady) {
    currentStroke.drawing = makePen(tool, toolStyles[static_cast<size_t>(tool - 1)]);
    if (currentStroke.drawing) showWorkImage();
    if (currentStroke.drawing && tool == kToolHighlighter) highlightMask.createMask(workImage);
  } else if (tool == kToolText && surfaceReady) {
    applyTextStyle();
    currentStroke.drawing = true;
  }
  workGraphics.takeTouchedArea();  // what was drawn before the stroke is on show already
  const Point o = pictureOrigin();
  strokeAnchor = {strokeAnchor.x - o.x, strokeAnchor.y - o.y};
  strokePoints = {strokeAnchor};
  penTimer.setPeriod(1);
}

bool drawStrokeStep() {
  const Point p = pointerInPicture();
  if (currentStroke.lastStep && *currentStroke.lastStep == p) return false;
  currentStroke.lastStep = p;
  if (!currentStroke.drawing) return false;
  const int tool = editorState.currentTool;
  const ToolStyle& style = toolStyles[static_cast<size_t>(tool - 1)];
  switch (tool) {
    case kToolRectangle: drawBox(p, false); break;
    case kToolEllipse: drawBox(p, true); break;
    case kToolPen:
    case kToolMosaic: drawSegment(p); break;
    case kToolHighlighter: drawHighlight(p); break;
    case kToolArrow:
      drawArrow(p, style);
      finishShapeStep();
      break;
    case kToolDoubleArrow:
      drawDoubleArrow(p);
      finishShapeStep();
      break;
    case kToolText:
      // Dragging moves the text with the pointer.
      renderText(p);
      strokeAnchor = p;
      break;
    default: break;
  }
  return true;
}

void endStroke() {
  platform().confinePointer(std::nullopt);
  const int tool = editorState.currentTool;
  if (tool >= 1 && tool <= 7 && currentStroke.drawing) {
    commitWorkImage();
    if (strokeRedrawsWholePicture) baseImage.loadFromPicture(workImage.saveToPicture());
    else baseImage.copyAreaFrom(workImage, currentStroke.changed);
  }
  highlightMask.deleteMask();  // a byte a pixel of the picture: not kept between strokes
  currentStroke = {};
  penTimer.setPeriod(0);
}

void pressOnPicture(Point screenPoint) {
  strokeAnchor = screenPoint;
  penTimer.setPeriod(5);
  penTimerTick();
}

bool releaseStroke() {
  if (penTimer.period() == 1) drawStrokeStep();
  if (penTimer.period() != 1 && penTimer.period() != 5) return false;
  penTimer.setPeriod(6);
  penTimerTick();
  return true;
}

void followStroke() {
  if (penTimer.period() == 1) penTimerTick();
}

void commitWorkImage() {
  if (!shownPictureIsWorkImage()) return pushSnapshot(undoHistory, workImage.saveToPicture());
  pushSnapshot(undoHistory, shownPicture);
  // The snapshot is never written again: the next drawing shows a picture of its own.
  if (newestSnapshot(undoHistory).sharesBufferWith(shownPicture)) shownPicture = {};
}

void publishWorkArea(const PixelBox& area) {
  showWorkImage();
  publishWorkImage(area);
}

bool strokeInProgress() { return penTimer.period() == 1 || penTimer.period() == 5 || penTimer.period() == 6; }
