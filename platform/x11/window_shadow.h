// A drop shadow for a top-level window: a window of its own around the owner, translucent,
// click-through, never focused and without a taskbar entry, that follows the owner's moves,
// resizes and visibility by itself once attached.
//
// The shadow is shown only while the owner is shown as an ordinary window (not minimised,
// maximised or full screen) and while the desktop composes translucent windows: without a
// compositing manager its transparent pixels would show black.
//
// Everything is device pixels: the shadow lies `size` device pixels beyond each edge of where
// the X server says the owner is, and its picture is shown 1:1, at any scale factor. On X it
// follows the server's own notices of the owner's moves: Qt reports a move only when the
// owner's rounded logical position changes, which a move by one device pixel at a scale factor
// of 2 need not do.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QImage>
#include <QWindow>
#include <cstdint>

#include "ui/geometry.h"

class WindowShadow : public QWindow, public QAbstractNativeEventFilter {
 public:
  // Gives the owner its shadow in the colour (0x00BBGGRR) and size (pixels beyond each edge),
  // or gives the one it has the new colour and size. The shadow lives as long as the owner.
  // Null when the owner is null.
  static WindowShadow* attach(QWindow* owner, uint32_t colour, int size);
  // The owner's shadow, or null.
  static WindowShadow* of(const QWindow* owner);
  ~WindowShadow() override;

  // Whether the desktop composes translucent windows now; without, the shadow stays hidden.
  void setCompositing(bool on);
  // Brings the shadow in line with the owner: place, picture and visibility.
  void follow();

  int renders() const { return renders_; }    // pictures drawn so far
  int follows() const { return follows_; }    // times the shadow followed its owner
  const QImage& picture() const { return picture_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  void exposeEvent(QExposeEvent* event) override;

 private:
  explicit WindowShadow(QWindow* owner);
  void place(bool ownerShown);
  void redraw(int width, int height);
  void paint();
  void stackAboveOwner();
  QWindow* owner_;
  QBackingStore store_;
  uint32_t colour_ = 0;
  int size_ = 0;
  bool compositing_ = true;
  bool serverMoves_ = false;  // the owner's moves are heard from the X server, not from Qt
  QImage picture_;  // the current picture; remade only when the size or the colour changes
  bool stale_ = true;
  PixelBox box_;    // where it was last placed, device pixels; empty until then
  int renders_ = 0;
  int follows_ = 0;
};
