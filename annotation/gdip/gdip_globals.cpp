#include "annotation/gdip/gdip_globals.h"

GdipImage mosaicImage;
GdipImage workImage;
GdipImage baseImage;
GdipGraphics workGraphics;
GdipPen strokePen;
GdipArrowCap arrowTailCap;
GdipTextureBrush mosaicBrush;
GdipPath capPath;
GdipCustomCap arrowHeadCap;
GdipSolidBrush textBrush;
GdipFont textFont;
GdipStrokeMask highlightMask;

void resetGdipInstances() {
  // Graphics before images: a graphics draws into its image's pixels.
  workGraphics.deleteGraphics();
  for (GdipImage* image : {&mosaicImage, &workImage, &baseImage}) {
    image->dispose();
    image->stream.closeStream();  // a load that failed leaves its stream open without an image
  }
  strokePen.deletePen();
  arrowTailCap.deleteCap();
  arrowTailCap.arrowNative = nullptr;
  mosaicBrush.deleteBrush();
  capPath.deletePath();
  arrowHeadCap.deleteCap();
  textBrush.deleteBrush();
  textFont.deleteFont();
  highlightMask.deleteMask();
  gdiplusStatus = kGdipOk;
}
