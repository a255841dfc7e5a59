#include "ui/image_codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <initializer_list>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t opaqueRgb(uint8_t r, uint8_t g, uint8_t b) {
  return kOpaque | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

bool acceptableSize(long long width, long long height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxDecodedPixels;
}

DecodedPicture allocate(int width, int height) {
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return picture;
}

// 5-bit channel to 8 bits, so that 31 gives 255 and 0 gives 0.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }

uint32_t bmpPixelAt(const uint8_t* row, const uint8_t* colourTable, int bitCount, int x) {
  switch (bitCount) {
    case 8: {
      const uint8_t* entry = colourTable + 4 * row[x];
      return opaqueRgb(entry[2], entry[1], entry[0]);
    }
    case 16: {
      const unsigned v = readU16(row + 2 * x);
      return opaqueRgb(expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31));
    }
    default: {  // 24 and 32 bits: B, G, R first; the 4th byte of 32-bit pixels is not alpha
      const uint8_t* px = row + static_cast<size_t>(x) * (bitCount / 8);
      return opaqueRgb(px[2], px[1], px[0]);
    }
  }
}

DecodedPicture decodeBmp(const PictureBytes& bytes) {
  const auto info = readBmpInfo(bytes);
  if (!info || !acceptableSize(info->width, info->height)) return {};
  DecodedPicture picture = allocate(info->width, info->height);
  const uint8_t* colourTable = bytes.data() + kBmpHeaderSize;
  for (int y = 0; y < info->height; ++y) {
    const uint8_t* row = bytes.data() + info->rowOffset(y);
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(info->width);
    for (int x = 0; x < info->width; ++x) out[x] = bmpPixelAt(row, colourTable, info->bitCount, x);
  }
  return picture;
}

constexpr size_t kPngSignatureSize = 8;

// libpng's simplified reader stops after the pixel data and never looks for the closing IEND
// chunk, so a file cut short after its pixels would pass. Walking the chunk lengths finds it.
bool pngEndsProperly(const PictureBytes& bytes) {
  size_t at = kPngSignatureSize;
  while (bytes.size() - at >= 12) {  // length, type, CRC
    const uint8_t* chunk = bytes.data() + at;
    const size_t length = static_cast<size_t>(chunk[0]) << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// libpng's simplified reader catches its own errors (no setjmp here) and expands every colour
// type, palette and tRNS included, to 8-bit RGBA with straight alpha.
DecodedPicture decodePng(const PictureBytes& bytes) {
  if (!pngEndsProperly(bytes)) return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  if (!acceptableSize(image.width, image.height)) {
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
  DecodedPicture picture = allocate(static_cast<int>(image.width), static_cast<int>(image.height));
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t* px = rgba.data() + 4 * i;
    picture.pixels[i] = static_cast<uint32_t>(px[3]) << 24 | static_cast<uint32_t>(px[0]) << 16 |
                        static_cast<uint32_t>(px[1]) << 8 | px[2];
  }
  return picture;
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
  if (!acceptableSize(cinfo.image_width, cinfo.image_height)) return false;
  cinfo.out_color_space = JCS_RGB;  // grey and YCbCr convert; CMYK is refused by libjpeg
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) return false;
  out.picture = allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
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

DecodedPicture decodeJpeg(const PictureBytes& bytes) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  JpegOutput out;
  const bool ok = readJpeg(bytes, cinfo, errors, out);
  jpeg_destroy_decompress(&cinfo);  // harmless on a struct that jpeg_create_decompress never set up
  return ok ? std::move(out.picture) : DecodedPicture{};
}

bool startsWith(const PictureBytes& bytes, std::initializer_list<uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.data());
}

}  // namespace

DecodedPicture decodePicture(const PictureBytes& bytes) {
  if (startsWith(bytes, {'B', 'M'})) return decodeBmp(bytes);
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return decodePng(bytes);
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes);
  return {};
}
