/*
 * Draws small pictures on a caller's ScratchCanvas and returns each as the canvas's 24-bit BMP.
 * Every builder except makeFramedPicture starts with startCanvas (reset, resize, clear) and then
 * sets the pen and brush it draws with. The canvas keeps whatever a builder last set, so each
 * builder sets the colours it uses itself.
 */
#include "ui/picture_helpers.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMosaicDark = 0xD7B493;   // R 147, G 180, B 215
constexpr uint32_t kMosaicLight = 0xF7F0E9;  // R 233, G 240, B 247

// A fresh canvas of the given size filled with background.
void startCanvas(ScratchCanvas& c, uint32_t background, int width, int height) {
  // resetScratchCanvas clears to black, and setSize keeps old pixels that still fit, so only the
  // clear after setSize paints the whole canvas in the new background.
  resetScratchCanvas(c);
  c.setBackgroundColor(background);
  c.setSize(width, height);
  c.clearCanvas();
}

void box(ScratchCanvas& c, const BoxSpec& b) {
  if (b.width <= 0 || b.height <= 0) return;  // the canvas would draw it mirrored
  c.drawRect(b.x, b.y, b.x + b.width, b.y + b.height);
}

}  // namespace

TextStyle defaultTextStyle() {
  TextStyle style;
  style.angle = 0;
  style.bold = style.italic = style.strikeout = style.underline = 0;
  style.size = 9;
  style.face = "宋体";
  return style;
}

void resetScratchCanvas(ScratchCanvas& c) {
  c.setBackgroundColor(0x000000);
  c.setPenWidth(1);
  c.setFont(defaultTextStyle());
  c.clearCanvas();
}

PictureBytes makeBoxPicture(ScratchCanvas& c, uint32_t background, uint32_t fill, uint32_t outline, int width,
                            int height, int x, int y, int boxWidth, int boxHeight, int penWidth,
                            int cornerMode, uint32_t cornerColour) {
  startCanvas(c, background, width, height);
  c.setPenWidth(penWidth);
  c.setPenColor(outline);
  c.setBrushColor(fill);
  c.drawRect(x, y, x + boxWidth, y + boxHeight);
  // The box's last column and row: x = 2 with boxWidth = 10 gives r = 11. Corner points off the
  // canvas are dropped by drawPoint.
  const int r = x + boxWidth - 1, b = y + boxHeight - 1;
  if (cornerMode == kCornersCut || cornerMode == kCornersRound) {
    c.drawPoint(x, y, cornerColour);
    c.drawPoint(r, y, cornerColour);
    c.drawPoint(x, b, cornerColour);
    c.drawPoint(r, b, cornerColour);
  }
  // Round mode has its four corner pixels from the step above; this adds each corner's two
  // neighbours along the edges.
  if (cornerMode == kCornersRound) {
    c.drawPoint(x + 1, y, cornerColour);
    c.drawPoint(x, y + 1, cornerColour);
    c.drawPoint(r - 1, y, cornerColour);
    c.drawPoint(r, y + 1, cornerColour);
    c.drawPoint(x + 1, b, cornerColour);
    c.drawPoint(x, b - 1, cornerColour);
    c.drawPoint(r - 1, b, cornerColour);
    c.drawPoint(r, b - 1, cornerColour);
  }
  return c.getCanvasPicture();
}

PictureBytes makeIconPicture(ScratchCanvas& c, const PictureBytes& icon, uint32_t background, int width, int height,
                             int x, int y) {
  startCanvas(c, background, width, height);
  c.drawPicture(ScratchCanvas::loadPicture(icon), x, y);
  return c.getCanvasPicture();
}

PictureBytes makeFramedPicture(ScratchCanvas& c, const PictureBytes& picture, int width, int height,
                               uint32_t lineColour) {
  c.setSize(width, height);
  c.drawPicture(ScratchCanvas::loadPicture(picture), 0, 0);
  c.setPenColor(lineColour);
  c.setPenWidth(1);
  const int w = width, h = height;
  // A one-pixel line leaves out its end pixel. The top line sets columns 0 .. w - 2, and the right
  // line, run to h, sets rows 0 .. h - 1, so the four lines together cover every edge pixel.
  c.drawLine(0, 0, w - 1, 0);
  c.drawLine(0, 0, 0, h - 1);
  c.drawLine(0, h - 1, w - 1, h - 1);
  c.drawLine(w - 1, 0, w - 1, h);
  return c.getCanvasPicture();
}

PictureBytes makeStripesPicture(ScratchCanvas& c, uint32_t background, uint32_t fill, uint32_t lineColour, int width,
                                int height, int x1, int y1, int x2, int y2, int stepX, int stepY,
                                int penWidth, int count) {
  startCanvas(c, background, width, height);
  c.setBrushColor(fill);
  c.setPenColor(lineColour);
  c.setPenWidth(penWidth);
  // Line k is shifted by k steps: count 3 with stepX 4 draws at x offsets 0, 4 and 8.
  for (int k = 0; k < count; ++k)
    c.drawLine(x1 + stepX * k, y1 + stepY * k, x2 + stepX * k, y2 + stepY * k);
  return c.getCanvasPicture();
}

PictureBytes makeTwoBoxPicture(ScratchCanvas& c, uint32_t background, uint32_t fill, uint32_t outline, uint32_t fill2,
                               bool useFill2, uint32_t outline2, bool useOutline2, int width,
                               int height, BoxSpec box1, BoxSpec box2, int penWidth) {
  startCanvas(c, background, width, height);
  c.setPenWidth(penWidth);
  c.setPenColor(outline);
  c.setBrushColor(fill);
  box(c, box1);
  if (useFill2) c.setBrushColor(fill2);
  if (useOutline2) c.setPenColor(outline2);
  // box2 is drawn after box1 and covers it where they overlap.
  box(c, box2);
  return c.getCanvasPicture();
}

PictureBytes makeMosaicIcon(ScratchCanvas& c) {
  startCanvas(c, kWhite, 24, 20);
  c.setPenColor(kMosaicDark);
  c.setBrushColor(kMosaicDark);
  // Columns 5 .. 18 and rows 3 .. 16, a 14 x 14 square. Pen and brush match, so the outline does
  // not show.
  c.drawRect(5, 3, 19, 17);
  c.setPenColor(kMosaicLight);
  c.setBrushColor(kMosaicLight);
  // Two 6 x 6 squares that touch only at their corners, where the first ends and the second begins
  // at (12, 10).
  c.drawRect(6, 4, 12, 10);
  c.drawRect(12, 10, 18, 16);
  return c.getCanvasPicture();
}
