/*
 * Takes a client-side decorated window's frame margins off its rectangle and clips a rectangle to
 * the screen, keeping the input unchanged, or giving nothing, when the numbers leave no area.
 */
#include "platform/x11/window_geometry.h"

#include <algorithm>

Rect withoutFrameExtents(Rect r, const std::vector<long>& e) {
  if (e.size() < 4 || std::any_of(e.begin(), e.begin() + 4, [](long m) { return m < 0; })) return r;
  // Wider than int: a margin is any 32-bit number some program chose.
  const long long left = static_cast<long long>(r.left) + e[0], right = static_cast<long long>(r.right) - e[1];
  const long long top = static_cast<long long>(r.top) + e[2], bottom = static_cast<long long>(r.bottom) - e[3];
  // Margins that overlap void the whole trim: left 0, right 100 with margins 60 and 50 gives 60 >=
  // 50, so `r` comes back as it was.
  if (left >= right || top >= bottom) return r;
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

std::optional<Rect> onScreenPart(Rect r, int screenWidth, int screenHeight) {
  const Rect part{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, screenWidth),
                  std::min(r.bottom, screenHeight)};
  // A window at left 2000 on a 1920-wide screen clips to left 2000, right 1920, which is empty.
  if (part.left >= part.right || part.top >= part.bottom) return std::nullopt;
  return part;
}
