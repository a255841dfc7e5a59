// The picture file encoders through GDI+'s PNG and JPEG encoders. The PNG options tune Linux's
// own deflater and have nothing to choose here.
#include "output/encoders.h"

#include "annotation/gdip/gdip_codecs.h"
#include "platform/win32/core/gdip_win32.h"

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GDI+ reads the BMP's rows where they lie (bottom-up rows through a negative stride): no copy.
// 24-bit rows go in as 24-bit pixels, so that a PNG is written as RGB without alpha.
std::vector<uint8_t> encodeRows(const PictureBytes& bmp, const Guid& encoder) {
  const auto info = readBmpInfo(bmp);
  if (!info || (info->bitCount != 24 && info->bitCount != 32)) return {};
  const ptrdiff_t step = info->bottomUp ? -static_cast<ptrdiff_t>(info->stride) : info->stride;
  auto* first = const_cast<uint8_t*>(bmp.data() + info->rowOffset(0));
  gp::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(info->width, info->height, static_cast<INT>(step),
                                info->bitCount == 24 ? PixelFormat24bppRGB : PixelFormat32bppRGB, first, &bitmap) != gp::Ok)
    return {};
  const PictureBytes encoded = encodeWithGdiplus(bitmap, encoder);
  GdipDisposeImage(bitmap);
  return encoded.toVector();
}

}  // namespace

std::vector<uint8_t> encodePng(const PictureBytes& bmp, const PngOptions&) { return encodeRows(bmp, kPngEncoderClsid); }

std::vector<uint8_t> encodeJpeg(const PictureBytes& bmp) { return encodeRows(bmp, kJpegEncoderClsid); }
