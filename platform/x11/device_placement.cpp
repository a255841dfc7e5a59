/*
 * Carries out window geometry in device pixels. Each function finds the window's X id on Qt's
 * display and, when there is one, sends the request straight to the X server, then flushes so it
 * leaves at once. Otherwise it falls back to Qt's logical geometry, dividing by the device pixel
 * ratio and rounding. The two conversion helpers translate between Qt's logical coordinates and
 * device pixels.
 */
#include "platform/x11/device_placement.h"

#include <QRect>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <vector>

#include "platform/x11/x_screen.h"

#include <X11/Xlib.h>  // last: its macros clash with ordinary names
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

// The window's X id, or 0 without an X display or before the window exists.
::Window xWindowOf(const QWindow& window, Display* dpy) {
  // handle() is tested first because winId() would create the platform window as a side effect.
  return dpy && window.handle() ? static_cast<::Window>(window.winId()) : 0;
}

QRect logicalRound(const PixelBox& box, qreal ratio) {
  // Each figure is divided and rounded on its own. At 1.5 a width of 403 becomes 269 logical
  // (268.67), which is 403.5 device pixels, so away from a ratio of 1 the result is only near.
  return QRect(static_cast<int>(std::lround(box.x / ratio)), static_cast<int>(std::lround(box.y / ratio)),
               static_cast<int>(std::lround(box.w / ratio)), static_cast<int>(std::lround(box.h / ratio)));
}

}  // namespace

Point devicePoint(const QPointF& logical, qreal ratio) {
  // The floor, not rounding, puts every point inside a device pixel into that pixel.
  constexpr qreal kAllowance = 1.0 / 1024;
  return {static_cast<int>(std::floor(logical.x() * ratio + kAllowance)),
          static_cast<int>(std::floor(logical.y() * ratio + kAllowance))};
}

QSize logicalCover(QSize device, qreal ratio) {
  // For example, 403 device pixels at 1.5 gives ceil(268.67) = 269 logical, which is 403.5 device
  // pixels, enough to cover 403.
  return QSize(static_cast<int>(std::ceil(device.width() / ratio)), static_cast<int>(std::ceil(device.height() / ratio)));
}

PixelBox deviceGeometry(const QWindow& window) {
  Display* dpy = xDisplay();
  const ::Window w = xWindowOf(window, dpy);
  if (!w) {
    const qreal r = window.devicePixelRatio();
    const QRect g = window.geometry();
    return {static_cast<int>(std::lround(g.x() * r)), static_cast<int>(std::lround(g.y() * r)),
            static_cast<int>(std::lround(g.width() * r)), static_cast<int>(std::lround(g.height() * r))};
  }
  XWindowAttributes a;
  int x = 0, y = 0;
  ::Window child = 0;
  // Translating the window's origin to the root gives its inside's position, whatever frame a
  // window manager added. A failed query gives an empty box.
  if (!XGetWindowAttributes(dpy, w, &a) || !XTranslateCoordinates(dpy, w, a.root, 0, 0, &x, &y, &child)) return {};
  return {x, y, a.width, a.height};
}

void placeInDevicePixels(QWindow& window, const PixelBox& box) {
  if (box.empty()) return;
  // Creating the window first makes sure there is an X window to move, so the first placement does
  // not fall to the logical path.
  window.create();
  Display* dpy = xDisplay();
  const ::Window w = xWindowOf(window, dpy);
  if (!w) {
    window.setGeometry(logicalRound(box, window.devicePixelRatio()));
    return;
  }
  XMoveResizeWindow(dpy, w, box.x, box.y, static_cast<unsigned>(box.w), static_cast<unsigned>(box.h));
  XFlush(dpy);
}

void moveInDevicePixels(QWindow& window, Point topLeft) {
  Display* dpy = xDisplay();
  const ::Window w = xWindowOf(window, dpy);
  if (!w) {
    window.setPosition(logicalRound(PixelBox{topLeft.x, topLeft.y, 0, 0}, window.devicePixelRatio()).topLeft());
    return;
  }
  XMoveWindow(dpy, w, topLeft.x, topLeft.y);
  XFlush(dpy);
}

void hintDevicePlacement(QWindow& window, const PixelBox& box) {
  Display* dpy = xDisplay();
  const ::Window w = xWindowOf(window, dpy);
  if (!w || box.empty()) return;
  XSizeHints hints{};
  // Static gravity: the position is the window's own, not its frame's, as Qt has it too.
  hints.flags = USPosition | USSize | PPosition | PSize | PWinGravity;
  hints.x = box.x;
  hints.y = box.y;
  hints.width = box.w;
  hints.height = box.h;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(dpy, w, &hints);
  XFlush(dpy);
}

void shapeInDevicePixels(QWindow& window, const QRegion& region) {
  Display* dpy = xDisplay();
  const ::Window w = xWindowOf(window, dpy);
  if (!w) return;
  std::vector<XRectangle> rects;
  for (const QRect& r : region)
    rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()), static_cast<unsigned short>(r.width()),
                     static_cast<unsigned short>(r.height())});
  // ShapeSet replaces any earlier shape rather than combining with it. An empty region gives zero
  // rectangles and so an empty bounding shape.
  XShapeCombineRectangles(dpy, w, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                          Unsorted);
  XFlush(dpy);
}
