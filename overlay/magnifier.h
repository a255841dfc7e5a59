// The magnifier beside the pointer: the 19 x 19 screen pixels around a point enlarged to
// 150 x 150 with a crosshair, and a readout of the point, the selection's size and the centre
// pixel's colour. Its pixels come from the frozen screenPicture, never from the live screen.
//
// magnifierTimer's period is its mode: 1 follows the pointer, 2 the dragged handle, 0 stopped.
// Callers set the period; showMagnifier and hideMagnifier only change the sprites.
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/picture.h"
#include "ui/text_style.h"

inline constexpr int kMagnifierSampleSide = 19;     // screen pixels sampled, centre included
inline constexpr int kMagnifierSampleRadius = 9;    // pixels on each side of the centre
inline constexpr uint32_t kMagnifierKey = 0x0000FF; // red, the transparent colour of its sprites

// Four sprites: the lens (the zoomed square in its outline, with the crosshair's bars), the
// dark box under the readout, shown at 70 % over what lies below, the readout's text, and the
// bars where the lens is see-through (shown only then).
// Creates them parked and fully transparent.
void buildMagnifier();
void showMagnifier();
void hideMagnifier();
// Puts the magnifier beside the point (x, y), or past it near the screen's right and bottom edges.
void placeMagnifier(int x, int y);
void onMagnifierTick();

// Top-left of the magnifier for the point on a W x H screen.
Point magnifierPlace(Point p, int W, int H);
// The point a dragged handle shows: the corner or edge being dragged, the pointer along an edge.
// Any other zone keeps `previous`.
Point handlePoint(const std::string& zone, const Rect& s, Point pointer, Point previous);
// The 19 x 19 pixels centred on (x, y) as a 24-bit BMP, black where they reach past the picture.
PictureBytes magnifierSample(const PictureBytes& screen, int x, int y);
// "r,g,b #V" for the pixel at (x, y), V the COLORREF (blue in the high byte) in upper-case hex
// without leading zeros. A point off the picture, or a picture that is not one, reads black.
std::string pixelColourText(const PictureBytes& picture, int x, int y);
// The two readout lines for the point and the size of the picture the selection cuts (its last
// column and row included).
std::string magnifierReadout(const PictureBytes& screen, Point p, const Rect& selection);
// The lens: the 19 x 19 sample enlarged to 150 x 150 by nearest neighbour (8-pixel blocks, the
// last row and column 6) inside a black one-pixel outline, the bars blended over it at 70 %.
// `previous`, an earlier lens no one else holds, is rewritten in place rather than a new one made.
PictureBytes makeLensPicture(const PictureBytes& sample, PictureBytes previous = {});
// The bars of the lens where it shows pure red, the key, and so lets what lies below show: a
// picture to lay over the lens at 70 %, the key everywhere else.
PictureBytes makeSeeThroughBarsPicture(const PictureBytes& lens);
// The readout's two lines, white on red (transparent), with the box's outline left, right and
// below; it stands over the lens's last two rows, which it leaves transparent. `previous`, an
// earlier readout, is rewritten in place.
PictureBytes makeReadoutPicture(const std::string& text, PictureBytes previous = {});
// The readout's face: the size is chosen so that the widest readout fits its 150 x 40 box.
TextStyle magnifierReadoutFont();
