// The drawing layer over QPainter: the flat calls of annotation/gdip/gdip_native.h.
#include "annotation/gdip/gdip_native.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "annotation/gdip/gdip_codecs.h"
#include "annotation/gdip/gdip_runtime.h"
#include "platform/qt/gdip_qt.h"
#include "platform/qt/font_alias.h"

namespace {

Qt::PenCapStyle qtCap(int cap) {
  if (cap == kLineCapSquare) return Qt::SquareCap;
  if (cap == kLineCapRound) return Qt::RoundCap;
  return Qt::FlatCap;
}

}  // namespace

bool antialiased(int smoothingMode) {
  return smoothingMode == 2 || smoothingMode == kSmoothingAntiAlias || smoothingMode == 5;
}

// Pixel centres sit on integer coordinates, Qt's on half-integers: vector geometry is moved by
// half a pixel. Only the geometry moves, not the painter, so that brushes keep tiling from the
// target's origin.
constexpr qreal kCentre = 0.5;
QPointF pixelPoint(qreal x, qreal y) { return {x + kCentre, y + kCentre}; }

// The stroker takes a line that ends where it began for a closed figure, with a corner there
// instead of the two ends. A polyline is open: its end is moved a millionth of a pixel on along
// its last segment, which keeps it open and changes no pixel.
QPainterPath polylinePath(const std::vector<QPointF>& points) {
  QPainterPath path(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  const QPointF end = points.back();
  if (points.size() < 3 || end != points.front()) return path;
  const auto before = std::find_if(points.rbegin(), points.rend(), [end](QPointF p) { return p != end; });
  if (before == points.rend()) return path;  // a single point: a dot, not a line
  const QPointF along = end - *before;
  path.lineTo(end + along / std::hypot(along.x(), along.y()) * 1e-6);
  return path;
}

// Strokes are turned into outlines and filled: Qt's own routes for thin pens draw each edge of
// a path on its own and lose the joins. A path that is a single point (a click that did not
// move) still shows its caps, as a dot of the pen's width: the stroker alone would leave no mark
// at all.
QPainterPath strokeShape(const QtPen& pen, int cap, const QPainterPath& path) {
  const QRectF extent = path.controlPointRect();
  if (path.elementCount() > 0 && extent.width() == 0 && extent.height() == 0) {
    if (cap != kLineCapRound && cap != kLineCapSquare) return {};
    const qreal r = pen.width / 2.0;
    const QRectF box(extent.topLeft() - QPointF(r, r), QSizeF(pen.width, pen.width));
    QPainterPath dot;
    if (cap == kLineCapRound) dot.addEllipse(box);
    else dot.addRect(box);
    return dot;
  }
  QPainterPathStroker stroker;
  stroker.setWidth(pen.width);
  stroker.setCapStyle(qtCap(cap));
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(5);  // a miter at most ten half-widths long, then bevelled
  return stroker.createStroke(path);
}

namespace {

void preparePainter(QPainter& painter, const QtGraphics& graphics) {
  painter.setRenderHint(QPainter::Antialiasing, antialiased(graphics.smoothingMode));
}

QPen qtPen(const QtPen& pen, int cap) {
  QPen out(pen.brush, pen.width, Qt::SolidLine, qtCap(cap), Qt::MiterJoin);
  out.setMiterLimit(5);
  return out;
}

// A width of 0 is the one-pixel hairline, drawn by Qt's own route for thin pens; every other
// width fills the shape strokeShape gives. Returns the area filled.
QRectF strokePath(QPainter& painter, const QtPen& pen, int cap, const QPainterPath& path) {
  if (pen.width <= 0) {
    painter.setPen(qtPen(pen, cap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return path.controlPointRect().adjusted(-1, -1, 1, 1);
  }
  const QPainterPath shape = strokeShape(pen, cap, path);
  if (shape.isEmpty()) return {};
  painter.fillPath(shape, pen.brush);
  return shape.controlPointRect();
}

// ---- line ends --------------------------------------------------------------------------------

// Maps cap coordinates (x across, y outward along the line, one unit = one pen width) to the
// target: the cap's y axis points along `outward` from `end`.
QTransform capTransform(QPointF end, QPointF outward, qreal scale) {
  return QTransform(scale * outward.y(), -scale * outward.x(), scale * outward.x(), scale * outward.y(), end.x(),
                    end.y());
}

// The plain caps reach `back` units back into the line as well: shapes that only touched along
// an edge would leave a seam when merged.
QPainterPath simpleCapPath(int cap, qreal back) {
  QPainterPath path;
  if (cap == kLineCapSquare) {
    path.addRect(QRectF(-0.5, -back, 1, 0.5 + back));
  } else if (cap == kLineCapRound) {
    path.moveTo(-0.5, -back);
    path.lineTo(-0.5, 0);
    path.arcTo(QRectF(-0.5, -0.5, 1, 1), 180, 180);  // the outward half of the disc
    path.lineTo(0.5, -back);
    path.closeSubpath();
  } else if (cap == kLineCapTriangle) {
    path.addPolygon(QPolygonF({QPointF(-0.5, -back), QPointF(-0.5, 0), QPointF(0, 0.5), QPointF(0.5, 0),
                               QPointF(0.5, -back)}));
    path.closeSubpath();
  }
  return path;
}

QPainterPath customCapPath(const CapShape& shape) {
  QPainterPath path;
  if (!shape.strokePath.isEmpty()) {
    QPainterPathStroker stroker;
    stroker.setWidth(1);  // one pen width
    stroker.setJoinStyle(Qt::MiterJoin);
    path = stroker.createStroke(shape.strokePath);
  } else {
    path = shape.fillPath;
  }
  if (shape.baseCap != kLineCapFlat) {
    path = path.united(QTransform::fromTranslate(0, -shape.baseInset).map(simpleCapPath(shape.baseCap, 0.25)));
  }
  return path;
}

struct LineEnd {
  int cap = kLineCapFlat;
  const CapShape* custom = nullptr;
};

QPainterPath endShape(const LineEnd& end, QPointF at, QPointF outward, qreal width, qreal back) {
  const QPainterPath local = end.custom ? customCapPath(*end.custom) : simpleCapPath(end.cap, back);
  if (local.isEmpty()) return {};
  return capTransform(at, outward, width).map(local);
}

QPointF unit(QPointF v) {
  const qreal length = std::hypot(v.x(), v.y());
  return length > 0 ? v / length : QPointF();
}

// Strokes an open polyline whose two ends differ or carry custom caps: the body with flat ends,
// the ends as shapes, all merged into one outline that is filled once, so a translucent pen is
// not doubled where a cap overlaps the body.
QRectF strokeWithEnds(QPainter& painter, const QtPen& pen, std::vector<QPointF> points, const LineEnd& start,
                      const LineEnd& finish) {
  points.erase(std::unique(points.begin(), points.end()), points.end());
  const qreal width = pen.width > 0 ? pen.width : 1;
  QPainterPath shape;
  shape.setFillRule(Qt::WindingFill);
  if (points.size() < 2) {
    // No direction: only the plain caps can be drawn, as a dot.
    if (!start.custom) shape = shape.united(endShape(start, points[0], QPointF(-1, 0), width, 0));
    if (!finish.custom) shape = shape.united(endShape(finish, points[0], QPointF(1, 0), width, 0));
  } else {
    const QPointF startOut = unit(points[0] - points[1]);
    const QPointF endOut = unit(points.back() - points[points.size() - 2]);
    const QPointF startAt = points.front(), endAt = points.back();
    if (start.custom) points.front() -= startOut * (start.custom->baseInset * width);
    if (finish.custom) points.back() -= endOut * (finish.custom->baseInset * width);
    const QPainterPath body = polylinePath(points);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(5);
    shape = stroker.createStroke(body);
    // Overlap into the body by up to a quarter width, never past the first or last segment.
    const qreal firstSegment = std::hypot(points[1].x() - points[0].x(), points[1].y() - points[0].y());
    const qreal lastSegment = std::hypot(endAt.x() - points[points.size() - 2].x(), endAt.y() - points[points.size() - 2].y());
    shape = shape.united(endShape(start, startAt, startOut, width, std::min<qreal>(0.25, firstSegment / width)));
    shape = shape.united(endShape(finish, endAt, endOut, width, std::min<qreal>(0.25, lastSegment / width)));
  }
  painter.fillPath(shape, pen.brush);
  return shape.controlPointRect();
}

QRectF strokePolyline(QPainter& painter, const QtPen& pen, const std::vector<QPointF>& points) {
  const bool plain = !pen.customStart && !pen.customEnd && pen.startCap == pen.endCap && pen.startCap != kLineCapTriangle;
  if (plain) return strokePath(painter, pen, pen.startCap, polylinePath(points));
  const LineEnd start{pen.startCap, pen.customStart ? &*pen.customStart : nullptr};
  const LineEnd finish{pen.endCap, pen.customEnd ? &*pen.customEnd : nullptr};
  return strokeWithEnds(painter, pen, points, start, finish);
}

// Adds an area drawn to the graphics' touched area: a pixel wider on each side for the
// antialiased edge, clipped to the target.
void touch(QtGraphics& graphics, const QRectF& area) {
  if (area.isNull() || !graphics.target) return;
  const QRect pixels = area.toAlignedRect().adjusted(-1, -1, 1, 1) & graphics.target->rect();
  graphics.touched |= pixels;
}

// ---- text -------------------------------------------------------------------------------------

// Lays the text out in the layout rectangle: lines break at line breaks and, when the rectangle
// has a width, at word boundaries (inside a word too long for a line). Returns the bounds.
RectF layOutText(QTextLayout& layout, const QString& text, const QFont& font, const RectF& rect) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  lines.replace(QChar('\n'), QChar::LineSeparator);
  layout.setText(lines);
  layout.setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const qreal lineWidth = rect.width > 0 ? rect.width : 1e9;
  qreal y = 0, widest = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  if (text.isEmpty()) y = 0;
  const qreal height = rect.height > 0 ? std::min<qreal>(y, rect.height) : y;
  const qreal width = rect.width > 0 ? std::min<qreal>(widest, rect.width) : widest;
  return {rect.x, rect.y, static_cast<float>(width), static_cast<float>(height)};
}

QString textOf(const char16_t* text, int length) {
  return QString::fromUtf16(text, length);
}

}  // namespace

// ---- paths and formats --------------------------------------------------------------------------

int gdipCreatePath(int fillMode, GpPath** path) {
  countGdipCall();
  if (!path) return kGdipInvalidParameter;
  *path = nullptr;
  if (fillMode != 0 && fillMode != 1) return kGdipInvalidParameter;
  auto* created = new QtPath;
  created->path.setFillRule(fillMode == 0 ? Qt::OddEvenFill : Qt::WindingFill);
  *path = created;
  return kGdipOk;
}

int gdipDeletePath(GpNative* path) { return deleteNative<QtPath>(path); }

int gdipAddPathPolygon(GpNative* object, const PointF* points, int count) {
  countGdipCall();
  QtPath* path = nativeAs<QtPath>(object);
  if (!path || !points || count < 3) return kGdipInvalidParameter;
  path->path.moveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) path->path.lineTo(points[i].x, points[i].y);
  path->path.closeSubpath();
  return kGdipOk;
}

int gdipDeleteStringFormat(GpNative* format) { return deleteNative<GpStringFormat>(format); }

// ---- images -------------------------------------------------------------------------------------

int gdipLoadImageFromStream(GpStream* stream, GpImage** image) {
  countGdipCall();
  if (!image) return kGdipInvalidParameter;
  *image = nullptr;
  if (!stream || !stream->block) return kGdipInvalidParameter;
  LoadedImage loaded = decodeImage(stream->block->bytes);
  if (loaded.image.isNull()) return kGdipUnknownImageFormat;
  auto* out = new QtImage;
  out->pixels = std::make_shared<QImage>(std::move(loaded.image));
  out->rawFormat = loaded.rawFormat;
  out->bmpBitCount = loaded.bmpBitCount;
  *image = out;
  return kGdipOk;
}

int gdipDisposeImage(GpNative* image) { return deleteNative<QtImage>(image); }

int gdipGetImageRawFormat(GpNative* object, Guid* format) {
  countGdipCall();
  QtImage* image = nativeAs<QtImage>(object);
  if (!image || !format) return kGdipInvalidParameter;
  *format = image->rawFormat;
  return kGdipOk;
}

int gdipSaveImageToStream(GpNative* object, GpStream* stream, const Guid& encoderClsid) {
  countGdipCall();
  QtImage* image = nativeAs<QtImage>(object);
  if (!image || !stream || !stream->block) return kGdipInvalidParameter;
  const PictureBytes bytes = encodeImage(*image->pixels, image->bmpBitCount, encoderClsid);
  if (bytes.empty()) return kGdipInvalidParameter;  // no encoder of that clsid
  writeStream(stream, bytes);
  return kGdipOk;
}

int gdipCreateBitmapFromScan0(int width, int height, ptrdiff_t stride, int bitCount, const uint8_t* scan0,
                              GpImage** image) {
  countGdipCall();
  if (!image) return kGdipInvalidParameter;
  *image = nullptr;
  if (!scan0 || width < 1 || height < 1 || (bitCount != 24 && bitCount != 32)) return kGdipInvalidParameter;
  QImage pixels(width, height, QImage::Format_RGB32);
  if (pixels.isNull()) return kGdipOutOfMemory;
  opaquePixelsFromRows(scan0, stride, bitCount, width, height, pixels.bits(), pixels.bytesPerLine());
  auto* out = new QtImage;
  out->pixels = std::make_shared<QImage>(std::move(pixels));
  out->rawFormat = kImageFormatBmp;
  out->bmpBitCount = 32;
  *image = out;
  return kGdipOk;
}

int gdipCloneImage(GpNative* object, GpImage** clone) {
  countGdipCall();
  if (!clone) return kGdipInvalidParameter;
  *clone = nullptr;
  QtImage* image = nativeAs<QtImage>(object);
  if (!image) return kGdipInvalidParameter;
  QImage pixels = image->pixels->copy();
  if (pixels.isNull() != image->pixels->isNull()) return kGdipOutOfMemory;
  auto* out = new QtImage;
  out->pixels = std::make_shared<QImage>(std::move(pixels));
  out->rawFormat = image->rawFormat;
  out->bmpBitCount = image->bmpBitCount;
  *clone = out;
  return kGdipOk;
}

// ---- graphics -----------------------------------------------------------------------------------

int gdipGetImageGraphicsContext(GpNative* object, GpGraphics** graphics) {
  countGdipCall();
  if (!graphics) return kGdipInvalidParameter;
  *graphics = nullptr;
  QtImage* image = nativeAs<QtImage>(object);
  if (!image) return kGdipInvalidParameter;
  auto* created = new QtGraphics;
  created->target = image->pixels;
  *graphics = created;
  return kGdipOk;
}

int gdipDeleteGraphics(GpNative* graphics) { return deleteNative<QtGraphics>(graphics); }

int gdipTakeTouchedArea(GpNative* object, PixelBox* area) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  if (!graphics || !area) return kGdipInvalidParameter;
  const QRect& t = graphics->touched;
  *area = t.isEmpty() ? PixelBox{} : PixelBox{t.x(), t.y(), t.width(), t.height()};
  graphics->touched = QRect();
  return kGdipOk;
}

