// Point and Rect, the records every subsystem passes by copy.
//
// Coordinates are stage pixels, which equal screen pixels (device pixels, never scaled).
// A Rect names its last column and last row: right and bottom are inclusive, so a picture cut
// for a Rect is right - left + 1 wide. PixelBox is the half-open form the compositor works in.
// PointF and RectF are the drawing layer's: floats in pixels of the target image, pixel centres
// on integer coordinates.
#pragma once

#include <algorithm>
#include <cstdint>

struct Point {
  int32_t x = 0;  // horizontal pixel
  int32_t y = 0;  // vertical pixel
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0;    // first column
  int32_t top = 0;     // first row
  int32_t right = 0;   // last column (inclusive)
  int32_t bottom = 0;  // last row (inclusive)
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Point makePoint(int32_t x, int32_t y) { return Point{x, y}; }
inline Rect makeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{left, top, right, bottom};
}

// A half-open pixel box: columns x .. x + w - 1, rows y .. y + h - 1. Empty when w or h <= 0.
struct PixelBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  int right() const { return x + w; }   // exclusive
  int bottom() const { return y + h; }  // exclusive
  bool contains(int px, int py) const { return px >= x && py >= y && px < right() && py < bottom(); }
  long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

inline PixelBox intersect(const PixelBox& a, const PixelBox& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The smallest box holding both; an empty box adds nothing.
inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

struct PointF {
  float x = 0;
  float y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const RectF&, const RectF&) = default;
};
