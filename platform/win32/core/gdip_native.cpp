// The drawing layer over the GDI+ flat API: the flat calls of annotation/gdip/gdip_native.h.
// GDI+ does the drawing; what is added here is the layer's own contract: every null or wrongly
// typed object answers kGdipInvalidParameter before GDI+ sees it, images keep the format they
// were read from, and every drawing call keeps the area it touched.
#include "platform/win32/core/gdip_win32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "annotation/gdip/gdip_codecs.h"
#include "annotation/gdip/gdip_runtime.h"

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

// ---- shared by the files of the layer -----------------------------------------------------------

SharedBitmap shareBitmap(gp::GpBitmap* bitmap) {
  // A null bitmap gives an empty handle, so the disposing deleter only ever runs on a real bitmap.
  // Every copy of the handle shares that one bitmap, and it is disposed once, when the last copy
  // goes.
  if (!bitmap) return {};
  return SharedBitmap(bitmap, [](gp::GpBitmap* b) { GdipDisposeImage(b); });
}

// With a stride of 0 and no scan0, GDI+ allocates and owns the pixel memory itself. Any failure
// answers null, which each caller checks before using the bitmap.
gp::GpBitmap* newBitmap(int width, int height, gp::PixelFormat format) {
  gp::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap) != gp::Ok) return nullptr;
  return bitmap;
}

// Answers 0 when GDI+ cannot tell, because format starts at 0 and a failed call leaves it there.
// Callers that compare formats then see a mismatch.
gp::PixelFormat pixelFormatOf(gp::GpImage* image) {
  gp::PixelFormat format = 0;
  GdipGetImagePixelFormat(image, &format);
  return format;
}

// Locks the box's rows in the asked format for the object's lifetime. A null bitmap or an empty
// box never reaches GdipBitmapLockBits, and locked() then answers false.
LockedRows::LockedRows(gp::GpBitmap* bitmap, const PixelBox& box, UINT mode, gp::PixelFormat format)
    : bitmap_(bitmap) {
  const gp::Rect rect(box.x, box.y, box.w, box.h);
  locked_ = bitmap && !box.empty() && GdipBitmapLockBits(bitmap, &rect, mode, format, &data_) == gp::Ok;
}

// Only a successful lock is undone, so an object whose lock failed can be destroyed without
// touching the bitmap.
LockedRows::~LockedRows() {
  if (locked_) GdipBitmapUnlockBits(bitmap_, &data_);
}

// Each wrapper owns exactly one GDI+ object and deletes it with the matching flat call when the
// wrapper is deleted.
WinPath::~WinPath() { GdipDeletePath(path); }
WinGraphics::~WinGraphics() { GdipDeleteGraphics(graphics); }
WinCustomLineCap::~WinCustomLineCap() { GdipDeleteCustomLineCap(cap); }
WinPen::~WinPen() { GdipDeletePen(pen); }
WinBrush::~WinBrush() { GdipDeleteBrush(brush); }
WinFontFamily::~WinFontFamily() { GdipDeleteFontFamily(family); }
WinFont::~WinFont() { GdipDeleteFont(font); }

// The layer's status codes are GDI+'s own numbers, so a GDI+ status passes through unchanged as an
// int.
int statusOf(gp::GpStatus status) { return static_cast<int>(status); }

// Widens a float box to whole pixels, with a margin for antialiasing. For left 10.5 and right
// 20.5, x0 is 10 - 1 = 9 and x1 is 21 + 2 = 23, so the box is 14 pixels wide, covering pixels 9 to
// 22.
PixelBox pixelsAround(float left, float top, float right, float bottom) {
  const int x0 = static_cast<int>(std::floor(left)) - 1, y0 = static_cast<int>(std::floor(top)) - 1;
  const int x1 = static_cast<int>(std::ceil(right)) + 2, y1 = static_cast<int>(std::ceil(bottom)) + 2;
  return {x0, y0, x1 - x0, y1 - y0};
}

// The area is first clipped to the target image, so ink drawn off the image never widens the
// recorded area. The area then grows by union until gdipTakeTouchedArea empties it.
void touch(WinGraphics& graphics, const PixelBox& area) {
  graphics.touched = unite(graphics.touched, intersect(area, {0, 0, graphics.width, graphics.height}));
}

// Only consecutive repeats are dropped. For example (1,1), (1,1), (2,2), (1,1) becomes (1,1),
// (2,2), (1,1). If count is 0 the result is empty.
std::vector<gp::Point> distinctPoints(const Point* points, int count) {
  std::vector<gp::Point> line;
  line.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const gp::Point p(points[i].x, points[i].y);
    // Comparing with the last kept point, rather than all of them, keeps a path that returns to an
    // earlier point.
    if (line.empty() || !p.Equals(line.back())) line.push_back(p);
  }
  return line;
}

namespace {

// How far a plain cap reaches from the line's end point, in pen widths.
float capReach(int cap, float customReach) {
  // A square cap reaches half a pen width along the line and half a width across it. Its corner is
  // therefore sqrt(0.5), about 0.71 widths, from the end point.
  if (cap == kLineCapCustom) return customReach;
  return cap == kLineCapSquare ? 0.71f : 0.5f;
}

// How far past its points a pen's stroke may cover: half its width beside the line, its caps,
// its mitred corners where the line has corners, and a pixel for the antialiased rim.
float penReach(const WinPen& pen, bool corners) {
  // A pen of width 0 or less is treated as 1 wide. That is the least that a drawn line covers.
  const float width = pen.width > 0 ? pen.width : 1;
  float reach = width * std::max(capReach(pen.startCap, pen.startReach), capReach(pen.endCap, pen.endReach));
  if (corners) {
    gp::REAL limit = 10;
    // If the limit cannot be read, the value stays at 10. A limit below 1 counts as 1 in the max
    // below.
    GdipGetPenMiterLimit(pen.pen, &limit);
    reach = std::max(reach, width * std::max<float>(limit, 1));
  }
  // Example: a 3 wide pen with round caps reaches 1.5. With corners and a mitre limit of 10 it
  // reaches 30. The extra pixel makes these 2.5 and 31.
  return reach + 1;
}

// Takes the bounding box of the points, grown by reach on every side. It reads points[0]
// unconditionally, so callers pass at least one point.
template <class P>
PixelBox pointsArea(const P* points, int count, float reach) {
  float left = points[0].X, top = points[0].Y, right = left, bottom = top;
  for (int i = 1; i < count; ++i) {
    left = std::min<float>(left, points[i].X), right = std::max<float>(right, points[i].X);
    top = std::min<float>(top, points[i].Y), bottom = std::max<float>(bottom, points[i].Y);
  }
  return pixelsAround(left - reach, top - reach, right + reach, bottom + reach);
}

// ---- images --------------------------------------------------------------------------------------

bool startsWith(const PictureBytes& bytes, std::initializer_list<uint8_t> magic) {
  // A magic sequence longer than the bytes answers false, before any byte is read.
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.data());
}

