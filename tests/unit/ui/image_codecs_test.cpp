/*
 * Tests decodePicture and ScratchCanvas's picture loading against BMP and PNG files built byte by
 * byte here, plus two fixed JPEG files, comparing the decoded straight-ARGB pixels in top-down row
 * order. makeBmp writes each header field, pads the rows and stores 8-bit colours through a table.
 * writePng frames its rows in CRC-checked chunks (pngChunk, crc32Of) around uncompressed zlib data
 * (zlibStored). blackBitmapPng uses zlibZeros to describe very large pictures in small files,
 * which the limit tests rely on. An empty DecodedPicture means the input was refused, and the
 * bad-input tests expect exactly that for truncated or broken files.
 */
#include "ui/image_codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ui/scratch_canvas.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian, the byte order of every BMP header field.
void putU16(Bytes& b, unsigned v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void putU32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// 3 x 2, odd width so every bit count needs row padding. Channels are 0x00, 0x84 or 0xFF, which
// 5-bit channels hold exactly (0x84 is 16 of 31).
constexpr int kW = 3, kH = 2;
// Row-major and top-down: entries 0 to 2 are the top row, 3 to 5 the bottom row.
const std::vector<uint32_t> kRgb = {0xFF0000, 0x00FF00, 0x8400FF,
                                    0x0000FF, 0xFFFFFF, 0x848400};

// A BMP written field by field. Pad bytes are 0xEE so that a reader using them shows; 32-bit
// pixels carry 0 in their 4th byte, which must not read as transparent.
Bytes makeBmp(int bits, bool topDown = false) {
  // Each colour gets the table slot 7 + 37 times the number already placed, so the six colours
  // land at 7, 44, 81, 118, 155 and 192 rather than at 0 to 5.
  std::map<uint32_t, uint8_t> index;  // 8-bit: colours at scattered table entries
  for (uint32_t c : kRgb) index.emplace(c, static_cast<uint8_t>(7 + 37 * index.size()));
  // Rows are padded to whole 4-byte words. For 24 bits, 3 pixels take 9 bytes, (72 + 31) / 32 = 3
  // words, so the stride is 12 bytes. For 8 bits the stride is 4 bytes.
  const int stride = ((kW * bits + 31) / 32) * 4;
  // A 14-byte file header plus a 40-byte info header come before the pixels. The 8-bit case also
  // places 256 four-byte table entries there.
  const uint32_t offset = 54 + (bits == 8 ? 1024 : 0);
  Bytes b = {'B', 'M'};
  putU32(b, offset + stride * kH);
  putU32(b, 0);
  putU32(b, offset);
  putU32(b, 40);
  putU32(b, kW);
  // A negative height marks rows stored top-down.
  putU32(b, static_cast<uint32_t>(topDown ? -kH : kH));
  putU16(b, 1);
  putU16(b, bits);
  // Compression, image size, two resolutions, colours used and colours important. Only the image
  // size (i == 1) is non-zero.
  for (int i = 0; i < 6; ++i) putU32(b, i == 1 ? stride * kH : 0);
  if (bits == 8) {
    // Unused entries are 0xAB, so a decoder that reads the wrong index gets a colour that matches
    // nothing in kRgb. Entries are blue, green, red, then 0.
    Bytes table(1024, 0xAB);
    for (const auto& [c, i] : index) {
      table[4 * i] = uint8_t(c), table[4 * i + 1] = uint8_t(c >> 8), table[4 * i + 2] = uint8_t(c >> 16), table[4 * i + 3] = 0;
    }
    b.insert(b.end(), table.begin(), table.end());
  }
  for (int stored = 0; stored < kH; ++stored) {
    // A bottom-up file stores the last row first.
    const int y = topDown ? stored : kH - 1 - stored;
    const size_t rowStart = b.size();
    for (int x = 0; x < kW; ++x) {
      const uint32_t c = kRgb[y * kW + x];
      const unsigned r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, bl = c & 0xFF;
      if (bits == 8) b.push_back(index[c]);
      // Each channel keeps its top 5 bits: 0x84 >> 3 = 16, with red in bits 10 to 14, green in 5
      // to 9 and blue in 0 to 4.
      if (bits == 16) putU16(b, (r >> 3) << 10 | (g >> 3) << 5 | bl >> 3);
      if (bits >= 24) b.insert(b.end(), {uint8_t(bl), uint8_t(g), uint8_t(r)});
      if (bits == 32) b.push_back(0);
    }
    // Fills the rest of the stride with 0xEE pad bytes.
    b.resize(rowStart + stride, 0xEE);
  }
  return b;
}

// ---- PNG and JPEG files written here, so that every platform's decoder reads the same bytes ----

uint32_t crc32Of(const uint8_t* data, size_t size) {
  // The CRC-32 that PNG uses, built once into a table over the reflected polynomial 0xEDB88320.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// Writes the length, type, data and CRC. The CRC starts at typeAt, so it covers the type and data
// but not the length.
Bytes pngChunk(const char* type, const Bytes& data) {
  Bytes out;
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian32(out, crc32Of(out.data() + typeAt, out.size() - typeAt));
  return out;
}

// zlib data of `raw` in stored deflate blocks: no compression, so nothing to get wrong.
Bytes zlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  // The do-while writes one final block even for empty input. Each block is at most 65535 bytes,
  // with its length and the length's complement stored little-endian.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    out.push_back(at + n == raw.size() ? 1 : 0);  // final block?
    out.insert(out.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // The Adler-32 of the raw bytes, written big-endian after the last block.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  putBigEndian32(out, b << 16 | a);
  return out;
}

// zlib data of `count` zero bytes in one fixed-Huffman deflate block: a literal zero, then
// copies of 258 bytes from one byte back at 13 bits each, the rest as literals. Pictures of
// hundreds of megapixels in a few hundred kilobytes.
Bytes zlibZeros(size_t count) {
  Bytes out = {0x78, 0x01};
  uint32_t bits = 0;
  int used = 0;
  // Bits fill each byte from its lowest bit up. A full byte is pushed and the accumulator
  // restarts.
  auto put = [&](uint32_t value, int n) {  // least significant bit first
    for (int i = 0; i < n; ++i, value >>= 1) {
      bits |= (value & 1) << used;
      if (++used == 8) out.push_back(static_cast<uint8_t>(bits)), bits = 0, used = 0;
    }
  };
  auto code = [&](uint32_t value, int n) {  // Huffman codes go most significant bit first
    for (int i = n - 1; i >= 0; --i) put(value >> i & 1, 1);
  };
  // BFINAL is 1, then BTYPE 01 for fixed codes, written as the value 1 in two bits.
  put(1, 1);                  // final block
  put(1, 2);                  // fixed Huffman codes
  code(0x30, 8);              // literal 0
  // The 8-bit code 0xC5 is length 258, and the 5-bit distance code 0 is distance 1, so each pair
  // repeats the zero 258 more times. For count 1000: 999 / 258 = 3 copies (774 bytes) and 999 %
  // 258 = 225 literals, plus the first literal, make 1000.
  for (size_t i = 0; i < (count - 1) / 258; ++i) code(0xC5, 8), code(0, 5);  // length 258, distance 1
  for (size_t i = 0; i < (count - 1) % 258; ++i) code(0x30, 8);
  code(0, 7);                 // end of block
  // Pushes the last partial byte.
  if (used > 0) out.push_back(static_cast<uint8_t>(bits));
  // With only zero bytes, Adler's a stays 1 and b grows by 1 per byte, so b is count mod 65521.
  putBigEndian32(out, static_cast<uint32_t>(count % 65521) << 16 | 1);  // Adler-32 of zeros
  return out;
}

// PNG colour types.
constexpr uint8_t kPngGrey = 0, kPngRgb = 2, kPngPalette = 3, kPngGreyAlpha = 4, kPngRgba = 6;
// The palette type and plain grey both give 1, one byte per pixel.
int channelsOf(uint8_t colourType) {
  return colourType == kPngRgb ? 3 : colourType == kPngGreyAlpha ? 2 : colourType == kPngRgba ? 4 : 1;
}

// An 8-bit PNG of width x height from rows of samples (channelsOf(colourType) bytes a pixel);
// a palette PNG also gets its RGB entries and their alphas.
Bytes writePng(int width, int height, uint8_t colourType, const Bytes& samples, const Bytes& palette = {},
               const Bytes& alphas = {}) {
  Bytes header;
  putBigEndian32(header, static_cast<uint32_t>(width));
  putBigEndian32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, filter 0, no interlace
  // Each row is rowBytes of samples after a filter byte of 0, with samples taken from row y of the
  // flat input.
  const size_t rowBytes = static_cast<size_t>(width) * channelsOf(colourType);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), samples.begin() + static_cast<ptrdiff_t>(y * rowBytes), samples.begin() + static_cast<ptrdiff_t>((y + 1) * rowBytes));
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The chunks follow the order PNG requires: header, palette, transparency, data, end. The
  // palette and transparency chunks are written only when given.
  std::vector<Bytes> chunks = {pngChunk("IHDR", header)};
  if (!palette.empty()) chunks.push_back(pngChunk("PLTE", palette));
  if (!alphas.empty()) chunks.push_back(pngChunk("tRNS", alphas));
  chunks.push_back(pngChunk("IDAT", zlibStored(raw)));
  chunks.push_back(pngChunk("IEND", {}));
  for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

// RGBA bytes of straight ARGB pixels, the samples of an RGBA PNG.
Bytes rgbaOf(const std::vector<uint32_t>& argb) {
  Bytes out;
  // Reorders each ARGB word into the R, G, B, A byte order of PNG samples.
  for (uint32_t p : argb) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
  return out;
}

// 16 x 16 in four flat 8 x 8 quadrants, one JPEG block each, so quality 100 keeps them flat.
std::vector<uint32_t> quadrants(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  std::vector<uint32_t> out;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) out.push_back(y < 8 ? (x < 8 ? a : b) : (x < 8 ? c : d));
  }
  return out;
}

