/*
 * Captures a screen rectangle as the program's 24-bit BMP. The screen DC is blitted into a DIB
 * section held by DibTarget, then bmpFromDibRows copies the rows into a blank BMP from
 * makeBlankBmp and zeroes the padding. DibTarget lives in an inner scope, so its DC and bitmap are
 * gone before the screen DC is released.
 */
#include "platform/win32/screen_capture.h"

#include <windows.h>

#include <cstring>

PictureBytes bmpFromDibRows(int width, int height, const uint8_t* bits, bool bottomUp) {
  if (!bits) return {};
  PictureBytes bmp = makeBlankBmp(width, height, 24);
  const std::optional<BmpInfo> info = readBmpInfo(bmp);
  if (!info) return {};
  uint8_t* out = bmp.mutableData();
  // A 24-bit DIB and the BMP share the stride rounded up to 4 bytes: width 5 gives 15 pixel bytes
  // in a 16-byte stride, so one padding byte is zeroed.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const size_t stride = static_cast<size_t>(info->stride);
  for (int y = 0; y < height; ++y) {
    // rowOffset takes a top-down row index, and a bottom-up source stores the top row y at index
    // height-1-y.
    const int stored = bottomUp ? height - 1 - y : y;
    uint8_t* row = out + info->rowOffset(y);
    std::memcpy(row, bits + static_cast<size_t>(stored) * stride, rowBytes);
    std::memset(row + rowBytes, 0, stride - rowBytes);
  }
  return bmp;
}

namespace {

// A 24-bit bottom-up DIB section selected into a memory DC, released with the object.
class DibTarget {
 public:
  DibTarget(HDC screen, int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;  // positive: bottom-up, as the BMP stores its rows
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~DibTarget() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  DibTarget(const DibTarget&) = delete;
  DibTarget& operator=(const DibTarget&) = delete;
  // Ok only when the bitmap went into the DC and its bits exist. The destructor puts the old
  // object back before deleting, because GDI does not delete a bitmap still selected into a DC.
  bool ok() const { return old_ && bits_; }
  HDC dc() const { return dc_; }
  const uint8_t* bits() const { return static_cast<const uint8_t*>(bits_); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace

PictureBytes captureScreenArea(int x, int y, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return {};
  HDC screen = GetDC(nullptr);
  if (!screen) return {};
  PictureBytes bmp;
  {
    DibTarget target(screen, width, height);
    if (target.ok() && BitBlt(target.dc(), 0, 0, width, height, screen, x, y, SRCCOPY | CAPTUREBLT)) {
      GdiFlush();  // the blit is done before its bits are read
      bmp = bmpFromDibRows(width, height, target.bits(), true);
    }
  }
  ReleaseDC(nullptr, screen);
  return bmp;
}