// The new image takes ownership of the bitmap through a shared handle. rawFormat and bmpBitCount
// record what the image was read as, which later answers the format query and chooses the saved
// BMP layout.
WinImage* imageOf(gp::GpBitmap* bitmap, int width, int height, const Guid& rawFormat, int bmpBitCount) {
  auto* image = new WinImage;
  image->bitmap = shareBitmap(bitmap);
  image->width = width;
  image->height = height;
  image->rawFormat = rawFormat;
  image->bmpBitCount = bmpBitCount;
  return image;
}

// A new opaque image of 24- or 32-bit rows (B, G, R[, unused]).
gp::GpBitmap* bitmapOfRows(const uint8_t* firstRow, ptrdiff_t step, int bitCount, int width, int height) {
  // The bitmap is always 32bppRGB, whether the rows hold 24 or 32 bits. 24-bit sources are widened
  // by opaquePixelsFromRows.
  gp::GpBitmap* bitmap = newBitmap(width, height, PixelFormat32bppRGB);
  if (!bitmap) return nullptr;
  {
    // The block around the lock makes sure the rows are unlocked before the bitmap is returned.
    // Without it, the caller would get a bitmap that is still locked.
    LockedRows rows(bitmap, {0, 0, width, height}, gp::ImageLockModeWrite, PixelFormat32bppRGB);
    if (!rows.locked()) {
      GdipDisposeImage(bitmap);
      return nullptr;
    }
    // A negative step walks bottom-up BMP rows upward in memory, starting from the topmost picture
    // row.
    opaquePixelsFromRows(firstRow, step, bitCount, width, height, rows.row(0), rows.stride());
  }
  return bitmap;
}

// Straight ARGB pixels into a new image; premultiplied when any pixel is translucent, which
// GDI+ draws fastest and Qt's twin does too.
gp::GpBitmap* bitmapOfPixels(const DecodedPicture& picture, bool translucent) {
  // The stored format is premultiplied, but the lock below asks for straight ARGB. GDI+ converts
  // the written rows to premultiplied when they are unlocked.
  gp::GpBitmap* bitmap = newBitmap(picture.width, picture.height, translucent ? PixelFormat32bppPARGB : PixelFormat32bppRGB);
  if (!bitmap) return nullptr;
  {
    LockedRows rows(bitmap, {0, 0, picture.width, picture.height}, gp::ImageLockModeWrite,
                    translucent ? PixelFormat32bppARGB : PixelFormat32bppRGB);
    if (!rows.locked()) {
      GdipDisposeImage(bitmap);
      return nullptr;
    }
    // The decoded pixels are packed at exactly width entries per row. The bitmap's rows may be
    // padded, so each row is copied separately at its own stride.
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(rows.row(y), picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                  static_cast<size_t>(picture.width) * 4);
  }
  return bitmap;
}

// BMP, PNG and JPEG bytes as an image that GDI+ can draw on. BMP rows go straight into the
// bitmap: this runs on every committed stroke at full-screen size.
int loadImage(const PictureBytes& bytes, GpImage** image) {
  // Only the two-byte BM signature picks this branch. Every other input is left for decodePicture
  // to recognise.
  if (startsWith(bytes, {'B', 'M'})) {
    const auto info = readBmpInfo(bytes);
    if (!info) return kGdipUnknownImageFormat;
    gp::GpBitmap* bitmap = nullptr;
    // Rows of 24 or more bits are read in place. Lower bit counts, with colour tables, are
    // expanded by the generic decoder first.
    if (info->bitCount >= 24) {
      const ptrdiff_t step = info->bottomUp ? -static_cast<ptrdiff_t>(info->stride) : info->stride;
      bitmap = bitmapOfRows(bytes.data() + info->rowOffset(0), step, info->bitCount, info->width, info->height);
    } else {
      const DecodedPicture decoded = decodePicture(bytes);
      if (decoded.empty()) return kGdipUnknownImageFormat;
      bitmap = bitmapOfPixels(decoded, false);
    }
    // A null here means that the bitmap could not be created or locked. It is reported as lack of
    // memory.
    if (!bitmap) return kGdipOutOfMemory;
    *image = imageOf(bitmap, info->width, info->height, kImageFormatBmp, info->bitCount == 24 ? 24 : 32);
    return kGdipOk;
  }
  const DecodedPicture decoded = decodePicture(bytes);
  if (decoded.empty()) return kGdipUnknownImageFormat;
  // Only PNG is searched for translucent pixels. Any other decoded picture is stored opaque and is
  // labelled as JPEG.
  const bool png = startsWith(bytes, {0x89, 'P', 'N', 'G'});
  // A pixel value below 0xFF000000 has an alpha byte under 255. A single such pixel makes the
  // whole image premultiplied.
  const bool translucent =
      png && std::any_of(decoded.pixels.begin(), decoded.pixels.end(), [](uint32_t p) { return p < 0xFF000000u; });
  // Decoded pictures always record a bmpBitCount of 32, so a BMP saved from them later has four
  // bytes per pixel.
  gp::GpBitmap* bitmap = bitmapOfPixels(decoded, translucent);
  if (!bitmap) return kGdipOutOfMemory;
  *image = imageOf(bitmap, decoded.width, decoded.height, png ? kImageFormatPng : kImageFormatJpeg, 32);
  return kGdipOk;
}