// quadrants(red, green, blue, grey 0x80) as a baseline JPEG of quality 100 with full colour
// resolution, written by libjpeg.
Bytes colourJpeg() {
  return {
      0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x11,
      0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x09, 0xFF, 0xC4, 0x00, 0x14,
      0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0xFF, 0xC4, 0x00, 0x17, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x0A, 0x0B, 0x08, 0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00,
      0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x8B, 0xE1, 0x4E, 0x7F, 0x82, 0x50,
      0x0B, 0x74, 0x2B, 0xC0, 0xDD, 0x69, 0x83, 0x58, 0x18, 0xC1, 0x01, 0xDA, 0xA1, 0xFF, 0xD9,
  };
}

// quadrants of greys 0x20, 0x60, 0xA0 and 0xE0 as a one-channel JPEG of quality 100.
Bytes greyJpeg() {
  return {
      0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
      0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00,
      0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x0A, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00,
      0x00, 0x3F, 0x00, 0x1F, 0xE4, 0x00, 0x40, 0x04, 0x00, 0xFF, 0xD9,
  };
}

// A valid all-black 1-bit PNG: large pictures in a few hundred kilobytes.
Bytes blackBitmapPng(uint32_t width, uint32_t height) {
  Bytes header;
  putBigEndian32(header, width);
  putBigEndian32(header, height);
  header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, filter 0, no interlace
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A 1-bit row needs (width + 7) / 8 bytes plus its filter byte. For blackBitmapPng(9, 2) that is
  // (1 + 2) * 2 = 6 zero bytes, and zero bits in grey are black.
  const size_t raw = static_cast<size_t>(1 + (width + 7) / 8) * height;  // a filter byte and the bits of each row
  for (const Bytes& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", zlibZeros(raw)), pngChunk("IEND", {})}) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// Wraps the test bytes in PictureBytes so that every check goes through decodePicture.
DecodedPicture decode(const Bytes& bytes) { return decodePicture(PictureBytes(bytes)); }

// ---- BMP ----

TEST(ImageCodecsBmp, EveryBitCountDecodesToOpaqueTopDownPixels) {
  struct BmpCase {
    const char* name;
    int bits;
    bool topDown;
  };
  const BmpCase cases[] = {{"24-bit", 24, false},         {"32-bit, 4th byte 0 is not alpha", 32, false},
                           {"8-bit through the colour table", 8, false}, {"16-bit 5-5-5", 16, false},
                           {"24-bit stored top-down", 24, true}};
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the bit count or row order, the pixels must come out top-down, row-major and
    // opaque.
    const DecodedPicture picture = decode(makeBmp(c.bits, c.topDown));
    ASSERT_EQ(picture.width, kW);
    ASSERT_EQ(picture.height, kH);
    ASSERT_EQ(picture.pixels.size(), kRgb.size());
    for (size_t i = 0; i < kRgb.size(); ++i) EXPECT_EQ(picture.pixels[i], 0xFF000000u | kRgb[i]) << "pixel " << i;
  }
}

TEST(ImageCodecsBmp, CanvasPicturesDecodeToWhatWasDrawn) {
  ScratchCanvas canvas;
  // Canvas colours put red in the low byte, so 0xFF0000 is blue here. Decoded pixels are ARGB, so
  // the red point reads back as 0xFFFF0000.
  canvas.setBackgroundColor(0xFF0000);  // blue
  canvas.setSize(5, 3);
  canvas.drawPoint(0, 0, 0x0000FF);     // red, top-left
  canvas.drawPoint(4, 2, 0x00FF00);     // green, bottom-right
  const DecodedPicture picture = ScratchCanvas::loadPicture(canvas.getCanvasPicture());
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const uint32_t want = x == 0 && y == 0 ? 0xFFFF0000u : x == 4 && y == 2 ? 0xFF00FF00u : 0xFF0000FFu;
      EXPECT_EQ(picture.at(x, y), want) << x << "," << y;
    }
  }
}

