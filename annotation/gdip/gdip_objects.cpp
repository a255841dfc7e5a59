/*
 * Wraps each native drawing call for the annotation tools: every operation that calls a native
 * function passes the wrapper's native object and its arguments' handles, then records the status
 * through record. Create and load operations first release what the wrapper holds, then store
 * whatever the call produced through setHandle, which keeps native in step for most types; image,
 * graphics and pen write native themselves because their onHandleSet does nothing. Images loaded
 * from bytes read through a MemoryStream that must outlive the image, so dispose closes it only
 * after the image is gone. saveToPicture encodes into a fresh stream opened empty and copies its
 * block out before that stream closes.
 */
#include "annotation/gdip/gdip_objects.h"

// ---- MemoryStream -------------------------------------------------------------------------------

GpStream* MemoryStream::openStream(const PictureBytes* bytes) {
  // Releases the stream and block of any earlier open, so reopening does not keep the previous
  // block.
  closeStream();
  block = allocMemoryBlock();
  if (bytes) {
    // The copy the stream reads from. PictureBytes never writes a shared buffer (a writer gets
    // its own copy first), so sharing the caller's buffer is as safe as copying it, and free.
    block->bytes = *bytes;
    block->size = bytes->size();
  }
  // A stream opened empty is written into and owns its block, so releasing it frees the memory; a
  // stream opened on bytes leaves freeing the block to closeStream.
  streamOwnsBlock = bytes == nullptr;
  stream = createStreamOnBlock(block, streamOwnsBlock);
  // Points into block->bytes, so it is only meaningful while this block is held; closeStream sets
  // it back to null.
  address = block->bytes.data();
  return stream;
}

void MemoryStream::closeStream() {
  if (!block) return;
  // Both are copied before the stream is released and the members cleared, so the decision whether
  // to free the block follows the state of this open.
  GpMemoryBlock* held = block;
  const bool ownedByStream = streamOwnsBlock;
  releaseStream(stream);  // frees the block when the stream owns it
  // Freed only when the stream did not own it, so the block is never freed twice, and only after
  // the stream created on it has been released.
  if (!ownedByStream) freeMemoryBlock(held);
  block = nullptr;
  address = nullptr;
  stream = nullptr;
  streamOwnsBlock = false;
}

PictureBytes MemoryStream::readAll() const {
  if (!block) return {};
  // For a stream opened empty this is what was written into it, which is how saveToPicture gets
  // its result before the stream closes.
  return block->bytes;
}

// ---- GdipPath, GdipStringFormat ------------------------------------------------------------------

bool GdipPath::deletePath() {
  if (!native) return false;
  const int status = gdipDeletePath(native);
  // Also clears native through onHandleSet, and runs whatever the status, so a failed delete still
  // leaves the wrapper empty.
  setHandle(nullptr);
  return record(status);
}

bool GdipPath::createPath() {
  // Its result is not used; the create call's status is the one recorded last and returned.
  deletePath();
  GpPath* created = nullptr;
  const int status = gdipCreatePath(0, &created);
  // On failure created is still null, so the wrapper ends up holding nothing.
  setHandle(created);
  return record(status);
}

bool GdipPath::addPolygon(const std::vector<PointF>& points) {
  // Uses native as it stands, which is null when createPath was not called or failed.
  return record(gdipAddPathPolygon(native, points.data(), static_cast<int>(points.size())));
}

bool GdipStringFormat::deleteFormat() {
  if (!native) return false;
  const int status = gdipDeleteStringFormat(native);
  setHandle(nullptr);
  return record(status);
}

// ---- GdipImage ----------------------------------------------------------------------------------

bool GdipImage::dispose() {
  if (!native) return false;
  const int status = gdipDisposeImage(native);
  // Set by hand because GdipImage::onHandleSet does nothing.
  native = nullptr;
  setHandle(nullptr);
  stream.closeStream();  // only now: the image read from this memory
  return record(status);
}

