// The X11 platform's reference window: made from the picture in memory, shown, and taken away.
#include <memory>

#include "platform/x11/reference_window.h"
#include "platform/x11/x11_platform.h"

bool X11Platform::openReferenceWindow(int x, int y, const PictureBytes& picture) {
  if (reference_) return false;
  const std::optional<BmpInfo> info = readBmpInfo(picture);
  if (!info || (info->bitCount != 24 && info->bitCount != 32)) return false;
  reference_ = std::make_unique<ReferenceWindow>(picture, Point{x, y});
  reference_->rightPressed = [this] {
    if (referenceWindowRightPressed) referenceWindowRightPressed();
  };
  reference_->closeRequested = [this] {
    if (referenceWindowCloseRequested) referenceWindowCloseRequested();
  };
  reference_->firstPainted = [] { traceStartup("reference window painted"); };
  holdProgram();
  reference_->showInPlace();
  reference_->requestActivate();
  return true;
}

void X11Platform::closeReferenceWindow() {
  if (!reference_) return;
  reference_->hide();
  // Not destroyed here: this may run inside one of the window's own event handlers.
  reference_.release()->deleteLater();
  releaseProgram();
}
