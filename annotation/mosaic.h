// The mosaic tool's source: a pixelated copy of the selection's picture that the mosaic pen
// paints with, so a stroke uncovers the blocky picture at the same place.
//
// mosaicBase is the newest snapshot flattened into a 24-bit BMP when the mosaic tool is chosen;
// mosaicPicture is mosaicBase pixelated at the blur slider's value, and mosaicImage is
// mosaicPicture loaded for the drawing layer. Drawings made with other tools afterwards are not
// in mosaicBase until the mosaic tool is chosen again.
//
// Blocks are laid out from the picture's top-left pixel (rows counted top-down, whatever order
// the rows are stored in); the last block of a row or column is cut to what is left of the
// picture. Every pixel of a block gets the block's mean colour, each channel truncated.
#pragma once

#include "ui/picture.h"

// mosaicBase, mosaicPicture and mosaicImage from the newest snapshot at blurSlider.value.
void makeMosaicSource();

// mosaicImage holds mosaicPicture's pixels a second time, decoded, and only a mosaic stroke
// reads it: it may let go of them (the save does, so that encoding a full-screen picture does
// not stack on a copy it does not need; so does a knob drag) and is loaded again when needed.
// Releasing also drops the mosaic pen and brush, which share its pixels.
void releaseMosaicImage();
// mosaicImage from mosaicPicture unless it holds it already; false when there is none.
bool loadMosaicImage();

// A new picture: `picture` in blocks of `level` x `level` pixels; the input is not changed.
// Takes 24-bit BMPs whose header checks out and whose image-size field agrees with the rows
// (or is 0, as in a crop); anything else, and a level below 1, gives the empty picture.
[[nodiscard]] PictureBytes pixelate(const PictureBytes& picture, int level);

// The same into `out`, reusing its bytes when it is a picture of the same size that nothing
// else shares, which spares a full-screen allocation on every change of the level. On failure
// `out` becomes the empty picture. Returns whether it produced a picture.
bool pixelateInto(const PictureBytes& picture, int level, PictureBytes& out);
