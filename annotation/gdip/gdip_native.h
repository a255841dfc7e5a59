// The native drawing objects behind the wrapper classes, and the flat calls that make, use and
// release them. This is the layer the wrappers treat as the platform's drawing library: every
// call returns a status (kGdipOk on success) and never throws, prints or shows anything.
//
// Coordinates are floats in pixels of the target image with pixel centres on integer
// coordinates: a 1-pixel line from (0, 2) to (5, 2) covers exactly row 2, so odd pen widths at
// integer coordinates give crisp edges. Pen widths are pixels. Colours are ARGB, alpha in the top
// byte. Images are drawn at their natural size, one image pixel to one target pixel.
//
// Natives are created with new by the create calls and freed only by the matching delete call.
// Every call accepts a null or wrongly typed object and answers kGdipInvalidParameter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ui/geometry.h"
#include "ui/picture.h"

// Status values of the drawing layer.
constexpr int kGdipOk = 0;
constexpr int kGdipGenericError = 1;
constexpr int kGdipInvalidParameter = 2;
constexpr int kGdipOutOfMemory = 3;
constexpr int kGdipUnknownImageFormat = 13;
constexpr int kGdipFontFamilyNotFound = 14;

// Line caps of a pen end.
constexpr int kLineCapFlat = 0;
constexpr int kLineCapSquare = 1;
constexpr int kLineCapRound = 2;
constexpr int kLineCapTriangle = 3;
constexpr int kLineCapCustom = 0xFF;  // set by the custom-cap calls, refused by the plain ones

// Font style bits, added together.
constexpr int kFontStyleBold = 1;
constexpr int kFontStyleItalic = 2;
constexpr int kFontStyleUnderline = 4;
constexpr int kFontStyleStrikeout = 8;

constexpr int kSmoothingAntiAlias = 4;

using Guid = std::array<uint8_t, 16>;  // Data1, Data2, Data3 little-endian, then Data4

// Base of every native object; counts the live ones so tests can see leaks and double frees.
struct GpNative {
  GpNative();
  GpNative(const GpNative&);
  GpNative& operator=(const GpNative&) = default;
  virtual ~GpNative();
};

// The kinds of native object. What each holds belongs to the platform's implementation, which
// derives its own records from these (platform/qt over QPainter, platform/win32/core over
// GDI+); the rest of the program only passes them around and tells them apart.
struct GpPath : GpNative {};
// Carries no settings: text is always laid out with the default layout.
struct GpStringFormat : GpNative {};
struct GpImage : GpNative {
  Guid rawFormat{};  // format the image was decoded from
  int bmpBitCount = 32;  // for BMP sources: 24 stays 24, anything else is written as 32
};
struct GpGraphics : GpNative {};
struct GpCustomLineCap : GpNative {};
struct GpPen : GpNative {};
struct GpBrush : GpNative {};
struct GpFontFamily : GpNative {};
// Only ever passed as null, which stands for the installed fonts.
struct GpFontCollection : GpNative {};
struct GpFont : GpNative {};
// The coverage of a translucent polyline drawn a point at a time over a picture (see
// gdipExtendLinesI).
struct GpStrokeMask : GpNative {};

// Memory that a stream reads from or writes into. The bytes are a PictureBytes, whose buffer is
// never written while shared, so handing a picture to a block is as good as copying it.
struct GpMemoryBlock {
  PictureBytes bytes;
  size_t size = 0;  // bytes in use
};

struct GpStream {
  GpMemoryBlock* block = nullptr;
  bool deleteBlockOnRelease = false;
  size_t position = 0;
};

// Counters for tests.
int gdipLiveNatives();
int gdipLiveMemoryBlocks();
int gdipLiveStreams();
long long gdipCallCount();  // drawing-layer calls made so far (memory and stream calls excluded)
// Every flat call counts itself here first, in each platform's implementation.
void countGdipCall();

// What every platform's flat calls share: the native of the given type (null for null or another
// type), the delete calls, and which caps the plain cap calls accept.
template <class T>
T* nativeAs(GpNative* object) {
  return dynamic_cast<T*>(object);
}
template <class T>
int deleteNative(GpNative* object) {
  countGdipCall();
  T* typed = nativeAs<T>(object);
  if (!typed) return kGdipInvalidParameter;
  delete typed;
  return kGdipOk;
}
inline bool simpleCap(int cap) { return cap >= kLineCapFlat && cap <= kLineCapTriangle; }

// Memory blocks and streams over them.
GpMemoryBlock* allocMemoryBlock();
void freeMemoryBlock(GpMemoryBlock* block);
GpStream* createStreamOnBlock(GpMemoryBlock* block, bool deleteBlockOnRelease);
void releaseStream(GpStream* stream);  // frees the block too when the stream owns it
void writeStream(GpStream* stream, const PictureBytes& bytes);

// Paths.
int gdipCreatePath(int fillMode, GpPath** path);
int gdipDeletePath(GpNative* path);
int gdipAddPathPolygon(GpNative* path, const PointF* points, int count);

int gdipDeleteStringFormat(GpNative* format);

