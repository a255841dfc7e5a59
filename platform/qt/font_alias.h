// Fonts on Qt: the program names its fonts by Windows face names; here they become installed faces.
//
// The Chinese Windows faces have no counterpart under their own names on Linux. Each is resolved
// once, through fontconfig's own matching, to the face that stands in for it on this system:
// the Noto CJK face when it is installed (Debian package fonts-noto-cjk; 宋体 and 新宋体 the
// serif face, 微软雅黑 the sans face), otherwise the face fontconfig ranks first for Simplified
// Chinese in the same style (another package may be all there is, such as WenQuanYi), otherwise
// its best face of any language: never a name with no face behind it. Every other name is passed
// to Qt unchanged, which falls back to a similar installed face through fontconfig.
#pragma once

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "ui/text_style.h"

// The installed family for a face name; the program's own faces are matched on first use and
// the answer kept for the rest of the run.
QString resolveFontFace(const std::string& face);

// The family fontconfig offers for one of the program's own faces under `config` (nullptr: the
// current configuration), matched anew on every call. Empty for any other name, and where
// fontconfig knows no face at all.
QString matchProgramFace(const std::string& face, FcConfig* config);

// The QFont for a TextStyle. Sizes are points at 96 dpi, turned into a pixel size here so that
// text has the same pixels on every screen; sizes are kept within 1 .. 4096 pixels.
// The angle is not applied: the program never turns text.
QFont fontForStyle(const TextStyle& style);
