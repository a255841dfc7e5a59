// Glyphs through GDI: the line drawn white on black into a 32-bit DIB section with grey-scale
// antialiasing, whose brightness is the coverage. The program's face names are Windows faces, so
// they go to CreateFontW as they are.
#include "ui/glyphs.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/win32/wide_text.h"

namespace {

// One memory DC for every measure and every line, kept for the run.
HDC glyphDc() {
  static const HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

HFONT makeFont(const TextStyle& style) {
  // Points at 96 dpi; a negative height asks for the em size, as a pixel size does elsewhere.
  const long pixels = std::clamp<long>(std::lround(static_cast<double>(style.size) * 96.0 / 72.0), 1, 4096);
  return CreateFontW(-static_cast<int>(pixels), 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic != 0,
                     style.underline != 0, style.strikeout != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, widen(style.face).c_str());
}

// The canvas and the readout write in one or two faces at a time: the last few are kept.
HFONT fontFor(const TextStyle& style) {
  constexpr size_t kKept = 4;
  static auto* kept = new std::vector<std::pair<TextStyle, HFONT>>();
  for (size_t i = 0; i < kept->size(); ++i) {
    if ((*kept)[i].first != style) continue;
    std::rotate(kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(i), kept->begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return kept->front().second;
  }
  if (kept->size() == kKept) {
    DeleteObject(kept->back().second);
    kept->pop_back();
  }
  kept->insert(kept->begin(), {style, makeFont(style)});
  return kept->front().second;
}

// The DC with the style's font chosen.
HDC dcWith(const TextStyle& style) {
  const HDC dc = glyphDc();
  SelectObject(dc, fontFor(style));
  return dc;
}

}  // namespace

LineMetrics lineMetrics(const TextStyle& style) {
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(dcWith(style), &metrics)) return {};
  return {static_cast<int>(metrics.tmAscent), static_cast<int>(metrics.tmHeight)};
}

// The advance from GDI, widened on both sides by a quarter of the line height for what glyphs
// reach past their advance (italics, a leading j), and a pixel more for antialiased edges.
PixelBox lineInkReach(const TextStyle& style, std::string_view utf8Line) {
  const HDC dc = dcWith(style);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring line = widen(utf8Line);
  SIZE extent{};
  GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
  const int spare = static_cast<int>(metrics.tmHeight) / 4 + 1 + static_cast<int>(metrics.tmOverhang);
  return {-spare, -static_cast<int>(metrics.tmAscent) - 1, static_cast<int>(extent.cx) + 2 * spare, static_cast<int>(metrics.tmHeight) + 2};
}

void lineCoverage(const TextStyle& style, std::string_view utf8Line, int originX, int baseline, int width,
                  int height, GlyphCoverage& into) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  into.width = width;
  into.height = height;
  into.alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (width == 0 || height == 0 || utf8Line.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return;
  const HDC dc = dcWith(style);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  const std::wstring line = widen(utf8Line);
  ExtTextOutW(dc, originX, baseline, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
  GdiFlush();
  const uint8_t* pixels = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < into.alpha.size(); ++i) {
    const uint8_t* p = pixels + 4 * i;
    // Grey-scale antialiasing gives three equal channels; should the system force sub-pixel
    // edges, their mean is the coverage.
    into.alpha[i] = static_cast<uint8_t>((p[0] + p[1] + p[2] + 1) / 3);
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
}

std::vector<std::string> aliasFaceNames() { return {}; }