// ---- PNG ----

TEST(ImageCodecsPng, EveryColourTypeDecodesToStraightArgb) {
  // Straight ARGB pixels, alpha as written.
  const std::vector<uint32_t> colour = {0xFFFF0000, 0x80FF8000, 0x00000000, 0x40123456, 0xFF00FF00, 0xC00000FF};
  const std::vector<uint32_t> opaque = {0xFFFF0000, 0xFF808000, 0xFF000000, 0xFF123456, 0xFF00FF00, 0xFF0000FF};
  // Grey samples come from each pixel's red byte and alpha byte: 0x40FFFFFF gives grey 0xFF at
  // alpha 0x40.
  const std::vector<uint32_t> grey = {0xFF000000, 0x80808080, 0x00000000, 0x40FFFFFF, 0xFF202020, 0xC0E0E0E0};
  // The samples of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels.
  auto bytesPer = [](const std::vector<uint32_t>& argb, int channels) {
    const Bytes rgba = rgbaOf(argb);
    Bytes out;
    for (size_t p = 0; p < argb.size(); ++p) {
      const uint8_t* px = rgba.data() + 4 * p;
      if (channels == 1) out.push_back(px[0]);
      if (channels == 2) out.insert(out.end(), {px[0], px[3]});
      if (channels == 3) out.insert(out.end(), {px[0], px[1], px[2]});
      if (channels == 4) out.insert(out.end(), px, px + 4);
    }
    return out;
  };
  struct PngCase {
    const char* name;
    uint8_t colourType;
    const std::vector<uint32_t>* pixels;
    int channels;
  };
  const PngCase cases[] = {
      {"RGBA", kPngRgba, &colour, 4},
      {"RGB", kPngRgb, &opaque, 3},
      {"grey + alpha", kPngGreyAlpha, &grey, 2},
      {"grey", kPngGrey, &grey, 1},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes buffer = bytesPer(*c.pixels, c.channels);
    const DecodedPicture picture = decode(writePng(kW, kH, c.colourType, buffer));
    ASSERT_EQ(picture.width, kW);
    ASSERT_EQ(picture.height, kH);
    for (size_t i = 0; i < c.pixels->size(); ++i) {
      uint32_t want = (*c.pixels)[i];
      // Colour types with 1 or 3 channels carry no alpha, so every pixel must decode opaque.
      if (c.channels % 2 == 1) want |= 0xFF000000u;  // no alpha channel: opaque
      // Only the alpha is checked when it is 0.
      if (want >> 24 == 0) EXPECT_EQ(picture.pixels[i] >> 24, 0u) << "pixel " << i;  // colour is meaningless
      else EXPECT_EQ(picture.pixels[i], want) << "pixel " << i;
    }
  }
}

