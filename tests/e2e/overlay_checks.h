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

// Where the magnifier stands for the pointer at p on a W x H screen: 20 right of and 25 below
// it, or left of and above it near the right and bottom edges; frame and readout fill 152 x 210.
inline Box magnifierBox(Point p, int W, int H) {
  return {p.x > W - 170 ? p.x - 160 : p.x + 20, p.y > H - 240 ? p.y - 220 : p.y + 25, 152, 210};
}

// The first pixel that breaks the rule: outside the selection and its frame (3 pixels around
// it, where the handles reach) the dimmed screen; inside, 4 pixels in from the frame line and
// clear of the handles, the screen itself. `ignore` and `ignoreToo` are left out (the toolbar,
// the magnifier).
inline std::optional<Point> firstWrongPixel(const RootImage& before, const RootImage& now, const Box& bright,
                                            const std::optional<Box>& ignore = std::nullopt,
                                            const std::optional<Box>& ignoreToo = std::nullopt) {
  const Box outer{bright.x - 4, bright.y - 4, bright.w + 8, bright.h + 8};
  const Box inner{bright.x + 4, bright.y + 4, bright.w - 8, bright.h - 8};
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      const Point p{x, y};
      if ((ignore && ignore->contains(p)) || (ignoreToo && ignoreToo->contains(p))) continue;
      if (!outer.contains(p)) {
        if (now.pixel(p) != dimmed(before.pixel(p))) return p;
      } else if (inner.contains(p)) {
        // Handles on the edge midpoints reach 3 pixels in.
        if (now.pixel(p) != before.pixel(p)) return p;
      }
    }
  return std::nullopt;
}

// Waits until the screen shows `bright` selected over the dimmed frozen screen. While the
// selection follows the pointer the magnifier stands beside it: `magnifierShown` leaves it out.
inline void expectSelectionShown(XSession& x, const RootImage& before, const Box& bright, const std::string& what,
                                 const std::optional<Box>& ignore = std::nullopt, bool magnifierShown = false) {
  std::optional<Box> magnifier;
  if (magnifierShown) magnifier = magnifierBox(x.pointerPosition(), x.width(), x.height());
  std::optional<Point> bad;
  const bool settled = waitUntil([&] {
    bad = firstWrongPixel(before, x.grabRoot(), bright, ignore, magnifier);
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

// The popup menu: a viewable window of the program that is not the overlay.
inline WindowId waitForMenu(XSession& x, WindowId overlay, std::chrono::milliseconds timeout = kDeadline) {
  WindowId menu = 0;
  (void)waitUntil([&] {
    for (WindowId w : x.findWindows("ORVEX"))
      if (w != overlay && x.isViewable(w)) {
        const auto box = x.rootBox(w);
        if (box && box->w < x.width() && box->h > 20) menu = w;
      }
    return menu != 0;
  }, timeout);
  return menu;
}

}  // namespace orvex::e2e
