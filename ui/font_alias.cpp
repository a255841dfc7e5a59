#include "ui/font_alias.h"

#include <algorithm>
#include <cmath>

namespace {

struct FaceAlias {
  const char* windowsFace;  // UTF-8
  const char* installedFace;
};

constexpr FaceAlias kFaceAliases[] = {
    {"宋体", "Noto Serif CJK SC"},
    {"新宋体", "Noto Serif CJK SC"},
    {"微软雅黑", "Noto Sans CJK SC"},
};

}  // namespace

std::vector<std::string> aliasFaceNames() {
  std::vector<std::string> names;
  for (const FaceAlias& alias : kFaceAliases) names.push_back(alias.windowsFace);
  return names;
}

QString resolveFontFace(const std::string& face) {
  for (const FaceAlias& alias : kFaceAliases) {
    if (face == alias.windowsFace) return QString::fromUtf8(alias.installedFace);
  }
  return QString::fromStdString(face);
}

QFont fontForStyle(const TextStyle& style) {
  QFont font(resolveFontFace(style.face));
  const long pixels = std::lround(static_cast<double>(style.size) * 96.0 / 72.0);
  font.setPixelSize(static_cast<int>(std::clamp<long>(pixels, 1, 4096)));
  font.setBold(style.bold != 0);
  font.setItalic(style.italic != 0);
  font.setUnderline(style.underline != 0);
  font.setStrikeOut(style.strikeout != 0);
  // Named, not left to the default: with QT_SCALE_FACTOR set the toolkit drops hinting, and the
  // same text would then come out in other pixels on the picture, the readout and the tips.
  font.setHintingPreference(QFont::PreferVerticalHinting);
  return font;
}
