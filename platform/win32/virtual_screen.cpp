/*
 * Converts between stage and screen pixels by subtracting or adding the virtual screen's top-left.
 * For example, with left at −1920, screen x −1900 is stage x 20.
 */
#include "platform/win32/virtual_screen.h"

Point stagePoint(const VirtualScreen& screen, Point onScreen) {
  return {onScreen.x - screen.left, onScreen.y - screen.top};
}

Point screenPoint(const VirtualScreen& screen, Point onStage) {
  return {onStage.x + screen.left, onStage.y + screen.top};
}

Rect stageRect(const VirtualScreen& screen, const Rect& onScreen) {
  return {onScreen.left - screen.left, onScreen.top - screen.top, onScreen.right - screen.left,
          onScreen.bottom - screen.top};
}

std::optional<Rect> cursorClip(const VirtualScreen& screen, const Rect& inclusiveOnStage) {
  const Rect& r = inclusiveOnStage;
  if (r.right < r.left || r.bottom < r.top) return std::nullopt;
  // Inclusive edges become one past the last pixel: stage (0, 0)–(9, 9) with the origin at (−1920,
  // 0) gives (−1920, 0)–(−1910, 10).
  return Rect{r.left + screen.left, r.top + screen.top, r.right + 1 + screen.left, r.bottom + 1 + screen.top};
}

PixelBox onVirtualScreen(const VirtualScreen& screen, const PixelBox& onStage) {
  // The stage box is cut to the virtual screen's own extent, which starts at stage (0, 0).
  return intersect(onStage, PixelBox{0, 0, screen.width, screen.height});
}