int gdipCopyImageArea(GpNative* targetObject, GpNative* sourceObject, int x, int y, int width, int height) {
  countGdipCall();
  QtImage* target = nativeAs<QtImage>(targetObject);
  QtImage* source = nativeAs<QtImage>(sourceObject);
  if (!target || !source) return kGdipInvalidParameter;
  QImage& to = *target->pixels;
  const QImage& from = *source->pixels;
  if (to.size() != from.size() || to.format() != from.format() || to.depth() != 32) return kGdipInvalidParameter;
  const QRect box = QRect(x, y, width, height) & to.rect();
  if (box.isEmpty()) return kGdipOk;
  const size_t bytes = static_cast<size_t>(box.width()) * 4;
  for (int row = box.top(); row <= box.bottom(); ++row)
    std::memcpy(to.scanLine(row) + box.left() * 4, from.constScanLine(row) + box.left() * 4, bytes);
  return kGdipOk;
}

int gdipWriteImageAreaToBmp(GpNative* object, uint8_t* bmp, const BmpInfo& info, int x, int y, int width, int height) {
  countGdipCall();
  QtImage* image = nativeAs<QtImage>(object);
  if (!image || !bmp) return kGdipInvalidParameter;
  const QImage& from = *image->pixels;
  if (info.bitCount != 32 || info.width != from.width() || info.height != from.height() ||
      from.format() != QImage::Format_RGB32)
    return kGdipInvalidParameter;
  const QRect box = QRect(x, y, width, height) & from.rect();
  if (box.isEmpty()) return kGdipOk;
  // Opaque pixels are B, G, R, 0xFF in memory, exactly a 32-bit BMP row.
  const size_t bytes = static_cast<size_t>(box.width()) * 4;
  for (int row = box.top(); row <= box.bottom(); ++row)
    std::memcpy(bmp + info.rowOffset(row) + static_cast<size_t>(box.left()) * 4, from.constScanLine(row) + box.left() * 4,
                bytes);
  return kGdipOk;
}

