// Screen captures: BitBlt from the screen's DC (with CAPTUREBLT, so layered windows are in it)
// into a 24-bit DIB section, handed out as the program's 24-bit BMP (picture.h): bottom-up rows
// padded with zeros, the image-size field filled in.
#pragma once

#include <cstdint>

#include "ui/picture.h"

// The pixels of a 24-bit DIB as a BMP. `bits` holds `height` rows of width x 3 bytes (blue,
// green, red) at the DIB stride (width x 3 rounded up to 4 bytes), the bottom row first when
// bottomUp, else the top row first. Padding bytes are written as zeros whatever the DIB held.
// Empty for sides outside 1..kMaxPictureSide or no bits.
PictureBytes bmpFromDibRows(int width, int height, const uint8_t* bits, bool bottomUp);

// What the screen shows now in a rectangle of screen pixels (negative positions are monitors
// left of or above the primary one). Empty when the screen cannot be read.
PictureBytes captureScreenArea(int x, int y, int width, int height);
