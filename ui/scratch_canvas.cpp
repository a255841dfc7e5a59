#include "ui/scratch_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "ui/glyphs.h"

namespace {

// Beyond this a pen covers any canvas we can have.
constexpr int kMaxPenWidth = 2 * kMaxPictureSide;

// Canvas pixels are 0xFFRRGGBB.
uint32_t toRgb32(uint32_t colorref) {
  return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

uint32_t toColorref(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

int effectivePenWidth(int penWidth) { return std::clamp(penWidth, 1, kMaxPenWidth); }

// Straight-alpha source-over onto an opaque pixel.
uint32_t blend(uint32_t under, uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto channel = [&](int shift) {
    const uint32_t s = argb >> shift & 0xFF, d = under >> shift & 0xFF;
    return ((s * a + d * (255 - a) + 127) / 255) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Splits at "\r\n", "\r" or "\n"; a text ending in a break has an empty last line.
std::vector<std::string_view> splitLines(const std::string& utf8) {
  std::vector<std::string_view> lines;
  const std::string_view text = utf8;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

struct Vec {
  double x = 0, y = 0;
};

// Liang-Barsky: clips the segment p-q to the box [left, right] x [top, bottom], in place; false
// when nothing is left.
bool clipSegment(Vec& p, Vec& q, double left, double top, double right, double bottom) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  double t0 = 0, t1 = 1;
  const double pk[4] = {-dx, dx, -dy, dy};
  const double qk[4] = {p.x - left, right - p.x, p.y - top, bottom - p.y};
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
  const Vec from = p;
  p = {from.x + t0 * dx, from.y + t0 * dy};
  q = {from.x + t1 * dx, from.y + t1 * dy};
  return true;
}

// The columns of row centre cy that lie within `radius` of the segment p-q: an interval, as
// the set of points within a distance of a segment is convex. Empty when first > last.
void capsuleSpan(const Vec& p, const Vec& q, double radius, double cy, double& first, double& last) {
  first = 1, last = 0;
  auto widen = [&](double a, double b) {
    if (a > b) return;
    if (first > last) first = a, last = b;
    else first = std::min(first, a), last = std::max(last, b);
  };
  // The two round ends.
  for (const Vec& e : {p, q}) {
    const double h = radius * radius - (cy - e.y) * (cy - e.y);
    if (h >= 0) widen(e.x - std::sqrt(h), e.x + std::sqrt(h));
  }
  // The body: points whose foot on the line falls between the ends and whose distance to the
  // line is within the radius, a band cut by the two perpendiculars at the ends.
  const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
  if (length == 0) return;
  const double ux = dx / length, uy = dy / length;
  // Along x the row meets: |(x - p.x) * uy - (cy - p.y) * ux| <= radius and
  // 0 <= (x - p.x) * ux + (cy - p.y) * uy <= length.
  double lo = -INFINITY, hi = INFINITY;
  auto limit = [&](double coefficient, double constant, double min, double max) {
    // min <= coefficient * (x - p.x) + constant <= max
    if (coefficient == 0) {
      if (constant < min || constant > max) lo = INFINITY, hi = -INFINITY;
      return;
    }
    double a = (min - constant) / coefficient, b = (max - constant) / coefficient;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a), hi = std::min(hi, b);
  };
  limit(uy, -(cy - p.y) * ux, -radius, radius);
  limit(ux, (cy - p.y) * uy, 0, length);
  if (lo <= hi) widen(p.x + lo, p.x + hi);
}

}  // namespace

ScratchCanvas::ScratchCanvas(const ScratchCanvas& other) { *this = other; }

ScratchCanvas& ScratchCanvas::operator=(const ScratchCanvas& other) {
  if (this == &other) return *this;
  const size_t n = static_cast<size_t>(other.width_) * static_cast<size_t>(other.height_);
  std::unique_ptr<uint32_t[]> pixels(n ? new (std::nothrow) uint32_t[n] : nullptr);
  if (pixels) std::memcpy(pixels.get(), other.pixels_.get(), n * 4);
  pixels_ = std::move(pixels);
  width_ = pixels_ ? other.width_ : 0;  // out of memory: an empty canvas rather than a broken one
  height_ = pixels_ ? other.height_ : 0;
  backgroundColor_ = other.backgroundColor_;
  penWidth_ = other.penWidth_;
  penColor_ = other.penColor_;
  brushColor_ = other.brushColor_;
  textColor_ = other.textColor_;
  textBackgroundColor_ = other.textBackgroundColor_;
  fontStyle_ = other.fontStyle_;
  return *this;
}

void ScratchCanvas::setSize(int width, int height) {
  width = std::clamp(width, 0, kMaxPictureSide);
  height = std::clamp(height, 0, kMaxPictureSide);
  if (width == this->width() && height == this->height()) return;
  if (width == 0 || height == 0) {
    pixels_.reset();
    width_ = height_ = 0;
    return;
  }
  std::unique_ptr<uint32_t[]> resized(new (std::nothrow) uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!resized) {  // out of memory: an empty canvas rather than a broken one
    pixels_.reset();
    width_ = height_ = 0;
    return;
  }
  std::fill_n(resized.get(), static_cast<size_t>(width) * static_cast<size_t>(height), toRgb32(backgroundColor_));
  const int keepWidth = std::min(width, this->width()), keepHeight = std::min(height, this->height());
  for (int y = 0; y < keepHeight; ++y) {
    std::memcpy(resized.get() + static_cast<size_t>(y) * static_cast<size_t>(width), row(y),
                static_cast<size_t>(keepWidth) * 4);
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
}

void ScratchCanvas::setFont(const TextStyle& style) { fontStyle_ = style; }

void ScratchCanvas::clearCanvas() {
  if (pixels_) std::fill_n(pixels_.get(), static_cast<size_t>(width_) * static_cast<size_t>(height_), toRgb32(backgroundColor_));
}

uint32_t ScratchCanvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return kNoPixel;
  return toColorref(row(y)[x]);
}

void ScratchCanvas::drawPoint(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  row(y)[x] = toRgb32(colour);
}

void ScratchCanvas::fillSpan(int y, long long x0, long long x1, uint32_t rgb) {
  x0 = std::max<long long>(x0, 0);
  x1 = std::min<long long>(x1, width());
  if (x1 <= x0 || y < 0 || y >= height()) return;
  std::fill(row(y) + x0, row(y) + x1, rgb);
}

void ScratchCanvas::drawRect(int x1, int y1, int x2, int y2) {
  const long long left = std::min(x1, x2), right = std::max(x1, x2);
  const long long top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (right <= left || bottom <= top) return;
  const long long pen = effectivePenWidth(penWidth_);
  const uint32_t penRgb = toRgb32(penColor_), brushRgb = toRgb32(brushColor_);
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
  if (!pixels_ || (x1 == x2 && y1 == y2)) return;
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
  const uint32_t rgb = toRgb32(penColor_);
  for (long long i = first; i <= last; ++i) {
    // i < n and shorter <= n, both below 2^32, so the product fits in 64 bits.
    const uint64_t offset = (static_cast<uint64_t>(i) * shorter + n / 2) / n;
    const long long major = majorStart + majorStep * i;
    const long long minor = minorStart + minorStep * static_cast<long long>(offset);
    if (minor < 0 || minor >= minorLimit) continue;
    const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
    row(y)[x] = rgb;
  }
}

// The line runs between the centres of its end pixels, so an odd width lies symmetrically
// around them: a pixel is the pen's when its centre lies closer than half the width to the
// segment between the two centres (round caps). Ends far outside are first cut to where the pen can
// still reach the canvas, so the cost is that of the rows it crosses.
void ScratchCanvas::drawWideLine(int x1, int y1, int x2, int y2) {
  const int pen = effectivePenWidth(penWidth_);
  Vec p{x1 + 0.5, y1 + 0.5}, q{x2 + 0.5, y2 + 0.5};
  if (!clipSegment(p, q, -pen, -pen, width() + pen, height() + pen)) return;
  const double radius = pen / 2.0;
  const uint32_t rgb = toRgb32(penColor_);
  const int firstRow = static_cast<int>(std::max(0.0, std::floor(std::min(p.y, q.y) - radius)));
  const int endRow = static_cast<int>(std::min<double>(height(), std::ceil(std::max(p.y, q.y) + radius) + 1));
  for (int y = firstRow; y < endRow; ++y) {
    double first = 0, last = 0;
    capsuleSpan(p, q, radius, y + 0.5, first, last);
    if (first > last) continue;
    // Pixel x's centre is x + 0.5: the columns whose centres lie strictly between first and
    // last, as a centre on the outline is left out by QPainter's fill, which drew these before.
    fillSpan(y, static_cast<long long>(std::floor(first - 0.5)) + 1, static_cast<long long>(std::ceil(last - 0.5)), rgb);
  }
}

void ScratchCanvas::blendPixel(int x, int y, uint32_t argb) {
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return;
  uint32_t& dest = row(y)[x];
  dest = alpha == 255 ? argb : blend(dest, argb);
}

void ScratchCanvas::drawPicture(const DecodedPicture& picture, int x, int y) {
  drawPicture(picture, x, y, picture.width, picture.height);
}

void ScratchCanvas::drawPicture(const DecodedPicture& picture, int x, int y, int width, int height) {
  if (picture.empty() || width <= 0 || height <= 0 || !pixels_) return;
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
  if (!pixels_) return;
  const std::vector<std::string_view> lines = splitLines(utf8);
  const LineMetrics metrics = lineMetrics(fontStyle_);
  const long long lineHeight = metrics.height;
  const uint32_t cell = toRgb32(textBackgroundColor_);
  const uint32_t ink = toRgb32(textColor_) & 0xFFFFFFu;
  GlyphCoverage coverage;
  for (size_t k = 0; k < lines.size(); ++k) {
    const long long top = y + static_cast<long long>(k) * lineHeight;
    if (top - lineHeight >= height()) break;  // no glyph reaches a line height above its line
    if (lines[k].empty() || top + 2 * lineHeight <= 0) continue;
    const long long baseline = top + metrics.ascent;
    // Where the glyphs may ink, relative to (x, baseline); then in canvas pixels, clipped to
    // the canvas.
    const PixelBox reach = lineInkReach(fontStyle_, lines[k]);
    const long long left = x + static_cast<long long>(reach.x), right = left + reach.w;
    const long long upper = baseline + reach.y, lower = upper + reach.h;
    if (right <= 0 || left >= width() || lower <= 0 || upper >= height()) continue;
    // All four are now within a line's advance or height of the canvas, well inside int range.
    const PixelBox box = intersect(PixelBox{static_cast<int>(left), static_cast<int>(upper), static_cast<int>(right - left),
                                            static_cast<int>(lower - upper)},
                                   PixelBox{0, 0, width(), height()});
    if (box.empty()) continue;
    lineCoverage(fontStyle_, lines[k], static_cast<int>(x - static_cast<long long>(box.x)),
                 static_cast<int>(baseline - box.y), box.w, box.h, coverage);
    if (coverage.width != box.w || coverage.height != box.h) continue;
    for (int r = 0; r < box.h; ++r) {
      uint32_t* dest = row(box.y + r) + box.x;
      for (int column = 0; column < box.w; ++column) {
        const uint32_t alpha = coverage.at(column, r);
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
    const uint32_t* source = row(y);
    uint8_t* out = pixels + static_cast<size_t>(height() - 1 - y) * stride;
    for (int x = 0; x < width(); ++x) {
      out[3 * x] = static_cast<uint8_t>(source[x]);
      out[3 * x + 1] = static_cast<uint8_t>(source[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(source[x] >> 16);
    }
  }
  return bmp;
}