int gdipGetSmoothingMode(GpNative* object, int* mode) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  if (!graphics || !mode) return kGdipInvalidParameter;
  *mode = graphics->smoothingMode;
  return kGdipOk;
}

int gdipSetSmoothingMode(GpNative* object, int mode) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  if (!graphics || mode < 0 || mode > 5) return kGdipInvalidParameter;
  graphics->smoothingMode = mode;
  return kGdipOk;
}

namespace {

// A closed outline (rectangle or ellipse) stroked with the pen; caps play no part in it.
int strokeOutline(GpNative* object, GpNative* penObject, const QPainterPath& outline) {
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtPen* pen = nativeAs<QtPen>(penObject);
  if (!graphics || !pen) return kGdipInvalidParameter;
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  touch(*graphics, strokePath(painter, *pen, kLineCapFlat, outline));
  return kGdipOk;
}

// A rectangle or ellipse of no size is a dot of the pen's width in its shape: a click with the
// tool leaves a mark.
int fillDot(GpNative* object, GpNative* penObject, float x, float y, bool round) {
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtPen* pen = nativeAs<QtPen>(penObject);
  if (!graphics || !pen) return kGdipInvalidParameter;
  const qreal width = pen->width > 0 ? pen->width : 1;
  const QRectF box(pixelPoint(x, y) - QPointF(width / 2, width / 2), QSizeF(width, width));
  QPainterPath dot;
  if (round) dot.addEllipse(box);
  else dot.addRect(box);
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  painter.fillPath(dot, pen->brush);
  touch(*graphics, box);
  return kGdipOk;
}

}  // namespace

