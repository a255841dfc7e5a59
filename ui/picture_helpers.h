// Small pictures composed on a scratch canvas (the program passes its one shared canvas): boxes,
// icons on a background, framed buttons, stripes and two-box edges. Each returns the canvas as a
// new 24-bit BMP the caller owns, and leaves the canvas with its settings and pixels as drawn.
//
// Sizes are pixels; a box from (x1, y1) to (x2, y2) covers columns x1 .. x2 - 1 and rows
// y1 .. y2 - 1, outlined with the pen and filled with the brush. Colours are COLORREF 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "ui/picture.h"
#include "ui/scratch_canvas.h"
#include "ui/text_style.h"

// A box given by its top-left corner and size.
struct BoxSpec {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// How makeBoxPicture marks the box's corners with cornerColour (which callers key out).
enum CornerMode : int {
  kCornersNone = 0,
  kCornersCut = 1,    // the four corner pixels
  kCornersRound = 2,  // each corner pixel and its two neighbours along the edges
};

// Puts the canvas back to its drawing defaults and clears it: black background, one-pixel pen,
// the default font.
void resetScratchCanvas(ScratchCanvas& canvas);
// Angle 0, no flags, 9 points, "宋体".
TextStyle defaultTextStyle();

PictureBytes makeBoxPicture(ScratchCanvas& canvas, uint32_t background, uint32_t fill, uint32_t outline, int width,
                            int height, int x, int y, int boxWidth, int boxHeight, int penWidth,
                            int cornerMode, uint32_t cornerColour);
// `icon` is an encoded picture (PNG or BMP); its alpha is honoured.
PictureBytes makeIconPicture(ScratchCanvas& canvas, const PictureBytes& icon, uint32_t background, int width, int height,
                             int x, int y);
// `picture` with a one-pixel line of lineColour along all four edges. Does not reset the canvas.
PictureBytes makeFramedPicture(ScratchCanvas& canvas, const PictureBytes& picture, int width, int height,
                               uint32_t lineColour);
// count lines from (x1 + stepX*k, y1 + stepY*k) to (x2 + stepX*k, y2 + stepY*k).
PictureBytes makeStripesPicture(ScratchCanvas& canvas, uint32_t background, uint32_t fill, uint32_t lineColour, int width,
                                int height, int x1, int y1, int x2, int y2, int stepX, int stepY,
                                int penWidth, int count);
// box1 with outline/fill, then box2 with outline2/fill2 where asked for, else the same pen and
// brush. A box of zero or negative size draws nothing.
PictureBytes makeTwoBoxPicture(ScratchCanvas& canvas, uint32_t background, uint32_t fill, uint32_t outline, uint32_t fill2,
                               bool useFill2, uint32_t outline2, bool useOutline2, int width,
                               int height, BoxSpec box1, BoxSpec box2, int penWidth);
// The mosaic tool's button: a 14 x 14 blue-grey square with two light squares on a diagonal, on
// a white 24 x 20 picture.
PictureBytes makeMosaicIcon(ScratchCanvas& canvas);
