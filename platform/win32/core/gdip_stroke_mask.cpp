// The polyline that grows a point at a time (gdipExtendLinesI) over GDI+. Redrawing the whole line
// at every point costs more the longer it gets; here a step strokes only the line's last stretch
// and keeps what it covered in the mask, then shows base + colour x coverage where the step
// changed it.
//
// The stroke of a polyline is its segments' bands, the corners between them and the two caps,
// and a corner depends only on its two segments. So a piece, the stretch from a few pen widths
// back to the newest point, stroked by GDI+ with the same pen width, covers near its own corners
// what the whole line covers there; its flat ends only cut off what earlier and later pieces
// cover whole. A piece's coverage is the alpha of an opaque stroke drawn on a small 32-bit ARGB
// scratch bitmap. The colour is laid over the base by GDI+ itself, in runs of one coverage, so
// that a wholly covered pixel is blended exactly as stroking the whole line blends it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/win32/core/gdip_win32.h"

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// A piece reaches this far back along the line from the newest segment's start. Where the line
// comes back near itself within a piece, the piece covers the pixels there as the whole line
// does; farther apart, the two pieces' larger coverage is taken. Longer pieces cost more a step.
double pieceReach(float penWidth) { return 4.0 * penWidth + 8; }

// The first point of the piece that ends at point `newest`.
int pieceStart(const Point* points, int newest, double reach) {
  int first = newest - 1;
  for (double length = 0; first > 0 && length < reach; --first)
    length += std::hypot(points[first].x - points[first - 1].x, points[first].y - points[first - 1].y);
  return first;
}

struct Piece {
  std::vector<gp::Point> points;
  bool lineStart = false;  // the piece starts where the line does: a round start, else flat
};

Piece pieceEndingAt(const WinPen& pen, const Point* points, int newest) {
  Piece piece;
  const int first = pieceStart(points, newest, pieceReach(pen.width));
  piece.points = distinctPoints(points + first, newest - first + 1);  // drawn as gdipDrawLinesI draws them
  piece.lineStart = first == 0;
  return piece;
}

bool isDot(const Piece& piece) { return piece.points.size() < 2; }

// How far the stroke reaches from the piece's point i: half the pen's width, or at a corner as
// far as its miter runs before GDI+ cuts it off (its default limit, ten pen widths at most).
float reachAt(const Piece& piece, size_t i, float width) {
  const float half = width / 2;
  if (i == 0 || i + 1 >= piece.points.size()) return half;
  const gp::Point &a = piece.points[i - 1], &b = piece.points[i], &c = piece.points[i + 1];
  const double ux = b.X - a.X, uy = b.Y - a.Y, vx = c.X - b.X, vy = c.Y - b.Y;
  const double turn = std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy);  // 0 straight on, pi back
  const double sine = std::cos(turn / 2);  // of half the angle between the two segments
  constexpr double kMiterLimit = 10;
  return static_cast<float>(sine * kMiterLimit * width > half ? std::min(half / sine, kMiterLimit * width)
                                                               : kMiterLimit * width);
}

// Target pixels that the piece may cover, a pixel wider for the antialiased rim.
PixelBox pixelsOf(const Piece& piece, float width, const PixelBox& image) {
  PixelBox box;
  for (size_t i = 0; i < piece.points.size(); ++i) {
    const float r = reachAt(piece, i, width);
    const auto x = static_cast<float>(piece.points[i].X), y = static_cast<float>(piece.points[i].Y);
    box = unite(box, pixelsAround(x - r, y - r, x + r, y + r));
  }
  return intersect(box, image);
}

