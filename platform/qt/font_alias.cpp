#include "platform/qt/font_alias.h"

#include "ui/glyphs.h"

#include <QFontDatabase>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

struct FaceAlias {
  const char* programFace;    // UTF-8
  const char* preferredFace;  // the face it stands for where installed
  const char* style;          // fontconfig's generic family of the same look
  const char* sibling;        // the same maker's Simplified Chinese face of the other look
};

constexpr FaceAlias kFaceAliases[] = {
    {"宋体", "Noto Serif CJK SC", "serif", "Noto Sans CJK SC"},
    {"新宋体", "Noto Serif CJK SC", "serif", "Noto Sans CJK SC"},
    {"微软雅黑", "Noto Sans CJK SC", "sans-serif", "Noto Serif CJK SC"},
};
constexpr size_t kAliasCount = std::size(kFaceAliases);

// fontconfig's name for Simplified Chinese; plain "zh" names no orthography and matches nothing.
constexpr const char* kChinese = "zh-cn";

const FaceAlias* aliasOf(const std::string& face) {
  for (const FaceAlias& alias : kFaceAliases)
    if (face == alias.programFace) return &alias;
  return nullptr;
}

const FcChar8* fc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

QString familyOf(FcPattern* font) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

bool writesChinese(FcPattern* font) {
  FcLangSet* languages = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
         FcLangSetHasLang(languages, fc(kChinese)) == FcLangEqual;
}

bool installed(FcConfig* config, const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, fc(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The first face in fontconfig's own order for the pattern that writes Chinese, if any does.
QString firstChineseFace(FcConfig* config, FcPattern* pattern) {
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  if (!sorted) return {};
  QString family;
  for (int i = 0; i < sorted->nfont && family.isEmpty(); ++i)
    if (writesChinese(sorted->fonts[i])) family = familyOf(sorted->fonts[i]);
  FcFontSetDestroy(sorted);
  return family;
}

// The best match for "a Chinese face of this look". fontconfig usually ranks the language above
// the generic family, and its single best match then writes Chinese; where a configuration binds
// the family more strongly, the ranked list is searched for one that does; where none does, the
// best match of any language still has the look.
//
// The Noto CJK files hold a Japanese, Korean and Traditional Chinese face beside the Simplified
// one, and fontconfig finds that all of them write Simplified Chinese: by their order in the
// file, the Japanese face would win. The Simplified Chinese face of the other look is named
// last among the wanted families, behind every face the look itself names, which settles it.
QString matchStyleForChinese(FcConfig* config, const FaceAlias& alias) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, fc(alias.style));
  FcPatternAddString(pattern, FC_LANG, fc(kChinese));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcValue sibling{};
  sibling.type = FcTypeString;
  sibling.u.s = fc(alias.sibling);
  FcPatternAddWeak(pattern, FC_FAMILY, sibling, FcTrue);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* best = FcFontMatch(config, pattern, &result);
  QString family;
  if (best && writesChinese(best)) family = familyOf(best);
  if (family.isEmpty()) family = firstChineseFace(config, pattern);
  if (family.isEmpty() && best) family = familyOf(best);
  if (best) FcPatternDestroy(best);
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

std::vector<std::string> aliasFaceNames() {
  std::vector<std::string> names;
  for (const FaceAlias& alias : kFaceAliases) names.push_back(alias.programFace);
  return names;
}

QString matchProgramFace(const std::string& face, FcConfig* config) {
  const FaceAlias* alias = aliasOf(face);
  if (!alias) return {};
  if (!config && !FcInit()) return {};
  if (installed(config, alias->preferredFace)) return QString::fromUtf8(alias->preferredFace);
  return matchStyleForChinese(config, *alias);
}

QString resolveFontFace(const std::string& face) {
  const FaceAlias* alias = aliasOf(face);
  if (!alias) return QString::fromStdString(face);
  // Matching reads fontconfig's whole font list, and the faces do not change while the program
  // runs: each is matched on its first use only, which comes after the first frame is shown.
  static std::array<std::optional<QString>, kAliasCount> resolved;
  std::optional<QString>& kept = resolved[static_cast<size_t>(alias - kFaceAliases)];
  if (!kept) {
    kept = matchProgramFace(face, nullptr);
    // A system without a single font: the toolkit's own default is all there is.
    if (kept->isEmpty()) kept = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  return *kept;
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
