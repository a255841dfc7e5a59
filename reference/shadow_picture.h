// The pictures of a drop shadow: a few thin dark rings with rounded corners around a window,
// faint outside and darker next to it, with a clear hole where the window itself lies.
//
// Sizes are device pixels. The shadow reaches `size` pixels beyond each edge of its owner and
// draws one 1-pixel ring per pixel of it; the owner's rectangle inside, from (size, size) to
// (width - size, height - size) with right and bottom exclusive, stays fully transparent.
#pragma once

#include <cstdint>
#include <vector>

// Alpha added per ring, outermost ring first: shadows of up to 8 rings end at an alpha of at
// most 100 next to the owner, wider ones at 150, so a wide shadow stays soft. 0 for no rings.
int shadowAlphaStep(int size);

struct ShadowPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first; empty for no picture
};
// The shadow of the given outer size in a colour 0x00BBGGRR; empty when the size or the outer
// size leaves no room for the rings.
ShadowPicture shadowPicture(int width, int height, int size, uint32_t colour);