// Our BMP layout from the image's rows: GDI+'s own BMP encoder writes a fourth byte of 0 and a
// resolution, and the program compares pictures byte for byte.
PictureBytes saveBmp(const WinImage& image) {
  // Reading as 32bppRGB gives four bytes per pixel for every stored format. bmpFromPixelRows then
  // writes either 24 or 32 bits, as the image was read.
  LockedRows rows(image.bitmap.get(), {0, 0, image.width, image.height}, gp::ImageLockModeRead, PixelFormat32bppRGB);
  if (!rows.locked()) return {};
  // If the lock fails, the result is empty. gdipSaveImageToStream answers an empty result with
  // kGdipInvalidParameter.
  return bmpFromPixelRows(rows.row(0), rows.stride(), image.width, image.height, image.bmpBitCount);
}

// ---- drawing -------------------------------------------------------------------------------------

struct Drawing {
  // Either pointer is null when its object is missing or is not of that kind. Every caller checks
  // both before drawing.
  WinGraphics* graphics;
  WinPen* pen;
};

// Converts both handles at once, so each drawing call checks both with a single condition.
Drawing withPen(GpNative* graphicsObject, GpNative* penObject) {
  return {nativeAs<WinGraphics>(graphicsObject), nativeAs<WinPen>(penObject)};
}

// A rectangle or ellipse of no size, or a line that does not leave its point, is a dot of the
// pen's width in the shape of its ends: a click with the tool leaves a mark.
int fillDot(WinGraphics& graphics, const WinPen& pen, float x, float y, bool round) {
  // The dot is centred on the point and is one pen width across. A pen 4 wide at (10,10) fills the
  // square from 8 to 12 on each axis.
  const float width = pen.width > 0 ? pen.width : 1, r = width / 2;
  gp::GpBrush* brush = nullptr;
  // The pen's fill comes back as a brush of its own. It is deleted right after the fill, whether
  // or not the fill succeeded.
  gp::GpStatus status = GdipGetPenBrushFill(pen.pen, &brush);
  if (status != gp::Ok) return statusOf(status);
  status = round ? GdipFillEllipse(graphics.graphics, brush, x - r, y - r, width, width)
                 : GdipFillRectangle(graphics.graphics, brush, x - r, y - r, width, width);
  GdipDeleteBrush(brush);
  // The area is recorded even when the fill failed. The recorded area may be larger than what was
  // drawn, but is never smaller.
  touch(graphics, pixelsAround(x - r, y - r, x + r, y + r));
  return statusOf(status);
}

// A line whose points are all one point: the dot its ends make (none for flat ends).
int lineDot(WinGraphics& graphics, const WinPen& pen, float x, float y) {
  // A custom end cap has no dot shape, so the start cap decides. If both are custom or flat,
  // nothing is drawn and the call still answers kGdipOk.
  const int cap = pen.endCap == kLineCapCustom ? pen.startCap : pen.endCap;
  if (cap == kLineCapRound) return fillDot(graphics, pen, x, y, true);
  if (cap == kLineCapSquare) return fillDot(graphics, pen, x, y, false);
  return kGdipOk;
}

// Positive sides: the box's corner moves where a negative side points.
void normalise(float& x, float& y, float& width, float& height) {
  // For example, x 10 and width -4 become x 6 and width 4. The box covers the same pixels.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
}

// Shared by rectangles and ellipses. Both are bounded by the same box, so one touched area serves
// both.
int drawOutline(GpNative* graphicsObject, GpNative* penObject, float x, float y, float width, float height,
                bool ellipse) {
  auto [graphics, pen] = withPen(graphicsObject, penObject);
  if (!graphics || !pen) return kGdipInvalidParameter;
  normalise(x, y, width, height);
  // Only a box of no size at all becomes a dot. A box with zero width but some height still goes
  // to GDI+ as a line.
  if (width == 0 && height == 0) return fillDot(*graphics, *pen, x, y, ellipse);
  const gp::GpStatus status = ellipse ? GdipDrawEllipse(graphics->graphics, pen->pen, x, y, width, height)
                                      : GdipDrawRectangle(graphics->graphics, pen->pen, x, y, width, height);
  // A pen 2 wide reaches 2 × 0.71 + 1 = 2.42 pixels beyond the box on each side. Taking the square
  // corner's reach for ellipses too over-covers them, but never under-covers.
  const float reach = (pen->width > 0 ? pen->width : 1) * 0.71f + 1;  // a square corner's miter
  touch(*graphics, pixelsAround(x - reach, y - reach, x + width + reach, y + height + reach));
  return statusOf(status);
}

}  // namespace

// ---- paths and formats --------------------------------------------------------------------------

int gdipCreatePath(int fillMode, GpPath** path) {
  // Every public call is counted first, including calls that end up rejecting their arguments.
  countGdipCall();
  // The output is cleared once the pointer is known to be usable. Every later failure then leaves
  // the caller with null.
  if (!path) return kGdipInvalidParameter;
  *path = nullptr;
  // These are GDI+'s FillModeAlternate (0) and FillModeWinding (1). Any other number is refused
  // before GDI+ sees it.
  if (fillMode != 0 && fillMode != 1) return kGdipInvalidParameter;
  gp::GpPath* native = nullptr;
  const gp::GpStatus status = GdipCreatePath(static_cast<gp::FillMode>(fillMode), &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinPath;
  created->path = native;
  *path = created;
  return kGdipOk;
}

// Deletion goes through deleteNative for the wrapper's own type, so a handle of another kind is
// not deleted as a path.
int gdipDeletePath(GpNative* path) { return deleteNative<WinPath>(path); }

int gdipAddPathPolygon(GpNative* object, const PointF* points, int count) {
  countGdipCall();
  WinPath* path = nativeAs<WinPath>(object);
  // A polygon needs at least three corners. Fewer is refused rather than passed on to GDI+.
  if (!path || !points || count < 3) return kGdipInvalidParameter;
  std::vector<gp::PointF> native;
  native.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) native.emplace_back(points[i].x, points[i].y);
  return statusOf(GdipAddPathPolygon(path->path, native.data(), count));
}

int gdipDeleteStringFormat(GpNative* format) { return deleteNative<GpStringFormat>(format); }

