// The selection's outline: eight 7 x 7 handles at the corners and edge midpoints and four
// one-pixel edges broken where the handles sit, all on the stage above the bright selection.
#pragma once

#include "ui/geometry.h"

// Frame sprite indices: handles 0..7, edges 8..11.
enum FramePart : int {
  kHandleTopLeft = 0, kHandleLeft = 1, kHandleBottomLeft = 2, kHandleTop = 3,
  kHandleBottom = 4, kHandleTopRight = 5, kHandleRight = 6, kHandleBottomRight = 7,
  kEdgeTop = 8, kEdgeBottom = 9, kEdgeLeft = 10, kEdgeRight = 11,
};
inline constexpr int kHandleSize = 7;

void createFrameSprites();

// Places the frame around rect (show == 1) or parks it off screen (any other value). Either way
// a rectangle that differs from the last one marks the drawing surface stale.
void drawFrame(const Rect& rect, int show);

// Where frame sprite `part` stands for rect.
Point framePartPosition(const Rect& rect, int part);

// The two visible runs of an edge `length` pixels long, as [start, start + length) spans; a run
// of no positive length is empty (small rectangles are all handles).
struct EdgeRuns {
  int firstStart, firstLength, secondStart, secondLength;
};
EdgeRuns edgeRuns(int length);
