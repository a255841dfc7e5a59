// Colours and screen boxes of the end-to-end tests, shared by the harness and the X test client.
//
// Coordinates are X screen pixels (root-window pixels, never scaled). A Box is half-open:
// columns x .. x + w - 1, rows y .. y + h - 1.
#pragma once

#include <cstdint>

namespace orvex::e2e {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;

  int right() const { return x + w; }   // exclusive
  int bottom() const { return y + h; }  // exclusive
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  // Every pixel of `inner` lies in this box.
  bool covers(const Box& inner) const {
    return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
  }
  Box movedTo(Point origin) const { return {origin.x, origin.y, w, h}; }
  friend bool operator==(const Box&, const Box&) = default;
};

}  // namespace orvex::e2e
