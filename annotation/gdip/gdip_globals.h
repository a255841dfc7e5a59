// The drawing objects the annotation tools share for the whole run. They start without native
// objects; the tools create, load and re-create what they hold as they need it.
#pragma once

#include "annotation/gdip/gdip_objects.h"

extern GdipImage mosaicImage;         // the pixelated picture; texture of the mosaic pen
extern GdipImage workImage;           // the drawing surface, drawn on through workGraphics
extern GdipImage baseImage;           // the last committed picture; drawn over workImage to erase a preview
extern GdipGraphics workGraphics;     // graphics on workImage, smoothing mode 4 (antialiased)
extern GdipPen strokePen;             // the one pen of all drawing tools
extern GdipArrowCap arrowTailCap;     // start cap of the arrow tool
extern GdipTextureBrush mosaicBrush;  // brush over mosaicImage for the mosaic pen
extern GdipPath capPath;              // outline of the arrow heads
extern GdipCustomCap arrowHeadCap;    // arrow head built from capPath
extern GdipSolidBrush textBrush;      // colour of the text tool
extern GdipFont textFont;             // font of the text tool
extern GdipStrokeMask highlightMask;  // what the highlighter's stroke covers; only while it is drawn

// Releases every native object the instances hold (and the images' streams), leaving them as
// start-up made them. gdiplusStatus is left at 0.
void resetGdipInstances();
