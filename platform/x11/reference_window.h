// The pinned picture: a borderless window that lies exactly over the region it was cut from,
// shows the picture at its natural size (one picture pixel to one device pixel), follows the
// pointer from a left press anywhere, and carries a drop shadow.
//
// Its place and size are device pixels, set through the X server rather than Qt's logical
// geometry, which cannot reach every device rectangle at a scale factor other than 1.
#pragma once

#include <QBackingStore>
#include <QWindow>
#include <functional>
#include <memory>

#include "ui/geometry.h"
#include "ui/picture.h"

class CompositorWatch;

class ReferenceWindow : public QWindow {
 public:
  // A BMP; its top-left pixel goes to `at`, device pixels of the screen.
  ReferenceWindow(PictureBytes picture, Point at);
  ~ReferenceWindow() override;
  // Shows it over the region, asking the window manager for exactly its device pixels.
  void showInPlace();
  std::function<void()> rightPressed;
  std::function<void()> closeRequested;
  // Called when the first frame has gone to the screen.
  std::function<void()> firstPainted;

 protected:
  void exposeEvent(QExposeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void paint();
  void dragTo(const QPointF& logicalGlobal);
  PictureBytes picture_;
  QBackingStore store_;
  PixelBox box_;  // where the window lies, device pixels: the picture's size at its place
  bool placeChecked_ = false;
  // A left drag: where the pointer went down and where the window was then, device pixels.
  bool dragging_ = false;
  Point dragPointer_, dragWindow_;
  std::unique_ptr<CompositorWatch> compositor_;
};

// Puts the picture's pixels of the device-pixel rectangle `area` into `target` (32-bit, its
// pixel (x, y) showing picture pixel (x, y)), straight from the BMP rows, or from the rows of the
// picture a deferred crop is cut from, without making the crop's bytes. Target pixels beyond
// the picture get `background`. Nothing for a picture that is not a 24- or 32-bit BMP.
void putPictureRows(const PictureBytes& picture, uint32_t* target, int targetStride, const PixelBox& area,
                    uint32_t background);