// ---- images -------------------------------------------------------------------------------------

int gdipLoadImageFromStream(GpStream* stream, GpImage** image) {
  countGdipCall();
  if (!image) return kGdipInvalidParameter;
  *image = nullptr;
  // A stream without a data block has no bytes to read, so it is refused after the output has been
  // cleared.
  if (!stream || !stream->block) return kGdipInvalidParameter;
  return loadImage(stream->block->bytes, image);
}

int gdipDisposeImage(GpNative* image) { return deleteNative<WinImage>(image); }

// Answers the format the image was read as, not anything that GDI+ reports for the bitmap.
int gdipGetImageRawFormat(GpNative* object, Guid* format) {
  countGdipCall();
  WinImage* image = nativeAs<WinImage>(object);
  if (!image || !format) return kGdipInvalidParameter;
  *format = image->rawFormat;
  return kGdipOk;
}

int gdipSaveImageToStream(GpNative* object, GpStream* stream, const Guid& encoderClsid) {
  countGdipCall();
  WinImage* image = nativeAs<WinImage>(object);
  if (!image || !stream || !stream->block) return kGdipInvalidParameter;
  PictureBytes bytes;
  // A BMP goes through saveBmp, so the exact byte layout is kept. PNG and JPEG use GDI+'s encoders
  // on the bitmap. Any other clsid leaves bytes empty.
  if (encoderClsid == kBmpEncoderClsid) bytes = saveBmp(*image);
  else if (encoderClsid == kPngEncoderClsid || encoderClsid == kJpegEncoderClsid)
    bytes = encodeWithGdiplus(image->bitmap.get(), encoderClsid);
  // An encoder that produced no bytes also lands here and gets the same answer.
  if (bytes.empty()) return kGdipInvalidParameter;  // no encoder of that clsid
  writeStream(stream, bytes);
  return kGdipOk;
}

// Copies the caller's rows at once, so scan0 need not stay valid after the call. A negative stride
// reads bottom-up rows.
int gdipCreateBitmapFromScan0(int width, int height, ptrdiff_t stride, int bitCount, const uint8_t* scan0,
                              GpImage** image) {
  countGdipCall();
  if (!image) return kGdipInvalidParameter;
  *image = nullptr;
  // Only 24- and 32-bit rows are taken, with at least one pixel in each direction. Anything else
  // is refused before any memory is allocated.
  if (!scan0 || width < 1 || height < 1 || (bitCount != 24 && bitCount != 32)) return kGdipInvalidParameter;
  // The image is labelled BMP with 32 bits, whichever bit count the rows came in.
  gp::GpBitmap* bitmap = bitmapOfRows(scan0, stride, bitCount, width, height);
  if (!bitmap) return kGdipOutOfMemory;
  *image = imageOf(bitmap, width, height, kImageFormatBmp, 32);
  return kGdipOk;
}

// The clone copies the pixels into a bitmap of its own. Drawing on either image then leaves the
// other as it was.
int gdipCloneImage(GpNative* object, GpImage** clone) {
  countGdipCall();
  if (!clone) return kGdipInvalidParameter;
  *clone = nullptr;
  WinImage* image = nativeAs<WinImage>(object);
  if (!image) return kGdipInvalidParameter;
  gp::GpBitmap* copy = nullptr;
  // The whole image is copied in its current pixel format. rawFormat and bmpBitCount carry over,
  // so the clone saves exactly like the original.
  const gp::GpStatus status = GdipCloneBitmapAreaI(0, 0, image->width, image->height, pixelFormatOf(image->bitmap.get()),
                                                   image->bitmap.get(), &copy);
  if (status != gp::Ok) return statusOf(status);
  *clone = imageOf(copy, image->width, image->height, image->rawFormat, image->bmpBitCount);
  return kGdipOk;
}

// Both images must match in size and in their 32-bit format. That lets each row be copied as raw
// bytes without conversion.
int gdipCopyImageArea(GpNative* targetObject, GpNative* sourceObject, int x, int y, int width, int height) {
  countGdipCall();
  WinImage* target = nativeAs<WinImage>(targetObject);
  WinImage* source = nativeAs<WinImage>(sourceObject);
  if (!target || !source) return kGdipInvalidParameter;
  const gp::PixelFormat format = pixelFormatOf(target->bitmap.get());
  // GetPixelFormatSize gives bits per pixel. Requiring 32 guarantees the four bytes per pixel that
  // the row copy assumes.
  if (target->width != source->width || target->height != source->height ||
      format != pixelFormatOf(source->bitmap.get()) || gp::GetPixelFormatSize(format) != 32)
    return kGdipInvalidParameter;
  // A box partly outside is clipped. For example, x -5 and width 20 on a 100-wide image become x 0
  // and width 15.
  const PixelBox box = intersect({x, y, width, height}, {0, 0, target->width, target->height});
  // Two handles that share one bitmap already hold the same pixels, so there is nothing to copy.
  if (box.empty() || target->bitmap == source->bitmap) return kGdipOk;
  LockedRows from(source->bitmap.get(), box, gp::ImageLockModeRead, format);
  LockedRows to(target->bitmap.get(), box, gp::ImageLockModeWrite, format);
  if (!from.locked() || !to.locked()) return kGdipGenericError;
  // Each locked row starts at the box's left edge, so box.w × 4 bytes is exactly the box's part of
  // the row.
  for (int row = 0; row < box.h; ++row) std::memcpy(to.row(row), from.row(row), static_cast<size_t>(box.w) * 4);
  return kGdipOk;
}

