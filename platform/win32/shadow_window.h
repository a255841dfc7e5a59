// A drop shadow for a top-level window: a layered window of per-pixel alpha that lets every
// click through and never takes the focus, reaching `size` pixels beyond each edge of its owner.
// It stands just below the owner in the z-order, so nothing of it can cover the owner whether
// or not the desktop composes translucent windows; its picture (reference/shadow_picture) is
// handed to the system with UpdateLayeredWindow and made again only for a new size.
//
// The owner's window procedure calls follow() when the owner moves, changes size or z-order,
// or is shown or hidden. Everything is screen pixels.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/geometry.h"

class ShadowWindow {
 public:
  // colour 0x00BBGGRR; size in pixels beyond each edge, also the number of rings.
  ShadowWindow(uint32_t colour, int size);
  ~ShadowWindow();
  ShadowWindow(const ShadowWindow&) = delete;
  ShadowWindow& operator=(const ShadowWindow&) = delete;

  // Makes the (hidden) window; false when it cannot be made, and the owner goes without.
  bool create();
  void destroy();
  // Around and just below the owner while the owner is shown as an ordinary window (not
  // minimised or maximised); hidden otherwise.
  void follow(HWND owner);
  HWND window() const { return window_; }
  int renders() const { return renders_; }  // pictures handed to the system so far

 private:
  bool render(const PixelBox& outer);
  uint32_t colour_;
  int size_;
  HWND window_ = nullptr;
  PixelBox box_;    // where it was last placed; empty until then
  int renders_ = 0;
};
