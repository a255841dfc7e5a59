// ScratchCanvas: the off-screen surface on which the program composes its small pictures
// (boxes, icons, frames, text) before handing them to sprites as 24-bit BMPs.
//
// Coordinates are canvas pixels, x to the right and y down from the top-left pixel (0, 0).
// Colours are COLORREF values 0x00BBGGRR; the top byte is ignored. Settings (colours, pen width,
// font) persist until written again. Every operation clips to the canvas: coordinates far
// outside it, empty boxes and a canvas of size 0 are all safe and draw nothing there.
//
// Drawing follows classic raster rules rather than antialiased geometry, because the program
// places its frames and boxes to the pixel:
// - drawLine of a one-pixel pen sets the pixels of a Bresenham line from the first point up to,
//   not including, the second; wider pens draw a solid round-capped line centred on the points.
// - drawRect covers columns x1 .. x2 - 1 and rows y1 .. y2 - 1 (corners in any order): the
//   outer pen-width pixels of each side in the pen colour, the inside in the brush colour.
// - writeText paints each glyph pixel as if on an opaque cell of the text background colour
//   (the colour moves from the text background toward the text colour by the glyph's coverage)
//   but sets only the pixels the glyphs ink: the installed faces are taller than the step at
//   which the program stacks lines, and a cell of the full line height would wipe out the
//   descenders of the line above.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/image_codecs.h"
#include "ui/picture.h"
#include "ui/text_style.h"

class ScratchCanvas {
 public:
  // What pixel() reports outside the canvas; no COLORREF of a real pixel has a top byte.
  static constexpr uint32_t kNoPixel = 0xFFFFFFFFu;

  // A 0 x 0 canvas; background black, pen black of one pixel, brush white, text black on white.
  ScratchCanvas() = default;
  ScratchCanvas(const ScratchCanvas& other);
  ScratchCanvas& operator=(const ScratchCanvas& other);
  ScratchCanvas(ScratchCanvas&&) noexcept = default;
  ScratchCanvas& operator=(ScratchCanvas&&) noexcept = default;

  // Resizing keeps what is drawn, anchored at the top-left; new area gets the background
  // colour. Negative sizes count as 0, sides above kMaxPictureSide as kMaxPictureSide.
  void setSize(int width, int height);
  void setWidth(int width) { setSize(width, height()); }
  void setHeight(int height) { setSize(width(), height); }
  int width() const { return width_; }
  int height() const { return height_; }

  void setBackgroundColor(uint32_t colour) { backgroundColor_ = colour; }
  void setPenWidth(int width) { penWidth_ = width; }  // 0 and 1 (and below) mean one pixel
  void setPenColor(uint32_t colour) { penColor_ = colour; }
  void setBrushColor(uint32_t colour) { brushColor_ = colour; }
  void setTextColor(uint32_t colour) { textColor_ = colour; }
  void setTextBackgroundColor(uint32_t colour) { textBackgroundColor_ = colour; }
  void setFont(const TextStyle& style);

  uint32_t backgroundColor() const { return backgroundColor_; }
  int penWidth() const { return penWidth_; }
  uint32_t penColor() const { return penColor_; }
  uint32_t brushColor() const { return brushColor_; }
  uint32_t textColor() const { return textColor_; }
  uint32_t textBackgroundColor() const { return textBackgroundColor_; }
  const TextStyle& font() const { return fontStyle_; }

  void clearCanvas();
  void drawPoint(int x, int y, uint32_t colour);
  void drawLine(int x1, int y1, int x2, int y2);
  void drawRect(int x1, int y1, int x2, int y2);

  // The picture with its top-left at (x, y), blended over the canvas by its alpha. The scaled
  // form stretches it to width x height by nearest neighbour (each target pixel centre samples
  // the source); a width or height of 0 or less draws nothing.
  void drawPicture(const DecodedPicture& picture, int x, int y);
  void drawPicture(const DecodedPicture& picture, int x, int y, int width, int height);

  // Lines are split at "\r\n", "\r" and "\n"; line k starts k font heights below y.
  void writeText(int x, int y, const std::string& utf8);

  // The whole canvas as a 24-bit BMP (picture.h layout); empty for a canvas of size 0.
  [[nodiscard]] PictureBytes getCanvasPicture() const;
  [[nodiscard]] static DecodedPicture loadPicture(const PictureBytes& bytes) { return decodePicture(bytes); }

  // The COLORREF at (x, y), or kNoPixel outside the canvas.
  uint32_t pixel(int x, int y) const;

 private:
  void fillSpan(int y, long long x0, long long x1, uint32_t colour);  // columns x0 .. x1 - 1
  void drawThinLine(int x1, int y1, int x2, int y2);
  void drawWideLine(int x1, int y1, int x2, int y2);
  void blendPixel(int x, int y, uint32_t argb);
  uint32_t* row(int y) { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint32_t* row(int y) const { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

  std::unique_ptr<uint32_t[]> pixels_;    // 0xFFRRGGBB, rows top-down; null while the canvas is 0 x 0
  int width_ = 0;                         // pixels; both sides 0 or both above 0
  int height_ = 0;
  uint32_t backgroundColor_ = 0x000000;   // COLORREF
  int penWidth_ = 1;                      // pixels; values below 1 mean 1
  uint32_t penColor_ = 0x000000;          // COLORREF
  uint32_t brushColor_ = 0xFFFFFF;        // COLORREF
  uint32_t textColor_ = 0x000000;         // COLORREF
  uint32_t textBackgroundColor_ = 0xFFFFFF;  // COLORREF
  TextStyle fontStyle_;                   // the canvas font as the program set it
};
