/*
 * Filters the platform's windows into framing rectangles and answers which one lies under a point;
 * windowRectAt reads windowRects in order, so its answer depends on the front-to-back,
 * children-first order framingRects builds.
 */
#include "capture/window_discovery.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kDesktopTitles[] = {"Program Manager", "CompatWindow", "Default IME"};
constexpr std::string_view kDesktopClasses[] = {"EdgeUiInputTopWndClass", "WorkerW", "Internet Explorer_Hidden",
                                                "Progman", "CompatWindowDesktopReplacement", "IME"};

template <size_t N>
bool isOneOf(const std::string& name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The top edge is excluded so that a point on a window's first row, where it meets the window
// above it, falls through to the next entry.
bool holds(const Rect& r, Point p) { return r.left <= p.x && p.x <= r.right && r.top < p.y && p.y <= r.bottom; }

}  // namespace

bool acceptedForFraming(const PlatformWindow& window) {
  if (!window.visible || window.minimised) return false;
  return !isOneOf(window.title, kDesktopTitles) && !isOneOf(window.className, kDesktopClasses);
}

Rect adjustedWindowRect(Rect r) {
  if (r.left < 0) {
    // For (-8, -8, 1928, 1088) this gives (0, 0, 1920, 1080): the width shrinks by twice the
    // overhang.
    r.right += r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    r.bottom += r.top;
    r.top = 0;
  }
  return r;
}

WindowRectList framingRects(const std::vector<PlatformWindow>& windows) {
  WindowRectList rects;
  for (const PlatformWindow& w : windows) {
    if (!acceptedForFraming(w)) continue;
    // Children are pushed before their window so a point inside a child finds the child first.
    for (const Rect& child : w.children) rects.push_back(adjustedWindowRect(child));
    rects.push_back(adjustedWindowRect(w.rect));
  }
  return rects;
}

void discoverWindows() {
  const WindowRectList found = framingRects(platform().topLevelWindows());
  windowRects.insert(windowRects.end(), found.begin(), found.end());
}

Rect windowRectAt(Point p) {
  for (const Rect& r : windowRects)
    if (holds(r, p)) return r;
  return makeRect(0, 0, platform().screenWidth(), platform().screenHeight());
}
