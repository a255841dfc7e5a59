// Top-level windows placed in device pixels, straight through the X server.
//
// Qt places a window in logical pixels and rounds each figure to device pixels on the way. At a
// fractional scale factor, and at 2 for odd positions and sizes, many device rectangles cannot
// be reached so: at 1.5 no logical width comes out as 403 device pixels, and 1100 / 1.5 rounded
// down comes back as 1099.5, drawn at 1100 or 1099 depending on the figure. A window that must
// cover an exact rectangle of the screen is placed here instead; Qt learns the new geometry from
// the server as after any window manager's move.
//
// Boxes and points are device pixels of the root window, boxes half-open. Without an X display
// (Qt's offscreen platform) the same requests go through Qt's logical geometry, rounded; that is
// exact at a ratio of 1.
#pragma once

#include <QPointF>
#include <QSize>

#include "ui/geometry.h"

class QRegion;
class QWindow;

// The device pixel under a logical position. Positions arrive as device pixels divided by the
// ratio; the small allowance undoes the division's rounding error (1279 / 1.75 * 1.75 may come
// back as 1278.9999) without moving a genuine fraction into the next pixel.
Point devicePoint(const QPointF& logical, qreal ratio);
// The smallest logical size that covers `device` pixels at the ratio: a backing store this
// large has at least as many device pixels as the window.
QSize logicalCover(QSize device, qreal ratio);

// Where the window's inside is on the screen: asked of the X server (wherever a window manager
// put it), else (no X display, or no window yet) Qt's geometry times the ratio, rounded.
PixelBox deviceGeometry(const QWindow& window);
// Moves and sizes the window (created first if need be) to the box.
void placeInDevicePixels(QWindow& window, const PixelBox& box);
// Moves it, keeping its size.
void moveInDevicePixels(QWindow& window, Point topLeft);
// Qt asks the window manager to size a window at a scale factor in steps of the factor's worth
// of device pixels (two at 1.5 and at 2), so that an odd device size is cut to the even one
// below it. This replaces the window's size hints by the box itself, without steps; the window
// manager reads them when it maps the window and whenever they change. Qt writes its own with
// every show, so this comes after it. Nothing without an X display.
void hintDevicePlacement(QWindow& window, const PixelBox& box);
// Cuts the window down to the region of its own device pixels (its origin at 0, 0). Nothing
// without an X display.
void shapeInDevicePixels(QWindow& window, const QRegion& region);