int gdipDrawRectangle(GpNative* object, GpNative* penObject, float x, float y, float width, float height) {
  countGdipCall();
  if (width == 0 && height == 0) return fillDot(object, penObject, x, y, false);
  QPainterPath outline;
  outline.addRect(QRectF(pixelPoint(x, y), QSizeF(width, height)));
  return strokeOutline(object, penObject, outline);
}

int gdipDrawEllipse(GpNative* object, GpNative* penObject, float x, float y, float width, float height) {
  countGdipCall();
  if (width == 0 && height == 0) return fillDot(object, penObject, x, y, true);
  QPainterPath outline;
  outline.addEllipse(QRectF(pixelPoint(x, y), QSizeF(width, height)));
  return strokeOutline(object, penObject, outline);
}

int gdipDrawLine(GpNative* object, GpNative* penObject, float x1, float y1, float x2, float y2) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtPen* pen = nativeAs<QtPen>(penObject);
  if (!graphics || !pen) return kGdipInvalidParameter;
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  touch(*graphics, strokePolyline(painter, *pen, {pixelPoint(x1, y1), pixelPoint(x2, y2)}));
  return kGdipOk;
}

int gdipDrawLinesI(GpNative* object, GpNative* penObject, const Point* points, int count) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtPen* pen = nativeAs<QtPen>(penObject);
  if (!graphics || !pen || !points || count < 2) return kGdipInvalidParameter;
  std::vector<QPointF> line;
  line.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) line.push_back(pixelPoint(points[i].x, points[i].y));
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  touch(*graphics, strokePolyline(painter, *pen, line));
  return kGdipOk;
}

