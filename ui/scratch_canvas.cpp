#include "ui/scratch_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/font_alias.h"

namespace {

// Beyond this a pen covers any canvas we can have; capping keeps QPainter's numbers sane.
constexpr int kMaxPenWidth = 2 * kMaxPictureSide;

QRgb toRgb32(uint32_t colorref) {
  return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

uint32_t toColorref(QRgb rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

int effectivePenWidth(int penWidth) { return std::clamp(penWidth, 1, kMaxPenWidth); }

// Straight-alpha source-over onto an opaque pixel.
QRgb blend(QRgb under, uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto channel = [&](int shift) {
    const uint32_t s = argb >> shift & 0xFF, d = under >> shift & 0xFF;
    return ((s * a + d * (255 - a) + 127) / 255) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Splits at "\r\n", "\r" or "\n"; a text ending in a break has an empty last line.
std::vector<QString> splitLines(const std::string& utf8) {
  std::vector<QString> lines;
  size_t start = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != '\n' && utf8[i] != '\r') continue;
    lines.push_back(QString::fromUtf8(utf8.data() + start, static_cast<qsizetype>(i - start)));
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(QString::fromUtf8(utf8.data() + start, static_cast<qsizetype>(utf8.size() - start)));
  return lines;
}

// Liang-Barsky: clips the segment p-q to the box, in place; false when nothing is left.
bool clipSegment(QPointF& p, QPointF& q, const QRectF& box) {
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  double t0 = 0, t1 = 1;
  const double pk[4] = {-dx, dx, -dy, dy};
  const double qk[4] = {p.x() - box.left(), box.right() - p.x(), p.y() - box.top(), box.bottom() - p.y()};
  for (int k = 0; k < 4; ++k) {
    if (pk[k] == 0) {
      if (qk[k] < 0) return false;
      continue;
    }
    const double t = qk[k] / pk[k];
    if (pk[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const QPointF from = p;
  p = from + t0 * QPointF(dx, dy);
  q = from + t1 * QPointF(dx, dy);
  return true;
}

}  // namespace

void ScratchCanvas::setSize(int width, int height) {
  width = std::clamp(width, 0, kMaxPictureSide);
  height = std::clamp(height, 0, kMaxPictureSide);
  if (width == this->width() && height == this->height()) return;
  if (width == 0 || height == 0) {
    image_ = QImage();
    return;
  }
  QImage resized(width, height, QImage::Format_RGB32);
  if (resized.isNull()) {  // out of memory: an empty canvas rather than a broken one
    image_ = QImage();
    return;
  }
  resized.fill(toRgb32(backgroundColor_));
  const int keepWidth = std::min(width, this->width()), keepHeight = std::min(height, this->height());
  for (int y = 0; y < keepHeight; ++y) {
    std::memcpy(resized.scanLine(y), image_.constScanLine(y), static_cast<size_t>(keepWidth) * 4);
  }
  image_ = std::move(resized);
}

void ScratchCanvas::setFont(const TextStyle& style) {
  fontStyle_ = style;
  font_.reset();
}

const QFont& ScratchCanvas::qfont() {
  if (!font_) font_ = fontForStyle(fontStyle_);
  return *font_;
}

void ScratchCanvas::clearCanvas() {
  if (!image_.isNull()) image_.fill(toRgb32(backgroundColor_));
}

uint32_t ScratchCanvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return kNoPixel;
  return toColorref(reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]);
}

void ScratchCanvas::drawPoint(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = toRgb32(colour);
}

void ScratchCanvas::fillSpan(int y, long long x0, long long x1, uint32_t rgb) {
  x0 = std::max<long long>(x0, 0);
  x1 = std::min<long long>(x1, width());
  if (x1 <= x0 || y < 0 || y >= height()) return;
  QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
  std::fill(row + x0, row + x1, rgb);
}

void ScratchCanvas::drawRect(int x1, int y1, int x2, int y2) {
  const long long left = std::min(x1, x2), right = std::max(x1, x2);
  const long long top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right <= left || bottom <= top) return;
  const long long pen = effectivePenWidth(penWidth_);
  const QRgb penRgb = toRgb32(penColor_), brushRgb = toRgb32(brushColor_);
  const int firstRow = static_cast<int>(std::max<long long>(top, 0));
  const int endRow = static_cast<int>(std::min<long long>(bottom, height()));
  for (int y = firstRow; y < endRow; ++y) {
    if (y < top + pen || y >= bottom - pen) {
      fillSpan(y, left, right, penRgb);
      continue;
    }
    fillSpan(y, left, std::min(left + pen, right), penRgb);
    fillSpan(y, left + pen, right - pen, brushRgb);
    fillSpan(y, std::max(right - pen, left), right, penRgb);
  }
}

void ScratchCanvas::drawLine(int x1, int y1, int x2, int y2) {
  if (image_.isNull() || (x1 == x2 && y1 == y2)) return;
  if (effectivePenWidth(penWidth_) == 1) drawThinLine(x1, y1, x2, y2);
  else drawWideLine(x1, y1, x2, y2);
}

// Step i (0 <= i < n, n the longer extent) sets the pixel i steps along the longer axis and
// round(i * shorter / longer) along the other, halves rounding away from the start. The steps
// are limited to those inside the canvas along the longer axis first, so a line with far-away
// ends costs no more than one across the canvas.
void ScratchCanvas::drawThinLine(int x1, int y1, int x2, int y2) {
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const long long majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
  const long long majorLimit = xMajor ? width() : height(), minorLimit = xMajor ? height() : width();
  const long long majorStep = majorDelta < 0 ? -1 : 1, minorStep = minorDelta < 0 ? -1 : 1;
  const uint64_t n = static_cast<uint64_t>(std::llabs(majorDelta));
  const uint64_t shorter = static_cast<uint64_t>(std::llabs(minorDelta));

  long long first = majorStep > 0 ? -majorStart : majorStart - (majorLimit - 1);
  long long last = majorStep > 0 ? majorLimit - 1 - majorStart : majorStart;
  first = std::max<long long>(first, 0);
  last = std::min<long long>(last, static_cast<long long>(n) - 1);
  const QRgb rgb = toRgb32(penColor_);
  for (long long i = first; i <= last; ++i) {
    // i < n and shorter <= n, both below 2^32, so the product fits in 64 bits.
    const uint64_t offset = (static_cast<uint64_t>(i) * shorter + n / 2) / n;
    const long long major = majorStart + majorStep * i;
    const long long minor = minorStart + minorStep * static_cast<long long>(offset);
    if (minor < 0 || minor >= minorLimit) continue;
    const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = rgb;
  }
}

// A pixel's centre is at (x + 0.5, y + 0.5); the line runs between the centres of its end
// pixels, so an odd width lies symmetrically around them.
void ScratchCanvas::drawWideLine(int x1, int y1, int x2, int y2) {
  const int pen = effectivePenWidth(penWidth_);
  QPointF p(x1 + 0.5, y1 + 0.5), q(x2 + 0.5, y2 + 0.5);
  const QRectF reach(-pen, -pen, width() + 2.0 * pen, height() + 2.0 * pen);
  if (!clipSegment(p, q, reach)) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor::fromRgb(toRgb32(penColor_)), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(p, q);
}

void ScratchCanvas::blendPixel(int x, int y, uint32_t argb) {
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return;
  QRgb& dest = reinterpret_cast<QRgb*>(image_.scanLine(y))[x];
  dest = alpha == 255 ? argb : blend(dest, argb);
}

void ScratchCanvas::drawPicture(const DecodedPicture& picture, int x, int y) {
  drawPicture(picture, x, y, picture.width, picture.height);
}

void ScratchCanvas::drawPicture(const DecodedPicture& picture, int x, int y, int width, int height) {
  if (picture.empty() || width <= 0 || height <= 0 || image_.isNull()) return;
  const long long x0 = std::max<long long>(x, 0), x1 = std::min<long long>(static_cast<long long>(x) + width, this->width());
  const long long y0 = std::max<long long>(y, 0), y1 = std::min<long long>(static_cast<long long>(y) + height, this->height());
  for (long long ty = y0; ty < y1; ++ty) {
    const long long sy = (2 * (ty - y) + 1) * picture.height / (2LL * height);
    for (long long tx = x0; tx < x1; ++tx) {
      const long long sx = (2 * (tx - x) + 1) * picture.width / (2LL * width);
      blendPixel(static_cast<int>(tx), static_cast<int>(ty), picture.at(static_cast<int>(sx), static_cast<int>(sy)));
    }
  }
}

void ScratchCanvas::writeText(int x, int y, const std::string& utf8) {
  if (image_.isNull()) return;
  const std::vector<QString> lines = splitLines(utf8);
  const QFont& font = qfont();
  const QFontMetrics metrics(font);
  const long long lineHeight = metrics.height();
  const QRgb cell = toRgb32(textBackgroundColor_);
  const uint32_t ink = toRgb32(textColor_) & 0xFFFFFFu;
  const QRect canvas(0, 0, width(), height());
  for (size_t k = 0; k < lines.size(); ++k) {
    const long long top = y + static_cast<long long>(k) * lineHeight;
    if (top - lineHeight >= height()) break;  // no glyph reaches a line height above its line
    if (lines[k].isEmpty() || top + 2 * lineHeight <= 0) continue;
    const long long baseline = top + metrics.ascent();
    // Where the glyphs may ink, relative to (x, baseline), with a pixel to spare for their
    // antialiased edges; then in canvas pixels, clipped to the canvas.
    const QRect reach =
        metrics.boundingRect(lines[k]).united(metrics.tightBoundingRect(lines[k])).adjusted(-1, -1, 1, 1);
    const long long left = x + static_cast<long long>(reach.left()), right = left + reach.width();
    const long long upper = baseline + reach.top(), lower = upper + reach.height();
    if (right <= 0 || left >= width() || lower <= 0 || upper >= height()) continue;
    // All four are now within a line's advance or height of the canvas, well inside int range.
    const QRect box = QRect(QPoint(static_cast<int>(left), static_cast<int>(upper)),
                            QPoint(static_cast<int>(right - 1), static_cast<int>(lower - 1)))
                          .intersected(canvas);
    QImage coverage(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (coverage.isNull()) continue;
    coverage.fill(Qt::transparent);
    {
      QPainter painter(&coverage);
      painter.setFont(font);
      painter.setPen(QColor::fromRgb(0xFFFFFFFFu));
      const QPointF origin(static_cast<double>(x) - box.left(), static_cast<double>(baseline - box.top()));
      painter.drawText(origin, lines[k]);
    }
    for (int row = 0; row < box.height(); ++row) {
      const QRgb* covered = reinterpret_cast<const QRgb*>(coverage.constScanLine(row));
      QRgb* dest = reinterpret_cast<QRgb*>(image_.scanLine(box.top() + row)) + box.left();
      for (int column = 0; column < box.width(); ++column) {
        const uint32_t alpha = qAlpha(covered[column]);
        if (alpha != 0) dest[column] = blend(cell, alpha << 24 | ink);
      }
    }
  }
}

PictureBytes ScratchCanvas::getCanvasPicture() const {
  PictureBytes bmp = makeBlankBmp(width(), height(), 24);
  if (bmp.empty()) return {};
  const size_t stride = static_cast<size_t>(bmpStride(width(), 24));
  uint8_t* pixels = bmp.mutableData() + kBmpHeaderSize;
  for (int y = 0; y < height(); ++y) {
    const QRgb* source = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    uint8_t* out = pixels + static_cast<size_t>(height() - 1 - y) * stride;
    for (int x = 0; x < width(); ++x) {
      out[3 * x] = static_cast<uint8_t>(source[x]);
      out[3 * x + 1] = static_cast<uint8_t>(source[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(source[x] >> 16);
    }
  }
  return bmp;
}
