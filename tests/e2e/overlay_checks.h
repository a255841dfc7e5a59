// What the overlay must show, checked on a root screenshot: the frozen screen at floor(40 %)
// everywhere except the selection, which shows it unchanged, with the frame around it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harness.h"

namespace orvex::e2e {

inline Rgb dimmed(Rgb c) {
  return {static_cast<uint8_t>(c.r * 40 / 100), static_cast<uint8_t>(c.g * 40 / 100), static_cast<uint8_t>(c.b * 40 / 100)};
}

// The selection's pixels, as a box (inclusive edges become right/bottom one past).
inline Box selectionBox(int left, int top, int right, int bottom) { return {left, top, right - left + 1, bottom - top + 1}; }

// The first pixel that breaks the rule: outside the selection and its frame (3 pixels around
// it, where the handles reach) the dimmed screen; inside, 4 pixels in from the frame line and
// clear of the handles, the screen itself. `ignore` is left out (the toolbar, say).
inline std::optional<Point> firstWrongPixel(const RootImage& before, const RootImage& now, const Box& bright,
                                            const std::optional<Box>& ignore = std::nullopt) {
  const Box outer{bright.x - 4, bright.y - 4, bright.w + 8, bright.h + 8};
  const Box inner{bright.x + 4, bright.y + 4, bright.w - 8, bright.h - 8};
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const Point p{x, y};
      if (ignore && ignore->contains(p)) continue;
      if (!outer.contains(p)) {
        if (now.pixel(p) != dimmed(before.pixel(p))) return p;
      } else if (inner.contains(p)) {
        // Handles on the edge midpoints reach 3 pixels in.
        if (now.pixel(p) != before.pixel(p)) return p;
      }
    }
  return std::nullopt;
}

// Waits until the screen shows `bright` selected over the dimmed frozen screen.
inline void expectSelectionShown(XSession& x, const RootImage& before, const Box& bright, const std::string& what,
                                 const std::optional<Box>& ignore = std::nullopt) {
  std::optional<Point> bad;
  const bool settled = waitUntil([&] {
    bad = firstWrongPixel(before, x.grabRoot(), bright, ignore);
    return !bad.has_value();
  });
  if (!settled) {
    const RootImage now = x.grabRoot();
    now.savePpm("/tmp/orvex-e2e-overlay.ppm");
    const Rgb was = before.pixel(*bad), is = now.pixel(*bad);
    ADD_FAILURE() << what << ": pixel (" << bad->x << "," << bad->y << ") was " << int(was.r) << "," << int(was.g)
                  << "," << int(was.b) << " and shows " << int(is.r) << "," << int(is.g) << "," << int(is.b)
                  << " (screen in /tmp/orvex-e2e-overlay.ppm)";
  }
}

}  // namespace orvex::e2e
