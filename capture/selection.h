// The selection: what it is at every moment and what the left button and the pointer do to it.
// Ticks of mainTimer let it follow the window under the pointer (auto-frame), a drag, or a
// handle or move; with the button up in the edit state a tick only tracks where the pointer is.
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/picture.h"

void onStageLeftPressed(int x, int y, int keys);
void onStageLeftReleased(int x, int y, int keys);
void onMainTick();

// Makes the part of rect on the screen the selection: cut from the screen picture, shown
// bright, framed. The selection therefore never names a pixel off the screen, and its picture
// is exactly its size.
void showSelection(const Rect& rect);

Rect rectFromPoints(Point a, Point b);

// A rectangle of an uncompressed 8-, 16-, 24- or 32-bit BMP as a new BMP of the same depth (the
// colour table comes along for 8 bits). Negative x or y count as 0; the size is clipped to the
// picture. Empty for anything else, a start beyond the picture or a size below 1. The rows are
// copied only when the new picture's bytes are first read.
PictureBytes cropPicture(const PictureBytes& picture, int x, int y, int width, int height);

// The selection while the button is down in the edit state: the handle or move of `zone`
// applied to `start` for a pointer that went from `press` to `pointer`, on a W x H screen.
// Dragged edges stop at 0 and at the last column W - 1 and row H - 1; a move keeps the size.
Rect resizedSelection(const std::string& zone, const Rect& start, Point press, Point pointer, int screenWidth,
                      int screenHeight);

// Where the pointer is over the selection with the button up: the zone word and pointer shape.
struct HoverZone {
  const char* zone;
  int shape;
};
HoverZone hoverZoneAt(const Rect& selection, Point pointer);