// Images. Saving picks the encoder by its clsid (see gdip_codecs.h).
int gdipLoadImageFromStream(GpStream* stream, GpImage** image);
int gdipDisposeImage(GpNative* image);
int gdipGetImageRawFormat(GpNative* image, Guid* format);
int gdipSaveImageToStream(GpNative* image, GpStream* stream, const Guid& encoderClsid);
// A new image of width x height from rows of 24- or 32-bit pixels (B, G, R[, unused]) that start
// at scan0 and lie stride bytes apart (negative for bottom-up rows). The image owns a copy of
// the pixels, opaque, and encodes as a 32-bit BMP: what loading a 32-bit BMP of these rows
// gives, without that BMP being made.
int gdipCreateBitmapFromScan0(int width, int height, ptrdiff_t stride, int bitCount, const uint8_t* scan0,
                              GpImage** image);
// A new image with the same pixels and format as the source.
int gdipCloneImage(GpNative* image, GpImage** clone);
// Copies the pixels of a box of source into the same box of target, byte for byte. Both images
// must have the same size and pixel format; the box is clipped to them.
int gdipCopyImageArea(GpNative* target, GpNative* source, int x, int y, int width, int height);
// Writes a box of the image into the same box of a 32-bit BMP of the image's size, in place.
int gdipWriteImageAreaToBmp(GpNative* image, uint8_t* bmp, const BmpInfo& info, int x, int y, int width, int height);

// Growing polylines.
int gdipCreateStrokeMask(GpNative* image, GpStrokeMask** mask);  // nothing covered, the image's size
int gdipDeleteStrokeMask(GpNative* mask);
// Shows on the graphics' image `base` with the polyline through all `count` points stroked over
// it once, as gdipDrawLinesI on base would, when the mask's earlier calls drew the first of these
// points: only what the new points change is drawn, the rest of the image is left as it is. The
// line's corners and round caps come from the same stroker as gdipDrawLinesI's. Only a pixel
// where the edges of two distant parts of the line meet may differ: it takes the larger of their
// two coverages, where gdipDrawLinesI adds them up to the whole pixel. The pen must be wider than
// 0, of one solid colour, with round ends; the image and base must be 32-bit pictures of the
// mask's size.
int gdipExtendLinesI(GpNative* graphics, GpNative* pen, GpNative* base, GpNative* mask, const Point* points, int count);

// Graphics.
int gdipGetImageGraphicsContext(GpNative* image, GpGraphics** graphics);
int gdipDeleteGraphics(GpNative* graphics);
int gdipSetSmoothingMode(GpNative* graphics, int mode);
int gdipGetSmoothingMode(GpNative* graphics, int* mode);
// The area drawn since the last take (clipped to the target; empty when nothing was drawn), then
// starts a new one.
int gdipTakeTouchedArea(GpNative* graphics, PixelBox* area);
int gdipDrawRectangle(GpNative* graphics, GpNative* pen, float x, float y, float width, float height);
int gdipDrawLine(GpNative* graphics, GpNative* pen, float x1, float y1, float x2, float y2);
int gdipDrawEllipse(GpNative* graphics, GpNative* pen, float x, float y, float width, float height);
int gdipDrawImage(GpNative* graphics, GpNative* image, float x, float y);
int gdipDrawLinesI(GpNative* graphics, GpNative* pen, const Point* points, int count);
// Texts are UTF-16 with an explicit length in units.
int gdipDrawString(GpNative* graphics, const char16_t* text, int length, GpNative* font, const RectF* layout,
                   GpNative* format, GpNative* brush);
int gdipMeasureString(GpNative* graphics, const char16_t* text, int length, GpNative* font, const RectF* layout,
                      GpNative* format, RectF* bounds);

// Pens and caps. Unit 0 (world units, which are pixels here) is the only unit accepted.
int gdipCreatePen1(uint32_t argb, float width, int unit, GpPen** pen);
int gdipCreatePen2(GpNative* brush, float width, int unit, GpPen** pen);
int gdipDeletePen(GpNative* pen);
int gdipSetPenStartCap(GpNative* pen, int cap);
int gdipSetPenEndCap(GpNative* pen, int cap);
int gdipSetPenCustomStartCap(GpNative* pen, GpNative* cap);
int gdipSetPenCustomEndCap(GpNative* pen, GpNative* cap);
int gdipCreateCustomLineCap(GpNative* fillPath, GpNative* strokePath, int baseCap, float baseInset,
                            GpCustomLineCap** cap);
int gdipCreateAdjustableArrowCap(float height, float width, bool filled, GpCustomLineCap** cap);
int gdipDeleteCustomLineCap(GpNative* cap);

// Brushes.
int gdipCreateTexture(GpNative* image, int wrapMode, GpBrush** brush);
int gdipCreateSolidFill(uint32_t argb, GpBrush** brush);
int gdipDeleteBrush(GpNative* brush);

// Fonts. A face name is as the program uses it: its Chinese Windows faces are found as such on
// Windows and through their installed twins elsewhere.
int gdipCreateFontFamilyFromName(const char16_t* name, GpNative* collection, GpFontFamily** family);
int gdipDeleteFontFamily(GpNative* family);
int gdipCreateFont(GpNative* family, float emSize, int style, int unit, GpFont** font);
int gdipDeleteFont(GpNative* font);
// What a font was made with: its style bits and its em size in pixels.
int gdipGetFontStyle(GpNative* font, int* style);
int gdipGetFontSize(GpNative* font, float* emSize);
