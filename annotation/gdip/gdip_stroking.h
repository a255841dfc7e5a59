// How the drawing layer turns a pen's line into the shape it fills, shared by the calls that
// stroke at once and the polyline that grows a point at a time, so that both give the same
// pixels. For the files of annotation/gdip only.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <vector>

#include "annotation/gdip/gdip_native.h"

// Every flat call counts itself here first (gdipCallCount).
void countGdipCall();
bool antialiased(int smoothingMode);
// A pixel's centre, (x, y) in the drawing layer's coordinates, in Qt's.
QPointF pixelPoint(qreal x, qreal y);
// An open polyline through the points, also when it ends where it began.
QPainterPath polylinePath(const std::vector<QPointF>& points);
// What a pen wider than 0 fills along the path, both ends with `cap` (kLineCapFlat, Square or
// Round): the stroker's outline with mitred corners, or for a path that is one point a dot of
// the pen's width (nothing for flat ends).
QPainterPath strokeShape(const GpPen& pen, int cap, const QPainterPath& path);
