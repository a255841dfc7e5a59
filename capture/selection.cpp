#include "capture/selection.h"

#include <algorithm>
#include <cstring>

#include "state/globals.h"
#include "state/state_words.h"
#include "capture/selection_frame.h"
#include "capture/window_discovery.h"
#include "overlay/magnifier.h"
#include "toolbar/toolbar.h"
#include "ui/platform.h"

namespace {


bool is(const std::string& word, const char* constant) { return word == constant; }

int lo(int v) { return v > 0 ? v : 0; }

// Window rectangles end one past the window; the selection names its last pixel, so a framed
// window is cut exactly, without a column and a row of whatever lies beside it.
Rect lastPixelRect(const Rect& r) { return {r.left, r.top, r.right - 1, r.bottom - 1}; }

// Where the pointer is relative to the toolbar's background sprite (all edges excluded).
bool overToolbar(Point c) {
  const int id = toolbarSprites[kToolbarBackground];
  const int l = mainStage.spriteLeft(id), t = mainStage.spriteTop(id);
  const int w = mainStage.spriteWidth(id), h = mainStage.spriteHeight(id);
  return l < c.x && c.x < l + w && t < c.y && c.y < t + h;
}

// The moved selection pushed back onto the screen with its size kept; X and Y are the screen's
// last column and row. Each applicable rule replaces the whole result, so the corner rules,
// coming last, win over the edge rules.
Rect clampedMove(const Rect& s, int dx, int dy, int X, int Y) {
  const int w = s.right - s.left, h = s.bottom - s.top;
  const int L = s.left + dx, T = s.top + dy, R = s.right + dx, B = s.bottom + dy;
  if (L >= 0 && T >= 0 && R <= X && B <= Y) return {L, T, R, B};
  Rect r{L, T, R, B};
  if (L < 0) r = {0, T, w, B};
  if (T < 0) r = {L, 0, R, h};
  if (R > X) r = {X - w, T, X, B};
  if (B > Y) r = {L, Y - h, R, Y};
  if (T < 0 && L < 0) r = {0, 0, w, h};
  if (T < 0 && R > X) r = {X - w, 0, X, h};
  if (B > Y && R > X) r = {X - w, Y - h, X, Y};
  if (B > Y && L < 0) r = {0, Y - h, w, Y};
  return r;
}

// The part of r on a W x H screen. A window may hang over the screen's edges and the pointer
// may stand beyond them on another monitor; a selection reaching past them would promise more
// than its picture, which is cut from the screen, and the drawing surface and every snapshot
// sized from it would carry a column or row of nothing.
Rect onScreen(const Rect& r, int W, int H) {
  const int lastX = std::max(W - 1, 0), lastY = std::max(H - 1, 0);
  return {std::clamp(r.left, 0, lastX), std::clamp(r.top, 0, lastY), std::clamp(r.right, 0, lastX),
          std::clamp(r.bottom, 0, lastY)};
}

}  // namespace

void followPointer();