// The piece's coverage of the target pixels in `box`, one byte a pixel, into the scratch
// buffer: an opaque black stroke of the pen's width, drawn at the same place as on the target
// (moved by whole pixels only), whose alpha is the coverage. A piece whose points are one point
// is a dot of the pen's width, as a line of one point is drawn.
void renderCoverage(WinStrokeMask& mask, const PixelBox& box, const Piece& piece, float width, bool roundEnd,
                    int smoothingMode) {
  mask.scratch.assign(static_cast<size_t>(box.w) * static_cast<size_t>(box.h), 0);
  gp::GpBitmap* scratch = newBitmap(box.w, box.h, PixelFormat32bppARGB);
  if (!scratch) return;
  gp::GpGraphics* graphics = nullptr;
  gp::GpPen* pen = nullptr;
  gp::GpSolidFill* black = nullptr;
  if (GdipGetImageGraphicsContext(scratch, &graphics) == gp::Ok && GdipCreateSolidFill(0xFF000000u, &black) == gp::Ok &&
      GdipCreatePen1(0xFF000000u, width, gp::UnitWorld, &pen) == gp::Ok) {
    GdipGraphicsClear(graphics, 0);
    GdipSetSmoothingMode(graphics, static_cast<gp::SmoothingMode>(smoothingMode));
    GdipTranslateWorldTransform(graphics, static_cast<gp::REAL>(-box.x), static_cast<gp::REAL>(-box.y), gp::MatrixOrderPrepend);
    if (isDot(piece)) {
      const float x = static_cast<float>(piece.points[0].X), y = static_cast<float>(piece.points[0].Y), r = width / 2;
      GdipFillEllipse(graphics, black, x - r, y - r, width, width);
    } else {
      GdipSetPenStartCap(pen, piece.lineStart ? gp::LineCapRound : gp::LineCapFlat);
      GdipSetPenEndCap(pen, roundEnd ? gp::LineCapRound : gp::LineCapFlat);
      GdipDrawLinesI(graphics, pen, piece.points.data(), static_cast<INT>(piece.points.size()));
    }
  }
  GdipDeletePen(pen);
  GdipDeleteBrush(black);
  GdipDeleteGraphics(graphics);
  {
    LockedRows rows(scratch, {0, 0, box.w, box.h}, gp::ImageLockModeRead, PixelFormat32bppARGB);
    for (int y = 0; rows.locked() && y < box.h; ++y) {
      const uint8_t* from = rows.row(y);
      uint8_t* to = mask.scratch.data() + static_cast<size_t>(y) * box.w;
      for (int x = 0; x < box.w; ++x) to[x] = from[4 * x + 3];
    }
  }
  GdipDisposeImage(scratch);
}

uint8_t* maskRow(WinStrokeMask& mask, int y) { return mask.coverage.get() + static_cast<size_t>(y) * mask.width; }

// Adds a kept piece (held in scratch over `box`) to the mask: each pixel keeps the larger
// coverage. Returns the pixels that changed: most of a piece lies on what earlier pieces covered.
PixelBox mergeScratch(WinStrokeMask& mask, const PixelBox& box) {
  PixelBox changed;
  for (int y = 0; y < box.h; ++y) {
    const uint8_t* from = mask.scratch.data() + static_cast<size_t>(y) * box.w;
    uint8_t* to = maskRow(mask, box.y + y) + box.x;
    int first = box.w, last = -1;
    for (int x = 0; x < box.w; ++x) {
      if (from[x] <= to[x]) continue;
      to[x] = from[x];
      first = std::min(first, x);
      last = x;
    }
    if (last >= 0) changed = unite(changed, {box.x + first, box.y + y, last - first + 1, 1});
  }
  return changed;
}

// Where the newest piece, with its end's cap, covers more than the mask.
PixelBox capBeyondMask(WinStrokeMask& mask) {
  const PixelBox& box = mask.newestPiece;
  PixelBox beyond;
  for (int y = 0; y < box.h; ++y) {
    const uint8_t* piece = mask.scratch.data() + static_cast<size_t>(y) * box.w;
    const uint8_t* covered = maskRow(mask, box.y + y) + box.x;
    int first = box.w, last = -1;
    for (int x = 0; x < box.w; ++x) {
      if (piece[x] <= covered[x]) continue;
      first = std::min(first, x);
      last = x;
    }
    if (last >= 0) beyond = unite(beyond, {box.x + first, box.y + y, last - first + 1, 1});
  }
  return beyond;
}

// The coverage shown at a target pixel: the mask's, and the newest piece's where it is more.
uint8_t shownCoverage(WinStrokeMask& mask, int x, int y) {
  uint8_t c = maskRow(mask, y)[x];
  const PixelBox& piece = mask.newestPiece;
  if (piece.contains(x, y)) c = std::max(c, mask.scratch[static_cast<size_t>(y - piece.y) * piece.w + (x - piece.x)]);
  return c;
}

// Copies the base's pixels of `area` into the target.
bool restoreBase(gp::GpBitmap* target, gp::GpBitmap* base, const PixelBox& area) {
  LockedRows from(base, area, gp::ImageLockModeRead, PixelFormat32bppRGB);
  LockedRows to(target, area, gp::ImageLockModeWrite, PixelFormat32bppRGB);
  if (!from.locked() || !to.locked()) return false;
  for (int y = 0; y < area.h; ++y) std::memcpy(to.row(y), from.row(y), static_cast<size_t>(area.w) * 4);
  return true;
}

