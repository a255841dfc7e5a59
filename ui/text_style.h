// TextStyle: a font record, the canvas font and each tool's text font.
#pragma once

#include <cstdint>
#include <string>

struct TextStyle {
  int32_t angle = 0;       // text angle; never changed by the program
  int32_t bold = 0;        // 0/1
  int32_t italic = 0;      // 0/1
  int32_t strikeout = 0;   // 0/1, the third flag (before underline)
  int32_t underline = 0;   // 0/1, the fourth flag
  int32_t size = 9;        // points (96 dpi: one point is 4/3 pixel)
  std::string face = "宋体";  // face name, UTF-8; a Windows face name, which other systems resolve to a stand-in
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};
