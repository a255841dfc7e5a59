// The drawing objects the annotation tools hold: one wrapper class per kind of native object
// (path, string format, image, graphics, pen, caps, brushes, font, font family, font
// collection), and MemoryStream, which carries picture bytes into an image and back.
//
// A wrapper holds at most one native object, behind handle() (nullptr = none). Create and load
// operations release the one held first and then keep whatever the native call produced, null on
// failure. Delete operations return false and make no call when nothing is held. Every native
// call leaves its status in gdiplusStatus; operations return true exactly when it is kGdipOk.
// An object argument is passed to the native call as its handle(), so a wrapper that holds
// nothing passes null. Destroying a wrapper releases what it holds.
//
// Drawing coordinates and pen widths are pixels of the target image (see gdip_native.h).
#pragma once

#include <string>
#include <vector>

#include "annotation/gdip/gdip_codecs.h"
#include "annotation/gdip/gdip_native.h"
#include "annotation/gdip/gdip_runtime.h"
#include "ui/geometry.h"
#include "ui/picture.h"

// Picture bytes as a stream. Opening with bytes reads them (the stream keeps its own copy, so the
// caller may drop its bytes at once); opening without bytes gives an empty stream to write into.
class MemoryStream {
 public:
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() { closeStream(); }

  GpStream* openStream(const PictureBytes* bytes);  // closes any open stream first
  void closeStream();
  GpStream* streamInterface() const { return stream; }
  [[nodiscard]] PictureBytes readAll() const;  // the whole block; empty when nothing is open

  GpMemoryBlock* block = nullptr;  // the memory; owned by the stream when it was opened empty
  const uint8_t* address = nullptr;  // where the block's bytes start
  GpStream* stream = nullptr;
  bool streamOwnsBlock = false;
};

class GdipObject {
 public:
  GdipObject() = default;
  GdipObject(const GdipObject&) = delete;
  GdipObject& operator=(const GdipObject&) = delete;
  virtual ~GdipObject() = default;

  GpNative* handle() const { return handle_; }
  void setHandle(GpNative* value) {
    handle_ = value;
    onHandleSet(value);
  }

  GpNative* native = nullptr;  // the object this wrapper's own calls use; kept equal to handle()

 protected:
  // Path, string format, font, font family: native := value. Caps, collection and brushes go
  // through onNativeSet. Image, graphics and pen write native in their create operations.
  virtual void onHandleSet(GpNative* value) = 0;
  // Remembers the status of a native call and answers whether it succeeded.
  static bool record(int status) {
    gdiplusStatus = status;
    return status == kGdipOk;
  }

 private:
  GpNative* handle_ = nullptr;
};

class GdipPath : public GdipObject {
 public:
  ~GdipPath() override { deletePath(); }
  bool deletePath();
  bool createPath();  // alternate fill
  bool addPolygon(const std::vector<PointF>& points);

 protected:
  void onHandleSet(GpNative* value) override { native = value; }
};

// Never given a native format by the program: a null format means the default layout.
class GdipStringFormat : public GdipObject {
 public:
  ~GdipStringFormat() override { deleteFormat(); }
  bool deleteFormat();

 protected:
  void onHandleSet(GpNative* value) override { native = value; }
};

class GdipImage : public GdipObject {
 public:
  ~GdipImage() override { dispose(); }
  bool dispose();  // also closes the stream the image was read from
  bool loadFromPicture(const PictureBytes& picture);
  // The pixels of a 24- or 32-bit BMP as loadFromPicture would load the same picture converted
  // to a 32-bit BMP (so the image encodes as one), read in place: no converted picture is made,
  // and a deferred crop's bytes are not made either. No stream is held.
  bool loadFromRows(const PictureRows& rows);
  // A copy of another image's pixels and format. No stream is held.
  bool cloneFrom(const GdipImage& source);
  std::string rawFormatText();
  // Encoded in the format the image was loaded from; empty when there is no image.
  [[nodiscard]] PictureBytes saveToPicture();
  // The box of source, pixel for pixel, into the same box of this image (same size and format).
  bool copyAreaFrom(const GdipImage& source, const PixelBox& box);
  // The box of this image into the same box of a 32-bit BMP of its size, in place.
  bool writeAreaToBmp(uint8_t* bmp, const BmpInfo& info, const PixelBox& box);

  MemoryStream stream;  // holds the loaded bytes while the image lives

 protected:
  void onHandleSet(GpNative*) override {}
};

class GdipPen;
class GdipStrokeMask;
class GdipCustomCap;
class GdipBrush;
class GdipFont;

