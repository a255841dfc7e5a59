// The drawing layer's native objects as the Qt implementation holds them, and what its files
// share: how a pen's line becomes the shape it fills (so that the calls that stroke at once and
// the polyline that grows a point at a time give the same pixels), and pictures in and out of
// QImage. For the files of platform/qt only.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "annotation/gdip/gdip_native.h"
#include "ui/picture.h"

struct QtPath : GpPath {
  QPainterPath path;
};

struct QtImage : GpImage {
  std::shared_ptr<QImage> pixels;  // shared with graphics made on it, so they never dangle
};

struct QtGraphics : GpGraphics {
  std::shared_ptr<QImage> target;
  int smoothingMode = 0;
  // Pixels drawn since the area was last taken, with a pixel of margin for antialiased edges:
  // lets a caller repaint only what a call changed.
  QRect touched;
};

// A line end shape in cap coordinates: x across the line, y along it, origin at the line's end
// point, negative y back along the line; one unit is one pen width.
struct CapShape {
  QPainterPath fillPath;    // filled with the pen's brush
  QPainterPath strokePath;  // stroked with the pen; takes precedence over fillPath
  int baseCap = kLineCapFlat;
  float baseInset = 0;      // the line stops this many pen widths before its end point
};

struct QtCustomLineCap : GpCustomLineCap {
  CapShape shape;
};

struct QtPen : GpPen {
  QBrush brush;
  float width = 1;
  int startCap = kLineCapFlat;
  int endCap = kLineCapFlat;
  std::optional<CapShape> customStart;  // copies: the cap object may be deleted afterwards
  std::optional<CapShape> customEnd;
};

struct QtBrush : GpBrush {
  QBrush brush;
};

struct QtFontFamily : GpFontFamily {
  QString family;
};

struct QtFont : GpFont {
  QFont font;
};

// One byte a pixel of the image it was made for (0 nothing, 255 wholly covered), the most that
// any of the line's pieces covers, so the line keeps one even tint where it crosses itself. The
// newest end's round cap is drawn on the target but kept out of the coverage: the next point
// makes a corner of it.
struct QtStrokeMask : GpStrokeMask {
  int width = 0;
  int height = 0;
  std::unique_ptr<uint8_t[], void (*)(void*)> coverage{nullptr, nullptr};  // rows top-down
  int drawnPoints = 0;           // points of the line that earlier calls drew
  QRect newestPiece;             // target pixels of the newest piece's coverage, held in scratch
  QRect endCap;                  // where that piece covers more than the mask: its end's cap
  std::vector<uint8_t> scratch;  // one piece's coverage before it is merged or drawn
};


bool antialiased(int smoothingMode);
// A pixel's centre, (x, y) in the drawing layer's coordinates, in Qt's.
QPointF pixelPoint(qreal x, qreal y);
// An open polyline through the points, also when it ends where it began.
QPainterPath polylinePath(const std::vector<QPointF>& points);
// What a pen wider than 0 fills along the path, both ends with `cap` (kLineCapFlat, Square or
// Round): the stroker's outline with mitred corners, or for a path that is one point a dot of
// the pen's width (nothing for flat ends).
QPainterPath strokeShape(const QtPen& pen, int cap, const QPainterPath& path);

// Decoding for the image loader: BMP, PNG and JPEG bytes into an image that the painter can draw
// on (opaque pictures as QImage::Format_RGB32). Unknown or broken bytes give a null image.
struct LoadedImage {
  QImage image;
  Guid rawFormat{};
  int bmpBitCount = 32;
};
LoadedImage decodeImage(const PictureBytes& bytes);
// Encoding with the encoder of the given clsid; an unknown clsid or a failure gives empty bytes.
PictureBytes encodeImage(const QImage& image, int bmpBitCount, const Guid& encoderClsid);
