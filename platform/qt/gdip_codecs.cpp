// Pictures in and out of the Qt drawing layer's images: BMP rows straight into a QImage, PNG
// and JPEG through the program's picture reader, and the encoders over libpng and libjpeg.
#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "annotation/gdip/gdip_codecs.h"
#include "platform/qt/gdip_qt.h"
#include "ui/image_codecs.h"

namespace {

// ---- decoding -------------------------------------------------------------------------------

bool startsWith(const PictureBytes& bytes, std::initializer_list<uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.data());
}

// The decoded pixels become the image's own memory: no second full-size copy.
QImage adoptPixels(DecodedPicture&& decoded, QImage::Format format) {
  auto* holder = new std::vector<uint32_t>(std::move(decoded.pixels));
  return QImage(reinterpret_cast<uchar*>(holder->data()), decoded.width, decoded.height,
                static_cast<qsizetype>(decoded.width) * 4, format,
                [](void* p) { delete static_cast<std::vector<uint32_t>*>(p); }, holder);
}

// BMP rows straight into the image: this runs on every committed stroke at full-screen size.
QImage decodeTrueColourBmp(const PictureBytes& bytes, const BmpInfo& info) {
  QImage image(info.width, info.height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  const ptrdiff_t step = info.bottomUp ? -static_cast<ptrdiff_t>(info.stride) : info.stride;
  opaquePixelsFromRows(bytes.data() + info.rowOffset(0), step, info.bitCount, info.width, info.height, image.bits(),
                       image.bytesPerLine());
  return image;
}

// ---- encoding -------------------------------------------------------------------------------

PictureBytes encodeBmp(const QImage& source, int bitCount) {
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  return bmpFromPixelRows(image.constBits(), image.bytesPerLine(), image.width(), image.height(), bitCount);
}

PictureBytes encodePng(const QImage& source) {
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(image.bytesPerLine());  // counted in 8-bit components
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, image.constBits(), stride, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.constBits(), stride, nullptr)) return {};
  return PictureBytes(out.data(), size);
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// Everything this touches lives in the caller's frame, so the error jump skips no destructor.
bool writeJpeg(const QImage& image, jpeg_compress_struct& cinfo, JpegErrors& errors, unsigned char*& buffer,
               unsigned long& size) {
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFail;
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // A re-encoded picture should not lose more than it must: best quality, no chroma subsampling.
  jpeg_set_quality(&cinfo, 100, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)))};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

PictureBytes encodeJpeg(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = writeJpeg(image, cinfo, errors, buffer, size);
  jpeg_destroy_compress(&cinfo);
  PictureBytes out = ok ? PictureBytes(buffer, size) : PictureBytes{};
  std::free(buffer);
  return out;
}

}  // namespace

LoadedImage decodeImage(const PictureBytes& bytes) {
  LoadedImage out;
  if (startsWith(bytes, {'B', 'M'})) {
    const auto info = readBmpInfo(bytes);
    if (!info) return {};
    if (info->bitCount >= 24) out.image = decodeTrueColourBmp(bytes, *info);
    else out.image = adoptPixels(decodePicture(bytes), QImage::Format_RGB32);
    out.rawFormat = kImageFormatBmp;
    out.bmpBitCount = info->bitCount == 24 ? 24 : 32;
    return out;
  }
  DecodedPicture decoded = decodePicture(bytes);
  if (decoded.empty()) return {};
  const bool png = startsWith(bytes, {0x89, 'P', 'N', 'G'});
  const bool translucent =
      png && std::any_of(decoded.pixels.begin(), decoded.pixels.end(), [](uint32_t p) { return p < 0xFF000000u; });
  out.image = adoptPixels(std::move(decoded), translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Drawing blends in premultiplied form; converting once here spares it on every stroke.
  if (translucent) out.image.convertTo(QImage::Format_ARGB32_Premultiplied);
  out.rawFormat = png ? kImageFormatPng : kImageFormatJpeg;
  return out;
}

PictureBytes encodeImage(const QImage& image, int bmpBitCount, const Guid& clsid) {
  if (image.isNull()) return {};
  if (clsid == kBmpEncoderClsid) return encodeBmp(image, bmpBitCount);
  if (clsid == kPngEncoderClsid) return encodePng(image);
  if (clsid == kJpegEncoderClsid) return encodeJpeg(image);
  return {};
}
