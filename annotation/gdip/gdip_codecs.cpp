/*
 * Provides fixed image-format and encoder GUIDs, a built-in table of three encoders reported as
 * codec records, and GUID conversion between bytes and registry-form text. It also converts UTF-8
 * to UTF-16 and turns rows of 24- or 32-bit pixels into opaque 32-bit pixels or into a BMP
 * picture. encoderForFormat rebuilds the list through listEncoders on every call and matches the
 * format text that guidToText produced, so both sides use the same upper-case form.
 */
#include "annotation/gdip/gdip_codecs.h"

#include <cstdio>
#include <cstring>

#include "annotation/gdip/gdip_runtime.h"

namespace {

// Lays the fields out as Guid's layout gives them: Data1 at byte 0, Data2 at 4, Data3 at 6, then
// the eight Data4 bytes copied unchanged at 8.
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

// Bits ORed together into every record's flags in listEncoders.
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

// Built once on first use; its order is the list's order, so encoderForFormat returns the first
// entry whose format matches.
const std::vector<EncoderEntry>& encoderTable() {
  static const std::vector<EncoderEntry> table = {
      {&kBmpEncoderClsid, &kImageFormatBmp, "Built-in BMP encoder", "BMP", "*.BMP;*.DIB", "image/bmp", {'B', 'M'}},
      {&kJpegEncoderClsid, &kImageFormatJpeg, "Built-in JPEG encoder", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF",
       "image/jpeg", {0xFF, 0xD8}},
      {&kPngEncoderClsid, &kImageFormatPng, "Built-in PNG encoder", "PNG", "*.PNG", "image/png",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
  };
  return table;
}

// Either letter case is accepted; -1 marks a non-digit, which textToGuid treats as a failed parse.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const Guid kImageFormatBmp = makeGuid(0xB96B3CABu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
const Guid kImageFormatJpeg = makeGuid(0xB96B3CAEu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
const Guid kImageFormatPng = makeGuid(0xB96B3CAFu, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E});
const Guid kBmpEncoderClsid = encoderClsid(0);
const Guid kJpegEncoderClsid = encoderClsid(1);
const Guid kPngEncoderClsid = encoderClsid(6);

int listEncoders(std::vector<ImageCodecRecord>& list) {
  const auto& table = encoderTable();
  // assign discards whatever the list held, so the result always has exactly the table's entries;
  // dllName stays empty.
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
    // A mask of all 0xFF bytes means every byte of the single signature must match.
    r.signatureMask.assign(e.signature.size(), 0xFF);
  }
  gdiplusStatus = kGdipOk;
  return static_cast<int>(list.size());
}

std::string encoderForFormat(const std::string& formatId) {
  std::vector<ImageCodecRecord> list;
  listEncoders(list);
  for (const ImageCodecRecord& r : list) {
    // Comparison is exact, so lower-case text finds nothing, since guidToText writes upper case.
    if (r.formatId == formatId) return r.clsid;
  }
  return "";
}

std::string guidToText(const Guid& guid) {
  // 38 characters plus the terminating null.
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
  // Any failed check returns this zeroed value, never a partial parse.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return guid;
  for (int dash : {9, 14, 19, 24}) {
    if (text[dash] != '-') return guid;
  }
  // Filled separately from guid so a bad digit later in the text still returns the zeroed value.
  Guid parsed{};
  for (int i = 0; i < 16; ++i) {
    const int hi = hexValue(text[kDigitAt[i]]), lo = hexValue(text[kDigitAt[i] + 1]);
    if (hi < 0 || lo < 0) return guid;
    // For example, the first text byte (positions 1 and 2) lands in parsed[3], because kByteOf
    // maps text byte 0 to memory byte 3.
    parsed[kByteOf[i]] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return parsed;
}

namespace {

// The code point of the UTF-8 sequence at text[at], and its length. Each byte that does not
// begin a well-formed sequence (a stray continuation byte, an overlong form, a surrogate, beyond
// U+10FFFF, cut short) gives U+FFFD of its own, so no byte is dropped silently.
char32_t nextCodePoint(const std::string& text, size_t at, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  int more = 0;
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range; it alone tells the bad forms apart
  if (lead >= 0xC2 && lead <= 0xDF) more = 1;
  else if (lead >= 0xE0 && lead <= 0xEF) more = 2, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) more = 3, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0xFFFD;
  // The lead's payload mask shrinks with the length: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. Lead 0xC3 then 0xA9 gives 0x03 << 6 | 0x29 = 0xE9.
  char32_t cp = lead & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    // A cut-short sequence yields U+FFFD with length still 1, so the following bytes are examined
    // again as leads.
    if (at + k >= text.size()) return 0xFFFD;
    const uint8_t next = byte(at + k);
    // Only the second byte has the tight range; later bytes just need the 10xxxxxx form.
    if (k == 1 ? next < low || next > high : (next & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (next & 0x3F);
  }
  length = static_cast<size_t>(more) + 1;
  return cp;
}

}  // namespace

std::u16string toWideText(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  // length is always at least 1 after nextCodePoint, so the loop advances and ends.
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t cp = nextCodePoint(text, at, length);
    if (cp < 0x10000) {
      wide.push_back(static_cast<char16_t>(cp));
    } else {
      // Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200
      // = 0xDE00.
      wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

void opaquePixelsFromRows(const uint8_t* firstRow, ptrdiff_t step, int bitCount, int width, int height,
                          uint8_t* out, ptrdiff_t outStep) {
  // 3 or 4 bytes a pixel; only the first three (B, G, R) are read.
  const int bpp = bitCount / 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = firstRow + static_cast<ptrdiff_t>(y) * step;
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * outStep);
    for (int x = 0; x < width; ++x, in += bpp)
      to[x] = 0xFF000000u | static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[0];
  }
}

PictureBytes bmpFromPixelRows(const uint8_t* firstRow, ptrdiff_t step, int width, int height, int bitCount) {
  // Any bitCount other than 24 gives a 32-bit BMP.
  PictureBytes picture = makeBlankBmp(width, height, bitCount == 24 ? 24 : 32);
  const auto info = readBmpInfo(picture);
  if (!info) return {};
  uint8_t* data = picture.mutableData();
  // Bounds come from the BMP's own sides, and input rows are read as 32-bit words whatever
  // bitCount says.
  for (int y = 0; y < info->height; ++y) {
    uint8_t* out = data + info->rowOffset(y);
    const auto* in = reinterpret_cast<const uint32_t*>(firstRow + static_cast<ptrdiff_t>(y) * step);
    if (info->bitCount == 32) {  // B, G, R, 0xFF on little-endian; BMP rows lie 2 bytes off 4
      std::memcpy(out, in, static_cast<size_t>(info->width) * 4);
      // The copied fourth byte is overwritten so every pixel is opaque.
      for (int x = 0; x < info->width; ++x) out[4 * x + 3] = 0xFF;
      continue;
    }
    for (int x = 0; x < info->width; ++x, out += 3) {
      // For 24-bit output each word's low three bytes become B, G, R.
      out[0] = static_cast<uint8_t>(in[x]);
      out[1] = static_cast<uint8_t>(in[x] >> 8);
      out[2] = static_cast<uint8_t>(in[x] >> 16);
    }  // the row padding stays zero from makeBlankBmp
  }
  return picture;
}