int gdipWriteImageAreaToBmp(GpNative* object, uint8_t* bmp, const BmpInfo& info, int x, int y, int width, int height) {
  countGdipCall();
  WinImage* image = nativeAs<WinImage>(object);
  if (!image || !bmp) return kGdipInvalidParameter;
  // The BMP must be a 32-bit one of the image's own size. The image must also be plain 32bppRGB,
  // so its bytes can be copied unchanged.
  if (info.bitCount != 32 || info.width != image->width || info.height != image->height ||
      pixelFormatOf(image->bitmap.get()) != PixelFormat32bppRGB)
    return kGdipInvalidParameter;
  // Only the part of the box inside the image is written. The rest of the BMP is left as it was.
  const PixelBox box = intersect({x, y, width, height}, {0, 0, image->width, image->height});
  if (box.empty()) return kGdipOk;
  LockedRows rows(image->bitmap.get(), box, gp::ImageLockModeRead, PixelFormat32bppRGB);
  if (!rows.locked()) return kGdipGenericError;
  for (int row = 0; row < box.h; ++row) {
    // rowOffset places each row, which takes care of whether the BMP is stored top-down or
    // bottom-up. The box's x then selects the column, at four bytes per pixel.
    uint8_t* out = bmp + info.rowOffset(box.y + row) + static_cast<size_t>(box.x) * 4;
    std::memcpy(out, rows.row(row), static_cast<size_t>(box.w) * 4);
    for (int i = 0; i < box.w; ++i) out[4 * i + 3] = 0xFF;  // GDI+ leaves the fourth byte as it likes
  }
  return kGdipOk;
}

// ---- graphics -----------------------------------------------------------------------------------

int gdipGetImageGraphicsContext(GpNative* object, GpGraphics** graphics) {
  // The graphics wrapper takes the output pointer and clears it before it checks the image. Every
  // failure therefore leaves a null context.
  countGdipCall();
  if (!graphics) return kGdipInvalidParameter;
  *graphics = nullptr;
  WinImage* image = nativeAs<WinImage>(object);
  if (!image) return kGdipInvalidParameter;
  gp::GpGraphics* native = nullptr;
  const gp::GpStatus status = GdipGetImageGraphicsContext(image->bitmap.get(), &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinGraphics;
  created->graphics = native;
  // The context holds its own share of the bitmap. Drawing still has a live target if the image is
  // disposed before the graphics.
  created->target = image->bitmap;
  created->width = image->width;
  created->height = image->height;
  *graphics = created;
  return kGdipOk;
}

int gdipDeleteGraphics(GpNative* graphics) { return deleteNative<WinGraphics>(graphics); }

// Modes outside 0 to 5 are refused before GDI+ is asked.
int gdipSetSmoothingMode(GpNative* object, int mode) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  if (!graphics || mode < 0 || mode > 5) return kGdipInvalidParameter;
  const gp::GpStatus status = GdipSetSmoothingMode(graphics->graphics, static_cast<gp::SmoothingMode>(mode));
  // The mode is stored only when GDI+ accepted it. The getter then reports the last mode that
  // actually took effect.
  if (status == gp::Ok) graphics->smoothingMode = mode;
  return statusOf(status);
}

// Answers the stored mode without asking GDI+. Before any set, that is whatever value the wrapper
// started with.
int gdipGetSmoothingMode(GpNative* object, int* mode) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  if (!graphics || !mode) return kGdipInvalidParameter;
  *mode = graphics->smoothingMode;
  return kGdipOk;
}

// Reading the area also clears it. Each call answers what was drawn since the previous one.
int gdipTakeTouchedArea(GpNative* object, PixelBox* area) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  if (!graphics || !area) return kGdipInvalidParameter;
  *area = graphics->touched.empty() ? PixelBox{} : graphics->touched;
  // The next drawing call starts a new area from nothing.
  graphics->touched = {};
  return kGdipOk;
}

// Both outline calls differ only in the shape flag. Dots and touched areas are handled in
// drawOutline.
int gdipDrawRectangle(GpNative* graphics, GpNative* pen, float x, float y, float width, float height) {
  countGdipCall();
  return drawOutline(graphics, pen, x, y, width, height, false);
}

int gdipDrawEllipse(GpNative* graphics, GpNative* pen, float x, float y, float width, float height) {
  countGdipCall();
  return drawOutline(graphics, pen, x, y, width, height, true);
}

// The touched area covers the two ends, grown by the pen's reach.
int gdipDrawLine(GpNative* graphicsObject, GpNative* penObject, float x1, float y1, float x2, float y2) {
  countGdipCall();
  auto [graphics, pen] = withPen(graphicsObject, penObject);
  if (!graphics || !pen) return kGdipInvalidParameter;
  // Exactly equal ends draw the pen's end shape as a dot, so a click with the line tool still
  // leaves a mark.
  if (x1 == x2 && y1 == y2) return lineDot(*graphics, *pen, x1, y1);
  const gp::GpStatus status = GdipDrawLine(graphics->graphics, pen->pen, x1, y1, x2, y2);
  const gp::PointF ends[] = {{x1, y1}, {x2, y2}};
  // A single segment has no corner, so no mitre is allowed for.
  touch(*graphics, pointsArea(ends, 2, penReach(*pen, false)));
  return statusOf(status);
}

// Repeated consecutive points are removed before drawing. A run of identical points is treated
// like a click.
int gdipDrawLinesI(GpNative* graphicsObject, GpNative* penObject, const Point* points, int count) {
  countGdipCall();
  auto [graphics, pen] = withPen(graphicsObject, penObject);
  if (!graphics || !pen || !points || count < 2) return kGdipInvalidParameter;
  // Points that all coincide collapse to one entry, which is then drawn as a dot.
  const std::vector<gp::Point> line = distinctPoints(points, count);
  // Since count is at least 2, line holds at least one point, so line[0] exists here.
  if (line.size() < 2) return lineDot(*graphics, *pen, static_cast<float>(line[0].X), static_cast<float>(line[0].Y));
  const auto n = static_cast<INT>(line.size());
  const gp::GpStatus status = GdipDrawLinesI(graphics->graphics, pen->pen, line.data(), n);
  // Only a line of three or more points has corners, so only then can its mitres reach past the
  // caps.
  touch(*graphics, pointsArea(line.data(), n, penReach(*pen, n > 2)));
  return statusOf(status);
}

