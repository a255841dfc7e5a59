// The frozen screen: the one capture taken at start-up, how dimmed it shows behind the selection,
// and the layer order of every sprite on the stage.
#pragma once

#include "ui/picture.h"

// The whole primary screen as a 24-bit BMP (image-size field filled in); empty on failure.
PictureBytes captureScreen();

// How bright the frozen screen shows behind the selection, in percent.
inline constexpr int kBackdropPercent = 40;

// A copy of a 24-bit BMP with every colour channel at floor(value * percent / 100). Headers and
// row padding are copied unchanged; the row stride is taken from the image-size field. A picture
// whose header does not describe its bytes gives the empty picture.
[[nodiscard]] PictureBytes dimPicture(const PictureBytes& picture, int percent);

// Puts every sprite on its layer, bottom to top: backdrop, selection, frame, magnifier, toolbar,
// panel, tip. Sprites not created yet (id 0) are skipped by the stage.
void assignLayers();
