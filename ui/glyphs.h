// Glyphs: one line of text turned into coverage, for the pictures the program composes itself
// (the scratch canvas, the magnifier's readout). The core blends the coverage into its own
// pixels; only the rasterising and the face's metrics belong to the platform (platform/qt over
// QPainter, platform/win32/core over GDI).
//
// Coordinates are pixels, x to the right and y down. A line is placed by its pen origin: the
// left end of its baseline. Sizes in a TextStyle are points at 96 dpi, so text has the same
// pixels on every screen; faces are the program's names (see ui/text_style.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"
#include "ui/text_style.h"

struct LineMetrics {
  int ascent = 0;  // pixels from a line's top down to its baseline
  int height = 0;  // pixels from one line's top to the next's
};

// Coverage of a width x height area, one byte a pixel (0 nothing, 255 wholly inked), rows
// top-down. An area of size 0 holds no bytes.
struct GlyphCoverage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
  uint8_t at(int x, int y) const { return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

LineMetrics lineMetrics(const TextStyle& style);

// The program's own faces (宋体, 新宋体, 微软雅黑) where the system has them only under other
// names and they stand for installed faces, in the program's order; to be offered before the
// installed families. Empty where the faces are installed as themselves.
std::vector<std::string> aliasFaceNames();

// Where the line's glyphs may ink, relative to its pen origin, with a pixel to spare on each
// side for antialiased edges: a box that holds every pixel lineCoverage can set. Underline and
// strike-out lines are inside it.
PixelBox lineInkReach(const TextStyle& style, std::string_view utf8Line);

// The line's coverage over an area of width x height with its pen origin at (originX, baseline)
// of the area; glyphs beyond the area are cut off. `into` is resized to the area and reused
// (its bytes are overwritten). Sides of 0 or less give an empty area. The line holds no breaks.
void lineCoverage(const TextStyle& style, std::string_view utf8Line, int originX, int baseline, int width,
                  int height, GlyphCoverage& into);