bool GdipImage::loadFromPicture(const PictureBytes& picture) {
  dispose();
  stream.openStream(&picture);
  GpImage* loaded = nullptr;
  const int status = gdipLoadImageFromStream(stream.streamInterface(), &loaded);
  // Written even on failure; native is then null, and because dispose makes no call without an
  // image, the stream stays open until the next load or the wrapper's destruction.
  native = loaded;
  setHandle(loaded);
  return record(status);
}

bool GdipImage::loadFromRows(const PictureRows& rows) {
  dispose();
  // Rows that fail valid() are refused with the invalid-parameter status and no native call,
  // leaving the wrapper empty after dispose.
  if (!rows.valid()) return record(kGdipInvalidParameter);
  GpImage* created = nullptr;
  const BmpInfo& info = rows.info();
  // The pixels are read in place, starting at row 0 and stepping rows.step() bytes from one row to
  // the next.
  const int status = gdipCreateBitmapFromScan0(info.width, info.height, rows.step(), info.bitCount, rows.row(0), &created);
  native = created;
  setHandle(created);
  return record(status);
}

bool GdipImage::cloneFrom(const GdipImage& source) {
  dispose();
  GpImage* created = nullptr;
  // source.native is passed as it is, so a source that holds nothing gives a null argument.
  const int status = gdipCloneImage(source.native, &created);
  native = created;
  setHandle(created);
  return record(status);
}

std::string GdipImage::rawFormatText() {
  Guid format{};
  // The status is recorded, but the text is returned either way.
  record(gdipGetImageRawFormat(native, &format));
  return guidToText(format);
}

PictureBytes GdipImage::saveToPicture() {
  const std::string format = rawFormatText();
  // The encoder is chosen from the image's own raw format, so the picture is saved in the format
  // it was loaded in.
  const Guid clsid = textToGuid(encoderForFormat(format));
  MemoryStream out;
  // Opened empty, so the stream owns its block and frees it when out is destroyed on return, after
  // readAll has copied the bytes.
  out.openStream(nullptr);
  // The save status is recorded but not checked; readAll returns whatever the block holds.
  record(gdipSaveImageToStream(native, out.streamInterface(), clsid));
  return out.readAll();
}

bool GdipImage::copyAreaFrom(const GdipImage& source, const PixelBox& box) {
  return record(gdipCopyImageArea(native, source.native, box.x, box.y, box.w, box.h));
}

bool GdipImage::writeAreaToBmp(uint8_t* bmp, const BmpInfo& info, const PixelBox& box) {
  return record(gdipWriteImageAreaToBmp(native, bmp, info, box.x, box.y, box.w, box.h));
}

// ---- GdipGraphics -------------------------------------------------------------------------------

PixelBox GdipGraphics::takeTouchedArea() {
  PixelBox area;
  // The status is recorded, but area is returned regardless.
  record(gdipTakeTouchedArea(native, &area));
  return area;
}

bool GdipGraphics::setSmoothingMode(int mode) { return record(gdipSetSmoothingMode(native, mode)); }

bool GdipGraphics::deleteGraphics() {
  if (!native) return false;
  const int status = gdipDeleteGraphics(native);
  // Set by hand because GdipGraphics::onHandleSet does nothing.
  native = nullptr;
  setHandle(nullptr);
  return record(status);
}

bool GdipGraphics::strokeRectangle(const GdipPen& pen, float x, float y, float width, float height) {
  return record(gdipDrawRectangle(native, pen.handle(), x, y, width, height));
}

bool GdipGraphics::strokeLine(const GdipPen& pen, float x1, float y1, float x2, float y2) {
  return record(gdipDrawLine(native, pen.handle(), x1, y1, x2, y2));
}

bool GdipGraphics::strokeEllipse(const GdipPen& pen, float x, float y, float width, float height) {
  return record(gdipDrawEllipse(native, pen.handle(), x, y, width, height));
}

