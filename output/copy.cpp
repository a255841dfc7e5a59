#include "output/copy.h"

#include "annotation/undo_history.h"
#include "output/encoders.h"
#include "state/globals.h"
#include "ui/platform.h"

void copyPictureToClipboard(const PictureBytes& bmp) {
  if (!readBmpInfo(bmp)) return;
  // The PNG is made when first asked for: the windows need not wait for it.
  platform().setClipboard({{kClipboardPng, [bmp] { return encodePng(bmp); }},
                           {kClipboardBmp, [bmp] { return bmp.toVector(); }}});
}

void copySelectionPicture() {
  copyPictureToClipboard(newestSnapshot(undoHistory));
  platform().closeCaptureWindow();
}
