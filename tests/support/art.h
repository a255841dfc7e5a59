// Tiny BMP fixtures drawn as ASCII art: one character per pixel, rows top-down.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/picture.h"

// colours maps each character to a COLORREF (0x00BBGGRR). bitCount 24 or 32.
PictureBytes bmpFromArt(const std::vector<std::string>& rows, const std::map<char, uint32_t>& colours,
                        int bitCount = 24);

// A width x height picture of one colour.
PictureBytes solidBmp(int width, int height, uint32_t colorref, int bitCount = 24);

// A screen where every pixel differs from its neighbours, so offsets, flips, channel swaps and
// stray columns show: patternColour(x, y) as 0xRRGGBB, patternBmp a 24-bit picture of it.
uint32_t patternColour(int x, int y);
PictureBytes patternBmp(int width, int height);

// COLORREF from R, G, B, and the frame word 0xffRRGGBB the stage paints for it.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint32_t frameWord(uint32_t colorref) {
  return 0xff000000u | (colorref & 0xff) << 16 | (colorref & 0xff00) | (colorref >> 16 & 0xff);
}