TEST(ImageCodecsPng, PaletteWithTransparencyDecodes) {
  // Entries are red, blue and black with alphas 255, 96 and 0, so index 1 decodes to 0x600000FF
  // and index 2 to a fully transparent pixel.
  const Bytes palette = {255, 0, 0, 0, 0, 255, 0, 0, 0};  // RGB entries
  const Bytes alphas = {255, 96, 0};                       // and their alphas
  const Bytes indices = {0, 1, 2, 2, 1, 0};
  const DecodedPicture picture = decode(writePng(kW, kH, kPngPalette, indices, palette, alphas));
  ASSERT_EQ(picture.pixels.size(), 6u);
  const uint32_t want[] = {0xFFFF0000, 0x600000FF, 0, 0, 0x600000FF, 0xFFFF0000};
  for (int i = 0; i < 6; ++i) {
    if (want[i] == 0) EXPECT_EQ(picture.pixels[i] >> 24, 0u) << "pixel " << i;
    else EXPECT_EQ(picture.pixels[i], want[i]) << "pixel " << i;
  }
}

TEST(ImageCodecsPng, DrawPictureBlendsByAlpha) {
  // red at alpha 128, fully transparent, opaque green, over white
  const Bytes rgba = rgbaOf({0x80FF0000, 0x00000000, 0xFF00FF00});
  const DecodedPicture picture = ScratchCanvas::loadPicture(PictureBytes(writePng(3, 1, kPngRgba, rgba)));
  ScratchCanvas canvas;
  canvas.setBackgroundColor(0xFFFFFF);
  canvas.setSize(5, 3);
  canvas.drawPicture(picture, 1, 1);
  // out = source * a + under * (1 - a): red 255, green and blue 255 * 127 / 255 = 127
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // In canvas byte order, 0x7F7FFF is red 255 with green and blue 127. The transparent pixel
      // at x = 2 leaves the white, and y = 0 and y = 2 are never drawn on. Each channel may differ
      // by 1 for rounding.
      const uint32_t want = y != 1 ? 0xFFFFFF : x == 1 ? 0x7F7FFF : x == 3 ? 0x00FF00 : 0xFFFFFF;
      const uint32_t got = canvas.pixel(x, y);
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 1) << x << "," << y;
      }
    }
  }
}