bool GdipGraphics::fromImage(const GdipImage& image) {
  deleteGraphics();
  GpGraphics* created = nullptr;
  // The context is created on image.handle(), so drawing through it changes that image's pixels.
  const int status = gdipGetImageGraphicsContext(image.handle(), &created);
  native = created;
  setHandle(created);
  return record(status);
}

bool GdipGraphics::drawImage(const GdipImage& image, float x, float y) {
  return record(gdipDrawImage(native, image.handle(), x, y));
}

bool GdipGraphics::strokePolyline(const GdipPen& pen, const std::vector<Point>& points) {
  return record(gdipDrawLinesI(native, pen.handle(), points.data(), static_cast<int>(points.size())));
}

bool GdipGraphics::extendPolyline(const GdipPen& pen, const std::vector<Point>& points, const GdipImage& base,
                                  GdipStrokeMask& mask) {
  // mask is passed non-const because the call updates what it records as covered.
  return record(gdipExtendLinesI(native, pen.handle(), base.handle(), mask.handle(), points.data(),
                                 static_cast<int>(points.size())));
}

bool GdipGraphics::drawString(const std::string& text, const GdipFont& font, const GdipBrush& brush,
                              const RectF& layout, const GdipStringFormat& format) {
  // Converted to UTF-16 and passed with its length in code units, so no terminator is counted.
  const std::u16string wide = toWideText(text);
  return record(gdipDrawString(native, wide.data(), static_cast<int>(wide.size()), font.handle(), &layout,
                               format.handle(), brush.handle()));
}

bool GdipGraphics::measureString(const std::string& text, const GdipFont& font, const RectF& layout,
                                 const GdipStringFormat& format, RectF& bounds) {
  const std::u16string wide = toWideText(text);
  RectF measured;
  const int status = gdipMeasureString(native, wide.data(), static_cast<int>(wide.size()), font.handle(), &layout,
                                       format.handle(), &measured);
  // bounds is written only on success, so on failure the caller's rectangle stays as it was.
  if (status == kGdipOk) bounds = measured;
  return record(status);
}

// ---- GdipPen ------------------------------------------------------------------------------------

bool GdipPen::deletePen() {
  if (!native) return false;
  const int status = gdipDeletePen(native);
  // Set by hand because GdipPen::onHandleSet does nothing.
  native = nullptr;
  setHandle(nullptr);
  return record(status);
}

bool GdipPen::createSolidPen(uint32_t argb, float width) {
  // Releases the previous pen first; caps set on it are not carried over to the new one.
  deletePen();
  GpPen* created = nullptr;
  const int status = gdipCreatePen1(argb, width, 0, &created);
  native = created;
  setHandle(created);
  return record(status);
}

bool GdipPen::createBrushPen(const GdipBrush& brush, float width) {
  deletePen();
  GpPen* created = nullptr;
  const int status = gdipCreatePen2(brush.handle(), width, 0, &created);
  native = created;
  setHandle(created);
  return record(status);
}

// Cap setters act on the current pen; a later createSolidPen or createBrushPen replaces that pen,
// and its caps with it.
bool GdipPen::setStartCap(int cap) { return record(gdipSetPenStartCap(native, cap)); }
bool GdipPen::setEndCap(int cap) { return record(gdipSetPenEndCap(native, cap)); }
bool GdipPen::setCustomStartCap(const GdipCustomCap& cap) { return record(gdipSetPenCustomStartCap(native, cap.handle())); }
bool GdipPen::setCustomEndCap(const GdipCustomCap& cap) { return record(gdipSetPenCustomEndCap(native, cap.handle())); }

// ---- GdipStrokeMask -----------------------------------------------------------------------------

bool GdipStrokeMask::deleteMask() {
  if (!native) return false;
  const int status = gdipDeleteStrokeMask(native);
  // Also clears native through onHandleSet.
  setHandle(nullptr);
  return record(status);
}