int gdipDrawImage(GpNative* object, GpNative* imageObject, float x, float y) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtImage* image = nativeAs<QtImage>(imageObject);
  if (!graphics || !image) return kGdipInvalidParameter;
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  painter.drawImage(QPointF(x, y), *image->pixels);
  touch(*graphics, QRectF(QPointF(x, y), QSizeF(image->pixels->size())));
  return kGdipOk;
}

int gdipDrawString(GpNative* object, const char16_t* text, int length, GpNative* fontObject, const RectF* layoutRect,
                   GpNative* format, GpNative* brushObject) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtFont* font = nativeAs<QtFont>(fontObject);
  QtBrush* brush = nativeAs<QtBrush>(brushObject);
  const bool formatOk = !format || nativeAs<GpStringFormat>(format);
  if (!graphics || !font || !brush || !layoutRect || !formatOk || (!text && length > 0) || length < 0) {
    return kGdipInvalidParameter;
  }
  QTextLayout layout;
  layOutText(layout, textOf(text, length), font->font, *layoutRect);
  QPainter painter(graphics->target.get());
  preparePainter(painter, *graphics);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  if (layoutRect->width > 0 && layoutRect->height > 0) {
    painter.setClipRect(QRectF(layoutRect->x, layoutRect->y, layoutRect->width, layoutRect->height));
  }
  painter.setPen(QPen(brush->brush, 0));
  layout.draw(&painter, QPointF(layoutRect->x, layoutRect->y));
  QRectF drawn = layout.boundingRect().translated(layoutRect->x, layoutRect->y);
  if (layoutRect->width > 0 && layoutRect->height > 0)
    drawn &= QRectF(layoutRect->x, layoutRect->y, layoutRect->width, layoutRect->height);
  touch(*graphics, drawn.adjusted(-2, -2, 2, 2));  // italic and underline ink may lean past the lines
  return kGdipOk;
}

