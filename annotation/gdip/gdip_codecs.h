// Image formats and encoders of the drawing layer, and the text conversions around them.
//
// GUIDs travel as registry-form text: 38 characters, braces included, upper-case hexadecimal,
// "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}". Unparsable text gives the all-zero GUID, and a format
// that no encoder writes gives the empty clsid text "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "annotation/gdip/gdip_native.h"
#include "ui/picture.h"

// One entry of the encoder list.
struct ImageCodecRecord {
  std::string clsid;              // the encoder's id, registry-form text
  std::string formatId;           // the image format it writes, registry-form text
  std::string codecName;
  std::string dllName;            // always empty: the encoders are built in
  std::string formatDescription;  // "BMP", "JPEG", "PNG"
  std::string filenameExtension;  // "*.BMP;*.DIB", ...
  std::string mimeType;
  int32_t flags = 0;              // encoder | decoder | supports bitmaps | built in
  int32_t version = 0;
  int32_t signatureCount = 0;
  int32_t signatureSize = 0;
  std::vector<uint8_t> signaturePattern;  // signatureCount * signatureSize bytes
  std::vector<uint8_t> signatureMask;     // as long as the pattern
};

// The standard image-format ids of the formats this layer reads.
extern const Guid kImageFormatBmp;
extern const Guid kImageFormatJpeg;
extern const Guid kImageFormatPng;

// Replaces the list with the encoders and returns their count (status Ok).
int listEncoders(std::vector<ImageCodecRecord>& list);
// The clsid of the first encoder writing formatId (compared exactly), or "".
std::string encoderForFormat(const std::string& formatId);
std::string guidToText(const Guid& guid);
Guid textToGuid(const std::string& text);
// UTF-8 to UTF-16. Texts are UTF-8 throughout the program.
std::u16string toWideText(const std::string& text);

// The encoders' clsids, which pick the format gdipSaveImageToStream writes.
extern const Guid kBmpEncoderClsid;
extern const Guid kJpegEncoderClsid;
extern const Guid kPngEncoderClsid;

// Pixel rows for the platforms' image records. A row of 32-bit pixels holds B, G, R and a fourth
// byte that is not read; rows lie `step` bytes apart, negative for rows stored bottom-up.

// 24- or 32-bit rows (B, G, R[, unused]) as opaque 32-bit pixels 0xFFRRGGBB into `out`.
void opaquePixelsFromRows(const uint8_t* firstRow, ptrdiff_t step, int bitCount, int width, int height,
                          uint8_t* out, ptrdiff_t outStep);
// A BMP of our layout (see ui/picture.h), 24 bits or else 32, of 32-bit pixel rows; 32-bit
// pixels are written opaque (fourth byte 0xFF). Empty for sides the layout refuses.
PictureBytes bmpFromPixelRows(const uint8_t* firstRow, ptrdiff_t step, int width, int height, int bitCount);
