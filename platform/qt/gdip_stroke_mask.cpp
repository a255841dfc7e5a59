// The polyline that grows a point at a time (gdipExtendLinesI). Redrawing the whole line at every
// point costs more the longer it gets; here a step strokes only the line's last stretch and keeps
// what it covered in the mask, then shows base + colour x coverage where the step changed it.
//
// The stroke of a polyline is its segments' bands, the corners between them and the two caps,
// and a corner depends only on its two segments. So a piece, the stretch from a few pen widths
// back to the newest point, stroked with the same stroker, covers near its own corners exactly
// what the whole line covers there; its flat ends only cut off what earlier and later pieces
// cover whole. The stretches overlap, so no seam is left where they meet, and no piece covers
// anything the whole line does not.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>

#include "annotation/gdip/gdip_native.h"
#include "platform/qt/gdip_qt.h"

namespace {

// A piece reaches this far back along the line from the newest segment's start. Where the line
// comes back near itself within a piece, the piece covers the pixels there as the whole line
// does; farther apart, the two pieces' larger coverage is taken (see gdipExtendLinesI). Longer
// pieces cost more a step; four pen widths already make the difference rare.
double pieceReach(float penWidth) { return 4.0 * penWidth + 8; }

// The first point of the piece that ends at point `newest`.
int pieceStart(const Point* points, int newest, double reach) {
  int first = newest - 1;
  for (double length = 0; first > 0 && length < reach; --first)
    length += std::hypot(points[first].x - points[first - 1].x, points[first].y - points[first - 1].y);
  return first;
}

// The stroker's outline with round ends made flat where asked. Its curves are the two round
// caps and nothing else (corners are mitred): it runs out along one side, round the end cap,
// back along the other side and round the start cap. A flat end is the straight line from where
// its cap begins to where it ends.
QPainterPath flattenEnds(const QPainterPath& outline, bool flatStart, bool flatEnd) {
  QPainterPath out;
  out.setFillRule(outline.fillRule());
  int cap = 0;  // 0 the end's cap, 1 the start's
  for (int i = 0; i < outline.elementCount();) {
    const QPainterPath::Element e = outline.elementAt(i);
    if (e.isMoveTo()) {
      out.moveTo(e);
      ++i;
    } else if (e.isLineTo()) {
      out.lineTo(e);
      ++i;
    } else {
      const bool flat = cap == 0 ? flatEnd : flatStart;
      for (; i < outline.elementCount() && outline.elementAt(i).isCurveTo(); i += 3) {
        const QPointF c1 = outline.elementAt(i), c2 = outline.elementAt(i + 1), to = outline.elementAt(i + 2);
        if (flat) out.lineTo(to);
        else out.cubicTo(c1, c2, to);
      }
      ++cap;
    }
  }
  return out;
}

struct Piece {
  QPainterPath kept;  // without the newest end's cap: what stays covered
  QPainterPath shown;  // with it: what shows while this is the line's end
};

// The stretch of the line that ends at point `newest`, as the whole line's stroke covers it.
Piece pieceEndingAt(const QtPen& pen, const Point* points, int newest) {
  const int first = pieceStart(points, newest, pieceReach(pen.width));
  std::vector<QPointF> stretch;
  for (int i = first; i <= newest; ++i) stretch.push_back(pixelPoint(points[i].x, points[i].y));
  const bool lineStart = first == 0;
  const QPainterPath shape = strokeShape(pen, kLineCapRound, polylinePath(stretch));
  if (std::all_of(stretch.begin(), stretch.end(), [&](QPointF p) { return p == stretch.front(); })) {
    return {{}, shape};  // a dot, all cap: nothing is kept until the line leaves the point
  }
  return {flattenEnds(shape, !lineStart, true), flattenEnds(shape, !lineStart, false)};
}

// Target pixels that the shape may touch: its outline's box and a pixel for the antialiased rim.
QRect pixelsOf(const QPainterPath& shape, const QRect& image) {
  if (shape.isEmpty()) return {};
  return shape.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1) & image;
}

int scratchStride(const QRect& box) { return (box.width() + 3) & ~3; }

