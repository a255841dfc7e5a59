/*
 * Builds test pictures as blank bitmaps from makeBlankBmp, filled pixel by pixel at the row
 * offsets readBmpInfo gives. The fill comes from character art with a colour per character, from
 * one solid colour, or from a pattern whose colour each pixel computes from its own coordinates,
 * so a test can predict any pixel by calling patternColour.
 */
#include "art.h"

PictureBytes bmpFromArt(const std::vector<std::string>& rows, const std::map<char, uint32_t>& colours, int bitCount) {
  const int h = static_cast<int>(rows.size());
  const int w = h ? static_cast<int>(rows[0].size()) : 0;
  PictureBytes p = makeBlankBmp(w, h, bitCount);
  const auto info = readBmpInfo(p);
  uint8_t* d = p.mutableData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // map::at throws for a character missing from colours; the width comes from the first row
      // alone.
      const uint32_t c = colours.at(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
      uint8_t* px = d + info->rowOffset(y) + static_cast<size_t>(x) * (bitCount / 8);
      // The colour's high byte is written first and its low byte third; with 32 bits the fourth
      // byte keeps what makeBlankBmp left.
      px[0] = static_cast<uint8_t>(c >> 16);
      px[1] = static_cast<uint8_t>(c >> 8);
      px[2] = static_cast<uint8_t>(c);
    }
  return p;
}

PictureBytes solidBmp(int width, int height, uint32_t colorref, int bitCount) {
  return bmpFromArt(std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), 'c')),
                    {{'c', colorref}}, bitCount);
}

// Each channel varies with position, e.g. (1, 2) gives 10 << 16 | 27 << 8 | 26.
uint32_t patternColour(int x, int y) {
  return static_cast<uint32_t>((7 * x + 3) & 0xFF) << 16 | static_cast<uint32_t>((11 * y + 5) & 0xFF) << 8 |
         static_cast<uint32_t>(x * y * 13 & 0xFF);
}

PictureBytes patternBmp(int width, int height) {
  PictureBytes bmp = makeBlankBmp(width, height, 24);
  const auto info = readBmpInfo(bmp);
  uint8_t* data = bmp.mutableData();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = data + info->rowOffset(y) + static_cast<size_t>(x) * 3;
      const uint32_t c = patternColour(x, y);
      // The bytes go in the order opposite to bmpFromArt: the low byte first.
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return bmp;
}