TEST(ImageCodecsPng, SidesAndAreasBeyondTheLimitsAreRefused) {
  // Both decode fine without the limits: they are valid, small files.
  const Bytes wide = blackBitmapPng(kMaxPictureSide + 1, 1);
  const Bytes huge = blackBitmapPng(16385, 8192);  // 2^27 + 8192 pixels
  EXPECT_TRUE(decode(wide).empty());
  EXPECT_TRUE(decode(huge).empty());
  // A picture below the limits decodes to 9 x 2 opaque black pixels.
  const DecodedPicture small = decode(blackBitmapPng(9, 2));
  ASSERT_EQ(small.width, 9);
  EXPECT_EQ(small.pixels, std::vector<uint32_t>(18, 0xFF000000u));
}

// ---- JPEG ----

TEST(ImageCodecsJpeg, ColourAndGreyDecodeCloseToTheOriginal) {
  struct JpegCase {
    const char* name;
    bool grey;
    std::vector<uint32_t> rgb;
    int tolerance;
  };
  const JpegCase cases[] = {
      {"colour", false, quadrants(0xFF0000, 0x00FF00, 0x0000FF, 0x808080), 8},
      {"grey", true, quadrants(0x202020, 0x606060, 0xA0A0A0, 0xE0E0E0), 2},
  };
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every decoded pixel must be opaque. The channels may drift by up to 8 in colour and 2 in
    // grey from the flat quadrant values.
    const DecodedPicture picture = decode(c.grey ? greyJpeg() : colourJpeg());
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 16);
    for (size_t i = 0; i < c.rgb.size(); ++i) {
      EXPECT_EQ(picture.pixels[i] >> 24, 0xFFu);
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>(picture.pixels[i] >> shift & 0xFF), static_cast<int>(c.rgb[i] >> shift & 0xFF), c.tolerance)
            << "pixel " << i;
      }
    }
  }
}

