// The core of the picture reader: the format told by the leading bytes, our BMP layouts, and the
// checks that come before the platform's PNG or JPEG decoder sees the bytes.
#include "ui/image_codecs.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t opaqueRgb(uint8_t r, uint8_t g, uint8_t b) {
  return kOpaque | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// 5-bit channel to 8 bits, so that 31 gives 255 and 0 gives 0.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

uint32_t bmpPixelAt(const uint8_t* row, const uint8_t* colourTable, int bitCount, int x) {
  switch (bitCount) {
    case 8: {
      const uint8_t* entry = colourTable + 4 * row[x];
      return opaqueRgb(entry[2], entry[1], entry[0]);
    }
    case 16: {
      const unsigned v = readU16(row + 2 * x);
      return opaqueRgb(expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
    }
    default: {  // 24 and 32 bits: B, G, R first; the 4th byte of 32-bit pixels is not alpha
      const uint8_t* px = row + static_cast<size_t>(x) * (bitCount / 8);
      return opaqueRgb(px[2], px[1], px[0]);
    }
  }
}

DecodedPicture decodeBmp(const PictureBytes& bytes) {
  const auto info = readBmpInfo(bytes);
  if (!info || !decodableSize(info->width, info->height)) return {};
  DecodedPicture picture = allocateDecodedPicture(info->width, info->height);
  const uint8_t* colourTable = bytes.data() + kBmpHeaderSize;
  for (int y = 0; y < info->height; ++y) {
    const uint8_t* row = bytes.data() + info->rowOffset(y);
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(info->width);
    for (int x = 0; x < info->width; ++x) out[x] = bmpPixelAt(row, colourTable, info->bitCount, x);
  }
  return picture;
}

constexpr size_t kPngSignatureSize = 8;

// A PNG decoder may stop after the pixel data and never look for the closing IEND chunk
// (libpng's simplified reader does), so a file cut short after its pixels would pass. Walking
// the chunk lengths finds it.
bool pngEndsProperly(const PictureBytes& bytes) {
  size_t at = kPngSignatureSize;
  while (bytes.size() - at >= 12) {  // length, type, CRC
    const uint8_t* chunk = bytes.data() + at;
    const size_t length = static_cast<size_t>(chunk[0]) << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

bool startsWith(const PictureBytes& bytes, std::initializer_list<uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.data());
}

}  // namespace

bool decodableSize(long long width, long long height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxDecodedPixels;
}

DecodedPicture allocateDecodedPicture(int width, int height) {
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return picture;
}

DecodedPicture decodePicture(const PictureBytes& bytes) {
  if (startsWith(bytes, {'B', 'M'})) return decodeBmp(bytes);
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
    return pngEndsProperly(bytes) ? decodePngPicture(bytes) : DecodedPicture{};
  }
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpegPicture(bytes);
  return {};
}
