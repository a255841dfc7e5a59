#include "annotation/gdip/gdip_codecs.h"

#include <QString>
#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "annotation/gdip/gdip_runtime.h"
#include "ui/image_codecs.h"

namespace {

Guid makeGuid(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
  Guid g{};
  writeU32(g.data(), d1);
  writeU16(g.data() + 4, d2);
  writeU16(g.data() + 6, d3);
  std::memcpy(g.data() + 8, d4.data(), 8);
  return g;
}

// The encoder clsids share one tail and differ in the last byte of Data1.
Guid encoderClsid(uint8_t index) {
  return makeGuid(0x557CF400u + index, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
}

const Guid kBmpEncoder = encoderClsid(0);
const Guid kJpegEncoder = encoderClsid(1);
const Guid kPngEncoder = encoderClsid(6);

constexpr int32_t kCodecEncoder = 0x1, kCodecDecoder = 0x2, kCodecSupportBitmap = 0x4, kCodecBuiltin = 0x10000;

struct EncoderEntry {
  const Guid* clsid;
  const Guid* format;
  const char* name;
  const char* description;
  const char* extensions;
  const char* mimeType;
  std::vector<uint8_t> signature;  // one signature, matched in full
};

const std::vector<EncoderEntry>& encoderTable() {
  static const std::vector<EncoderEntry> table = {
      {&kBmpEncoder, &kImageFormatBmp, "Built-in BMP encoder", "BMP", "*.BMP;*.DIB", "image/bmp", {'B', 'M'}},
      {&kJpegEncoder, &kImageFormatJpeg, "Built-in JPEG encoder", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF",
       "image/jpeg", {0xFF, 0xD8}},
      {&kPngEncoder, &kImageFormatPng, "Built-in PNG encoder", "PNG", "*.PNG", "image/png",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
  };
  return table;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
  const int bpp = info.bitCount / 8;
  for (int y = 0; y < info.height; ++y) {
    const uint8_t* in = bytes.data() + info.rowOffset(y);
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < info.width; ++x, in += bpp) {
      out[x] = 0xFF000000u | static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[0];
    }
  }
  return image;
}

// ---- encoding -------------------------------------------------------------------------------

PictureBytes encodeBmp(const QImage& source, int bitCount) {
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  PictureBytes picture = makeBlankBmp(image.width(), image.height(), bitCount == 24 ? 24 : 32);
  const auto info = readBmpInfo(picture);
  if (!info) return {};
  uint8_t* data = picture.mutableData();
  for (int y = 0; y < info->height; ++y) {
    uint8_t* out = data + info->rowOffset(y);
    const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    if (info->bitCount == 32) {
      std::memcpy(out, in, static_cast<size_t>(info->width) * 4);  // B, G, R, 0xFF on little-endian
      continue;
    }
    for (int x = 0; x < info->width; ++x, out += 3) {
      out[0] = static_cast<uint8_t>(in[x]);
      out[1] = static_cast<uint8_t>(in[x] >> 8);
      out[2] = static_cast<uint8_t>(in[x] >> 16);
    }  // the row padding stays zero from makeBlankBmp
  }
  return picture;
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

const Guid kImageFormatBmp = makeGuid(0xB96B3CABu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
const Guid kImageFormatJpeg = makeGuid(0xB96B3CAEu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
const Guid kImageFormatPng = makeGuid(0xB96B3CAFu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});

int listEncoders(std::vector<ImageCodecRecord>& list) {
  const auto& table = encoderTable();
  list.assign(table.size(), ImageCodecRecord{});
  for (size_t i = 0; i < table.size(); ++i) {
    const EncoderEntry& e = table[i];
    ImageCodecRecord& r = list[i];
    r.clsid = guidToText(*e.clsid);
    r.formatId = guidToText(*e.format);
    r.codecName = e.name;
    r.formatDescription = e.description;
    r.filenameExtension = e.extensions;
    r.mimeType = e.mimeType;
    r.flags = kCodecEncoder | kCodecDecoder | kCodecSupportBitmap | kCodecBuiltin;
    r.version = 1;
    r.signatureCount = 1;
    r.signatureSize = static_cast<int32_t>(e.signature.size());
    r.signaturePattern = e.signature;
    r.signatureMask.assign(e.signature.size(), 0xFF);
  }
  gdiplusStatus = kGdipOk;
  return static_cast<int>(list.size());
}

std::string encoderForFormat(const std::string& formatId) {
  std::vector<ImageCodecRecord> list;
  listEncoders(list);
  for (const ImageCodecRecord& r : list) {
    if (r.formatId == formatId) return r.clsid;
  }
  return "";
}

std::string guidToText(const Guid& guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", readU32(guid.data()),
                readU16(guid.data() + 4), readU16(guid.data() + 6), guid[8], guid[9], guid[10], guid[11], guid[12],
                guid[13], guid[14], guid[15]);
  return text;
}

Guid textToGuid(const std::string& text) {
  // Positions of the 16 bytes' high nibbles in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", in text order.
  static constexpr int kDigitAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
  // Data1..Data3 are little-endian in memory, so their text bytes land reversed.
  static constexpr int kByteOf[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  Guid guid{};
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return guid;
  for (int dash : {9, 14, 19, 24}) {
    if (text[dash] != '-') return guid;
  }
  Guid parsed{};
  for (int i = 0; i < 16; ++i) {
    const int hi = hexValue(text[kDigitAt[i]]), lo = hexValue(text[kDigitAt[i] + 1]);
    if (hi < 0 || lo < 0) return guid;
    parsed[kByteOf[i]] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return parsed;
}

std::u16string toWideText(const std::string& text) {
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), static_cast<size_t>(wide.size()));
}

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
  if (clsid == kBmpEncoder) return encodeBmp(image, bmpBitCount);
  if (clsid == kPngEncoder) return encodePng(image);
  if (clsid == kJpegEncoder) return encodeJpeg(image);
  return {};
}
