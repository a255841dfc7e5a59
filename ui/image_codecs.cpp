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

uint32_t bigEndian32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
unsigned bigEndian16(const uint8_t* p) { return unsigned{p[0]} << 8 | p[1]; }

// The sides a PNG's header gives, checked before any decoder sees the file: a decoder that
// decodes the pixels as it opens the file would otherwise allocate for them first.
bool pngSidesDecodable(const PictureBytes& bytes) {
  if (bytes.size() < kPngSignatureSize + 8 + 13) return false;
  const uint8_t* header = bytes.data() + kPngSignatureSize;
  if (std::memcmp(header + 4, "IHDR", 4) != 0) return false;
  return decodableSize(bigEndian32(header + 8), bigEndian32(header + 12));
}

// The same for a JPEG's frame header, found by walking its markers. A file whose frame header
// cannot be found is left to the decoder, which refuses it.
bool jpegSidesDecodable(const PictureBytes& bytes) {
  const uint8_t* p = bytes.data();
  for (size_t at = 2; at + 4 <= bytes.size();) {
    if (p[at] != 0xFF) return true;
    const uint8_t marker = p[at + 1];
    if (marker == 0xFF || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {  // fill byte, no length
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) return at + 9 > bytes.size() || decodableSize(bigEndian16(p + at + 7), bigEndian16(p + at + 5));
    at += 2 + bigEndian16(p + at + 2);
  }
  return true;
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
    return pngSidesDecodable(bytes) && pngEndsProperly(bytes) ? decodePngPicture(bytes) : DecodedPicture{};
  }
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return jpegSidesDecodable(bytes) ? decodeJpegPicture(bytes) : DecodedPicture{};
  return {};
}
