// The X11 platform's reference window: made from the picture in memory, shown, and taken away.
#include <QImage>
#include <memory>

#include "platform/x11/reference_window.h"
#include "platform/x11/x11_platform.h"
#include "ui/image_codecs.h"

namespace {

// The decoded pixels become the image's own without a copy.
QImage imageOf(const PictureBytes& picture) {
  auto* decoded = new DecodedPicture(decodePicture(picture));
  if (decoded->empty()) {
    delete decoded;
    return {};
  }
  return QImage(
      reinterpret_cast<const uchar*>(decoded->pixels.data()), decoded->width, decoded->height,
      static_cast<qsizetype>(decoded->width) * 4, QImage::Format_RGB32,
      [](void* info) { delete static_cast<DecodedPicture*>(info); }, decoded);
}

}  // namespace

bool X11Platform::openReferenceWindow(int x, int y, const PictureBytes& picture) {
  if (reference_) return false;
  QImage image = imageOf(picture);
  if (image.isNull()) return false;
  reference_ = std::make_unique<ReferenceWindow>(std::move(image), Point{x, y});
  reference_->rightPressed = [this] {
    if (referenceWindowRightPressed) referenceWindowRightPressed();
  };
  reference_->closeRequested = [this] {
    if (referenceWindowCloseRequested) referenceWindowCloseRequested();
  };
  reference_->firstPainted = [] { traceStartup("reference window painted"); };
  holdProgram();
  reference_->show();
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