// The image is drawn at its own pixel size, at (x, y).
int gdipDrawImage(GpNative* object, GpNative* imageObject, float x, float y) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  WinImage* image = nativeAs<WinImage>(imageObject);
  if (!graphics || !image) return kGdipInvalidParameter;
  // One image pixel to one target pixel whatever resolution the image claims, each pixel as it is.
  gp::InterpolationMode interpolation = gp::InterpolationModeDefault;
  // The context's interpolation mode is saved here and put back after drawing. Later drawing keeps
  // the mode it had.
  GdipGetInterpolationMode(graphics->graphics, &interpolation);
  GdipSetInterpolationMode(graphics->graphics, gp::InterpolationModeNearestNeighbor);
  const auto width = static_cast<float>(image->width), height = static_cast<float>(image->height);
  const gp::GpStatus status = GdipDrawImageRect(graphics->graphics, image->bitmap.get(), x, y, width, height);
  GdipSetInterpolationMode(graphics->graphics, interpolation);
  // The touched area is the image's rectangle plus the margin from pixelsAround, clipped to the
  // target in touch.
  touch(*graphics, pixelsAround(x, y, x + width, y + height));
  return statusOf(status);
}

namespace {

// A format is optional but must be a string format when it is given. Text may be null only when
// its length is 0.
bool textArgumentsOk(const char16_t* text, int length, GpNative* format) {
  return (!format || nativeAs<GpStringFormat>(format)) && (text || length == 0) && length >= 0;
}

gp::RectF nativeRect(const RectF& r) { return gp::RectF(r.x, r.y, r.width, r.height); }

// The text with every line break (CR LF, CR, LF) one LF, which every GDI+ takes for a line break;
// Wine's would show a CR as a blank glyph. The edit box on Windows gives CR LF.
std::wstring lineBrokenText(const char16_t* text, int length) {
  // For example, "a\r\nb\rc" becomes "a\nb\nc". The output can only be as long as the input or
  // shorter.
  std::wstring out;
  out.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    // Skipping the CR of a CR LF pair lets the LF that follows stand for both.
    if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n') continue;
    out.push_back(text[i] == u'\r' ? L'\n' : static_cast<wchar_t>(text[i]));
  }
  return out;
}

}  // namespace

// Draws text in the layout box and records the area the ink may cover.
int gdipDrawString(GpNative* object, const char16_t* text, int length, GpNative* fontObject, const RectF* layoutRect,
                   GpNative* format, GpNative* brushObject) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  WinFont* font = nativeAs<WinFont>(fontObject);
  WinBrush* brush = nativeAs<WinBrush>(brushObject);
  if (!graphics || !font || !brush || !layoutRect || !textArgumentsOk(text, length, format)) {
    return kGdipInvalidParameter;
  }
  // Empty text draws nothing and records no area.
  if (length == 0) return kGdipOk;
  // GDI+ lays text out with its default format when it gets none; the layer never makes one.
  const std::wstring lines = lineBrokenText(text, length);
  const auto units = static_cast<INT>(lines.size());
  const gp::RectF layout = nativeRect(*layoutRect);
  gp::RectF bounds;
  // Its status is not checked. If measuring fails, bounds keeps its zero default, and the recorded
  // area shrinks to a few pixels at the origin.
  GdipMeasureString(graphics->graphics, lines.c_str(), units, font->font, &layout, nullptr, &bounds, nullptr, nullptr);
  const gp::GpStatus status =
      GdipDrawString(graphics->graphics, lines.c_str(), units, font->font, &layout, nullptr, brush->brush);
  // Italic and underline ink may lean past the measured lines.
  PixelBox drawn = pixelsAround(bounds.X - 2, bounds.Y - 2, bounds.X + bounds.Width + 2, bounds.Y + bounds.Height + 2);
  // A layout box with positive size also bounds the recorded area. A box of no size lays text out
  // without limit, so only the measured bounds count.
  if (layoutRect->width > 0 && layoutRect->height > 0)
    drawn = intersect(drawn, pixelsAround(layout.X, layout.Y, layout.X + layout.Width, layout.Y + layout.Height));
  touch(*graphics, drawn);
  return statusOf(status);
}

// Measures with the same line-break handling as gdipDrawString, so measured and drawn text match.
int gdipMeasureString(GpNative* object, const char16_t* text, int length, GpNative* fontObject, const RectF* layoutRect,
                      GpNative* format, RectF* bounds) {
  countGdipCall();
  WinGraphics* graphics = nativeAs<WinGraphics>(object);
  WinFont* font = nativeAs<WinFont>(fontObject);
  if (!graphics || !font || !layoutRect || !bounds || !textArgumentsOk(text, length, format)) {
    return kGdipInvalidParameter;
  }
  // Empty text measures as a box of no size at the layout box's corner.
  if (length == 0) {
    *bounds = {layoutRect->x, layoutRect->y, 0, 0};
    return kGdipOk;
  }
  const std::wstring lines = lineBrokenText(text, length);
  const gp::RectF layout = nativeRect(*layoutRect);
  gp::RectF measured;
  const gp::GpStatus status = GdipMeasureString(graphics->graphics, lines.c_str(), static_cast<INT>(lines.size()),
                                                font->font, &layout, nullptr, &measured, nullptr, nullptr);
  if (status != gp::Ok) return statusOf(status);
  *bounds = {measured.X, measured.Y, measured.Width, measured.Height};
  return kGdipOk;
}

// ---- pens and caps ------------------------------------------------------------------------------

