// The frozen screen: the one capture taken at start-up, its dimmed copy, and the layer order of
// every sprite on the stage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/picture.h"

// The whole primary screen as a 24-bit BMP (image-size field filled in); empty on failure.
PictureBytes captureScreen();

// How bright the frozen screen shows behind the selection, in percent.
inline constexpr int kBackdropPercent = 40;

// A copy of a 24-bit BMP with every colour channel at floor(value * percent / 100). Headers and
// row padding are copied unchanged; the row stride is taken from the image-size field. A picture
// whose header does not describe its bytes gives the empty picture.
[[nodiscard]] PictureBytes dimPicture(const PictureBytes& picture, int percent);

// The channel rule of dimPicture on n bytes: out[i] = floor(in[i] * percent / 100).
void dimBytes(const uint8_t* in, uint8_t* out, size_t n, int percent);
// Records that `dimmed` is what dimPicture(source, percent) gives, made elsewhere row by row with
// dimBytes (the capture dims each band as it arrives), so dimPicture need not do it again.
void rememberDimmedPicture(const PictureBytes& source, int percent, const PictureBytes& dimmed);

// Puts every sprite on its layer, bottom to top: backdrop, selection, frame, magnifier, toolbar,
// panel, tip. Sprites not created yet (id 0) are skipped by the stage.
void assignLayers();
