// The root-window capture, taken before Qt starts so the frozen moment is the moment of launch.
//
// Neither capture touches the process's X error handler (a process-wide setting that the toolkit
// sets on another thread meanwhile): an X error, such as a failed MIT-SHM attach on a remote
// display, goes to the handler the caller installed, which must not end the process. Xlib's
// default one does.
#pragma once

#include <functional>

#include "ui/picture.h"

struct _XDisplay;

// The default screen's root window from (0,0) at the screen's size, as a 24-bit BMP with the
// image-size field filled in. MIT-SHM when the server offers it, else a plain XGetImage.
// Empty when the display cannot be read.
// onBand, when given, sees the picture after each band of rows arrived (top-down rows firstRow to
// firstRow + rows - 1 are final), to work on them while the next band is fetched.
using BandReady = std::function<void(const PictureBytes& picture, const BmpInfo& info, int firstRow, int rows)>;
PictureBytes grabRootWindow(_XDisplay* display, const BandReady& onBand = {});

// For a process about to end while the capture may still run on its thread: waits until no
// shared-memory segment of the capture is between its creation and its marking for removal,
// and keeps it so for good. A segment marked goes with the process; one caught before that
// would outlive it.
void settleCaptureSegments();

// What the screen shows now in a rectangle of the default screen's root (device pixels), as a
// 24-bit BMP: a window snapshot. Clipped to the screen; empty when nothing of it is on screen
// or the display cannot be read.
PictureBytes grabRootArea(_XDisplay* display, int x, int y, int width, int height);
