// Copying the finished picture to the clipboard, as PNG and as BMP; earlier contents are
// replaced. The contents outlive the program (the platform serves them after the windows close).
#pragma once

#include "ui/picture.h"

inline constexpr const char* kClipboardPng = "image/png";
inline constexpr const char* kClipboardBmp = "image/bmp";

void copyPictureToClipboard(const PictureBytes& bmp);
// The toolbar's copy: the newest snapshot of the undo history (its caller has entered the
// editing, so the history holds it), then the capture window closes.
void copySelectionPicture();