TEST(ImageCodecsJpeg, SidesBeyondTheLimitAreRefused) {
  Bytes jpeg = colourJpeg();
  // Searches for the FF C0 start-of-frame marker. After the marker come the length (2 bytes),
  // precision (1), height (2) and width (2), so the width is at sof + 7 and sof + 8.
  size_t sof = 2;
  while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, jpeg.size());
  jpeg[sof + 7] = (kMaxPictureSide + 8) >> 8;  // width, big-endian
  jpeg[sof + 8] = (kMaxPictureSide + 8) & 0xFF;
  EXPECT_TRUE(decode(jpeg).empty());
}

// ---- bad input ----

TEST(ImageCodecsBadInput, GarbageAndBrokenHeadersGiveNothing) {
  Bytes bmp = makeBmp(24);
  // Copies the 24-bit BMP and overwrites bytes at a header offset. Width is at 18, height at 22,
  // bit count at 28 and compression at 30, as laid out by makeBmp. 0x9C40 is 40000.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = bmp;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  Bytes png = writePng(kW, kH, kPngRgba, rgbaOf(std::vector<uint32_t>(6, 0x80402010)));
  Bytes badPixels = png;
  // The - 1 drops the string's terminating zero from the search.
  const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, png.end());
  // idat points at the chunk type, so + 6 is two bytes into the chunk data, just past the zlib
  // header. The stored CRC no longer matches.
  badPixels[idat - png.begin() + 6] ^= 0x55;  // compressed pixel data, so its CRC fails
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"BM alone", {'B', 'M'}},
      {"BMP header without pixels", Bytes(bmp.begin(), bmp.begin() + 54)},
      {"BMP one byte short", Bytes(bmp.begin(), bmp.end() - 1)},
      {"BMP width 0", patched(18, {0, 0, 0, 0})},
      {"BMP height 0", patched(22, {0, 0, 0, 0})},
      {"BMP 40000 wide", patched(18, {0x40, 0x9C, 0, 0})},
      {"BMP run-length compressed", patched(30, {1})},
      {"BMP 4-bit", patched(28, {4})},
      {"PNG signature alone", Bytes(png.begin(), png.begin() + 8)},
      {"PNG with damaged pixel data", badPixels},
      {"JPEG start marker alone", {0xFF, 0xD8, 0xFF}},
      {"JPEG start then garbage", {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(decode(c.bytes).empty());
  }
  EXPECT_TRUE(ScratchCanvas::loadPicture(PictureBytes()).empty());
}

// Each file first must decode whole. Then every shorter prefix, from 0 bytes up to one byte short,
// must be refused.
TEST(ImageCodecsBadInput, EveryTruncationGivesNothing) {
  const Bytes rgba = rgbaOf(std::vector<uint32_t>(6, 0xFF336699));
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"BMP", makeBmp(24)},
      {"8-bit BMP", makeBmp(8)},
      {"PNG", writePng(kW, kH, kPngRgba, rgba)},
      {"JPEG", colourJpeg()},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(decode(f.bytes).empty());
    for (size_t length = 0; length < f.bytes.size(); ++length) {
      EXPECT_TRUE(decode(Bytes(f.bytes.begin(), f.bytes.begin() + length)).empty()) << length << " bytes";
    }
  }
}

// Damaged files must never read out of bounds (the suite also runs under AddressSanitizer);
// whatever still decodes stays within the size limits.
TEST(ImageCodecsBadInput, RandomlyDamagedFilesDecodeSafely) {
  const Bytes rgba = rgbaOf(std::vector<uint32_t>(6, 0x80336699));
  const Bytes files[] = {makeBmp(8), makeBmp(16), writePng(kW, kH, kPngRgba, rgba), colourJpeg()};
  // A fixed seed, so every run damages the same bytes.
  std::mt19937 random(20240611);
  for (const Bytes& file : files) {
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = file;
      const int flips = 1 + static_cast<int>(random() % 4);
      // Each flip XORs a byte with a value from 1 to 255, so the byte always changes.
      for (int k = 0; k < flips; ++k) damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      const DecodedPicture picture = decode(damaged);
      // A refusal is acceptable. Any picture that still decodes is only checked against the side
      // limit.
      if (picture.empty()) continue;
      EXPECT_LE(picture.width, kMaxPictureSide);
      EXPECT_LE(picture.height, kMaxPictureSide);
    }
  }
}

}  // namespace
