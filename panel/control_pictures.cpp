// The panel's picture builders: text on the scratch canvas, the soft dots of the width items,
// the combo boxes of the font pickers.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "panel/panel.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kComboHeight = 19;
constexpr int kArrowButtonWidth = 17;
constexpr uint32_t kComboBorder = 0xCCCCCC;
constexpr uint32_t kComboBorderHovered = 0x808080;
constexpr uint32_t kArrowButtonGrey = 0xE5E5E5;
constexpr uint32_t kArrowGrey = 0x666666;
constexpr int kDiscSide = 17;
constexpr int kDiscSoftness = 2;

void startCanvas(uint32_t background, int width, int height) {
  resetScratchCanvas(scratchCanvas);
  scratchCanvas.setBackgroundColor(background);
  scratchCanvas.setSize(width, height);
  scratchCanvas.clearCanvas();
}

}  // namespace

TextStyle makeTextStyle(int angle, int bold, int italic, int strikeout, int underline, int size,
                        const std::string& face) {
  TextStyle style;
  style.angle = angle;
  style.bold = bold;
  style.italic = italic;
  style.strikeout = strikeout;
  style.underline = underline;
  style.size = size;
  style.face = face;
  return style;
}

PictureBytes makeTextPicture(const PictureBytes* base, uint32_t background, uint32_t textColour,
                             const TextStyle* font, const std::string& text, int width, int height,
                             int x, int y, int step) {
  startCanvas(background, width, height);
  ScratchCanvas& c = scratchCanvas;
  c.setTextBackgroundColor(background);
  c.setTextColor(textColour);
  if (base) c.drawPicture(ScratchCanvas::loadPicture(*base), 0, 0);
  if (font) c.setFont(*font);
  // Lines go `step` apart rather than a font height apart: the callers fit them to their boxes.
  std::string_view rest = text;
  for (int line = 0;; ++line) {
    const size_t end = rest.find("\r\n");
    c.writeText(x, y + line * step, std::string(rest.substr(0, end)));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return c.getCanvasPicture();
}

PictureBytes makeDiscPicture(uint32_t colour, int radius) {
  startCanvas(kWhite, kDiscSide, kDiscSide);
  const int centre = (kDiscSide - 1) / 2;
  return drawSoftDisc(scratchCanvas.getCanvasPicture(), {centre, centre}, colour, radius, kDiscSoftness);
}

PictureBytes drawSoftDisc(const PictureBytes& picture, Point centre, uint32_t colour, int radius,
                          int softness) {
  // Rows are addressed through the checked header, never through its image-size field, which
  // may be 0 and would leave the rows unreachable or out of bounds.
  const auto info = readBmpInfo(picture);
  if (!info || info->bitCount != 24 || radius < 0 || softness < 0) return picture;
  PictureBytes out = picture;
  uint8_t* bytes = out.mutableData();
  const int channel[3] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                          static_cast<int>(colour & 0xFF)};  // blue, green, red as stored
  const int reach = radius + softness;
  for (int py = centre.y - reach; py < centre.y + reach; ++py) {
    if (py < 0 || py >= info->height) continue;
    uint8_t* row = bytes + info->rowOffset(py);
    for (int px = centre.x - reach; px < centre.x + reach; ++px) {
      if (px < 0 || px >= info->width) continue;
      const long long dx = px - centre.x, dy = py - centre.y;
      const long long squared = dx * dx + dy * dy;
      uint8_t* pixel = row + 3 * static_cast<size_t>(px);
      if (squared <= static_cast<long long>(radius) * radius) {
        for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(channel[k]);
        continue;
      }
      const double distance = std::sqrt(static_cast<double>(squared));
      if (distance > reach) continue;
      // How far through the fade, 0 at the disc's edge to 255 at the untouched background.
      const int fade = static_cast<int>(std::floor((distance - radius) * 255.0 / softness));
      for (int k = 0; k < 3; ++k) {
        const int c = channel[k], old = pixel[k];
        pixel[k] = static_cast<uint8_t>((c * 255 + (old - c) * fade) / 255);
      }
    }
  }
  return out;
}

PictureBytes makeComboBoxPicture(int width, const std::string& text, const TextStyle& font,
                                 uint32_t textColour, int look) {
  startCanvas(kWhite, width, kComboHeight);
  ScratchCanvas& c = scratchCanvas;
  c.setPenWidth(1);
  c.setPenColor(look == 2 ? kComboBorderHovered : kComboBorder);
  c.setBrushColor(kWhite);
  c.setTextColor(textColour);
  c.setTextBackgroundColor(kWhite);
  c.drawRect(0, 0, width, kComboHeight);
  c.setPenColor(kArrowButtonGrey);
  c.setBrushColor(kArrowButtonGrey);
  c.setFont(font);
  c.writeText(5, 1, text);
  // The arrow button is drawn after the text, so a text too long for the box ends under it.
  c.drawRect(width - kArrowButtonWidth, 1, width - 1, kComboHeight - 1);
  c.setPenColor(kArrowGrey);
  for (int row = 0; row < 4; ++row)  // an arrow head 7, 5, 3 and 1 pixels wide
    c.drawLine(width - 6 - row, 8 + row, width - 13 + row, 8 + row);
  return c.getCanvasPicture();
}