Rect rectFromPoints(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

PictureBytes cropPicture(const PictureBytes& picture, int x, int y, int width, int height) {
  const auto source = readBmpInfo(picture);  // refuses compressed, below 8 bits and short input
  if (!source) return {};
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (source->width < x || source->height < y || width < 1 || height < 1) return {};
  width = std::min(width, source->width - x);
  height = std::min(height, source->height - y);
  if (width < 1 || height < 1) return {};  // a start on the picture's far edge leaves nothing

  PictureCrop crop;
  crop.source = picture;
  crop.sourceInfo = *source;
  crop.x = x;
  crop.y = y;
  BmpInfo& info = crop.info;
  info.width = width;
  info.height = height;
  info.bitCount = source->bitCount;
  info.stride = bmpStride(width, info.bitCount);
  info.pixelOffset = source->pixelOffset;
  info.imageSize = 0;
  crop.header.assign(info.pixelOffset, 0);
  uint8_t* h = crop.header.data();
  h[0] = 'B';
  h[1] = 'M';
  writeU32(h + 2, static_cast<uint32_t>(info.pixelOffset + static_cast<size_t>(info.stride) * height));
  writeU32(h + 10, static_cast<uint32_t>(info.pixelOffset));
  writeU32(h + 14, 40);
  writeU32(h + 18, static_cast<uint32_t>(width));
  writeU32(h + 22, static_cast<uint32_t>(height));
  writeU16(h + 26, 1);
  writeU16(h + 28, static_cast<uint16_t>(info.bitCount));
  if (info.bitCount == 8)
    std::memcpy(h + kBmpHeaderSize, picture.data() + kBmpHeaderSize, kBmpColourTableSize);
  return PictureBytes::deferredCrop(std::move(crop));
}

Rect resizedSelection(const std::string& zone, const Rect& s, Point p, Point c, int W, int H) {
  const int dx = c.x - p.x, dy = c.y - p.y;
  // Right and bottom edges stop at the screen's last column and row, as left and top stop at 0.
  if (is(zone, kZoneInside)) return clampedMove(s, dx, dy, W - 1, H - 1);
  auto hiX = [W](int v) { return v >= W - 1 ? W - 1 : lo(v); };
  auto hiY = [H](int v) { return v >= H - 1 ? H - 1 : lo(v); };
  const int left = lo(s.left + dx), top = lo(s.top + dy);
  const int right = hiX(s.right + dx), bottom = hiY(s.bottom + dy);
  Point first, second;
  if (is(zone, kZoneTopLeft)) first = {left, top}, second = {s.right, s.bottom};
  else if (is(zone, kZoneTop)) first = {s.left, top}, second = {s.right, s.bottom};
  else if (is(zone, kZoneTopRight)) first = {right, top}, second = {s.left, s.bottom};
  else if (is(zone, kZoneLeft)) first = {left, s.top}, second = {s.right, s.bottom};
  else if (is(zone, kZoneRight)) first = {right, s.top}, second = {s.left, s.bottom};
  else if (is(zone, kZoneBottomLeft)) first = {left, bottom}, second = {s.right, s.top};
  else if (is(zone, kZoneBottom)) first = {s.left, bottom}, second = {s.right, s.top};
  else if (is(zone, kZoneBottomRight)) first = {right, bottom}, second = {s.left, s.top};
  else return s;
  return rectFromPoints(first, second);
}

HoverZone hoverZoneAt(const Rect& r, Point c) {
  const int cx = c.x, cy = c.y;
  if (cx > r.right + 3 || cx < r.left - 3 || cy > r.bottom + 3 || cy < r.top - 3) return {kZoneOutside, kPointerDefault};
  const int row = cy > r.bottom - 4 ? 2 : cy >= r.top + 3 ? 1 : 0;  // bottom, middle, top
  static constexpr HoverZone kRight[3] = {{kZoneTopRight, kPointerSizeBDiag}, {kZoneRight, kPointerSizeHorizontal},
                                          {kZoneBottomRight, kPointerSizeFDiag}};
  static constexpr HoverZone kMiddle[3] = {{kZoneTop, kPointerSizeVertical}, {kZoneInside, kPointerMove},
                                           {kZoneBottom, kPointerSizeVertical}};
  static constexpr HoverZone kLeft[3] = {{kZoneTopLeft, kPointerSizeFDiag}, {kZoneLeft, kPointerSizeHorizontal},
                                         {kZoneBottomLeft, kPointerSizeBDiag}};
  if (cx > r.right - 4) return kRight[row];
  if (cx >= r.left + 3) return kMiddle[row];
  return kLeft[row];
}

void showSelection(const Rect& rect) {
  const Rect r = onScreen(rect, platform().screenWidth(), platform().screenHeight());
  editorState.selection = r;
  selectionPicture = cropPicture(screenPicture, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  mainStage.setSpritePicture(selectionSprite, selectionPicture);
  mainStage.moveSprite(selectionSprite, r.left, r.top);
  drawFrame(r, 1);
}

void onMainTick() {
  const EditorState before = editorState;
  followPointer();
  // The tick follows only the pointer and the state; when it changed nothing, neither will the
  // next one until the user does something, so the timer may sleep till then.
  if (editorState == before) mainTimer.doze();
}

void followPointer() {
  Platform& p = platform();
  const Point c = p.pointerPosition();
  const std::string& mode = editorState.mode;
  if (is(mode, kModeAutoFrame)) showSelection(lastPixelRect(windowRectAt(c)));
  if (is(mode, kModeDrag) && !(c == editorState.pressPoint)) showSelection(rectFromPoints(c, editorState.pressPoint));
  if (is(mode, kModeEdit) && is(editorState.buttonState, kButtonDown)) {
    if (!is(editorState.hitZone, kZoneOutside))
      showSelection(resizedSelection(editorState.hitZone, startRect, editorState.pressPoint, c, p.screenWidth(),
                                     p.screenHeight()));
  } else if (is(mode, kModeEdit) && is(editorState.buttonState, kButtonUp)) {
    HoverZone zone = hoverZoneAt(editorState.selection, c);
    if (overToolbar(c)) zone = {kZoneOutside, kPointerDefault};
    p.setPointerShape(zone.shape);
    editorState.hitZone = zone.zone;
  }
}

// A press or release can come between two ticks, after the pointer moved: one tick first brings
// the selection (or the zone under the pointer) up to where the button went down or up, so the
// result never depends on the timer's phase.
void onStageLeftPressed(int x, int y, int) {
  onMainTick();
  editorState.pressPoint = {x, y};
  if (is(editorState.mode, kModeAutoFrame)) {
    editorState.mode = kModeDrag;
  } else if (is(editorState.mode, kModeEdit) && !is(editorState.hitZone, kZoneOutside)) {
    startRect = editorState.selection;
    placeToolbar(Rect{}, false);
    if (!is(editorState.hitZone, kZoneInside)) {
      magnifierTimer.setPeriod(2);
      showMagnifier();
    }
  }
  editorState.buttonState = kButtonDown;
}

void onStageLeftReleased(int, int, int) {
  onMainTick();
  if (is(editorState.mode, kModeDrag)) {
    editorState.mode = kModeEdit;
    placeToolbar(editorState.selection, true);
    magnifierTimer.setPeriod(0);
    hideMagnifier();
  }
  if (is(editorState.mode, kModeEdit) && !is(editorState.hitZone, kZoneOutside)) {
    placeToolbar(editorState.selection, true);
    if (!is(editorState.hitZone, kZoneInside)) {
      magnifierTimer.setPeriod(0);
      hideMagnifier();
    }
  }
  editorState.buttonState = kButtonUp;
}