namespace {

// A non-null brush makes the pen from that brush, and its colour and solidity are copied from it.
// Otherwise the pen takes the colour in argb.
int makePen(const WinBrush* brush, uint32_t argb, float width, int unit, GpPen** pen) {
  if (!pen) return kGdipInvalidParameter;
  *pen = nullptr;
  // A negative width is refused here, before GDI+ sees it. A width of 0 passes, and the reach
  // functions then treat it as 1 pixel.
  if ((unit != 0 && unit != 2) || width < 0) return kGdipInvalidParameter;  // world or pixel units
  gp::GpPen* native = nullptr;
  const gp::GpStatus status = brush ? GdipCreatePen2(brush->brush, width, static_cast<gp::Unit>(unit), &native)
                                    : GdipCreatePen1(argb, width, static_cast<gp::Unit>(unit), &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinPen;
  created->pen = native;
  created->width = width;
  // A pen counts as solid only if it was made from a colour, or from a brush marked solid.
  created->solid = !brush || brush->solid;
  created->argb = brush ? brush->argb : argb;
  *pen = created;
  return kGdipOk;
}

// Sets one end to a plain cap. simpleCap keeps custom caps out of this call.
int setCap(GpNative* object, int cap, bool start) {
  WinPen* pen = nativeAs<WinPen>(object);
  // Custom caps are set only through setCustomCap, which also records how far they reach.
  if (!pen || !simpleCap(cap)) return kGdipInvalidParameter;
  const auto native = static_cast<gp::LineCap>(cap);
  const gp::GpStatus status = start ? GdipSetPenStartCap(pen->pen, native) : GdipSetPenEndCap(pen->pen, native);
  // The cap is recorded only when GDI+ accepted it. penReach and lineDot then agree with the pen
  // GDI+ draws.
  if (status == gp::Ok) (start ? pen->startCap : pen->endCap) = cap;
  return statusOf(status);
}

// Sets one end to a custom cap and records that cap's reach. penReach needs the reach to size the
// touched area.
int setCustomCap(GpNative* object, GpNative* capObject, bool start) {
  WinPen* pen = nativeAs<WinPen>(object);
  WinCustomLineCap* cap = nativeAs<WinCustomLineCap>(capObject);
  if (!pen || !cap) return kGdipInvalidParameter;
  // The pen keeps its own copy: the cap may be deleted afterwards.
  const gp::GpStatus status =
      start ? GdipSetPenCustomStartCap(pen->pen, cap->cap) : GdipSetPenCustomEndCap(pen->pen, cap->cap);
  // A failed set leaves the recorded cap and reach unchanged.
  if (status != gp::Ok) return statusOf(status);
  (start ? pen->startCap : pen->endCap) = kLineCapCustom;
  (start ? pen->startReach : pen->endReach) = cap->reach;
  return kGdipOk;
}

// How far from the origin a cap's path reaches, in pen widths.
float pathReach(const WinPath* path) {
  // Without a path, or when its bounds cannot be read, the reach is 0.
  if (!path) return 0;
  gp::RectF bounds;
  if (GdipGetPathWorldBounds(path->path, &bounds, nullptr, nullptr) != gp::Ok) return 0;
  // Takes the bounds' corner that lies furthest from the origin on each axis. Bounds at X -2,
  // width 4 and Y -3, height 3 give x 2 and y 3, so the reach is hypot(2,3) ≈ 3.61.
  const float x = std::max(std::abs(bounds.X), std::abs(bounds.X + bounds.Width));
  const float y = std::max(std::abs(bounds.Y), std::abs(bounds.Y + bounds.Height));
  return std::hypot(x, y);
}

// The cap's outline filled by the winding rule and turning the way the line's own outline turns
// in cap coordinates. Where the two are filled as one shape (Wine's GDI+ does so), an outline
// turning the other way, or the alternate rule, would cut the overlap out of the line.
gp::GpPath* capOutline(gp::GpPath* path) {
  // The caller's path is cloned, so its fill mode and direction stay as they were.
  gp::GpPath* outline = nullptr;
  if (GdipClonePath(path, &outline) != gp::Ok) return nullptr;
  // Works as a winding-rule fill regardless of the source path's own mode.
  GdipSetPathFillMode(outline, gp::FillModeWinding);
  INT count = 0;
  GdipGetPointCount(outline, &count);
  std::vector<gp::PointF> points(static_cast<size_t>(std::max(count, 0)));
  if (count > 2 && GdipGetPathPoints(outline, points.data(), count) == gp::Ok) {
    // A shoelace sum over the points, taking the last point back to the first. The square (0,0),
    // (1,0), (1,1), (0,1) sums to 2.
    double area = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const gp::PointF& a = points[i];
      const gp::PointF& b = points[(i + 1) % points.size()];
      area += static_cast<double>(a.X) * b.Y - static_cast<double>(b.X) * a.Y;
    }
    // A positive sum is reversed. Every outline then leaves here with a sum of zero or less.
    if (area > 0) GdipReversePath(outline);
  }
  return outline;
}

}  // namespace

// Makes a pen from a colour. The validation is in makePen.
int gdipCreatePen1(uint32_t argb, float width, int unit, GpPen** pen) {
  countGdipCall();
  return makePen(nullptr, argb, width, unit, pen);
}

// Makes a pen from a brush object, which must be a brush.
int gdipCreatePen2(GpNative* brushObject, float width, int unit, GpPen** pen) {
  countGdipCall();
  WinBrush* brush = nativeAs<WinBrush>(brushObject);
  if (!brush) {
    // The output is cleared here because makePen, which clears it otherwise, is not reached.
    if (pen) *pen = nullptr;
    return kGdipInvalidParameter;
  }
  return makePen(brush, 0, width, unit, pen);
}

int gdipDeletePen(GpNative* pen) { return deleteNative<WinPen>(pen); }

// The four cap setters differ only in which end they change, and whether the cap is plain or
// custom.
int gdipSetPenStartCap(GpNative* pen, int cap) {
  countGdipCall();
  return setCap(pen, cap, true);
}

int gdipSetPenEndCap(GpNative* pen, int cap) {
  countGdipCall();
  return setCap(pen, cap, false);
}

int gdipSetPenCustomStartCap(GpNative* pen, GpNative* cap) {
  countGdipCall();
  return setCustomCap(pen, cap, true);
}

int gdipSetPenCustomEndCap(GpNative* pen, GpNative* cap) {
  countGdipCall();
  return setCustomCap(pen, cap, false);
}

// A cap needs a fill path, a stroke path or both, plus a plain base cap.
int gdipCreateCustomLineCap(GpNative* fillObject, GpNative* strokeObject, int baseCap, float baseInset,
                            GpCustomLineCap** cap) {
  countGdipCall();
  if (!cap) return kGdipInvalidParameter;
  *cap = nullptr;
  WinPath* fill = nativeAs<WinPath>(fillObject);
  WinPath* stroke = nativeAs<WinPath>(strokeObject);
  if ((!fill && !stroke) || !simpleCap(baseCap)) return kGdipInvalidParameter;
  // Only the fill is recast by capOutline. The stroke path goes to GDI+ as it is.
  gp::GpPath* outline = fill ? capOutline(fill->path) : nullptr;
  gp::GpCustomLineCap* native = nullptr;
  const gp::GpStatus status = GdipCreateCustomLineCap(outline, stroke ? stroke->path : nullptr,
                                                      static_cast<gp::LineCap>(baseCap), baseInset, &native);
  // The cloned outline is deleted whether or not the cap was made.
  GdipDeletePath(outline);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinCustomLineCap;
  created->cap = native;
  // A stroked outline reaches half a pen width past its path; the base cap sits at the inset.
  created->reach = std::max(pathReach(fill), pathReach(stroke) + 0.5f) + std::abs(baseInset) + 0.71f;
  *cap = created;
  return kGdipOk;
}