int gdipMeasureString(GpNative* object, const char16_t* text, int length, GpNative* fontObject, const RectF* layoutRect,
                      GpNative* format, RectF* bounds) {
  countGdipCall();
  QtGraphics* graphics = nativeAs<QtGraphics>(object);
  QtFont* font = nativeAs<QtFont>(fontObject);
  const bool formatOk = !format || nativeAs<GpStringFormat>(format);
  if (!graphics || !font || !layoutRect || !bounds || !formatOk || (!text && length > 0) || length < 0) {
    return kGdipInvalidParameter;
  }
  QTextLayout layout;
  *bounds = layOutText(layout, textOf(text, length), font->font, *layoutRect);
  return kGdipOk;
}

// ---- pens and caps ------------------------------------------------------------------------------

namespace {
int makePen(const QBrush& brush, float width, int unit, GpPen** pen) {
  if (!pen) return kGdipInvalidParameter;
  *pen = nullptr;
  if ((unit != 0 && unit != 2) || width < 0) return kGdipInvalidParameter;  // world or pixel units
  auto* created = new QtPen;
  created->brush = brush;
  created->width = width;
  *pen = created;
  return kGdipOk;
}
}  // namespace

int gdipCreatePen1(uint32_t argb, float width, int unit, GpPen** pen) {
  countGdipCall();
  return makePen(QBrush(QColor::fromRgba(argb)), width, unit, pen);
}

