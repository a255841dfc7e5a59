// The drawing layer's native objects as the GDI+ implementation holds them, and what its files
// share. For the files of platform/win32/core only.
//
// Every image is a GDI+ bitmap of 32-bit pixels: PixelFormat32bppRGB for opaque pictures (what
// QImage::Format_RGB32 is on Linux), PixelFormat32bppPARGB for a PNG with translucent pixels.
// GDI+'s own coordinates already put pixel centres on whole numbers (its default pixel offset
// mode), as the layer's contract does, so geometry goes to GDI+ unchanged.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "annotation/gdip/gdip_native.h"
#include "ui/geometry.h"
#include "ui/image_codecs.h"
#include "ui/picture.h"

// A bitmap shared by the image that owns it and the graphics drawn on it, so that a graphics
// that outlives its image (the image reloaded) never draws into freed memory.
using SharedBitmap = std::shared_ptr<Gdiplus::GpBitmap>;
SharedBitmap shareBitmap(Gdiplus::GpBitmap* bitmap);  // disposed with GdipDisposeImage; null stays null

// A new bitmap of width x height in the given 32-bit format, or null.
Gdiplus::GpBitmap* newBitmap(int width, int height, Gdiplus::PixelFormat format);
Gdiplus::PixelFormat pixelFormatOf(Gdiplus::GpImage* image);

// The rows of a box of a bitmap as 32-bit pixels of `format`, locked while this lives.
class LockedRows {
 public:
  LockedRows(Gdiplus::GpBitmap* bitmap, const PixelBox& box, UINT mode, Gdiplus::PixelFormat format);
  ~LockedRows();
  LockedRows(const LockedRows&) = delete;
  LockedRows& operator=(const LockedRows&) = delete;
  bool locked() const { return locked_; }
  uint8_t* row(int y) const { return static_cast<uint8_t*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride; }
  ptrdiff_t stride() const { return data_.Stride; }

 private:
  Gdiplus::GpBitmap* bitmap_;
  Gdiplus::BitmapData data_{};
  bool locked_ = false;
};

struct WinPath : GpPath {
  ~WinPath() override;
  Gdiplus::GpPath* path = nullptr;
};

struct WinImage : GpImage {
  SharedBitmap bitmap;
  int width = 0;
  int height = 0;
};

struct WinGraphics : GpGraphics {
  ~WinGraphics() override;  // the graphics goes before its share of the bitmap
  Gdiplus::GpGraphics* graphics = nullptr;
  SharedBitmap target;
  int width = 0;
  int height = 0;
  int smoothingMode = 0;
  PixelBox touched;  // drawn since the last take, with margin; target pixels
};

struct WinCustomLineCap : GpCustomLineCap {
  ~WinCustomLineCap() override;
  Gdiplus::GpCustomLineCap* cap = nullptr;
  float reach = 0;  // pen widths from the line's end point that the cap may cover
};

struct WinPen : GpPen {
  ~WinPen() override;
  Gdiplus::GpPen* pen = nullptr;
  float width = 1;
  int startCap = kLineCapFlat;
  int endCap = kLineCapFlat;
  float startReach = 0;  // of a custom start or end cap, in pen widths
  float endReach = 0;
  bool solid = true;     // one colour, not a texture
  uint32_t argb = 0;     // that colour
};

struct WinBrush : GpBrush {
  ~WinBrush() override;
  Gdiplus::GpBrush* brush = nullptr;
  bool solid = true;
  uint32_t argb = 0;
};

struct WinFontFamily : GpFontFamily {
  ~WinFontFamily() override;
  Gdiplus::GpFontFamily* family = nullptr;
};

struct WinFont : GpFont {
  ~WinFont() override;
  Gdiplus::GpFont* font = nullptr;
  int style = 0;
  float emSize = 0;
};

// One byte a pixel of the image it was made for (0 nothing, 255 wholly covered), the most that
// any of the line's pieces covers, so the line keeps one even tint where it crosses itself. The
// newest end's round cap is drawn on the target but kept out of the coverage: the next point
// makes a corner of it.
struct WinStrokeMask : GpStrokeMask {
  int width = 0;
  int height = 0;
  std::unique_ptr<uint8_t[], void (*)(void*)> coverage{nullptr, nullptr};  // rows top-down
  int drawnPoints = 0;            // points of the line that earlier calls drew
  PixelBox newestPiece;           // target pixels of the newest piece's coverage, held in scratch
  PixelBox endCap;                // where that piece covers more than the mask: its end's cap
  std::vector<uint8_t> scratch;   // one piece's coverage (newestPiece.w bytes a row)
};


int statusOf(Gdiplus::GpStatus status);
// The points of a polyline without repeats of the one before (a segment of no length has no
// direction, and GDI+ may make a corner of it that leaves the point itself uncovered).
std::vector<Gdiplus::Point> distinctPoints(const Point* points, int count);
// Adds an area drawn to the graphics' touched area, clipped to the target.
void touch(WinGraphics& graphics, const PixelBox& area);
// The pixels a box of float coordinates may touch, a pixel wider on each side for the
// antialiased rim.
PixelBox pixelsAround(float left, float top, float right, float bottom);

// GDI+'s own decoders and encoders over picture bytes in memory.
// Straight ARGB pixels of PNG, JPEG or BMP bytes; empty for bytes GDI+ cannot read or sides that
// decodableSize refuses (checked before the pixels are decoded).
DecodedPicture decodeWithGdiplus(const PictureBytes& bytes);
// The image encoded by the encoder of `clsid` (JPEG at quality 100); empty on failure.
PictureBytes encodeWithGdiplus(Gdiplus::GpImage* image, const Guid& clsid);