// The shape's coverage of the target pixels in `box`, one byte a pixel, into the scratch buffer.
// Rendered at the same place as on the target, moved by whole pixels only, so that every pixel
// gets the coverage that filling the shape on the target gives it.
void renderCoverage(QtStrokeMask& mask, const QRect& box, const QPainterPath& shape, bool smooth) {
  const int stride = scratchStride(box);
  mask.scratch.assign(static_cast<size_t>(stride) * static_cast<size_t>(box.height()), 0);
  QImage coverage(mask.scratch.data(), box.width(), box.height(), stride, QImage::Format_Alpha8);
  QPainter painter(&coverage);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.translate(-box.x(), -box.y());
  painter.fillPath(shape, Qt::black);  // opaque: a pixel's alpha is its coverage
}

// Adds a kept piece to the mask: each pixel keeps the larger coverage. Returns the pixels that
// changed: most of a piece lies on what earlier pieces covered already.
QRect mergePiece(QtStrokeMask& mask, const QPainterPath& shape, bool smooth) {
  const QRect box = pixelsOf(shape, QRect(0, 0, mask.width, mask.height));
  if (box.isEmpty()) return {};
  renderCoverage(mask, box, shape, smooth);
  const int stride = scratchStride(box);
  QRect changed;
  for (int y = 0; y < box.height(); ++y) {
    const uint8_t* from = mask.scratch.data() + static_cast<size_t>(y) * stride;
    uint8_t* to = mask.coverage.get() + static_cast<size_t>(box.y() + y) * mask.width + box.x();
    int first = box.width(), last = -1;
    for (int x = 0; x < box.width(); ++x) {
      if (from[x] <= to[x]) continue;
      to[x] = from[x];
      first = std::min(first, x);
      last = x;
    }
    if (last >= 0) changed |= QRect(box.x() + first, box.y() + y, last - first + 1, 1);
  }
  return changed;
}

// x * a / 255 for each byte of x, rounded as Qt's raster engine does.
uint32_t byteMul(uint32_t x, uint32_t a) {
  uint64_t t = ((uint64_t{x} | uint64_t{x} << 24) & 0x00FF00FF00FF00FFull) * a;
  t = (t + ((t >> 8) & 0x00FF00FF00FF00FFull) + 0x0080008000800080ull) >> 8;
  t &= 0x00FF00FF00FF00FFull;
  return static_cast<uint32_t>(t | t >> 24);
}

// The colour as Qt's raster engine fills with it: premultiplied in its own way, read back from
// a pixel it filled.
uint32_t fillColour(const QBrush& brush) {
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  pixel.fill(0);
  QPainter painter(&pixel);
  painter.fillRect(QRect(0, 0, 1, 1), brush);
  painter.end();
  return reinterpret_cast<const uint32_t*>(pixel.constBits())[0];
}

// What filling with the colour at each coverage makes of a pixel: colour x coverage, plus the
// pixel times what that leaves of it.
struct Tint {
  std::array<uint32_t, 256> ink{};
  std::array<uint32_t, 256> keep{};
  explicit Tint(uint32_t colour) {
    for (uint32_t c = 1; c < 256; ++c) {
      ink[c] = c == 255 ? colour : byteMul(colour, c);
      keep[c] = 255 - (ink[c] >> 24);
    }
  }
  uint32_t over(uint32_t pixel, uint8_t c) const { return c == 0 ? pixel : ink[c] + byteMul(pixel, keep[c]); }
};

// Where the newest piece, with its end's cap, covers more than the mask.
QRect capBeyondMask(const QtStrokeMask& mask) {
  const QRect& box = mask.newestPiece;
  const int stride = scratchStride(box);
  QRect beyond;
  for (int y = 0; y < box.height(); ++y) {
    const uint8_t* piece = mask.scratch.data() + static_cast<size_t>(y) * stride;
    const uint8_t* covered = mask.coverage.get() + static_cast<size_t>(box.y() + y) * mask.width + box.x();
    int first = box.width(), last = -1;
    for (int x = 0; x < box.width(); ++x) {
      if (piece[x] <= covered[x]) continue;
      first = std::min(first, x);
      last = x;
    }
    if (last >= 0) beyond |= QRect(box.x() + first, box.y() + y, last - first + 1, 1);
  }
  return beyond;
}

