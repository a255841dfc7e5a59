// Colour channels at a percentage of their brightness: floor(v * percent / 100), exactly.
//
// The division is one multiply and shift, (v * m) >> 16 with m = ceil(65536 * percent / 100):
// the fractions of v * percent / 100 are whole hundredths, at most 99/100 short of the next
// integer, and m overshoots 65536 * percent / 100 by less than 1, so v * m / 65536 overshoots the
// exact quotient by less than 255 / 65536 and never reaches the next integer. A plain
// multiply-and-shift loop vectorises, unlike a division or a table lookup.
#pragma once

#include <algorithm>
#include <cstdint>

// m for percent, clamped to 0..100.
constexpr uint32_t brightnessMultiplier(int percent) {
  return (65536u * static_cast<uint32_t>(std::clamp(percent, 0, 100)) + 99) / 100;
}

constexpr uint8_t scaledChannel(uint32_t v, uint32_t multiplier) { return static_cast<uint8_t>((v * multiplier) >> 16); }
