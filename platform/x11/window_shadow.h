// A drop shadow for a top-level window: a window of its own around the owner, translucent,
// click-through, never focused and without a taskbar entry, that follows the owner's moves,
// resizes and visibility by itself once attached.
//
// The shadow is shown only while the owner is shown as an ordinary window (not minimised,
// maximised or full screen) and while the desktop composes translucent windows: without a
// compositing manager its transparent pixels would show black.
#pragma once

#include <QObject>
#include <QRasterWindow>
#include <cstdint>

class QWindow;

class WindowShadow : public QRasterWindow {
 public:
  // Gives the owner its shadow in the colour (0x00BBGGRR) and size (pixels beyond each edge),
  // or gives the one it has the new colour and size. The shadow lives as long as the owner.
  // Null when the owner is null.
  static WindowShadow* attach(QWindow* owner, uint32_t colour, int size);
  // The owner's shadow, or null.
  static WindowShadow* of(const QWindow* owner);

  // Whether the desktop composes translucent windows now; without, the shadow stays hidden.
  void setCompositing(bool on);
  // Brings the shadow in line with the owner: place, picture and visibility.
  void follow();

  int renders() const { return renders_; }    // pictures drawn so far
  int follows() const { return follows_; }    // times the shadow followed its owner
  const QImage& picture() const { return picture_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit WindowShadow(QWindow* owner);
  void place(bool ownerShown);
  void stackAboveOwner();
  QWindow* owner_;
  uint32_t colour_ = 0;
  int size_ = 0;
  bool compositing_ = true;
  QImage picture_;  // the current picture; remade only when the size or the colour changes
  bool stale_ = true;
  int renders_ = 0;
  int follows_ = 0;
};