int gdipCreatePen2(GpNative* brushObject, float width, int unit, GpPen** pen) {
  countGdipCall();
  QtBrush* brush = nativeAs<QtBrush>(brushObject);
  if (!brush) {
    if (pen) *pen = nullptr;
    return kGdipInvalidParameter;
  }
  return makePen(brush->brush, width, unit, pen);
}

int gdipDeletePen(GpNative* pen) { return deleteNative<QtPen>(pen); }

int gdipSetPenStartCap(GpNative* object, int cap) {
  countGdipCall();
  QtPen* pen = nativeAs<QtPen>(object);
  if (!pen || !simpleCap(cap)) return kGdipInvalidParameter;
  pen->startCap = cap;
  pen->customStart.reset();
  return kGdipOk;
}

int gdipSetPenEndCap(GpNative* object, int cap) {
  countGdipCall();
  QtPen* pen = nativeAs<QtPen>(object);
  if (!pen || !simpleCap(cap)) return kGdipInvalidParameter;
  pen->endCap = cap;
  pen->customEnd.reset();
  return kGdipOk;
}

int gdipSetPenCustomStartCap(GpNative* object, GpNative* capObject) {
  countGdipCall();
  QtPen* pen = nativeAs<QtPen>(object);
  QtCustomLineCap* cap = nativeAs<QtCustomLineCap>(capObject);
  if (!pen || !cap) return kGdipInvalidParameter;
  pen->startCap = kLineCapCustom;
  pen->customStart = cap->shape;
  return kGdipOk;
}

int gdipSetPenCustomEndCap(GpNative* object, GpNative* capObject) {
  countGdipCall();
  QtPen* pen = nativeAs<QtPen>(object);
  QtCustomLineCap* cap = nativeAs<QtCustomLineCap>(capObject);
  if (!pen || !cap) return kGdipInvalidParameter;
  pen->endCap = kLineCapCustom;
  pen->customEnd = cap->shape;
  return kGdipOk;
}

int gdipCreateCustomLineCap(GpNative* fillObject, GpNative* strokeObject, int baseCap, float baseInset,
                            GpCustomLineCap** cap) {
  countGdipCall();
  if (!cap) return kGdipInvalidParameter;
  *cap = nullptr;
  QtPath* fill = nativeAs<QtPath>(fillObject);
  QtPath* stroke = nativeAs<QtPath>(strokeObject);
  if ((!fill && !stroke) || !simpleCap(baseCap)) return kGdipInvalidParameter;
  auto* created = new QtCustomLineCap;
  if (fill) created->shape.fillPath = fill->path;
  if (stroke) created->shape.strokePath = stroke->path;
  created->shape.baseCap = baseCap;
  created->shape.baseInset = baseInset;
  *cap = created;
  return kGdipOk;
}

int gdipCreateAdjustableArrowCap(float height, float width, bool filled, GpCustomLineCap** cap) {
  countGdipCall();
  if (!cap) return kGdipInvalidParameter;
  // Tip at the end point, base `height` pen widths back, `width` pen widths across.
  const QPointF left(-width / 2.0, -height), tip(0, 0), right(width / 2.0, -height);
  auto* created = new QtCustomLineCap;
  *cap = created;
  QPainterPath outline(left);
  outline.lineTo(tip);
  outline.lineTo(right);
  if (filled) {
    outline.closeSubpath();
    created->shape.fillPath = outline;
  } else {
    created->shape.strokePath = outline;
  }
  return kGdipOk;
}

int gdipDeleteCustomLineCap(GpNative* cap) { return deleteNative<QtCustomLineCap>(cap); }

// ---- brushes ------------------------------------------------------------------------------------

