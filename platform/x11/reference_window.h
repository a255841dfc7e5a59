// The pinned picture: a borderless window that lies exactly over the region it was cut from,
// shows the picture at its natural size (one picture pixel to one device pixel), is moved by
// the window manager from a left press anywhere, and carries a drop shadow.
#pragma once

#include <QImage>
#include <QRasterWindow>
#include <functional>
#include <memory>

#include "ui/geometry.h"

class CompositorWatch;

class ReferenceWindow : public QRasterWindow {
 public:
  // The picture's top-left pixel goes to `at`, device pixels of the screen.
  ReferenceWindow(QImage picture, Point at);
  ~ReferenceWindow() override;
  std::function<void()> rightPressed;
  std::function<void()> closeRequested;
  // Called when the first frame is on screen.
  std::function<void()> firstPainted;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void exposeEvent(QExposeEvent* e) override;

 private:
  QImage picture_;
  QPoint wanted_;          // logical position asked for
  bool placeChecked_ = false;
  std::unique_ptr<CompositorWatch> compositor_;
};
