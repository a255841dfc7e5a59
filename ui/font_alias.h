// Fonts: the program names its fonts by Windows face names; here they become installed faces.
//
// The Chinese Windows faces have no counterpart under their own names on Linux, so they resolve
// to the Noto CJK faces (Debian package fonts-noto-cjk): 宋体 and 新宋体 to the serif face,
// 微软雅黑 to the sans face. Every other name is passed to Qt unchanged, which falls back to a
// similar installed face through fontconfig.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "ui/text_style.h"

QString resolveFontFace(const std::string& face);

// The QFont for a TextStyle. Sizes are points at 96 dpi, turned into a pixel size here so that
// text has the same pixels on every screen; sizes are kept within 1 .. 4096 pixels.
// The angle is not applied: the program never turns text.
QFont fontForStyle(const TextStyle& style);
// The program's own face names that resolve through the table, in its order.
std::vector<std::string> aliasFaceNames();
