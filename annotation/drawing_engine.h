// The drawing engine: one left-button drag on the selection becomes one annotation, drawn with
// the current tool and shown growing under the pointer. penTimer's period is the stroke's state:
// 5 a stroke begins, 1 it is being drawn, 6 it ends, 0 none.
//
// Drawing happens on workImage. Shapes that follow the pointer (rectangle, ellipse, arrows) put
// back the committed picture (baseImage) where the previous preview lay and draw the whole shape
// again; the pen and the mosaic lay down one segment a step; the highlighter's one translucent
// line grows by its newest segment, drawn over baseImage. The selection sprite
// shows a 32-bit picture that each step updates in place, only where the step drew, and the
// stage repaints only that: a step costs what it changes, not the selection's size. The end of a
// stroke encodes the picture once, for the undo history.
#pragma once

#include <array>
#include <vector>

#include "annotation/gdip/gdip_native.h"
#include "state/globals.h"
#include "ui/geometry.h"

// The stroke's state is state/globals.h's: strokeAnchor, strokePoints, capPolygon,
// currentStroke, shownPicture, and the tests' switch strokeRedrawsWholePicture.

struct ArrowSize {
  int headLength = 0;  // K
  int shaftWidth = 0;  // M
};
// By width level 1..5; any other level gives a degenerate head (0, 0).
ArrowSize arrowSizes(int widthLevel);
// The palette colour a tool draws with (COLORREF): the highlighter counts within the second
// set. Black where the tool has no colour.
uint32_t toolColour(int tool);
// A COLORREF (0x00BBGGRR) and an alpha as the drawing layer's 0xAARRGGBB.
uint32_t colorToArgb(uint32_t colorref, int alpha);
// The arrow head of an arrow L pixels long with head length K and shaft width M, in cap
// coordinates (x across, y along the line, origin at the tip, negative y back along it).
std::array<PointF, 6> arrowHeadPolygon(int headLength, int shaftWidth, double length);

// The penTimer handler: begin (5), draw (1), end (6) in that order, in one event.
void penTimerTick();
void beginStroke();
// Returns whether it drew: a step whose pointer has not moved since the last one draws nothing.
bool drawStrokeStep();
void endStroke();

// The dispatch's calls. A press on the selection while annotating starts a stroke at once (its
// first dot shows and the pointer is held from the press on); a release draws up to the
// release point and ends it at once, so a click quicker than a timer tick still leaves its mark.
// releaseStroke answers whether it ended a stroke. (A toolbar or panel standing inside the
// selection is the dispatch's to move aside: panel/panel.h.)
void pressOnPicture(Point screenPoint);
bool releaseStroke();
bool strokeInProgress();
// Shows what workImage holds in `area` on the selection sprite, repainting only that: for a
// drawing made outside a stroke (the text tool's).
void publishWorkArea(const PixelBox& area);
// Pushes workImage onto the undo history. The picture on show holds the same pixels as the
// encoding (every step has written into it), so it becomes the snapshot itself rather than a
// second full copy of them; a snapshot is never written again, so the next stroke or text
// shows a new picture.
void commitWorkImage();
// Every pointer move during a stroke is a step of its own: a quick hand draws the path it took,
// not the straight lines between timer ticks.
void followStroke();
