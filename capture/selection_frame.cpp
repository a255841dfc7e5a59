/*
 * Builds and places the frame sprites that outline the selection. createFrameSprites must run
 * before drawFrame: it creates each sprite, gives every handle a filled 7 x 7 square in frameColor
 * and parks them all. drawFrame then moves each sprite to framePartPosition of the rectangle and
 * gives the four edges fresh two-run line pictures from edgeRuns. The rectangle last framed lives
 * in editorState.framedRect, which both the early return and the stale-surface mark read.
 */
#include "capture/selection_frame.h"

#include <cmath>

#include "state/globals.h"
#include "ui/picture_helpers.h"

namespace {

constexpr int kParked = -1000;
constexpr int kShownTransparency = 10;
constexpr int kHiddenTransparency = 100;
constexpr uint32_t kBlack = 0x000000;

int truncated(double v) { return static_cast<int>(std::trunc(v)); }

// One edge picture: a 1-pixel line `length` long, horizontal or vertical, with its two runs.
PictureBytes edgePicture(int length, bool horizontal) {
  const EdgeRuns runs = edgeRuns(length);
  const BoxSpec first = horizontal ? BoxSpec{runs.firstStart, 0, runs.firstLength, 1}
                                   : BoxSpec{0, runs.firstStart, 1, runs.firstLength};
  const BoxSpec second = horizontal ? BoxSpec{runs.secondStart, 0, runs.secondLength, 1}
                                    : BoxSpec{0, runs.secondStart, 1, runs.secondLength};
  // The picture is length x 1 or 1 x length, so the edge sprite's size is the rectangle's width or
  // height, which is what frameShownAround compares.
  return makeTwoBoxPicture(scratchCanvas, kBlack, frameColor, frameColor, 0, false, 0, false,
                           horizontal ? length : 1, horizontal ? 1 : length, first, second, 1);
}

}  // namespace

// The first run starts at 4, just past the corner handle, which reaches 3 pixels into the edge;
// the second starts at half the length plus 3. For length 100: t = 50, runs [4, 47) and [53, 98).
// Up to length 15 the first run is empty, up to 11 the second too.
EdgeRuns edgeRuns(int length) {
  const double t = length / 2.0;
  const int a = truncated(t - 7), b = truncated(t + 3), c = truncated(t - 5);
  return {4, a > 0 ? a : 0, b, c > 0 ? c : 0};
}

Point framePartPosition(const Rect& r, int part) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Middle handles are centred along their side: for left 10 and width 100, vx = trunc(10 + 46.5)
  // = 56.
  const int vx = truncated(r.left + (w - kHandleSize) / 2.0);
  const int vy = truncated(r.top + (h - kHandleSize) / 2.0);
  // Corner handles start 3 pixels before the corner, so the 7-pixel square is centred on it.
  const int l = r.left - 3, t = r.top - 3, rr = r.right - 3, b = r.bottom - 3;
  switch (part) {
    case kHandleTopLeft: return {l, t};
    case kHandleLeft: return {l, vy};
    case kHandleBottomLeft: return {l, b};
    case kHandleTop: return {vx, t};
    case kHandleBottom: return {vx, b};
    case kHandleTopRight: return {rr, t};
    case kHandleRight: return {rr, vy};
    case kHandleBottomRight: return {rr, b};
    // Edges start at the corner itself; the bottom and right edges sit on r.bottom and r.right.
    case kEdgeTop: return {r.left, r.top};
    case kEdgeBottom: return {r.left, r.bottom};
    case kEdgeLeft: return {r.left, r.top};
    case kEdgeRight: return {r.right, r.top};
    default: return {kParked, kParked};
  }
}

void createFrameSprites() {
  for (int& id : frameSprites) id = mainStage.createSprite(0, 0);
  for (int i = kHandleTopLeft; i <= kHandleBottomRight; ++i) {
    resetScratchCanvas(scratchCanvas);
    ScratchCanvas& c = scratchCanvas;
    c.setSize(kHandleSize, kHandleSize);
    c.clearCanvas();
    c.setPenColor(frameColor);
    c.setBrushColor(frameColor);
    c.setPenWidth(1);
    c.drawRect(0, 0, kHandleSize, kHandleSize);
    mainStage.setSpritePicture(frameSprites[static_cast<size_t>(i)], c.getCanvasPicture());
  }
  // Parked until the first tick frames something: otherwise the first frame on screen would
  // show the eight handles piled up in the top-left corner.
  drawFrame(editorState.framedRect, 0);
}

// True when the frame already stands, shown, around rect: redrawing it would change nothing.
bool frameShownAround(const Rect& rect) {
  const SpriteStage& s = mainStage;
  // Only the top and right edges' positions and the top and left edges' sizes are compared, with
  // the top edge and the top-left handle standing for the visibility of the whole frame.
  const int top = frameSprites[kEdgeTop], left = frameSprites[kEdgeLeft], right = frameSprites[kEdgeRight];
  const Sprite* t = s.sprite(top);
  return t && t->transparency == kShownTransparency && s.spriteLeft(right) == rect.right &&
         s.spriteTop(right) == rect.top && s.spriteLeft(top) == rect.left && s.spriteTop(frameSprites[kEdgeBottom]) == rect.bottom &&
         s.spriteWidth(top) == rect.right - rect.left && s.spriteHeight(left) == rect.bottom - rect.top &&
         s.sprite(frameSprites[kHandleTopLeft])->transparency == kShownTransparency;
}

void drawFrame(const Rect& rect, int show) {
  // Comparing before storing means a new rectangle is remembered, and the surface marked stale,
  // even when the frame is being hidden.
  const bool unchanged = rect == editorState.framedRect;
  if (!unchanged) {
    editorState.surfaceState = 1;
    editorState.framedRect = rect;
  }
  // Every tick frames the same rectangle again while nothing moves; that must cost nothing.
  if (show == 1 && unchanged && frameShownAround(rect)) return;
  SpriteStage& s = mainStage;
  if (show != 1) {
    for (int id : frameSprites) {
      s.setSpriteTransparency(id, kHiddenTransparency);
      s.moveSprite(id, kParked, kParked);
    }
    return;
  }
  for (int id : frameSprites) s.setSpriteTransparency(id, kShownTransparency);
  for (int part = 0; part < static_cast<int>(frameSprites.size()); ++part) {
    const Point at = framePartPosition(rect, part);
    s.moveSprite(frameSprites[static_cast<size_t>(part)], at.x, at.y);
  }
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Opposite edges share one picture: they are the same pixels.
  const PictureBytes across = edgePicture(w, true), down = edgePicture(h, false);
  s.setSpritePicture(frameSprites[kEdgeTop], across, kBlack);
  s.setSpritePicture(frameSprites[kEdgeBottom], across, kBlack);
  s.setSpritePicture(frameSprites[kEdgeLeft], down, kBlack);
  s.setSpritePicture(frameSprites[kEdgeRight], down, kBlack);
}