// Shows base with the line over it in `area`: the mask's coverage, and the newest piece's (from
// the scratch buffer) where it covers more.
void compose(QImage& target, const QImage& base, const QtStrokeMask& mask, const Tint& tint, const QRect& area) {
  const QRect& piece = mask.newestPiece;
  const int pieceStride = scratchStride(piece);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uint32_t* from = reinterpret_cast<const uint32_t*>(base.constScanLine(y));
    uint32_t* to = reinterpret_cast<uint32_t*>(target.scanLine(y));
    const uint8_t* covered = mask.coverage.get() + static_cast<size_t>(y) * mask.width;
    const bool pieceRow = y >= piece.top() && y <= piece.bottom();
    const uint8_t* shown = pieceRow ? mask.scratch.data() + static_cast<size_t>(y - piece.y()) * pieceStride : nullptr;
    for (int x = area.left(); x <= area.right(); ++x) {
      uint8_t c = covered[x];
      if (shown && x >= piece.left() && x <= piece.right()) c = std::max(c, shown[x - piece.x()]);
      to[x] = tint.over(from[x], c);
    }
  }
}

bool growable(const QtPen& pen) {
  return pen.width > 0 && pen.brush.style() == Qt::SolidPattern && !pen.customStart && !pen.customEnd &&
         pen.startCap == kLineCapRound && pen.endCap == kLineCapRound;
}

}  // namespace

int gdipCreateStrokeMask(GpNative* imageObject, GpStrokeMask** mask) {
  countGdipCall();
  if (!mask) return kGdipInvalidParameter;
  *mask = nullptr;
  QtImage* image = nativeAs<QtImage>(imageObject);
  if (!image || image->pixels->isNull()) return kGdipInvalidParameter;
  const int width = image->pixels->width(), height = image->pixels->height();
  // calloc: the pages of a large mask stay untouched, and free, where the line never goes.
  void* memory = std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), 1);
  if (!memory) return kGdipOutOfMemory;
  auto* out = new QtStrokeMask;
  out->width = width;
  out->height = height;
  out->coverage = {static_cast<uint8_t*>(memory), std::free};
  *mask = out;
  return kGdipOk;
}

int gdipDeleteStrokeMask(GpNative* mask) {
  countGdipCall();
  QtStrokeMask* typed = nativeAs<QtStrokeMask>(mask);
  if (!typed) return kGdipInvalidParameter;
  delete typed;
  return kGdipOk;
}

int gdipExtendLinesI(GpNative* graphicsObject, GpNative* penObject, GpNative* baseObject, GpNative* maskObject,
                     const Point* points, int count) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(graphicsObject);
  QtPen* pen = nativeAs<QtPen>(penObject);
  QtImage* baseImage = nativeAs<QtImage>(baseObject);
  QtStrokeMask* mask = nativeAs<QtStrokeMask>(maskObject);
  if (!graphics || !pen || !baseImage || !mask || !points || count < 2 || count < mask->drawnPoints) {
    return kGdipInvalidParameter;
  }
  QImage& target = *graphics->target;
  const QImage& base = *baseImage->pixels;
  const QSize size(mask->width, mask->height);
  if (!growable(*pen) || target.size() != size || base.size() != size || target.format() != QImage::Format_RGB32 ||
      base.format() != QImage::Format_RGB32) {
    return kGdipInvalidParameter;
  }
  const bool smooth = antialiased(graphics->smoothingMode);
  QRect changed = mask->endCap;  // the previous end's cap goes
  Piece newest;
  for (int i = std::max(1, mask->drawnPoints); i < count; ++i) {
    newest = pieceEndingAt(*pen, points, i);
    changed |= mergePiece(*mask, newest.kept, smooth);
  }
  if (count > mask->drawnPoints) {
    mask->newestPiece = pixelsOf(newest.shown, target.rect());
    if (!mask->newestPiece.isEmpty()) renderCoverage(*mask, mask->newestPiece, newest.shown, smooth);
    mask->endCap = capBeyondMask(*mask);
    mask->drawnPoints = count;
  }
  changed = (changed | mask->endCap) & target.rect();
  if (changed.isEmpty()) return kGdipOk;
  compose(target, base, *mask, Tint(fillColour(pen->brush)), changed);
  graphics->touched |= changed;
  return kGdipOk;
}