// Makes an arrow cap of the given height and width, in pen widths, filled or open.
int gdipCreateAdjustableArrowCap(float height, float width, bool filled, GpCustomLineCap** cap) {
  countGdipCall();
  if (!cap) return kGdipInvalidParameter;
  *cap = nullptr;
  gp::GpAdjustableArrowCap* native = nullptr;
  const gp::GpStatus status = GdipCreateAdjustableArrowCap(height, width, filled, &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinCustomLineCap;
  created->cap = native;
  // The arrow's tip corners sit half its width aside and its height back. Width 4 and height 4
  // give hypot(2,4) ≈ 4.47, plus half a width for the stroke, about 4.97.
  created->reach = std::hypot(width / 2, height) + 0.5f;
  *cap = created;
  return kGdipOk;
}

int gdipDeleteCustomLineCap(GpNative* cap) { return deleteNative<WinCustomLineCap>(cap); }

// ---- brushes ------------------------------------------------------------------------------------

int gdipCreateTexture(GpNative* imageObject, int wrapMode, GpBrush** brush) {
  // Builds a tiling brush from an image.
  countGdipCall();
  if (!brush) return kGdipInvalidParameter;
  *brush = nullptr;
  WinImage* image = nativeAs<WinImage>(imageObject);
  // wrapMode 0 is GDI+'s WrapModeTile. Every other wrap mode is refused.
  if (!image || wrapMode != 0) return kGdipInvalidParameter;  // only tiling is offered
  gp::GpTexture* native = nullptr;  // holds its own copy of the image: later changes do not show
  const gp::GpStatus status = GdipCreateTexture(image->bitmap.get(), gp::WrapModeTile, &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinBrush;
  created->brush = native;
  created->solid = false;
  *brush = created;
  return kGdipOk;
}

// Makes a brush of one colour.
int gdipCreateSolidFill(uint32_t argb, GpBrush** brush) {
  countGdipCall();
  if (!brush) return kGdipInvalidParameter;
  *brush = nullptr;
  gp::GpSolidFill* native = nullptr;
  const gp::GpStatus status = GdipCreateSolidFill(argb, &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinBrush;
  created->brush = native;
  // The colour is kept on the wrapper, so a pen made from this brush records it in makePen.
  created->argb = argb;
  *brush = created;
  return kGdipOk;
}

int gdipDeleteBrush(GpNative* brush) { return deleteNative<WinBrush>(brush); }

// ---- fonts --------------------------------------------------------------------------------------

int gdipCreateFontFamilyFromName(const char16_t* name, GpNative* collection, GpFontFamily** family) {
  countGdipCall();
  if (!family) return kGdipInvalidParameter;
  *family = nullptr;
  // A collection, when given, must be one. It is not passed to GDI+, which searches the installed
  // fonts instead.
  if (!name || (collection && !nativeAs<GpFontCollection>(collection))) return kGdipInvalidParameter;
  // An empty name is answered as not found without asking GDI+.
  if (!name[0]) return kGdipFontFamilyNotFound;
  // The program's face names are Windows faces: GDI+ finds them among the installed fonts as they are.
  gp::GpFontFamily* native = nullptr;
  // char16_t and WCHAR are both 16-bit UTF-16 units on Windows, so the name is passed without
  // conversion.
  const gp::GpStatus status = GdipCreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(name), nullptr, &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinFontFamily;
  created->family = native;
  *family = created;
  return kGdipOk;
}

int gdipDeleteFontFamily(GpNative* family) { return deleteNative<WinFontFamily>(family); }

// Makes a font from a family, a size, a style and a unit.
int gdipCreateFont(GpNative* familyObject, float emSize, int style, int unit, GpFont** font) {
  countGdipCall();
  if (!font) return kGdipInvalidParameter;
  *font = nullptr;
  WinFontFamily* family = nativeAs<WinFontFamily>(familyObject);
  // The negated test also refuses a NaN size. Styles 0 to 15 cover every mix of GDI+'s bold,
  // italic, underline and strikeout bits.
  if (!family || !(emSize > 0) || style < 0 || style > 15) return kGdipInvalidParameter;
  if (unit != 0 && unit != 2 && unit != 3) return kGdipInvalidParameter;  // world, pixels, points
  gp::GpFont* native = nullptr;
  const gp::GpStatus status = GdipCreateFont(family->family, emSize, style, static_cast<gp::Unit>(unit), &native);
  if (status != gp::Ok) return statusOf(status);
  auto* created = new WinFont;
  created->font = native;
  created->style = style;
  // GDI+ still gets the size in its own unit. The stored size is given in pixels when it was set
  // in points: 12 points × 96 / 72 = 16.
  created->emSize = unit == 3 ? emSize * 96.0f / 72.0f : emSize;
  *font = created;
  return kGdipOk;
}

int gdipDeleteFont(GpNative* font) { return deleteNative<WinFont>(font); }

// Answers the style stored at creation, without asking GDI+.
int gdipGetFontStyle(GpNative* object, int* style) {
  countGdipCall();
  WinFont* font = nativeAs<WinFont>(object);
  if (!font || !style) return kGdipInvalidParameter;
  *style = font->style;
  return kGdipOk;
}

// Answers the stored size. A font made in points therefore reports its size in pixels at 96 per
// inch.
int gdipGetFontSize(GpNative* object, float* emSize) {
  countGdipCall();
  WinFont* font = nativeAs<WinFont>(object);
  if (!font || !emSize) return kGdipInvalidParameter;
  *emSize = font->emSize;
  return kGdipOk;
}
