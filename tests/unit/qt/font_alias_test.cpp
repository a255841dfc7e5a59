#include "platform/qt/font_alias.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "ui/scratch_canvas.h"

namespace {

TEST(FontAlias, ChineseWindowsFacesResolveToInstalledCjkFaces) {
  struct AliasCase {
    const char* face;
    const char* kind;  // the word the installed family must carry
  };
  const AliasCase cases[] = {{"宋体", "Serif"}, {"新宋体", "Serif"}, {"微软雅黑", "Sans"}};
  const QString text = QString::fromUtf8("截图工具");
  for (const AliasCase& c : cases) {
    SCOPED_TRACE(c.face);
    TextStyle style;
    style.face = c.face;
    const QFont font = fontForStyle(style);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family.contains("CJK") && family.contains(c.kind)) << family.toStdString();
    const QFontMetrics metrics(font);
    for (const QChar ch : text) EXPECT_TRUE(metrics.inFont(ch)) << "no glyph for U+" << std::hex << static_cast<unsigned>(ch.unicode());

    // Four full-width glyphs of 12 pixels: the ink spans well over three of them.
    ScratchCanvas canvas;
    canvas.setBackgroundColor(0xFFFFFF);
    canvas.setSize(100, 40);
    canvas.setTextBackgroundColor(0xFFFFFF);
    canvas.setFont(style);
    canvas.writeText(2, 2, "截图工具");
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        if (canvas.pixel(x, y) == 0xFFFFFF) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_GT(right - left + 1, 3 * 12);
    EXPECT_GT(bottom - top + 1, 12 / 2);
  }
}

// A fontconfig configuration of its own: the system's rules over the named font folders only,
// without the files `rejected` matches. Caches are read from the system's cache folder and any
// new one is written into a folder of the test's.
class OwnFontConfig {
 public:
  OwnFontConfig(const std::vector<std::string>& folders, const std::string& rejected) {
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    for (const std::string& folder : folders) xml += "<dir>" + folder + "</dir>";
    xml += "<cachedir>" + cache_.path().toStdString() + "</cachedir><cachedir>/var/cache/fontconfig</cachedir>";
    xml += "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>";
    if (!rejected.empty()) xml += "<selectfont><rejectfont><glob>" + rejected + "</glob></rejectfont></selectfont>";
    xml += "</fontconfig>";
    config_ = FcConfigCreate();
    loaded_ = FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
              FcConfigBuildFonts(config_);
  }
  ~OwnFontConfig() { FcConfigDestroy(config_); }
  OwnFontConfig(const OwnFontConfig&) = delete;
  OwnFontConfig& operator=(const OwnFontConfig&) = delete;
  bool loaded() const { return loaded_; }
  FcConfig* get() const { return config_; }

 private:
  QTemporaryDir cache_;
  FcConfig* config_ = nullptr;
  bool loaded_ = false;
};

// Each program face finds the Noto face it stands for where that is installed, else a face that
// writes Chinese (serif asked for, sans found where no serif one is), else the style's best
// face in any language; with no font at all, nothing.
TEST(FontAlias, ProgramFacesMatchWhatTheSystemHas) {
  const std::string noto = "/usr/share/fonts/opentype/noto", dejavu = "/usr/share/fonts/truetype/dejavu",
                    wqy = "/usr/share/fonts/truetype/wqy";
  const struct {
    const char* name;
    std::vector<std::string> folders;
    std::string rejected;
    const char* song;      // 宋体 and 新宋体
    const char* yahei;     // 微软雅黑
  } cases[] = {
      {"both Noto faces", {noto, dejavu}, "", "Noto Serif CJK SC", "Noto Sans CJK SC"},
      {"Noto's sans face alone", {noto, dejavu}, "*/NotoSerifCJK*", "Noto Sans CJK SC", "Noto Sans CJK SC"},
      {"DejaVu and WenQuanYi", {dejavu, wqy}, "", "WenQuanYi Micro Hei", "WenQuanYi Micro Hei"},
      {"no face for Chinese", {dejavu}, "", "DejaVu Serif", "DejaVu Sans"},
      {"no font at all", {}, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnFontConfig config(c.folders, c.rejected);
    ASSERT_TRUE(config.loaded());
    EXPECT_EQ(matchProgramFace("宋体", config.get()).toStdString(), c.song);
    EXPECT_EQ(matchProgramFace("新宋体", config.get()).toStdString(), c.song);
    EXPECT_EQ(matchProgramFace("微软雅黑", config.get()).toStdString(), c.yahei);
    EXPECT_EQ(matchProgramFace("DejaVu Sans", config.get()).toStdString(), "") << "not a program face";
  }
}

TEST(FontAlias, OtherFacesPassUnchanged) {
  for (const char* face : {"DejaVu Sans", "Arial", "", "宋体 ", "Noto Sans CJK SC", "黑体"}) {
    EXPECT_EQ(resolveFontFace(face), QString::fromUtf8(face)) << face;
  }
}

TEST(FontAlias, PointSizesBecomePixelsAt96Dpi) {
  // pixels = round(points * 96 / 72), at least one
  const int cases[][2] = {{9, 12}, {10, 13}, {11, 15}, {12, 16}, {14, 19}, {1, 1}, {0, 1}, {-5, 1}};
  for (const auto& [points, pixels] : cases) {
    TextStyle style;
    style.size = points;
    EXPECT_EQ(fontForStyle(style).pixelSize(), pixels) << points << " pt";
  }
}

TEST(FontAlias, EachStyleFlagSetsOnlyItsOwnFontFlag) {
  for (int flag = 0; flag < 5; ++flag) {  // 4: none set
    SCOPED_TRACE(flag);
    TextStyle style;
    style.bold = flag == 0;
    style.italic = flag == 1;
    style.underline = flag == 2;
    style.strikeout = flag == 3;
    const QFont font = fontForStyle(style);
    EXPECT_EQ(font.bold(), flag == 0);
    EXPECT_EQ(font.italic(), flag == 1);
    EXPECT_EQ(font.underline(), flag == 2);
    EXPECT_EQ(font.strikeOut(), flag == 3);
  }
}

}  // namespace
