// GDI+'s decoders and encoders over picture bytes in memory: what the drawing layer, the picture
// reader and the file encoders of the Windows build use for PNG and JPEG.
#include <shlwapi.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "annotation/gdip/gdip_codecs.h"
#include "platform/win32/core/gdip_win32.h"

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// {1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}: the quality parameter of the JPEG encoder.
const GUID kEncoderQuality = {0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

CLSID clsidOf(const Guid& guid) {
  CLSID clsid;
  static_assert(sizeof clsid == sizeof guid);
  std::memcpy(&clsid, guid.data(), sizeof clsid);  // the same layout: Data1..Data3 little-endian
  return clsid;
}

// The stream's whole contents.
PictureBytes readStream(IStream* stream) {
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 || stat.cbSize.QuadPart > UINT_MAX)
    return {};
  PictureBytes bytes = PictureBytes::zeroed(static_cast<size_t>(stat.cbSize.QuadPart));
  const LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
  ULONG read = 0;
  if (FAILED(stream->Read(bytes.mutableData(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size()) return {};
  return bytes;
}

// The image's pixels as straight ARGB, top-down.
DecodedPicture pixelsOf(gp::GpImage* image) {
  UINT width = 0, height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  if (!decodableSize(width, height)) return {};
  DecodedPicture picture = allocateDecodedPicture(static_cast<int>(width), static_cast<int>(height));
  gp::BitmapData data{};
  data.Width = width;
  data.Height = height;
  data.Stride = static_cast<INT>(width * 4);
  data.PixelFormat = PixelFormat32bppARGB;
  data.Scan0 = picture.pixels.data();
  const gp::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  // Decoded straight into the picture's memory: GDI+ converts as it goes.
  if (GdipBitmapLockBits(static_cast<gp::GpBitmap*>(image), &all, gp::ImageLockModeRead | gp::ImageLockModeUserInputBuf,
                         PixelFormat32bppARGB, &data) != gp::Ok)
    return {};
  GdipBitmapUnlockBits(static_cast<gp::GpBitmap*>(image), &data);
  return picture;
}

}  // namespace

DecodedPicture decodeWithGdiplus(const PictureBytes& bytes) {
  if (bytes.empty() || bytes.size() > UINT_MAX) return {};
  IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!stream) return {};
  gp::GpImage* image = nullptr;
  DecodedPicture picture;
  if (GdipLoadImageFromStream(stream, &image) == gp::Ok) {
    gp::ImageType type = gp::ImageTypeUnknown;
    GdipGetImageType(image, &type);
    if (type == gp::ImageTypeBitmap) picture = pixelsOf(image);
    GdipDisposeImage(image);
  }
  stream->Release();
  return picture;
}

PictureBytes encodeWithGdiplus(gp::GpImage* image, const Guid& encoder) {
  IStream* stream = SHCreateMemStream(nullptr, 0);
  if (!stream) return {};
  const CLSID clsid = clsidOf(encoder);
  ULONG quality = 100;
  gp::EncoderParameters parameters{};
  parameters.Count = 1;
  parameters.Parameter[0].Guid = kEncoderQuality;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Type = gp::EncoderParameterValueTypeLong;
  parameters.Parameter[0].Value = &quality;
  const bool jpeg = encoder == kJpegEncoderClsid;
  PictureBytes bytes;
  if (GdipSaveImageToStream(image, stream, &clsid, jpeg ? &parameters : nullptr) == gp::Ok) bytes = readStream(stream);
  stream->Release();
  return bytes;
}