int gdipCreateTexture(GpNative* imageObject, int wrapMode, GpBrush** brush) {
  countGdipCall();
  if (!brush) return kGdipInvalidParameter;
  *brush = nullptr;
  QtImage* image = nativeAs<QtImage>(imageObject);
  if (!image || wrapMode != 0) return kGdipInvalidParameter;  // only tiling is offered
  auto* created = new QtBrush;
  created->brush = QBrush(*image->pixels);  // a copy: later changes of the image do not show
  *brush = created;
  return kGdipOk;
}

int gdipCreateSolidFill(uint32_t argb, GpBrush** brush) {
  countGdipCall();
  if (!brush) return kGdipInvalidParameter;
  auto* created = new QtBrush;
  created->brush = QBrush(QColor::fromRgba(argb));
  *brush = created;
  return kGdipOk;
}

int gdipDeleteBrush(GpNative* brush) { return deleteNative<QtBrush>(brush); }

// ---- fonts --------------------------------------------------------------------------------------

int gdipCreateFontFamilyFromName(const char16_t* name, GpNative* collection, GpFontFamily** family) {
  countGdipCall();
  if (!family) return kGdipInvalidParameter;
  *family = nullptr;
  if (!name || (collection && !nativeAs<GpFontCollection>(collection))) return kGdipInvalidParameter;
  // The program names its fonts by Windows face names; the alias table knows their installed twins.
  const QString face = resolveFontFace(QString::fromUtf16(name).toStdString());
  if (face.isEmpty() || !QFontDatabase::hasFamily(face)) return kGdipFontFamilyNotFound;
  auto* created = new QtFontFamily;
  created->family = face;
  *family = created;
  return kGdipOk;
}

int gdipDeleteFontFamily(GpNative* family) { return deleteNative<QtFontFamily>(family); }

int gdipCreateFont(GpNative* familyObject, float emSize, int style, int unit, GpFont** font) {
  countGdipCall();
  if (!font) return kGdipInvalidParameter;
  *font = nullptr;
  QtFontFamily* family = nativeAs<QtFontFamily>(familyObject);
  if (!family || !(emSize > 0) || style < 0 || style > 15) return kGdipInvalidParameter;
  qreal pixels = 0;
  if (unit == 0 || unit == 2) pixels = emSize;             // world units and pixels are the same here
  else if (unit == 3) pixels = emSize * 96.0 / 72.0;      // points at 96 dpi
  else return kGdipInvalidParameter;
  QFont qfont(family->family);
  // Qt sizes fonts in whole pixels.
  qfont.setPixelSize(static_cast<int>(std::clamp<long>(std::lround(pixels), 1, 4096)));
  qfont.setBold(style & kFontStyleBold);
  qfont.setItalic(style & kFontStyleItalic);
  qfont.setUnderline(style & kFontStyleUnderline);
  qfont.setStrikeOut(style & kFontStyleStrikeout);
  auto* created = new QtFont;
  created->font = qfont;
  *font = created;
  return kGdipOk;
}

int gdipDeleteFont(GpNative* font) { return deleteNative<QtFont>(font); }

int gdipGetFontStyle(GpNative* object, int* style) {
  countGdipCall();
  QtFont* font = nativeAs<QtFont>(object);
  if (!font || !style) return kGdipInvalidParameter;
  const QFont& f = font->font;
  *style = (f.bold() ? kFontStyleBold : 0) | (f.italic() ? kFontStyleItalic : 0) |
           (f.underline() ? kFontStyleUnderline : 0) | (f.strikeOut() ? kFontStyleStrikeout : 0);
  return kGdipOk;
}

int gdipGetFontSize(GpNative* object, float* emSize) {
  countGdipCall();
  QtFont* font = nativeAs<QtFont>(object);
  if (!font || !emSize) return kGdipInvalidParameter;
  *emSize = static_cast<float>(font->font.pixelSize());
  return kGdipOk;
}

// QPainter needs no start of its own: the application object the main makes is all it needs.
bool startDrawingLibrary() { return true; }
