// Glyphs through QPainter: the line drawn white on a transparent ARGB picture, whose alpha is
// the coverage, with the faces resolved as everywhere else in the program (font_alias).
#include "ui/glyphs.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/qt/font_alias.h"

namespace {

// The canvas and the readout write in one or two faces at a time: the last few are kept, so a
// picture of many lines builds its QFont once. Never freed: a QFont must not outlive the
// application by being destroyed at exit.
const QFont& fontFor(const TextStyle& style) {
  constexpr size_t kKept = 4;
  static auto* kept = new std::vector<std::pair<TextStyle, QFont>>();
  for (size_t i = 0; i < kept->size(); ++i) {
    if ((*kept)[i].first != style) continue;
    if (i != 0) std::rotate(kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(i), kept->begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return kept->front().second;
  }
  if (kept->size() == kKept) kept->pop_back();
  kept->insert(kept->begin(), {style, fontForStyle(style)});
  return kept->front().second;
}

QString toQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

LineMetrics lineMetrics(const TextStyle& style) {
  const QFontMetrics metrics(fontFor(style));
  return {metrics.ascent(), metrics.height()};
}

PixelBox lineInkReach(const TextStyle& style, std::string_view utf8Line) {
  const QFontMetrics metrics(fontFor(style));
  const QString line = toQString(utf8Line);
  const QRect reach = metrics.boundingRect(line).united(metrics.tightBoundingRect(line)).adjusted(-1, -1, 1, 1);
  return {reach.left(), reach.top(), reach.width(), reach.height()};
}

void lineCoverage(const TextStyle& style, std::string_view utf8Line, int originX, int baseline, int width,
                  int height, GlyphCoverage& into) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  into.width = width;
  into.height = height;
  into.alpha.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (width == 0 || height == 0 || utf8Line.empty()) return;
  QImage coverage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (coverage.isNull()) return;
  coverage.fill(Qt::transparent);
  {
    QPainter painter(&coverage);
    painter.setFont(fontFor(style));
    painter.setPen(QColor::fromRgb(0xFFFFFFFFu));
    painter.drawText(QPointF(originX, baseline), toQString(utf8Line));
  }
  for (int y = 0; y < height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
    uint8_t* out = into.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(qAlpha(row[x]));
  }
}
