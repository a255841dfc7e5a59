// Full-screen test pictures for the benchmarks: 24-bit BMPs whose bytes vary, so nothing is
// faster for being uniform.
#pragma once

#include <cstdint>

#include "ui/picture.h"

inline PictureBytes benchPicture(int width, int height, uint8_t seed = 0) {
  PictureBytes p = makeBlankBmp(width, height, 24);
  uint8_t* d = p.mutableData();
  for (size_t i = kBmpHeaderSize; i < p.size(); ++i) d[i] = static_cast<uint8_t>(i * 7 + seed);
  return p;
}
