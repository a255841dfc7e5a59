// Picture decoding: BMP (our own layouts, see picture.h), PNG and JPEG bytes into plain pixels.
//
// A DecodedPicture holds rows top-down, one uint32_t per pixel as straight (not premultiplied)
// 0xAARRGGBB. BMP and JPEG pixels are always opaque; PNG keeps its alpha.
// Anything that cannot be decoded (empty, garbage, truncated, unsupported, too large) gives the
// empty picture; decoding never crashes on bad bytes and never prints.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/picture.h"

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, top-down rows, straight 0xAARRGGBB

  bool empty() const {
    return width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height);
  }
  // The pixel at (x, y); the caller keeps x and y inside the picture.
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Besides sides above kMaxPictureSide, pictures of more pixels than this are refused, so that a
// few bytes of hostile PNG or JPEG header cannot make us allocate gigabytes. 2^27 pixels is
// 16384 x 8192, twice an 8K screen.
constexpr long long kMaxDecodedPixels = 1LL << 27;

// Detects the format by its leading bytes ("BM", the PNG signature, FF D8 FF).
[[nodiscard]] DecodedPicture decodePicture(const PictureBytes& bytes);

// What decodePicture hands PNG and JPEG bytes to, once it has checked them as far as it can
// itself; implemented once per platform (libpng and libjpeg on Linux, GDI+ on Windows), with the
// same contract as decodePicture.
[[nodiscard]] DecodedPicture decodePngPicture(const PictureBytes& bytes);
[[nodiscard]] DecodedPicture decodeJpegPicture(const PictureBytes& bytes);
// Whether a picture of these sides may be decoded at all; checked before its pixels are.
bool decodableSize(long long width, long long height);
// A picture of width x height (both checked by decodableSize), every pixel 0.
DecodedPicture allocateDecodedPicture(int width, int height);
