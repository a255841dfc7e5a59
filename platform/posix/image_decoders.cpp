// PNG and JPEG decoding for the picture reader over libpng and libjpeg.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "ui/image_codecs.h"

// libpng's simplified reader catches its own errors (no setjmp here) and expands every colour
// type, palette and tRNS included, to 8-bit RGBA with straight alpha.
DecodedPicture decodePngPicture(const PictureBytes& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  if (!decodableSize(image.width, image.height)) {
    png_image_free(&image);
    return {};
  }
  // 16-bit files without gamma information are almost always sRGB-encoded like 8-bit ones;
  // libpng would otherwise take them as linear and brighten them.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  DecodedPicture picture = allocateDecodedPicture(static_cast<int>(image.width), static_cast<int>(image.height));
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* px = rgba.data() + 4 * i;
    picture.pixels[i] = static_cast<uint32_t>(px[3]) << 24 | static_cast<uint32_t>(px[0]) << 16 |
                        static_cast<uint32_t>(px[1]) << 8 | px[2];
  }
  return picture;
}

namespace {

uint32_t opaqueRgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// libjpeg reports errors through a callback that must not return: it jumps back into
// readJpeg, which then gives up. Everything readJpeg fills lives in the caller's frame, so the
// jump skips no destructor and leaves no half-changed local behind.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// A stream that ends early is decoded to the end as grey by libjpeg with only a warning; for us
// it is a broken picture. Other warnings (stray bytes between markers) are tolerated.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegFail(cinfo);
}

void jpegSilent(j_common_ptr) {}

struct JpegOutput {
  DecodedPicture picture;
  std::vector<uint8_t> row;
};

bool readJpeg(const PictureBytes& bytes, jpeg_decompress_struct& cinfo, JpegErrors& errors, JpegOutput& out) {
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFail;
  errors.manager.emit_message = jpegMessage;
  errors.manager.output_message = jpegSilent;
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!decodableSize(cinfo.image_width, cinfo.image_height)) return false;
  cinfo.out_color_space = JCS_RGB;  // grey and YCbCr convert; CMYK is refused by libjpeg
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) return false;
  out.picture = allocateDecodedPicture(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  out.row.resize(static_cast<size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    const size_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {out.row.data()};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    uint32_t* dest = out.picture.pixels.data() + y * cinfo.output_width;
    for (size_t x = 0; x < cinfo.output_width; ++x) dest[x] = opaqueRgb(out.row[3 * x], out.row[3 * x + 1], out.row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

DecodedPicture decodeJpegPicture(const PictureBytes& bytes) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  JpegOutput out;
  const bool ok = readJpeg(bytes, cinfo, errors, out);
  jpeg_destroy_decompress(&cinfo);  // harmless on a struct that jpeg_create_decompress never set up
  return ok ? std::move(out.picture) : DecodedPicture{};
}