class GdipGraphics : public GdipObject {
 public:
  ~GdipGraphics() override { deleteGraphics(); }
  bool setSmoothingMode(int mode);
  bool deleteGraphics();
  bool strokeRectangle(const GdipPen& pen, float x, float y, float width, float height);
  bool strokeLine(const GdipPen& pen, float x1, float y1, float x2, float y2);
  bool strokeEllipse(const GdipPen& pen, float x, float y, float width, float height);
  bool fromImage(const GdipImage& image);  // draws into the image's own pixels
  bool drawImage(const GdipImage& image, float x, float y);  // natural size, top-left at x, y
  bool strokePolyline(const GdipPen& pen, const std::vector<Point>& points);
  // The polyline through `points` stroked over `base`, as strokePolyline draws it on base, for a
  // line that grows: the points given to the mask's earlier calls are the first of `points`, and
  // only what the new ones change is drawn. The pen: one solid colour, round ends.
  bool extendPolyline(const GdipPen& pen, const std::vector<Point>& points, const GdipImage& base,
                      GdipStrokeMask& mask);
  bool drawString(const std::string& text, const GdipFont& font, const GdipBrush& brush,
                  const RectF& layout, const GdipStringFormat& format);
  bool measureString(const std::string& text, const GdipFont& font, const RectF& layout,
                     const GdipStringFormat& format, RectF& bounds);
  // What the calls since the last take have drawn (with a pixel of margin); empty for nothing.
  PixelBox takeTouchedArea();

 protected:
  void onHandleSet(GpNative*) override {}
};

class GdipPen : public GdipObject {
 public:
  ~GdipPen() override { deletePen(); }
  bool createSolidPen(uint32_t argb, float width);
  bool setStartCap(int cap);
  bool setEndCap(int cap);
  bool setCustomStartCap(const GdipCustomCap& cap);
  bool setCustomEndCap(const GdipCustomCap& cap);
  bool createBrushPen(const GdipBrush& brush, float width);
  // What destroying the pen does, without destroying the wrapper (for resetting shared pens).
  bool deletePen();

 protected:
  void onHandleSet(GpNative*) override {}
};

// What a growing polyline has covered so far, one byte a pixel of the image it was made for.
class GdipStrokeMask : public GdipObject {
 public:
  ~GdipStrokeMask() override { deleteMask(); }
  bool deleteMask();
  bool createMask(const GdipImage& image);  // nothing covered yet

 protected:
  void onHandleSet(GpNative* value) override { native = value; }
};

class GdipCustomCap : public GdipObject {
 public:
  ~GdipCustomCap() override { deleteCap(); }
  bool deleteCap();
  bool createCustomCap(const GdipPath& fillPath, const GdipPath& strokePath, int baseCap, float baseInset);

 protected:
  virtual void onNativeSet(GpNative*) {}
  void onHandleSet(GpNative* value) override {
    native = value;
    onNativeSet(value);
  }
};

class GdipArrowCap : public GdipCustomCap {
 public:
  bool createArrowCap(float height, float width, bool filled);

  GpNative* arrowNative = nullptr;  // the adjustable arrow cap, the same object as handle()

 protected:
  // Kept in step with handle() so that a deleted cap leaves no stale pointer behind.
  void onNativeSet(GpNative* value) override { arrowNative = value; }
};

class GdipBrush : public GdipObject {
 public:
  ~GdipBrush() override { deleteBrush(); }
  bool deleteBrush();

  GpNative* brushNative = nullptr;  // the brush, the same object as handle()

 protected:
  virtual void onNativeSet(GpNative* value) { brushNative = value; }
  void onHandleSet(GpNative* value) override {
    native = value;
    onNativeSet(value);
  }
};

class GdipTextureBrush : public GdipBrush {
 public:
  bool createTexture(const GdipImage& image);  // tiles the image from the target's origin
};

class GdipSolidBrush : public GdipBrush {
 public:
  bool createSolid(uint32_t argb);
};

class GdipFontCollection : public GdipObject {
 protected:
  virtual void onNativeSet(GpNative*) {}
  void onHandleSet(GpNative* value) override {
    native = value;
    onNativeSet(value);
  }
};

class GdipFontFamily : public GdipObject {
 public:
  ~GdipFontFamily() override { deleteFamily(); }
  bool deleteFamily();
  bool createFromName(const std::string& name, const GdipFontCollection& collection);

 protected:
  void onHandleSet(GpNative* value) override { native = value; }
};

class GdipFont : public GdipObject {
 public:
  ~GdipFont() override { deleteFont(); }
  bool deleteFont();
  // style: kFontStyleBold | kFontStyleItalic | kFontStyleUnderline | kFontStyleStrikeout; em size
  // in pixels. The face is looked up among the installed fonts (the program's Windows face names
  // through their aliases); a face that is not installed leaves the wrapper without a font.
  bool createFont(const std::string& face, float emSize, int style);

 protected:
  void onHandleSet(GpNative* value) override { native = value; }
};