// Shows base with the line over it in `area`: each run of pixels of one coverage is filled with
// the colour at that coverage, pixel for pixel (no antialiasing, whole pixels).
void compose(WinGraphics& graphics, gp::GpBitmap* base, WinStrokeMask& mask, uint32_t argb, const PixelBox& area) {
  if (!restoreBase(graphics.target.get(), base, area)) return;
  gp::SmoothingMode smoothing = gp::SmoothingModeDefault;
  GdipGetSmoothingMode(graphics.graphics, &smoothing);
  GdipSetSmoothingMode(graphics.graphics, gp::SmoothingModeNone);
  std::map<uint8_t, gp::GpSolidFill*> brushes;
  const uint32_t alpha = argb >> 24;
  auto brushFor = [&](uint8_t c) {
    gp::GpSolidFill*& brush = brushes[c];
    if (!brush) GdipCreateSolidFill((alpha * c + 127) / 255 << 24 | (argb & 0xFFFFFF), &brush);
    return brush;
  };
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right();) {
      const uint8_t c = shownCoverage(mask, x, y);
      int end = x + 1;
      while (end < area.right() && shownCoverage(mask, end, y) == c) ++end;
      // Pixel centres lie on whole coordinates: the run's square edges are half a pixel out.
      if (c > 0) GdipFillRectangle(graphics.graphics, brushFor(c), x - 0.5f, y - 0.5f, static_cast<float>(end - x), 1);
      x = end;
    }
  }
  for (auto& [c, brush] : brushes) GdipDeleteBrush(brush);
  GdipSetSmoothingMode(graphics.graphics, smoothing);
}

bool growable(const WinPen& pen) {
  return pen.width > 0 && pen.solid && pen.startCap == kLineCapRound && pen.endCap == kLineCapRound;
}

bool sameSize(const WinImage& image, const WinStrokeMask& mask) {
  return image.width == mask.width && image.height == mask.height &&
         pixelFormatOf(image.bitmap.get()) == PixelFormat32bppRGB;
}

}  // namespace

int gdipCreateStrokeMask(GpNative* imageObject, GpStrokeMask** mask) {
  countGdipCall();
  if (!mask) return kGdipInvalidParameter;
  *mask = nullptr;
  WinImage* image = nativeAs<WinImage>(imageObject);
  if (!image || !image->bitmap) return kGdipInvalidParameter;
  // calloc: the pages of a large mask stay untouched, and free, where the line never goes.
  void* memory = std::calloc(static_cast<size_t>(image->width) * static_cast<size_t>(image->height), 1);
  if (!memory) return kGdipOutOfMemory;
  auto* out = new WinStrokeMask;
  out->width = image->width;
  out->height = image->height;
  out->coverage = {static_cast<uint8_t*>(memory), std::free};
  *mask = out;
  return kGdipOk;
}

int gdipDeleteStrokeMask(GpNative* mask) {
  countGdipCall();
  WinStrokeMask* typed = nativeAs<WinStrokeMask>(mask);
  if (!typed) return kGdipInvalidParameter;
  delete typed;
  return kGdipOk;
}

int gdipExtendLinesI(GpNative* graphicsObject, GpNative* penObject, GpNative* baseObject, GpNative* maskObject,
                     const Point* points, int count) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(graphicsObject);
  WinPen* pen = nativeAs<WinPen>(penObject);
  WinImage* base = nativeAs<WinImage>(baseObject);
  WinStrokeMask* mask = nativeAs<WinStrokeMask>(maskObject);
  if (!graphics || !pen || !base || !mask || !points || count < 2 || count < mask->drawnPoints) {
    return kGdipInvalidParameter;
  }
  const bool targetFits = graphics->width == mask->width && graphics->height == mask->height &&
                          pixelFormatOf(graphics->target.get()) == PixelFormat32bppRGB;
  if (!growable(*pen) || !targetFits || !sameSize(*base, *mask)) return kGdipInvalidParameter;
  const PixelBox image{0, 0, mask->width, mask->height};
  PixelBox changed = mask->endCap;  // the previous end's cap goes
  Piece newest;
  for (int i = std::max(1, mask->drawnPoints); i < count; ++i) {
    newest = pieceEndingAt(*pen, points, i);
    if (isDot(newest)) continue;  // all cap: nothing is kept until the line leaves the point
    const PixelBox box = pixelsOf(newest, pen->width, image);
    if (box.empty()) continue;
    renderCoverage(*mask, box, newest, pen->width, false, graphics->smoothingMode);
    changed = unite(changed, mergeScratch(*mask, box));
  }
  if (count > mask->drawnPoints) {
    mask->newestPiece = pixelsOf(newest, pen->width, image);
    if (!mask->newestPiece.empty())
      renderCoverage(*mask, mask->newestPiece, newest, pen->width, true, graphics->smoothingMode);
    mask->endCap = capBeyondMask(*mask);
    mask->drawnPoints = count;
  }
  changed = intersect(unite(changed, mask->endCap), image);
  if (changed.empty()) return kGdipOk;
  compose(*graphics, base->bitmap.get(), *mask, pen->argb, changed);
  graphics->touched = unite(graphics->touched, changed);
  return kGdipOk;
}
