// Image formats and encoders of the drawing layer, and the text conversions around them.
//
// GUIDs travel as registry-form text: 38 characters, braces included, upper-case hexadecimal,
// "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}". Unparsable text gives the all-zero GUID, and a format
// that no encoder writes gives the empty clsid text "".
#pragma once

#include <QImage>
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

// Decoding for the image loader: BMP, PNG and JPEG bytes into an image that the painter can draw
// on (opaque pictures as QImage::Format_RGB32). Unknown or broken bytes give a null image.
struct LoadedImage {
  QImage image;
  Guid rawFormat{};
  int bmpBitCount = 32;
};
LoadedImage decodeImage(const PictureBytes& bytes);
// Encoding with the encoder of the given clsid; an unknown clsid or a failure gives empty bytes.
PictureBytes encodeImage(const QImage& image, int bmpBitCount, const Guid& encoderClsid);