bool GdipStrokeMask::createMask(const GdipImage& image) {
  deleteMask();
  GpStrokeMask* created = nullptr;
  const int status = gdipCreateStrokeMask(image.handle(), &created);
  setHandle(created);
  return record(status);
}

// ---- caps ---------------------------------------------------------------------------------------

bool GdipCustomCap::deleteCap() {
  if (!native) return false;
  const int status = gdipDeleteCustomLineCap(native);
  // Through onHandleSet this also clears native and, for an arrow cap, arrowNative.
  setHandle(nullptr);
  return record(status);
}

bool GdipCustomCap::createCustomCap(const GdipPath& fillPath, const GdipPath& strokePath, int baseCap,
                                    float baseInset) {
  deleteCap();
  GpCustomLineCap* created = nullptr;
  const int status = gdipCreateCustomLineCap(fillPath.handle(), strokePath.handle(), baseCap, baseInset, &created);
  setHandle(created);
  return record(status);
}

bool GdipArrowCap::createArrowCap(float height, float width, bool filled) {
  // The base-class delete, which through onNativeSet also clears arrowNative.
  deleteCap();
  GpCustomLineCap* created = nullptr;
  const int status = gdipCreateAdjustableArrowCap(height, width, filled, &created);
  // Set here and again through setHandle and onNativeSet, both to the same value.
  arrowNative = created;
  setHandle(arrowNative);
  return record(status);
}

// ---- brushes ------------------------------------------------------------------------------------

bool GdipBrush::deleteBrush() {
  if (!native) return false;
  const int status = gdipDeleteBrush(native);
  // Clears native and brushNative together through onHandleSet.
  setHandle(nullptr);
  return record(status);
}

bool GdipTextureBrush::createTexture(const GdipImage& image) {
  deleteBrush();
  GpBrush* created = nullptr;
  const int status = gdipCreateTexture(image.handle(), 0, &created);
  // Set here and again through setHandle and onNativeSet, both to the same value.
  brushNative = created;
  setHandle(created);
  return record(status);
}

bool GdipSolidBrush::createSolid(uint32_t argb) {
  deleteBrush();
  GpBrush* created = nullptr;
  const int status = gdipCreateSolidFill(argb, &created);
  brushNative = created;
  setHandle(created);
  return record(status);
}

// ---- fonts --------------------------------------------------------------------------------------

bool GdipFontFamily::deleteFamily() {
  if (!native) return false;
  const int status = gdipDeleteFontFamily(native);
  setHandle(nullptr);
  return record(status);
}

bool GdipFontFamily::createFromName(const std::string& name, const GdipFontCollection& collection) {
  deleteFamily();
  // c_str gives a null-terminated UTF-16 name.
  const std::u16string face = toWideText(name);
  GpFontFamily* created = nullptr;
  const int status = gdipCreateFontFamilyFromName(face.c_str(), collection.handle(), &created);
  setHandle(created);
  return record(status);
}

bool GdipFont::deleteFont() {
  if (!native) return false;
  const int status = gdipDeleteFont(native);
  setHandle(nullptr);
  return record(status);
}

bool GdipFont::createFont(const std::string& face, float emSize, int style) {
  deleteFont();
  GdipFontFamily family;
  {
    const GdipFontCollection installed;  // no native collection: the installed fonts
    family.createFromName(face, installed);
  }
  GpFont* created = nullptr;
  // If the face was not found, family.handle() is null and no font is created, leaving this
  // wrapper without one.
  const int status = gdipCreateFont(family.handle(), emSize, style, 0, &created);
  setHandle(created);
  // Taken before the family is released, because deleteFamily records its own status; afterwards
  // gdiplusStatus may hold the family's delete status rather than the font's.
  const bool ok = record(status);
  family.deleteFamily();
  return ok;
}
