/*
 * Keeps a layered popup over the owner's window rectangle grown by size_ on every side, placed
 * just below the owner. follow() hides it when the owner is not an ordinary shown window or has no
 * area. Otherwise it makes a new picture only when the width or height differs from box_, then
 * moves the window. render() copies the picture into a DIB section in a memory DC and hands it to
 * UpdateLayeredWindow, counting each success in renders_. follow() does nothing until create() has
 * made the window.
 */
#include "platform/win32/shadow_window.h"

#include <cstring>

#include "reference/shadow_picture.h"

namespace {

constexpr const wchar_t* kShadowClass = L"ORVEX.Shadow";

bool registerShadowClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // The class is registered once per module; later windows reuse it.
  if (GetClassInfoExW(instance, kShadowClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The window paints nothing itself; all of its content comes from UpdateLayeredWindow.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = kShadowClass;
  return RegisterClassExW(&wc) != 0;
}

// A 32-bit top-down DIB section holding the picture's premultiplied pixels as they are: its
// memory order (blue, green, red, alpha) is the picture's 0xAARRGGBB read little-endian.
HBITMAP pictureBitmap(const ShadowPicture& picture, HDC dc) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the rows top-down, in the picture's own row order.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
  return bitmap;
}

}  // namespace

ShadowWindow::ShadowWindow(uint32_t colour, int size) : colour_(colour), size_(size) {}

ShadowWindow::~ShadowWindow() { destroy(); }

// Not owned by the window it shadows: an owned window always stands above its owner.
bool ShadowWindow::create() {
  // A second create() replaces the window rather than leaving the first one behind.
  destroy();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerShadowClass(instance)) return false;
  window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kShadowClass,
                            L"", WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  return window_ != nullptr;
}

void ShadowWindow::destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
  // An empty box_ makes the next follow() render even at an unchanged size.
  box_ = {};
}

void ShadowWindow::follow(HWND owner) {
  if (!window_) return;
  RECT r{};
  const bool ordinary = IsWindowVisible(owner) && !IsIconic(owner) && !IsZoomed(owner);
  if (!ordinary || size_ <= 0 || !GetWindowRect(owner, &r) || r.right <= r.left || r.bottom <= r.top) {
    ShowWindow(window_, SW_HIDE);
    return;
  }
  // For example, an owner at (100, 50)–(500, 350) with size_ 10 gives a box at (90, 40), 420 by
  // 320.
  const PixelBox outer{r.left - size_, r.top - size_, r.right - r.left + 2 * size_, r.bottom - r.top + 2 * size_};
  // A move alone keeps the old picture. After a failed render box_ is left unchanged, so the next
  // follow() tries again.
  if ((outer.w != box_.w || outer.h != box_.h) && !render(outer)) {
    ShowWindow(window_, SW_HIDE);
    return;
  }
  box_ = outer;
  // Inserted after the owner: just below it.
  SetWindowPos(window_, owner, outer.x, outer.y, outer.w, outer.h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool ShadowWindow::render(const PixelBox& outer) {
  const ShadowPicture picture = shadowPicture(outer.w, outer.h, size_, colour_);
  if (picture.pixels.empty()) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = pictureBitmap(picture, screen);
  bool done = false;
  if (memory && bitmap) {
    HGDIOBJ before = SelectObject(memory, bitmap);
    POINT at{outer.x, outer.y}, origin{0, 0};
    SIZE size{outer.w, outer.h};
    // Constant alpha 255 with AC_SRC_ALPHA applies the picture's premultiplied per-pixel alpha as
    // it is.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    done = UpdateLayeredWindow(window_, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA) != 0;
    // The old bitmap goes back into the DC so that the DIB section is no longer selected when it
    // is deleted.
    SelectObject(memory, before);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (done) ++renders_;
  return done;
}
